#include "store/PersistentReviewStore.h"

#include "domain/TextFormats.h"
#include "domain/TimedOrder.h"
#include "store/ReviewStoreStatements.h"
#include "store/ReviewedLayerRecords.h"
#include "store/SqlValues.h"
#include "store/StoreTransaction.h"

#include <algorithm>

namespace marrowby {

using namespace review_store;

namespace {

std::optional<DayReviewApprovalEntity> approvalRow(SQLite::Database& connection,
                                                   const QString& dayID) {
    SQLite::Statement select(connection, selectAll(DayReviewApprovalEntity::description(),
                                                   QStringLiteral("WHERE \"dayID\" = ? LIMIT 1")));
    bindText(select, 1, dayID);
    if (!select.executeStep())
        return std::nullopt;
    return DayReviewApprovalEntity::fromRow(select);
}

// The steps of one reviewed-layer mutation, on the connection of a write already begun. Each
// sees what the earlier steps changed.
class MutationWriter {
public:
    explicit MutationWriter(SQLite::Database& connection)
        : m_connection(connection),
          m_itemExists(connection,
                       "SELECT 1 FROM \"ReviewedWorkItemEntity\" WHERE \"id\" = ? LIMIT 1"),
          m_dispositionExists(connection, "SELECT 1 FROM \"ReviewedDispositionEntity\" WHERE "
                                          "\"itemID\" = ? LIMIT 1") {}

    // The item's row and, by cascade, its slices; then its disposition.
    void deleteItem(const QUuid& id) {
        execute("DELETE FROM \"ReviewedWorkItemEntity\" WHERE \"id\" = ?", id);
        execute("DELETE FROM \"ReviewedDispositionEntity\" WHERE \"itemID\" = ?", id);
    }

    void upsertItem(const ReviewedWorkItem& item) {
        const ReviewedWorkItemEntity row(item);
        if (exists(m_itemExists, item.id())) {
            updateReviewedItem(row);
        } else {
            insertRow(m_connection, row);
            insertSlices(row);
        }
        upsertDisposition(item.disposition(), item.id());
    }

    void deleteSegmentReview(const QUuid& segmentID) {
        execute("DELETE FROM \"SegmentReviewEntity\" WHERE \"segmentID\" = ?", segmentID);
    }

    // Replaces the day's approval, or stores its first one. An approval is never removed here.
    void writeApproval(const ReviewedDayApproval& approval) {
        const DayReviewApprovalEntity row(approval);
        if (!approvalRow(m_connection, row.dayID)) {
            insertRow(m_connection, row);
            return;
        }
        SQLite::Statement update(m_connection, "UPDATE \"DayReviewApprovalEntity\" SET "
                                               "\"revision\" = ?, \"approvedAt\" = ?, "
                                               "\"dayStart\" = ?, \"dayTimeZoneIdentifier\" = ? "
                                               "WHERE \"dayID\" = ?");
        bindText(update, 1, row.revision);
        update.bind(2, row.approvedAt);
        update.bind(3, row.dayStart);
        bindText(update, 4, row.dayTimeZoneIdentifier);
        bindText(update, 5, row.dayID);
        update.exec();
    }

private:
    // Overwrites every attribute but the identifier, and replaces the slices with new rows:
    // old slices are never kept, even when unchanged.
    void updateReviewedItem(const ReviewedWorkItemEntity& row) {
        SQLite::Statement update(
            m_connection,
            "UPDATE \"ReviewedWorkItemEntity\" SET \"dayStart\" = ?2, "
            "\"dayTimeZoneIdentifier\" = ?3, \"start\" = ?4, \"end\" = ?5, \"originRaw\" = ?6, "
            "\"clientID\" = ?7, \"projectID\" = ?8, \"isBillable\" = ?9, "
            "\"itemDescription\" = ?10 WHERE \"id\" = ?1");
        row.bind(update);
        update.exec();
        SQLite::Statement removeSlices(m_connection,
                                       "DELETE FROM \"ReviewedSourceSliceEntity\" WHERE "
                                       "\"item\" = ?");
        bindText(removeSlices, 1, row.id);
        removeSlices.exec();
        insertSlices(row);
    }

