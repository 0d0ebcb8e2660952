/*
 * Exercises the store's reviewed layer (reviewed work items with their source slices and
 * dispositions, plus per-day approvals) through a fixture whose store is driven by awaiting its
 * tasks and whose raw connection plants or inspects table rows directly. Helpers build items whose
 * times all fall on one Berlin day, so a test can compare what it wrote with what an interval read
 * returns. Raw inserts bypass the store's own writes to produce rows it would never write. This
 * pins down how reads validate, order and clean stored data. Mutations are checked for step order,
 * all-or-nothing failure and the empty case.
 */
#include "support/ReviewStoreTesting.h"
#include "support/TestCalendars.h"

#include "domain/TextFormats.h"

#include <functional>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// Every helper time is a wall-clock time in this zone, so the spring and autumn clock changes
// tested below fall on its 23- and 25-hour days.
const char* const kZone = "Europe/Berlin";
// Shared by every built item; insertItem's planted rows name the same client and project, so
// planted and built items carry one assignment.
const AttributionAssignment kAssignment{QUuid::createUuid(), QUuid::createUuid(), true};

// Joins date and time into one local text; for example "09:00:00" on the default date gives
// "2026-03-10T09:00:00", read in Berlin.
Instant at(const char* time, const char* date = "2026-03-10") {
    return instantAt((QByteArray(date) + "T" + time).constData(), kZone);
}

// Takes the day that contains noon of the date, which lies inside the local day whatever that
// day's length.
LocalDay dayOf(const char* date = "2026-03-10") {
    return calendarIn(kZone).day(at("12:00:00", date));
}

// A manual item always lies on the default day and carries no slices; a fresh identifier by
// default keeps separate calls from colliding.
ReviewedWorkItem manual(const char* from, const char* to, QUuid id = QUuid::createUuid(),
                        ReviewedItemDisposition disposition = ReviewedItemDisposition::included,
                        std::optional<QString> description = std::nullopt) {
    return ReviewedWorkItem(id, dayOf(), at(from), at(to), ReviewedItemOrigin::manual, kAssignment,
                            std::move(description), {}, disposition, calendarIn(kZone));
}

// An observed item over consecutive slices cut at `times` (at least two), one segment each.
ReviewedWorkItem observed(QList<const char*> times, QUuid id = QUuid::createUuid(),
                          ReviewedItemDisposition disposition = ReviewedItemDisposition::included) {
    // Slice i runs from times[i-1] to times[i]; for example {9:00, 9:30, 10:00} gives two touching
    // slices that cover exactly the item's own span.
    QList<ReviewedSourceSlice> slices;
    for (qsizetype i = 1; i < times.size(); ++i)
        slices.append(ReviewedSourceSlice{QUuid::createUuid(), at(times[i - 1]), at(times[i])});
    return ReviewedWorkItem(
        id, dayOf(), at(times.first()), at(times.last()), ReviewedItemOrigin::observedReviewed,
        kAssignment, QStringLiteral("Design review"), slices, disposition, calendarIn(kZone));
}

ReviewedDayApproval approvalOf(const LocalDay& day, const char* revision, double approvedAt) {
    return ReviewedDayApproval{day, ReviewedDayRevision{QString::fromLatin1(revision)},
                               Instant(approvedAt)};
}

class ReviewStoreReviewedLayer : public ReviewStoreTest {
protected:
    // Blocks until the store finishes, so an error from the mutation surfaces in the test body,
    // where EXPECT_THROW can see it.
    void apply(ReviewedLayerMutation mutation) {
        awaitTask(store->applyReviewedLayerMutation(std::move(mutation)));
    }
    void upsert(QList<ReviewedWorkItem> items) {
        ReviewedLayerMutation mutation;
        mutation.upserts = std::move(items);
        apply(std::move(mutation));
    }
    // An item comes back only if it overlaps the interval with ends excluded, as the strictness
    // test below shows.
    QList<ReviewedWorkItem> items(Instant from, Instant to) {
        return awaitTask(store->reviewedItems(DateInterval{from, to}));
    }
    // Runs from the default day's midnight to one second before the next, which holds every
    // helper-built item.
    QList<ReviewedWorkItem> wholeDay() { return items(at("00:00:00"), at("23:59:59")); }
    qint64 count(const char* table) { return raw.count(QString::fromLatin1(table)); }

