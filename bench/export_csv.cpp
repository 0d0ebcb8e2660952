// The detailed CSV of a year of reviewed work: the document built and its text written, held
// against a floor that does the same work as plainly as it can: the same lines priced with the
// project's own Decimal and billing functions, written straight as UTF-8. Both must give the
// same text, and the text must stay what it was (its digest).

#include "BenchGoal.h"

#include "billing/BilledTime.h"
#include "export/document/CsvWriter.h"
#include "export/document/ExportDocumentBuilder.h"

#include <QCryptographicHash>
#include <QDate>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace marrowby;
using namespace marrowby::bench;

namespace {

constexpr int kWorkDays = 250;
constexpr int kItemsPerDay = 20;
constexpr int kClients = 8;
constexpr int kProjectsPerClient = 3;
// The digest of the text today's writer gives for the year.
constexpr const char* kExpectedDigest = "8b577d3d0f0c25ca";

// Builds a UUID from two numbers in hex. For example, kind 0xC and n 5 give
// 0000000c-0000-4000-8000-000000000005, so the fourth and fifth digit groups are always 4000 and
// 8000.
QUuid numbered(quint32 kind, quint64 n) {
    return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-%2")
                                 .arg(kind, 8, 16, QLatin1Char('0'))
                                 .arg(n, 12, 16, QLatin1Char('0')));
}

// A year of reviewed, approved work: 250 weekdays of 20 items each, spread over 8 clients
// with 3 projects each, mixed rates, roundings, billable states and descriptions.
struct SyntheticYear {
    // The request covers the first to the last generated day, asks for detailed CSV, and sets all
    // eight export fields.
    ExportRequest request;
    QList<ExportDayInput> inputs;
    QList<Client> clients;
    QList<Project> projects;
    QHash<QUuid, ClientBillingDefaults> clientBilling;
    QHash<QUuid, ProjectBillingOverrides> projectBilling;
    // Currency and default rounding apply to any client or project that does not override them.
    BillingSettings settings{BillingCurrency::fromText(u"EUR"), RoundingPolicy::nearestSixMinutes};

    SyntheticYear() {
        const CalendarContext calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")));
        for (int c = 0; c < kClients; ++c) {
            const Client client{numbered(0xC, c), QStringLiteral("Client %1").arg(c), false,
                                std::nullopt};
            clients.append(client);
            // Every client gets a rate of 80 + 10c and no rounding of its own, so client 7 bills
            // at 150.
            clientBilling.insert(client.id,
                                 ClientBillingDefaults{Decimal(80 + 10 * c), std::nullopt});
            for (int p = 0; p < kProjectsPerClient; ++p) {
                const Project project{numbered(0xA, c * 10 + p), client.id,
                                      QStringLiteral("Project %1-%2").arg(c).arg(p), true, false};
                projects.append(project);
                // Project 1 of each client overrides the rate with 87.50 and rounds up to the next
                // fifteen minutes, so each client has projects on both rounding rules.
                if (p == 1)
                    projectBilling.insert(project.id, ProjectBillingOverrides{
                                                          *Decimal::fromPlainText(u"87.50"),
                                                          RoundingPolicy::upToNextFifteenMinutes});
            }
        }

        QDate date(2025, 1, 1);
        // Days are counted by the days already appended, and Saturday and Sunday (dayOfWeek 6 and
        // 7) are skipped, so 250 weekdays are taken from the starting date onward.
        while (inputs.size() < kWorkDays) {
            if (date.dayOfWeek() <= 5) {
                const LocalDay day = calendar.dayOfDate(date);
                QList<ReviewedWorkItem> items;
                for (int i = 0; i < kItemsPerDay; ++i) {
                    // The project index is (day index + i) % 24, so the assignment shifts by one
                    // project each day and every project is used.
                    const Project& project = projects[(inputs.size() + i) % projects.size()];
                    // Items start 25 minutes apart from 08:00 and last 600 + 37i seconds, at most
                    // 1303 for i = 19, so no item overlaps the next.
                    const Instant start = day.start + 8 * 3600.0 + i * 1500.0;
                    const AttributionAssignment assignment{project.clientID, project.id,
                                                           i % 4 != 0};
                    std::optional<QString> description;
                    // Items with i divisible by 3, 7 a day, have no description. The others
                    // contain a comma and double quotes, so every described item needs CSV
                    // quoting.
                    if (i % 3 != 0)
                        description =
                            QStringLiteral("Task %1, review \"part\" %2").arg(i).arg(inputs.size());
                    // The ID uses day index * 100 + i, which stays unique because i stays below
                    // 100.
                    items.append(ReviewedWorkItem(
                        numbered(0x1, inputs.size() * 100 + i), day, start,
                        start + 600.0 + 37.0 * i, ReviewedItemOrigin::manual, assignment,
                        description, {}, ReviewedItemDisposition::included, calendar));
                }
                inputs.append(ExportDayInput{day, ReviewedDayRevision{QStringLiteral("rev")}, true,
                                             items, std::nullopt});
            }
            date = date.addDays(1);
        }
        request.rangeStart = inputs.first().day;
        request.rangeEnd = inputs.last().day;
        request.mode = ExportMode::detailed;
        request.format = ExportFormat::detailedCSV;
        request.fields = ExportFieldSet{true, true, true, true, true, true, true, true};
    }