    void insertSlices(const ReviewedWorkItemEntity& row) {
        if (row.slices.isEmpty())
            return;
        SQLite::Statement insert(m_connection, "INSERT INTO \"ReviewedSourceSliceEntity\" "
                                               "(\"segmentID\", \"start\", \"end\", \"item\") "
                                               "VALUES (?, ?, ?, ?)");
        for (const auto& slice : row.slices) {
            slice.bind(insert, row.id);
            insert.exec();
            insert.reset();
        }
    }

    // An included item has no disposition row; an ignored one has a row holding "ignored".
    void upsertDisposition(ReviewedItemDisposition disposition, const QUuid& itemID) {
        const bool stored = exists(m_dispositionExists, itemID);
        if (disposition == ReviewedItemDisposition::included) {
            if (stored)
                execute("DELETE FROM \"ReviewedDispositionEntity\" WHERE \"itemID\" = ?", itemID);
            return;
        }
        if (stored) {
            SQLite::Statement update(m_connection, "UPDATE \"ReviewedDispositionEntity\" SET "
                                                   "\"dispositionRaw\" = ? WHERE \"itemID\" = ?");
            bindText(update, 1, rawValue(ReviewedItemDisposition::ignored));
            bindUuid(update, 2, itemID);
            update.exec();
        } else {
            insertRow(m_connection,
                      ReviewedDispositionEntity(itemID, ReviewedItemDisposition::ignored));
        }
    }

    bool exists(SQLite::Statement& query, const QUuid& id) {
        bindUuid(query, 1, id);
        const bool found = query.executeStep();
        query.reset();
        return found;
    }

    void execute(const char* statement, const QUuid& id) {
        SQLite::Statement write(m_connection, statement);
        bindUuid(write, 1, id);
        write.exec();
    }

    SQLite::Database& m_connection;
    SQLite::Statement m_itemExists;
    SQLite::Statement m_dispositionExists;
};

// The time everything one mutation changes lies within, gathered on the connection of its write
// as the steps run: the days and intervals of the items it adds, replaces (both versions) and
// removes, with their slices; the segments whose reviews it changes; the days it approves. A review
// of a segment that is not stored (a piece stitching cut out of one) could belong to any day: the
// mutation then reports no span.
class MutationSpan {
public:
    explicit MutationSpan(SQLite::Database& connection)
        : m_item(connection, "SELECT \"dayStart\", \"start\", \"end\" FROM "
                             "\"ReviewedWorkItemEntity\" WHERE \"id\" = ?"),
          m_slices(connection, "SELECT min(\"start\"), max(\"end\") FROM "
                               "\"ReviewedSourceSliceEntity\" WHERE \"item\" = ?"),
          m_segment(connection, "SELECT \"start\", \"end\" FROM \"ActivitySegmentEntity\" "
                                "WHERE \"id\" = ?") {}

    // The stored version of an item, if there is one.
    void addStoredItem(const QUuid& id) {
        bindUuid(m_item, 1, id);
        if (m_item.executeStep()) {
            for (int column = 0; column < 3; ++column)
                add(Instant(m_item.getColumn(column).getDouble()));
        }
        m_item.reset();
        bindUuid(m_slices, 1, id);
        if (m_slices.executeStep() && !m_slices.getColumn(0).isNull()) {
            add(Instant(m_slices.getColumn(0).getDouble()));
            add(Instant(m_slices.getColumn(1).getDouble()));
        }
        m_slices.reset();
    }

    void addItem(const ReviewedWorkItem& item) {
        add(item.day().start);
        add(item.start());
        add(item.end());
        for (const ReviewedSourceSlice& slice : item.slices()) {
            add(slice.start);
            add(slice.end);
        }
    }

    void addSegment(const QUuid& id) {
        bindUuid(m_segment, 1, id);
        if (m_segment.executeStep()) {
            add(Instant(m_segment.getColumn(0).getDouble()));
            add(Instant(m_segment.getColumn(1).getDouble()));
        } else {
            m_unbounded = true;
        }
        m_segment.reset();
    }