    // A stored item row with the given overrides of a valid manual item's columns.
    QUuid insertItem(const QVariantMap& overrides) {
        const QUuid id = QUuid::createUuid();
        // Defaults form a readable manual item from 09:00 to 10:00 on the default day, with the
        // shared assignment.
        QVariantMap row{{QStringLiteral("id"), uuidText(id)},
                        {QStringLiteral("dayStart"), dayOf().start.secondsSinceReferenceDate},
                        {QStringLiteral("dayTimeZoneIdentifier"), QString::fromLatin1(kZone)},
                        {QStringLiteral("start"), at("09:00:00").secondsSinceReferenceDate},
                        {QStringLiteral("end"), at("10:00:00").secondsSinceReferenceDate},
                        {QStringLiteral("originRaw"), QStringLiteral("manual")},
                        {QStringLiteral("clientID"), uuidText(kAssignment.clientID)},
                        {QStringLiteral("projectID"), uuidText(kAssignment.projectID)},
                        {QStringLiteral("isBillable"), true}};
        // Each override replaces one column by name, so a test can break exactly one check at a
        // time.
        for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
            row.insert(it.key(), it.value());
        // Goes in through the raw connection, so none of the store's write-side handling touches
        // the row.
        raw.insert(QStringLiteral("ReviewedWorkItemEntity"), row);
        return id;
    }
    // Lets tests plant slices in any order and for any item, including items that the read must
    // leave out.
    void insertSlice(const QUuid& item, QUuid segment, const char* from, const char* to) {
        raw.insert(QStringLiteral("ReviewedSourceSliceEntity"),
                   {{QStringLiteral("segmentID"), uuidText(segment)},
                    {QStringLiteral("start"), at(from).secondsSinceReferenceDate},
                    {QStringLiteral("end"), at(to).secondsSinceReferenceDate},
                    {QStringLiteral("item"), uuidText(item)}});
    }
};

} // namespace

// The two twins share start and end, so their order falls to the identifier: the one whose text
// starts with 1 reads before the one starting with F.
TEST_F(ReviewStoreReviewedLayer, ItemsReadBackWholeInItemOrder) {
    const QUuid low(QStringLiteral("{10000000-0000-0000-0000-000000000000}"));
    const QUuid high(QStringLiteral("{F0000000-0000-0000-0000-000000000000}"));
    const auto late = observed({"13:00:00", "13:20:00", "14:00:00"}, QUuid::createUuid(),
                               ReviewedItemDisposition::ignored);
    const auto twinHigh = manual("09:00:00", "10:00:00", high);
    const auto twinLow = manual("09:00:00", "10:00:00", low, ReviewedItemDisposition::included,
                                QStringLiteral("  two \n words "));
    upsert({late, twinHigh, twinLow});
    // twinLow's description, with its outer spaces and inner line break, still compares equal to
    // the item as built after the round trip.
    EXPECT_EQ(wholeDay(), (QList<ReviewedWorkItem>{twinLow, twinHigh, late}));
    // Only late has slices: three cut times give two rows.
    EXPECT_EQ(count("ReviewedSourceSliceEntity"), 2);
    // Only the ignored item gets a disposition row; included items store none.
    EXPECT_EQ(count("ReviewedDispositionEntity"), 1);
    EXPECT_TRUE(awaitTask(store->hasReviewedItems()));
}