    ExportDocumentModel build() const {
        return buildExportDocument(request, inputs, clients, projects, clientBilling,
                                   projectBilling, settings);
    }
};

// Built once on first call and shared, so each benchmark reads the same year without rebuilding
// it.
const SyntheticYear& year() {
    static const SyntheticYear data;
    return data;
}

// Takes the first 16 hex digits of the SHA-256 of the bytes, which is the form kExpectedDigest is
// kept in.
QString digestOf(const QByteArray& utf8) {
    return QString::fromLatin1(
        QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex().left(16));
}

// The floor: the same lines, priced the same way, written straight.
class FloorWriter {
public:
    // Client names, project names and the currency code are turned into UTF-8 once here, so the
    // per-line loop only looks them up.
    explicit FloorWriter(const SyntheticYear& year) : m_year(year) {
        for (const Client& client : year.clients)
            m_clientNames.insert(client.id, client.name.toUtf8());
        for (const Project& project : year.projects)
            m_projectNames.insert(project.id, project.name.toUtf8());
        m_currency = year.settings.currency->code().toUtf8();
    }

    QByteArray text() {
        QByteArray out;
        // Reserving one MiB up front keeps the 5,000 lines from causing repeated regrowth while
        // appending.
        out.reserve(1 << 20);
        out.append("date,start,end,client,project,description,actual_seconds,billed_seconds,"
                   "actual_hours,billed_hours,billable,rate,currency,amount,rounding\r\n");
        for (const ExportDayInput& input : m_year.inputs) {
            for (const ReviewedWorkItem& item : input.items) {
                const AttributionAssignment& assignment = item.assignment();
                const ResolvedBilling billing = resolvedBilling(
                    assignment, m_year.clientBilling, m_year.projectBilling, m_year.settings);
                // Actual seconds come from the item's length, and billed seconds come from
                // applying the resolved rounding to them, so the billed amount is priced on
                // rounded time.
                const Decimal actual = trackedSecondsOf(item.end() - item.start());
                const Decimal billed = billedSecondsOf(actual, billing.rounding);
                // Start and end are floored to whole seconds before formatting, so fractional
                // instants print at the second they fall in.
                const qint64 start = qint64(std::floor(item.start().unixSeconds()));
                date(out, start);
                out.append(',');
                timestamp(out, start);
                out.append(',');
                timestamp(out, qint64(std::floor(item.end().unixSeconds())));
                out.append(',');
                cell(out, m_clientNames.value(assignment.clientID));
                out.append(',');
                cell(out, m_projectNames.value(assignment.projectID));
                out.append(',');
                if (item.description())
                    cell(out, item.description()->toUtf8());
                out.append(',');
                // Seconds print as whole numbers with plain rounding, while hours keep four
                // places.
                out.append(actual.rounded(0, Decimal::Rounding::plain).plainText().toLatin1());
                out.append(',');
                out.append(billed.rounded(0, Decimal::Rounding::plain).plainText().toLatin1());
                out.append(',');
                out.append(hours(actual));
                out.append(',');
                out.append(hours(billed));
                // This writes the comma that closes the previous cell, the billable flag, and the
                // comma that opens the rate cell.
                out.append(assignment.isBillable ? ",yes," : ",no,");
                if (billing.hourlyRate) {
                    out.append(billing.hourlyRate->plainText().toLatin1());
                    out.append(',');
                    out.append(m_currency);
                    out.append(',');
                    // A line that is not billable still shows rate and currency, but its amount
                    // cell is left empty.
                    if (assignment.isBillable)
                        out.append(
                            billedAmount(*billing.hourlyRate, billed).plainText().toLatin1());
                } else {
                    out.append(',');
                }
                out.append(',');
                // The rounding policy's text is looked up by the enum's numeric value.
                out.append(RawTexts<RoundingPolicy>::values[size_t(billing.rounding)].data());
                out.append("\r\n");
            }
        }
        return out;
    }

private:
    // Divides by 3600 and keeps four places: for example, 637 seconds is 0.176944 hours and prints
    // as 0.1769.
    static QByteArray hours(const Decimal& seconds) {
        static const Decimal hour(3600);
        return (seconds / hour).rounded(4, Decimal::Rounding::plain).plainText().toLatin1();
    }

