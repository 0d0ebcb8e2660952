/*
 * Builders for export tests. ExportTestData fixes one zone and makes days, instants, reviewed work
 * items, day inputs and requests in it, while ClientAndProject makes a client with one project and
 * the two kinds of assignment. Times of day are given as local text and resolved through the zone,
 * and each item gets a fresh random UUID.
 */
#pragma once

#include "billing/ExportDayInput.h"
#include "billing/ExportRequest.h"
#include "domain/Client.h"
#include "domain/Project.h"
#include "domain/ReviewedWorkItem.h"
#include "support/TestCalendars.h"

#include <QDate>
#include <QUuid>

namespace marrowby::test {

// Small builders for export documents: days in one zone, items by local times of day.
class ExportTestData {
public:
    // Only the pointer is stored, so the zone text must outlive the object, which string literals
    // do.
    explicit ExportTestData(const char* zone = "Europe/Berlin") : m_zone(zone) {}

    const char* zone() const { return m_zone; }
    // The calendar is rebuilt from the zone name on every call.
    CalendarContext calendar() const { return calendarIn(m_zone); }

    LocalDay day(int year, int month, int dayOfMonth) const {
        return calendar().dayOfDate(QDate(year, month, dayOfMonth));
    }

    // An included item of `day` from `from` to `to` ("09:00", "10:30:15.5").
    ReviewedWorkItem
    item(const LocalDay& day, const char* from, const char* to,
         const AttributionAssignment& assignment, std::optional<QString> description = std::nullopt,
         ReviewedItemDisposition disposition = ReviewedItemDisposition::included) const {
        // A fresh UUID on each call keeps two items with the same times distinct. The origin is
        // always manual.
        return ReviewedWorkItem(QUuid::createUuid(), day, at(day, from), at(day, to),
                                ReviewedItemOrigin::manual, assignment, std::move(description), {},
                                disposition, calendar());
    }

    // An item of `day` starting at `from` and lasting `seconds`.
    ReviewedWorkItem itemLasting(const LocalDay& day, const char* from, double seconds,
                                 const AttributionAssignment& assignment) const {
        const Instant start = at(day, from);
        // The end is the start plus the duration, so fractional seconds are allowed.
        return ReviewedWorkItem(QUuid::createUuid(), day, start, start + seconds,
                                ReviewedItemOrigin::manual, assignment, std::nullopt, {},
                                ReviewedItemDisposition::included, calendar());
    }

    Instant at(const LocalDay& day, const char* time) const {
        // The date is read in this object's calendar, so a day built in another zone is placed on
        // the date it has here.
        const QDate date = calendar().date(day.start);
        // For example, 2 March with "09:00" gives "2026-03-02T09:00", which is then resolved in
        // the zone.
        const QString iso = date.toString(Qt::ISODate) + u'T' + QString::fromLatin1(time);
        return instantAt(iso.toLatin1().constData(), m_zone);
    }

    static ExportDayInput ready(const LocalDay& day, QList<ReviewedWorkItem> items,
                                const QString& revision = QStringLiteral("rev")) {
        // A ready day has its flag set to true and no reason. The revision defaults to "rev".
        return ExportDayInput{day, ReviewedDayRevision{revision}, true, std::move(items),
                              std::nullopt};
    }

    static ExportDayInput notReady(const LocalDay& day, std::optional<QString> reason,
                                   QList<ReviewedWorkItem> items = {}) {
        // A day that is not ready carries the given reason, which may be empty, and has no items
        // by default.
        return ExportDayInput{day, ReviewedDayRevision{QStringLiteral("rev")}, false,
                              std::move(items), std::move(reason)};
    }

    static ExportRequest request(const LocalDay& first, const LocalDay& last,
                                 ExportMode mode = ExportMode::detailed) {
        ExportRequest request;
        request.rangeStart = first;
        request.rangeEnd = last;
        request.mode = mode;
        // The format follows the mode: detailed gives detailedCSV, and any other mode gives
        // summarizedCSV.
        request.format =
            mode == ExportMode::detailed ? ExportFormat::detailedCSV : ExportFormat::summarizedCSV;
        return request;
    }

private:
    const char* m_zone;
};

// A client with one project, named as given.
struct ClientAndProject {
    Client client;
    Project project;

    // The client is declared before the project, so client.id is already set when the project is
    // built with it.
    ClientAndProject(const QString& clientName, const QString& projectName)
        : client{QUuid::createUuid(), clientName, false, std::nullopt}, project{QUuid::createUuid(),
                                                                                client.id,
                                                                                projectName, true,
                                                                                false} {}

    // The two assignments differ only in their last flag.
    AttributionAssignment billable() const { return {client.id, project.id, true}; }
    AttributionAssignment nonBillable() const { return {client.id, project.id, false}; }
};

// Like the helper in the formatter tests, this dereferences the parse result, so the text must be
// valid.
inline Decimal dec(const char* text) {
    return *Decimal::fromPlainText(QString::fromLatin1(text));
}

} // namespace marrowby::test