TEST_F(ReviewStoreReviewedLayer, TheIntervalIsStrictOnBothEnds) {
    const auto item = manual("09:00:00", "10:00:00");
    upsert({item});
    // An item ending at 10:00 does not overlap a read that starts then, nor does one starting at
    // 09:00 overlap a read that ends then; one millisecond of overlap is enough.
    EXPECT_TRUE(items(at("10:00:00"), at("11:00:00")).isEmpty());
    EXPECT_TRUE(items(at("08:00:00"), at("09:00:00")).isEmpty());
    const Instant justBefore(at("10:00:00").secondsSinceReferenceDate - 0.001);
    EXPECT_EQ(items(justBefore, at("11:00:00")), QList<ReviewedWorkItem>{item});

    // An empty interval reads nothing, not even an unreadable row.
    insertItem({{QStringLiteral("originRaw"), QStringLiteral("typed")}});
    // 09:30 lies inside the planted row, so a lookup of any kind would reach it and fail on its
    // origin.
    EXPECT_TRUE(items(at("09:30:00"), at("09:30:00")).isEmpty());
}

// The slice rows are planted last-first; the read puts them in time order, so the segments come
// back as 0, 1, 2.
TEST_F(ReviewStoreReviewedLayer, SlicesComeBackInSliceOrderWhateverTheirStoredOrder) {
    const QUuid item =
        insertItem({{QStringLiteral("originRaw"), QStringLiteral("observed-reviewed")}});
    const QList<QUuid> segments = {QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()};
    insertSlice(item, segments[2], "09:40:00", "10:00:00");
    insertSlice(item, segments[0], "09:00:00", "09:10:00");
    insertSlice(item, segments[1], "09:10:00", "09:40:00");
    const auto read = wholeDay();
    ASSERT_EQ(read.size(), 1);
    ASSERT_EQ(read[0].slices().size(), 3);
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_EQ(read[0].slices()[i].segmentID, segments[i]);
}

TEST_F(ReviewStoreReviewedLayer, EachItemReadsExactlyItsOwnSlicesWhereverTheirRowsLie) {
    // Two items' slice rows stored alternately, one segment identifier in lower case, and the
    // slices of an item outside the read interval among them.
    const QVariantMap observedRow{
        {QStringLiteral("originRaw"), QStringLiteral("observed-reviewed")}};
    const QUuid first = insertItem(observedRow);
    QVariantMap laterRow = observedRow;
    // The second item runs from 10:00 to 11:00 and the third from 20:00 to 21:00, outside the
    // 08:00 to 12:00 read.
    laterRow.insert(QStringLiteral("start"), at("10:00:00").secondsSinceReferenceDate);
    laterRow.insert(QStringLiteral("end"), at("11:00:00").secondsSinceReferenceDate);
    const QUuid second = insertItem(laterRow);
    QVariantMap outsideRow = observedRow;
    outsideRow.insert(QStringLiteral("start"), at("20:00:00").secondsSinceReferenceDate);
    outsideRow.insert(QStringLiteral("end"), at("21:00:00").secondsSinceReferenceDate);
    const QUuid outside = insertItem(outsideRow);
    QList<QUuid> segments;
    for (int i = 0; i < 5; ++i)
        segments.append(QUuid::createUuid());
    // The slice rows of all three items interleave in storage, so slices must be grouped by their
    // item column, not by row position.
    insertSlice(second, segments[3], "10:30:00", "11:00:00");
    insertSlice(outside, segments[4], "20:00:00", "21:00:00");
    insertSlice(first, segments[1], "09:30:00", "10:00:00");
    insertSlice(second, segments[2], "10:00:00", "10:30:00");
    // Lower-case identifier text still reads back equal to segments[0].
    raw.insert(QStringLiteral("ReviewedSourceSliceEntity"),
               {{QStringLiteral("segmentID"), uuidText(segments[0]).toLower()},
                {QStringLiteral("start"), at("09:00:00").secondsSinceReferenceDate},
                {QStringLiteral("end"), at("09:30:00").secondsSinceReferenceDate},
                {QStringLiteral("item"), uuidText(first)}});

    const auto read = items(at("08:00:00"), at("12:00:00"));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].id(), first);
    EXPECT_EQ(read[1].id(), second);
    const QList<ReviewedSourceSlice> expectedFirst = {
        {segments[0], at("09:00:00"), at("09:30:00")},
        {segments[1], at("09:30:00"), at("10:00:00")}};
    const QList<ReviewedSourceSlice> expectedSecond = {
        {segments[2], at("10:00:00"), at("10:30:00")},
        {segments[3], at("10:30:00"), at("11:00:00")}};
    EXPECT_EQ(read[0].slices(), expectedFirst);
    EXPECT_EQ(read[1].slices(), expectedSecond);
}