    void add(Instant instant) {
        m_span = m_span ? spanning(*m_span, DateInterval{instant, instant})
                        : DateInterval{instant, instant};
    }

    std::optional<DateInterval> span() const { return m_unbounded ? std::nullopt : m_span; }

private:
    SQLite::Statement m_item;
    SQLite::Statement m_slices;
    SQLite::Statement m_segment;
    std::optional<DateInterval> m_span;
    bool m_unbounded = false;
};

} // namespace

QHash<QUuid, ReviewedItemDisposition>
PersistentReviewStore::dispositions(SQLite::Database& connection) {
    // Read at every read of items (Records reads a year's a few days at a time): prepared once.
    static const QString query =
        QString::fromStdString(selectAll(ReviewedDispositionEntity::description()));
    const auto select = StoreWorker::cachedStatement(connection, query);
    const StoreWorker::ResetOnExit reset{*select};
    QHash<QUuid, ReviewedItemDisposition> map;
    while (select->executeStep()) {
        const auto row = ReviewedDispositionEntity::fromRow(*select);
        map.insert(row.key(), row.toDomain());
    }
    return map;
}

QCoro::Task<bool> PersistentReviewStore::hasReviewedItems() {
    co_return co_await m_worker.run([](SQLite::Database& connection) {
        // No row is converted, so an unreadable item does not make this fail.
        SQLite::Statement select(connection, "SELECT 1 FROM \"ReviewedWorkItemEntity\" LIMIT 1");
        return select.executeStep();
    });
}

QCoro::Task<QList<ReviewedWorkItem>> PersistentReviewStore::reviewedItems(DateInterval interval) {
    if (!(interval.duration() > 0))
        co_return QList<ReviewedWorkItem>{};
    co_return co_await m_worker.run([interval](SQLite::Database& connection) {
        return readTransaction(connection, [&] {
            // Every disposition of the store is read first, so an unreadable one fails every
            // read of items, whichever items it belongs to.
            const auto stored = dispositions(connection);

            // An item lies within its day, and no day is longer than two: the day start index
            // narrows a short interval's read to its own days instead of every stored item.
            // Both statements are prepared once per connection: Records reads a long period's
            // items a few days at a time.
            static const QString condition =
                QStringLiteral("\"dayStart\" > :intervalStart - 172800 AND "
                               "\"dayStart\" < :intervalEnd AND ") +
                overlapCondition();
            static const QString itemsQuery = QString::fromStdString(selectAll(
                ReviewedWorkItemEntity::description(), QStringLiteral("WHERE ") + condition));
            static const QString slicesQuery =
                QStringLiteral("SELECT \"segmentID\", \"start\", \"end\", \"item\" FROM "
                               "\"ReviewedSourceSliceEntity\" WHERE \"item\" IN (SELECT "
                               "\"id\" FROM \"ReviewedWorkItemEntity\" WHERE %1)")
                    .arg(condition);
            const auto itemsStatement = StoreWorker::cachedStatement(connection, itemsQuery);
            const StoreWorker::ResetOnExit itemsReset{*itemsStatement};
            SQLite::Statement& selectItems = *itemsStatement;
            bindInterval(selectItems, interval);
            QList<ReviewedWorkItemEntity> rows;
            QHash<QString, qsizetype> rowIndex;
            while (selectItems.executeStep()) {
                rows.append(ReviewedWorkItemEntity::fromRow(selectItems));
                rowIndex.insert(rows.last().id, rows.size() - 1);
            }
            if (rows.isEmpty())
                return QList<ReviewedWorkItem>{};

            // The slices of exactly the fetched items, in one statement, each read straight
            // into its item's list: a year holds hundreds of thousands of them. Nothing stands
            // for an item with an unreadable slice.
            QList<std::optional<QList<ReviewedSourceSlice>>> slices(rows.size(),
                                                                    QList<ReviewedSourceSlice>{});
            const auto slicesStatement = StoreWorker::cachedStatement(connection, slicesQuery);
            const StoreWorker::ResetOnExit slicesReset{*slicesStatement};
            SQLite::Statement& selectSlices = *slicesStatement;
            bindInterval(selectSlices, interval);
            QByteArray ownerText;
            qsizetype owner = -1;
            while (selectSlices.executeStep()) {
                // An item's rows mostly come together: its identifier is looked up once per run.
                const SQLite::Column item = selectSlices.getColumn(3);
                const QByteArrayView itemText(item.getText(""), item.getBytes());
                if (owner < 0 || itemText != ownerText) {
                    ownerText = itemText.toByteArray();
                    owner = rowIndex.value(QString::fromUtf8(ownerText), -1);
                    if (owner < 0)
                        continue;
                }
                std::optional<QList<ReviewedSourceSlice>>& list = slices[owner];
                if (!list)
                    continue;
                if (const auto slice = ReviewedSourceSliceEntity::sliceFromRow(selectSlices))
                    list->append(*slice);
                else
                    list.reset();
            }

            QList<ReviewedWorkItem> items;
            items.reserve(rows.size());
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const auto& row = rows[i];
                const auto id = uuidFromText(row.id);
                // Grown a slice at a time, a list has up to as much room again to spare, which
                // the item would hold for as long as it is kept (an export holds a month's).
                if (slices[i])
                    slices[i]->squeeze();
                items.append(row.toDomain(id ? stored.value(*id, ReviewedItemDisposition::included)
                                             : ReviewedItemDisposition::included,
                                          std::move(slices[i])));
                slices[i].reset();
            }
            std::sort(items.begin(), items.end(), timedAccessorsLess<ReviewedWorkItem>);
            return items;
        });
    });
}