    // Local time of a second, the zone's offset looked up once per stretch between transitions.
    int offsetAt(qint64 second) {
        // The cache starts as the empty range from 1 to 0, which every second falls outside, so
        // the first call always looks up the zone.
        if (second < m_offsetFrom || second >= m_offsetUntil) {
            const QDateTime at = QDateTime::fromSecsSinceEpoch(second, QTimeZone::utc());
            m_offset = m_zone.offsetFromUtc(at);
            // Asking for the transition before at + 1 second also finds a transition at exactly
            // this second, so the cached range [previous, next) always contains it.
            const auto previous = m_zone.previousTransition(at.addSecs(1));
            const auto next = m_zone.nextTransition(at);
            // Without a transition on either side, the range is left open on that side, so a zone
            // without changes is looked up only once.
            m_offsetFrom = previous.atUtc.isValid() ? previous.atUtc.toSecsSinceEpoch() : LLONG_MIN;
            m_offsetUntil = next.atUtc.isValid() ? next.atUtc.toSecsSinceEpoch() : LLONG_MAX;
        }
        return m_offset;
    }
    // Writes exactly width digits, padding with zeros from the right end. For example, 7 at width
    // 2 gives 07. Digits above that width are dropped, and the buffer allows at most 8.
    static void digits(QByteArray& out, qint64 value, int width) {
        char text[8];
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[i] = char('0' + value % 10);
        out.append(text, width);
    }
    // The civil date of a day count since 1970 (proleptic Gregorian).
    static void civil(qint64 days, qint64& year, int& month, int& day) {
        // The count is shifted so that years run from March, which puts the leap day at the end of
        // each year. A count of 0 comes out as year 1970, month 1, day 1 (dayOfYear 306 gives mp
        // 10, hence month 1 and year + 1).
        days += 719468;
        // 146,097 days make one 400-year Gregorian cycle. Subtracting 146096 first makes the
        // division round toward negative infinity for counts before the shift's origin.
        const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
        const qint64 dayOfEra = days - era * 146097;
        const qint64 yearOfEra =
            (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const qint64 mp = (5 * dayOfYear + 2) / 153;
        day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
        // mp values 0 to 9 are March to December and 10 to 11 are January and February, which is
        // why those two months add one to the year below.
        month = int(mp < 10 ? mp + 3 : mp - 9);
        year = yearOfEra + era * 400 + (month <= 2);
    }
    void date(QByteArray& out, qint64 second) {
        const qint64 local = second + offsetAt(second);
        qint64 year;
        int month, day;
        // This is floor division by 86,400 seconds, so one second before local midnight, -1, falls
        // on day -1 and not day 0.
        civil(local >= 0 ? local / 86400 : (local - 86399) / 86400, year, month, day);
        digits(out, year, 4);
        out.append('-');
        digits(out, month, 2);
        out.append('-');
        digits(out, day, 2);
    }
    // date() has already filled the offset cache for this second, so the lookup below reuses it.
    void timestamp(QByteArray& out, qint64 second) {
        date(out, second);
        const int offset = offsetAt(second);
        const qint64 local = second + offset;
        // The double modulo keeps the second of the day in the range 0 to 86399 even for negative
        // local times.
        const qint64 ofDay = ((local % 86400) + 86400) % 86400;
        out.append('T');
        digits(out, ofDay / 3600, 2);
        out.append(':');
        digits(out, ofDay / 60 % 60, 2);
        out.append(':');
        digits(out, ofDay % 60, 2);
        // A zero offset prints as Z. Otherwise the offset prints as ±hh:mm, so 3600 gives +01:00
        // and 7200 gives +02:00.
        if (offset == 0) {
            out.append('Z');
            return;
        }
        out.append(offset < 0 ? '-' : '+');
        digits(out, std::abs(offset) / 3600, 2);
        out.append(':');
        digits(out, std::abs(offset) / 60 % 60, 2);
    }
    static void cell(QByteArray& out, const QByteArray& text) {
        // A cell starting with =, +, -, @, a tab or a carriage return gets a leading apostrophe so
        // spreadsheets do not read it as a formula. Inside quotes, the apostrophe comes right
        // after the opening quote.
        const bool formula = !text.isEmpty() && QByteArrayView("=+-@\t\r").contains(text[0]);
        // Quotes are needed only for a comma, a double quote or a line break. For example, Task 1,
        // review "part" 0 becomes "Task 1, review ""part"" 0".
        const bool quoted =
            text.contains(',') || text.contains('"') || text.contains('\n') || text.contains('\r');
        if (quoted)
            out.append('"');
        if (formula)
            out.append('\'');
        for (const char c : text) {
            if (c == '"')
                out.append('"');
            out.append(c);
        }
        if (quoted)
            out.append('"');
    }

    const SyntheticYear& m_year;
    QHash<QUuid, QByteArray> m_clientNames;
    QHash<QUuid, QByteArray> m_projectNames;
    QByteArray m_currency;
    QTimeZone m_zone{QByteArrayLiteral("Europe/Berlin")};
    // Initially from is greater than until, which marks the cache as empty.
    qint64 m_offsetFrom = 1, m_offsetUntil = 0;
    int m_offset = 0;
};

// The whole export path: the document of the year, then its detailed CSV text; then the
// floor's text of the same year.
void BM_BuildAndWriteDetailedCsv(benchmark::State& state) {
    const SyntheticYear& data = year();
    QString text;
    QByteArray floorText;
    double cpu = 0, floorCpu = 0;
    // Only the build and write add to cpu. The floor runs with the benchmark's timer paused, and
    // its CPU time is kept separately.
    for (auto _ : state) {
        const double before = processCpuSeconds();
        const ExportDocumentModel document = data.build();
        text = csvDocumentText(document);
        benchmark::DoNotOptimize(text.size());
        cpu += processCpuSeconds() - before;
        state.PauseTiming();
        const double floorBefore = processCpuSeconds();
        // A new FloorWriter each iteration rebuilds the name tables and starts with an empty
        // offset cache, and the floor's time includes both.
        floorText = FloorWriter(data).text();
        floorCpu += processCpuSeconds() - floorBefore;
        state.ResumeTiming();
    }
    // Each iteration covers 250 × 20 = 5,000 lines.
    state.SetItemsProcessed(state.iterations() * kWorkDays * kItemsPerDay);
    auto& goals = Goals::all();
    // The goal is given the mean CPU time per iteration of both sides, together with the factor
    // 3.0.
    goals.timeAgainstFloor("detailed CSV of 5,000 lines, build + write: CPU time",
                           cpu / double(state.iterations()), floorCpu / double(state.iterations()),
                           3.0);
    const QString digest = digestOf(text.toUtf8());
    goals.identical("detailed CSV of 5,000 lines: text digest", digest.toStdString(),
                    kExpectedDigest);
    // Comparing the floor's digest with the writer's shows that the two produce identical bytes,
    // not just lines that look alike.
    goals.identical("detailed CSV of 5,000 lines: floor writes the same text",
                    digestOf(floorText).toStdString(), digest.toStdString());
}
BENCHMARK(BM_BuildAndWriteDetailedCsv)->Unit(benchmark::kMillisecond);

// Times only the document build, without writing any text.
void BM_BuildDocument(benchmark::State& state) {
    const SyntheticYear& data = year();
    for (auto _ : state) {
        const ExportDocumentModel document = data.build();
        benchmark::DoNotOptimize(document.lines.size());
    }
}
BENCHMARK(BM_BuildDocument)->Unit(benchmark::kMillisecond);

void BM_WriteDetailedCsv(benchmark::State& state) {
    // The document is built once outside the loop, so only the CSV writing is timed.
    const ExportDocumentModel document = year().build();
    for (auto _ : state) {
        const QString text = csvDocumentText(document);
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_WriteDetailedCsv)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