// Each case plants one item row broken as named, then expects the read to fail naming that row and
// the check it breaks first.
TEST_F(ReviewStoreReviewedLayer, UnreadableItemRowsNameTheirFirstFailingCheck) {
    // The next day's start lets rows cross midnight; plus one hour it bounds the read, so such
    // rows are still fetched.
    const double nextDay = dayOf("2026-03-11").start.secondsSinceReferenceDate;
    struct Case {
        const char* name;
        QVariantMap overrides;
        QList<std::pair<const char*, const char*>> slices;
        const char* field;
        // When set, it overwrites the segment identifier of every slice row in the table after
        // planting.
        const char* segmentText = nullptr; // replaces the slices' segment identifiers
    };
    // Paired cases fix precedence: an origin in the wrong case is reported before an unknown zone,
    // an unknown zone before a bad segment identifier, and a bad segment identifier before a gap
    // between slices.
    const QList<Case> cases = {
        {"origin before zone",
         {{QStringLiteral("originRaw"), QStringLiteral("Manual")},
          {QStringLiteral("dayTimeZoneIdentifier"), QStringLiteral("Mars/Olympus")}},
         {},
         "reviewedItem.origin"},
        {"unknown zone",
         {{QStringLiteral("dayTimeZoneIdentifier"), QStringLiteral("Mars/Olympus")}},
         {},
         "reviewedItem.dayTimeZone"},
        {"empty interval",
         {{QStringLiteral("end"), at("09:00:00").secondsSinceReferenceDate}},
         {},
         "reviewedItem.emptyInterval"},
        {"ends a millisecond into the next day",
         {{QStringLiteral("start"), at("23:00:00").secondsSinceReferenceDate},
          {QStringLiteral("end"), nextDay + 0.001}},
         {},
         "reviewedItem.crossesLocalDay"},
        {"starts before its day",
         {{QStringLiteral("start"), dayOf().start.secondsSinceReferenceDate - 60}},
         {},
         "reviewedItem.crossesLocalDay"},
        {"manual with a slice", {}, {{"09:00:00", "10:00:00"}}, "reviewedItem.manualItemHasSlices"},
        {"observed without slices",
         {{QStringLiteral("originRaw"), QStringLiteral("observed-reviewed")}},
         {},
         "reviewedItem.observedItemHasNoSlices"},
        {"slice not positive",
         {{QStringLiteral("originRaw"), QStringLiteral("observed-reviewed")}},
         {{"09:00:00", "09:00:00"}, {"09:00:00", "10:00:00"}},
         "reviewedItem.sliceNotPositive"},
        {"first slice starts late",
         {{QStringLiteral("originRaw"), QStringLiteral("observed-reviewed")}},
         {{"09:10:00", "10:00:00"}},
         "reviewedItem.sliceOutsideItem"},
        {"gap between slices",
         {{QStringLiteral("originRaw"), QStringLiteral("observed-reviewed")}},
         {{"09:00:00", "09:20:00"}, {"09:30:00", "10:00:00"}},
         "reviewedItem.slicesNotContiguous"},
        {"unreadable segment identifier before a gap",
         {{QStringLiteral("originRaw"), QStringLiteral("observed-reviewed")}},
         {{"09:00:00", "09:20:00"}, {"09:30:00", "10:00:00"}},
         "reviewedItem.slices",
         "not an identifier"},
        {"zone before an unreadable segment identifier",
         {{QStringLiteral("originRaw"), QStringLiteral("observed-reviewed")},
          {QStringLiteral("dayTimeZoneIdentifier"), QStringLiteral("Mars/Olympus")}},
         {{"09:00:00", "10:00:00"}},
         "reviewedItem.dayTimeZone",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only item rows are cleared; slice rows from earlier cases stay behind but name other
        // items, so they never attach to this one.
        raw.execute(QStringLiteral("DELETE FROM ReviewedWorkItemEntity"));
        const QUuid id = insertItem(c.overrides);
        for (const auto& [from, to] : c.slices)
            insertSlice(id, QUuid::createUuid(), from, to);
        if (c.segmentText)
            raw.execute(QStringLiteral("UPDATE ReviewedSourceSliceEntity SET segmentID = '%1'")
                            .arg(QString::fromUtf8(c.segmentText)));
        // The read spans the default day's midnight to 01:00 the next day, so it reaches the
        // planted row in every case, including one starting a minute before its day.
        EXPECT_EQ(
            errorOf<PersistenceError>([&] { items(at("00:00:00"), Instant(nextDay + 3600)); }),
            PersistenceError::unreadableRecord(id, QString::fromLatin1(c.field)));
    }
}

TEST_F(ReviewStoreReviewedLayer, ItemsOfADayInAZoneOutsideTheZoneTableReadBack) {
    // Machines set to UTC name their zone "Etc/UTC", which the zone table does not list.
    const char* const utc = "Etc/UTC";
    // The day and both times come from the UTC calendar, so the row is consistent apart from
    // naming a zone the table lacks.
    const LocalDay day = calendarIn(utc).day(instantAt("2026-03-10T12:00:00", utc));
    const QUuid id = insertItem(
        {{QStringLiteral("dayStart"), day.start.secondsSinceReferenceDate},
         {QStringLiteral("dayTimeZoneIdentifier"), QString::fromLatin1(utc)},
         {QStringLiteral("start"), instantAt("2026-03-10T09:00:00", utc).secondsSinceReferenceDate},
         {QStringLiteral("end"), instantAt("2026-03-10T10:00:00", utc).secondsSinceReferenceDate}});
    const auto read = items(day.start, instantAt("2026-03-10T23:00:00", utc));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].id(), id);
    EXPECT_EQ(read[0].day(), day);
}