QCoro::Task<std::optional<ReviewedDayApproval>> PersistentReviewStore::approval(LocalDay day) {
    // The key text alone decides: the same instant in another zone is another day.
    const QString dayID = day.id();
    auto job = [dayID](SQLite::Database& connection) -> std::optional<ReviewedDayApproval> {
        const auto row = approvalRow(connection, dayID);
        if (!row)
            return std::nullopt;
        return row->toDomain();
    };
    co_return co_await m_worker.run(std::move(job));
}

QCoro::Task<QList<ReviewedDayApproval>> PersistentReviewStore::approvals() {
    co_return co_await m_worker.run([](SQLite::Database& connection) {
        QList<ReviewedDayApproval> list;
        for (const auto& row : fetchAllRows<DayReviewApprovalEntity>(connection))
            list.append(row.toDomain());
        std::stable_sort(list.begin(), list.end(),
                         [](const ReviewedDayApproval& a, const ReviewedDayApproval& b) {
                             return a.day.start < b.day.start;
                         });
        return list;
    });
}

QCoro::Task<void>
PersistentReviewStore::applyReviewedLayerMutation(ReviewedLayerMutation mutation) {
    if (mutation.isEmpty())
        co_return;
    auto job = [mutation](SQLite::Database& connection) {
        // Readers of other days' readings stay current: what changed is reported as a span.
        std::optional<DateInterval> span;
        auto write = [&] {
            MutationWriter writer(connection);
            MutationSpan changed(connection);
            // The order matters: an identifier both deleted and upserted ends upserted, and a
            // segment both reviewed and consumed ends without a review.
            for (const QUuid& id : mutation.deletions) {
                changed.addStoredItem(id);
                writer.deleteItem(id);
            }
            for (const ReviewedWorkItem& item : mutation.upserts) {
                changed.addStoredItem(item.id());
                changed.addItem(item);
                writer.upsertItem(item);
            }
            for (auto it = mutation.reviewUpserts.cbegin(); it != mutation.reviewUpserts.cend();
                 ++it)
                changed.addSegment(it.key());
            if (!mutation.reviewUpserts.isEmpty())
                writeSegmentReviews(connection, mutation.reviewUpserts);
            for (const QUuid& segmentID : mutation.consumedSegmentIDs) {
                changed.addSegment(segmentID);
                writer.deleteSegmentReview(segmentID);
            }
            if (mutation.approval) {
                changed.add(mutation.approval->day.start);
                writer.writeApproval(*mutation.approval);
            }
            span = changed.span();
        };
        writeTransaction(connection, write, WriteReach::reviewedDays, span);
    };
    co_await m_worker.run(std::move(job));
}

} // namespace marrowby