TEST_F(ReviewStoreReviewedLayer, StoredRowsReadBackInTheirOwnZonesCalendarWithCleanedDescriptions) {
    // The day of the spring change in Berlin has 23 hours: an item may end at its next start.
    const LocalDay shortDay = dayOf("2026-03-29");
    const double nextStart = dayOf("2026-03-30").start.secondsSinceReferenceDate;
    // Checks the premise: 23 × 3600 = 82800 seconds, so an item ending at nextStart ends exactly
    // at its day's end, which the day check accepts.
    ASSERT_EQ(nextStart - shortDay.start.secondsSinceReferenceDate, 23 * 3600.0);
    const QUuid id =
        insertItem({{QStringLiteral("dayStart"), shortDay.start.secondsSinceReferenceDate},
                    {QStringLiteral("start"), nextStart - 3600},
                    {QStringLiteral("end"), nextStart},
                    {QStringLiteral("itemDescription"), QStringLiteral(" \t\n ")}});
    const auto read = items(shortDay.start, Instant(nextStart));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].id(), id);
    EXPECT_EQ(read[0].day(), shortDay);
    // A description holding only spaces, a tab and a line break reads back as no description at
    // all.
    EXPECT_EQ(read[0].description(), std::nullopt);

    // After 600 letters are stored, a read returns 512 of them.
    raw.execute(QStringLiteral("UPDATE ReviewedWorkItemEntity SET itemDescription = '%1'")
                    .arg(QString(600, QLatin1Char('a'))));
    EXPECT_EQ(items(shortDay.start, Instant(nextStart))[0].description(),
              QString(512, QLatin1Char('a')));
}

TEST_F(ReviewStoreReviewedLayer, AShortReadFindsTheLastHourOfALongDay) {
    // The autumn change in Berlin gives a day of 25 hours; a read of a few minutes of its last
    // hour starts more than a day after the day does.
    const LocalDay longDay = dayOf("2026-10-25");
    const double nextStart = dayOf("2026-10-26").start.secondsSinceReferenceDate;
    // 25 × 3600 = 90000 seconds; the item fills the last half hour, and a read starting 15 minutes
    // before nextStart begins 24h45m after the day does.
    ASSERT_EQ(nextStart - longDay.start.secondsSinceReferenceDate, 25 * 3600.0);
    const QUuid id =
        insertItem({{QStringLiteral("dayStart"), longDay.start.secondsSinceReferenceDate},
                    {QStringLiteral("start"), nextStart - 1800},
                    {QStringLiteral("end"), nextStart}});
    const auto read = items(Instant(nextStart - 900), Instant(nextStart - 600));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].id(), id);
    // A read that starts where the item ends finds nothing, because the lower bound is strict.
    EXPECT_TRUE(items(Instant(nextStart), Instant(nextStart + 600)).isEmpty());
}

TEST_F(ReviewStoreReviewedLayer, AnUnreadableDispositionFailsEveryItemRead) {
    const auto item = manual("09:00:00", "10:00:00");
    upsert({item});
    const QUuid stranger = QUuid::createUuid();
    // The planted disposition names an item that does not exist and spells its value with a
    // capital I; the read still fails and names that stray row.
    raw.insert(QStringLiteral("ReviewedDispositionEntity"),
               {{QStringLiteral("itemID"), uuidText(stranger)},
                {QStringLiteral("dispositionRaw"), QStringLiteral("Ignored")}});
    EXPECT_EQ(errorOf<PersistenceError>([&] { wholeDay(); }),
              PersistenceError::unreadableRecord(stranger, QStringLiteral("reviewedDisposition")));
    // Checking for items still answers true beside the bad disposition row.
    EXPECT_TRUE(awaitTask(store->hasReviewedItems()));

    // A stored "included" row reads as included.
    raw.execute(QStringLiteral("UPDATE ReviewedDispositionEntity SET itemID = '%1', "
                               "dispositionRaw = 'included'")
                    .arg(uuidText(item.id())));
    EXPECT_EQ(wholeDay(), QList<ReviewedWorkItem>{item});
}

TEST_F(ReviewStoreReviewedLayer, ApprovalsAreFoundByTheirDaysKeyText) {
    EXPECT_TRUE(awaitTask(store->approvals()).isEmpty());
    const LocalDay tuesday = dayOf("2026-03-10");
    const LocalDay monday = dayOf("2026-03-09");
    const LocalDay wednesday = dayOf("2026-03-11");
    // Same start instant as tuesday but in another zone, so it is a different day with its own
    // key.
    const LocalDay tuesdayElsewhere{tuesday.start, QStringLiteral("Africa/Lagos")};
    for (const auto& approval :
         {approvalOf(wednesday, "c", 3), approvalOf(tuesday, "a", 1), approvalOf(monday, "m", 2)}) {
        ReviewedLayerMutation mutation;
        mutation.approval = approval;
        apply(mutation);
    }
    // Approvals alone do not count as reviewed items.
    EXPECT_FALSE(awaitTask(store->hasReviewedItems()));
    EXPECT_EQ(awaitTask(store->approval(tuesday)), approvalOf(tuesday, "a", 1));
    // Lookup goes by the day key, not by the start instant, so the other zone's Tuesday finds
    // nothing yet.
    EXPECT_EQ(awaitTask(store->approval(tuesdayElsewhere)), std::nullopt);
    // The oldest row by approval time (1) is Tuesday's, and its dayID column holds the day's key
    // text.
    EXPECT_EQ(
        raw.rows(QStringLiteral("DayReviewApprovalEntity"), QStringLiteral("approvedAt"))[0].value(
            QStringLiteral("dayID")),
        tuesday.id());

    ReviewedLayerMutation replace;
    replace.approval = approvalOf(tuesday, "b", 9);
    apply(replace);
    ReviewedLayerMutation elsewhere;
    elsewhere.approval = approvalOf(tuesdayElsewhere, "z", 10);
    apply(elsewhere);
    // Three days plus the other zone's Tuesday make four rows; replacing Tuesday's approval added
    // none.
    EXPECT_EQ(count("DayReviewApprovalEntity"), 4);
    EXPECT_EQ(awaitTask(store->approval(tuesday)), approvalOf(tuesday, "b", 9));
    const auto all = awaitTask(store->approvals());
    ASSERT_EQ(all.size(), 4);
    // Monday comes first and Wednesday last; the order of the two Tuesday entries is left
    // unchecked.
    EXPECT_EQ(all[0], approvalOf(monday, "m", 2));
    EXPECT_EQ(all[3], approvalOf(wednesday, "c", 3));
}

TEST_F(ReviewStoreReviewedLayer, UpsertsReplaceSlicesAndKeepDispositionsAsRowPresence) {
    const QUuid id = QUuid::createUuid();
    upsert({observed({"09:00:00", "09:30:00", "10:00:00"}, id)});
    // An included item stores no disposition row.
    EXPECT_EQ(count("ReviewedDispositionEntity"), 0);

    const auto oneSlice = observed({"09:00:00", "10:00:00"}, id, ReviewedItemDisposition::ignored);
    // The same identifier with one slice replaces the old pair of slices, and its ignored
    // disposition adds one row holding the lower-case text.
    upsert({oneSlice});
    EXPECT_EQ(count("ReviewedWorkItemEntity"), 1);
    EXPECT_EQ(count("ReviewedSourceSliceEntity"), 1);
    const auto dispositions = raw.rows(QStringLiteral("ReviewedDispositionEntity"));
    ASSERT_EQ(dispositions.size(), 1);
    EXPECT_EQ(dispositions[0].value(QStringLiteral("dispositionRaw")), QStringLiteral("ignored"));
    EXPECT_EQ(wholeDay(), QList<ReviewedWorkItem>{oneSlice});

    // The same identifier twice in one mutation: inserted once, then overwritten.
    const auto manualVersion = manual("11:00:00", "12:00:00", id);
    upsert({oneSlice, manualVersion});
    // The manual version that wins leaves no slices and, being included, no disposition row.
    EXPECT_EQ(count("ReviewedSourceSliceEntity"), 0);
    EXPECT_EQ(count("ReviewedDispositionEntity"), 0);
    EXPECT_EQ(wholeDay(), QList<ReviewedWorkItem>{manualVersion});
}

// The outcome below fits only if deletions run before upserts and review upserts run before
// consumption.
TEST_F(ReviewStoreReviewedLayer, AMutationAppliesItsStepsInOrder) {
    const QUuid segmentA = QUuid::createUuid();
    const QUuid segmentB = QUuid::createUuid();
    const QUuid segmentC = QUuid::createUuid();
    const auto doomed =
        observed({"08:00:00", "08:30:00"}, QUuid::createUuid(), ReviewedItemDisposition::ignored);
    const auto reborn = manual("09:00:00", "10:00:00");
    awaitTask(store->saveSegmentReviews(
        {{segmentA, SegmentReview{kAssignment}}, {segmentC, SegmentReview{std::nullopt, true}}}));
    upsert({doomed, reborn});

    ReviewedLayerMutation mutation;
    const auto rebornAgain = manual("09:00:00", "09:45:00", reborn.id());
    // reborn is deleted and upserted in one mutation yet survives as rebornAgain, so deletions
    // come first; the unknown identifier is passed over.
    mutation.deletions = {doomed.id(), reborn.id(), QUuid::createUuid()};
    mutation.upserts = {rebornAgain};
    mutation.reviewUpserts = {{segmentB, SegmentReview{kAssignment}},
                              {segmentC, SegmentReview{kAssignment}}};
    // segmentB is both upserted and consumed here and ends up gone, so consumption runs after
    // review upserts; the unknown identifier is passed over.
    mutation.consumedSegmentIDs = {segmentA, segmentB, QUuid::createUuid()};
    mutation.approval = approvalOf(dayOf(), "r", 5);
    apply(mutation);

    EXPECT_EQ(wholeDay(), QList<ReviewedWorkItem>{rebornAgain});
    // Deleting doomed also removed its slice row and its ignored disposition row.
    EXPECT_EQ(count("ReviewedSourceSliceEntity"), 0);
    EXPECT_EQ(count("ReviewedDispositionEntity"), 0);
    // segmentC alone remains, its earlier review replaced by the assignment.
    EXPECT_EQ(awaitTask(store->fetchSegmentReviews()),
              (QHash<QUuid, SegmentReview>{{segmentC, SegmentReview{kAssignment}}}));
    EXPECT_EQ(awaitTask(store->approval(dayOf())), approvalOf(dayOf(), "r", 5));

    // A later mutation without an approval leaves it alone.
    upsert({manual("12:00:00", "13:00:00")});
    EXPECT_EQ(count("DayReviewApprovalEntity"), 1);
}

TEST_F(ReviewStoreReviewedLayer, AMutationThatFailsAtItsLastStepLeavesTheStoreAsItWas) {
    const QUuid segment = QUuid::createUuid();
    const auto kept = observed({"08:00:00", "08:30:00", "09:00:00"});
    awaitTask(store->saveSegmentReviews({{segment, SegmentReview{kAssignment}}}));
    upsert({kept});

    ReviewedLayerMutation mutation;
    mutation.deletions = {kept.id()};
    mutation.upserts = {
        manual("10:00:00", "11:00:00", QUuid::createUuid(), ReviewedItemDisposition::ignored)};
    mutation.reviewUpserts = {{QUuid::createUuid(), SegmentReview{std::nullopt, true}}};
    mutation.consumedSegmentIDs = {segment};
    mutation.approval = approvalOf(dayOf(), "r", 5);
    // The approval is the last step, so refusing its table fails the mutation after the earlier
    // steps have been attempted.
    refuseWrites(QStringLiteral("DayReviewApprovalEntity"));
    EXPECT_THROW(apply(mutation), DatabaseError);
    allowWrites(QStringLiteral("DayReviewApprovalEntity"));

    // The deletion, upsert, review upsert and consumption are all undone along with the approval.
    EXPECT_EQ(wholeDay(), QList<ReviewedWorkItem>{kept});
    EXPECT_EQ(count("ReviewedSourceSliceEntity"), 2);
    EXPECT_EQ(count("ReviewedDispositionEntity"), 0);
    EXPECT_EQ(awaitTask(store->fetchSegmentReviews()),
              (QHash<QUuid, SegmentReview>{{segment, SegmentReview{kAssignment}}}));
    EXPECT_EQ(count("DayReviewApprovalEntity"), 0);

    // The next mutation stores only itself.
    upsert({manual("12:00:00", "13:00:00")});
    // Two items, kept and the new one, and no disposition row: nothing of the failed mutation
    // reappears, not even its ignored item's disposition.
    EXPECT_EQ(wholeDay().size(), 2);
    EXPECT_EQ(count("ReviewedDispositionEntity"), 0);
}

TEST_F(ReviewStoreReviewedLayer, AnEmptyMutationTouchesNothingEvenWhenTheStoreIsLocked) {
    // Another connection holds the write lock: any write, or even a read, would have to wait.
    raw.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    // Returning at all shows the empty mutation asked for no lock.
    apply(ReviewedLayerMutation{});
    raw.execute(QStringLiteral("ROLLBACK"));
    // Counted after the rollback, so this read does not wait on the lock.
    EXPECT_EQ(count("ReviewedWorkItemEntity"), 0);
}
