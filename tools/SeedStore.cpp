// Fills a store with a realistic few weeks of a freelancer's work, for looking at screens
// and timing them by hand: clients with colours and rates, projects, rules, and captured
// segments of the working days (editors, browser, terminal, chat, mail, design tools, idle
// lunch breaks and the odd gap).
//
//   marrowby-seed-store [--days N] [--end YYYY-MM-DD] [--seed N] [--history]
//                       [--fixed-day YYYY-MM-DD] [--segment-seconds N] STORE_DIRECTORY
//
// With --segment-seconds the work segments last N seconds on average (from N/2 to 3N/2)
// instead of minutes, and the odd gap ten times that: 14 makes about 1,800 segments a working
// day, half a million in a year, a dense store for measuring the app.
//
// With --history the older days are also reviewed (their work blocks stored as reviewed work),
// most of them marked ready to bill and some exported, a few changed after their export, so the
// records and export screens show every state.
//
// With --fixed-day that day holds a short, known schedule instead of random work (see
// fixedDaySegments), the same on every run, for scripts that drive the app through a review.
// It is seeded even outside the --days range and is never reviewed by --history.
//
// Writes Marrowby.store in STORE_DIRECTORY (created when missing); refuses a folder that
// already holds a store, so it never mixes into real data. Run the app on it with
// BREVANTILE_STORE_DIRECTORY=STORE_DIRECTORY.

#include "billing/BillingCurrency.h"
#include "billing/RoundingPolicy.h"
#include "domain/ActivitySegment.h"
#include "domain/AttributionRule.h"
#include "domain/Client.h"
#include "domain/ClientColor.h"
#include "domain/Decimal.h"
#include "domain/Project.h"
#include "domain/RuleMatch.h"
#include "review/engine/ReviewedItemsFromBlocks.h"
#include "review/engine/StoredDayReading.h"
#include "review/engine/WorkBlockBuilder.h"
#include "store/PersistentActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "store/StoreLocation.h"
#include "support/AwaitTask.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <exception>
#include <optional>
#include <random>

using namespace marrowby;

namespace {

struct App {
    QString id;
    QString name;
};

const App firefox{QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox")};
const App code{QStringLiteral("code"), QStringLiteral("Visual Studio Code")};
const App terminal{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal")};
const App slack{QStringLiteral("slack"), QStringLiteral("Slack")};
const App thunderbird{QStringLiteral("thunderbird"), QStringLiteral("Thunderbird")};
const App writer{QStringLiteral("libreoffice-writer"), QStringLiteral("LibreOffice Writer")};
const App inkscape{QStringLiteral("org.inkscape.Inkscape"), QStringLiteral("Inkscape")};
const App zoom{QStringLiteral("Zoom"), QStringLiteral("Zoom")};

// A stretch of work: which application, and the titles it shows while the user is at it.
struct Activity {
    App app;
    QStringList titles;
    int weight;
};

struct ClientSeed {
    QString name;
    QString color;
    QString rate; // empty: no rate
    std::optional<RoundingPolicy> rounding;
    QStringList projects;
    bool archived = false;
};

const QList<ClientSeed> clientSeeds = {
    {"Northwind Traders",
     "#2F7FD8",
     "95",
     RoundingPolicy::upToNextFifteenMinutes,
     {"Webshop relaunch", "Maintenance retainer"}},
    {"Contoso Health",
     "#2E9E6A",
     "110",
     RoundingPolicy::nearestSixMinutes,
     {"Patient portal", "Accessibility audit"}},
    {"Fabrikam Studio", "#C4572E", "82.5", std::nullopt, {"Brand refresh", "Annual report"}},
    {"Adatum Legal", "#7B5CC4", "120", RoundingPolicy::exact, {"Contract review"}},
    {"Tailspin Toys", "#D49A1E", "", std::nullopt, {"Holiday campaign"}},
    {"Woodgrove Bank", "#5A6B7D", "130", std::nullopt, {"Security review"}, true},
};

QUuid fixedID(int kind, int n) {
    return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-%2")
                                 .arg(kind, 8, 16, QLatin1Char('0'))
                                 .arg(n, 12, 16, QLatin1Char('0')));
}

// A short day whose every stretch is its own block (no two neighbours share an application),
// so a scripted review knows what it meets: two blocks of one project side by side (to merge),
// work no rule assigns (one to ignore, one to assign by hand), a long block (to split), a lunch
// break, and a free half hour at 08:00 (for missing work).
QList<ActivitySegment> fixedDaySegments(QDate date, const QTimeZone& zone) {
    struct Stretch {
        QTime from;
        QTime to;
        const App* app; // none: idle
        QString title;
    };
    const QList<Stretch> stretches = {
        {QTime(9, 0), QTime(10, 0), &code, "checkout.ts — webshop-relaunch — Visual Studio Code"},
        {QTime(10, 0), QTime(10, 45), &firefox,
         "PR #412 · northwind/webshop-relaunch · GitHub — Mozilla Firefox"},
        {QTime(10, 45), QTime(11, 15), &slack, "#general | Freelance Guild | Slack"},
        {QTime(11, 15), QTime(12, 15), &terminal, "~/src/patient-portal: pytest -x"},
        {QTime(12, 15), QTime(13, 0), nullptr, QString()},
        {QTime(13, 0), QTime(15, 0), &writer,
         "Service agreement Adatum v3.odt - LibreOffice Writer"},
        {QTime(15, 0), QTime(16, 0), &inkscape, "logo-v3.svg - Inkscape"},
    };
    QList<ActivitySegment> day;
    for (const Stretch& stretch : stretches) {
        const QDateTime from(date, stretch.from, zone);
        ActivitySegment segment;
        segment.id = fixedID(0xD, int(day.size()));
        segment.start = Instant::fromDateTime(from);
        segment.end = Instant::fromDateTime(QDateTime(date, stretch.to, zone));
        segment.timeZone = {QString::fromUtf8(zone.id()), zone.offsetFromUtc(from)};
        if (stretch.app) {
            segment.kind = ActivityKind::work;
            segment.application = ApplicationIdentity{stretch.app->id, stretch.app->name};
            segment.context = FocusedContext::windowTitle(stretch.title);
            segment.evidence = ContextEvidence::applicationAndWindow;
        } else {
            segment.kind = ActivityKind::idle;
        }
        day << segment;
    }
    return day;
}

} // namespace

struct SeededDay {
    QDate date;
    QList<ActivitySegment> segments;
};

// Reviews every day older than a week: its work blocks become reviewed work (blocks no rule
// assigns go to the first project). Of those days most are marked ready to bill; two exports
// cover some of the ready ones, and a few exported days are changed afterwards.
void seedHistory(PersistentActivitySegmentRepository& segments, PersistentReviewStore& review,
                 const QList<SeededDay>& days, QDate endDate, const QTimeZone& zone) {
    const CalendarContext calendar(zone);
    const QList<Client> clients = test::awaitTask(review.fetchClients());
    const QList<Project> projects = test::awaitTask(review.fetchProjects());
    const QList<AttributionRule> rules = test::awaitTask(review.fetchAttributionRules());
    const WorkBlockBuilder builder(calendar,
                                   AttributionEngine(AttributionEngine::precedenceOrder(rules),
                                                     AssignmentDirectory(clients, projects)),
                                   ExclusionEngine());
    const AttributionAssignment fallback{projects.first().clientID, projects.first().id, true};
    const DayReadingRepositories stores{&segments, &review, &review, &review, &review, &review};

    QList<std::pair<LocalDay, QString>> ready;
    int index = 0;
    for (const SeededDay& seeded : days) {
        if (seeded.date > endDate.addDays(-7))
            continue;
        ++index;
        const LocalDay day = calendar.dayOfDate(seeded.date);
        ReviewedLayerMutation mutation;
        for (const WorkBlock& block : builder.build(seeded.segments, {}, {}).blocks) {
            if (block.review.isIgnored)
                continue;
            mutation.upserts.append(reviewedItemFromBlock(
                block, effectiveAssignment(block) ? std::nullopt : std::optional(fallback),
                std::nullopt, QUuid::createUuid(), calendar));
        }
        test::awaitTask(review.applyReviewedLayerMutation(mutation));
        if (index % 6 == 0)
            continue; // reviewed but not yet marked ready
        const DayReadingResult reading = test::awaitTask(dayReading(stores, {day}, calendar));
        if (reading.readings.isEmpty())
            continue;
        const QString revision = reading.readings.first().revision.value;
        ReviewedLayerMutation approval;
        approval.approval =
            ReviewedDayApproval{day, ReviewedDayRevision{revision},
                                Instant::fromDateTime(QDateTime::currentDateTime())};
        test::awaitTask(review.applyReviewedLayerMutation(approval));
        ready.append({day, revision});
    }

    // Two exports: the first half of the ready days as a timesheet, then most of the rest as a
    // detailed CSV. Every fifth day of the first export is recorded at another revision, as if
    // it had been edited since.
    const qsizetype half = ready.size() / 2;
    for (int e = 0; e < 2; ++e) {
        const qsizetype from = e == 0 ? 0 : half;
        const qsizetype to = e == 0 ? half : ready.size() - 2;
        if (to <= from)
            continue;
        ExportSnapshot snapshot;
        snapshot.id = QUuid::createUuid();
        snapshot.createdAt = Instant::fromDateTime(
            QDateTime(endDate.addDays(e == 0 ? -20 : -8), QTime(17, 30), zone));
        snapshot.format = e == 0 ? ExportFormat::timesheetPDF : ExportFormat::detailedCSV;
        snapshot.mode = e == 0 ? ExportMode::summarized : ExportMode::detailed;
        snapshot.rangeStart = ready[from].first;
        snapshot.rangeEnd = ready[to - 1].first;
        for (qsizetype i = from; i < to; ++i) {
            const auto& [day, revision] = ready[i];
            snapshot.days.append(ExportDayRevision{
                day.id(), day.start, day.timeZoneIdentifier,
                e == 0 && i % 5 == 4 ? QStringLiteral("edited since") : revision});
        }
        test::awaitTask(review.recordExportSnapshot(snapshot));
    }
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Seeds a Marrowby store with sample work."));
    parser.addHelpOption();
    QCommandLineOption daysOption(QStringLiteral("days"), QStringLiteral("Calendar days of work."),
                                  QStringLiteral("N"), QStringLiteral("45"));
    QCommandLineOption endOption(QStringLiteral("end"),
                                 QStringLiteral("Last day (default: today)."),
                                 QStringLiteral("YYYY-MM-DD"));
    QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed."),
                                  QStringLiteral("N"), QStringLiteral("7"));
    QCommandLineOption historyOption(
        QStringLiteral("history"),
        QStringLiteral("Also review, approve and export the older days."));
    QCommandLineOption fixedDayOption(
        QStringLiteral("fixed-day"),
        QStringLiteral("Seed this day with a short, fixed schedule instead of random work."),
        QStringLiteral("YYYY-MM-DD"));
    QCommandLineOption segmentSecondsOption(
        QStringLiteral("segment-seconds"),
        QStringLiteral("Average length of a work segment (default: a few minutes)."),
        QStringLiteral("N"));
    parser.addOptions(
        {daysOption, endOption, seedOption, historyOption, fixedDayOption, segmentSecondsOption});
    parser.addPositionalArgument(QStringLiteral("STORE_DIRECTORY"),
                                 QStringLiteral("Folder for Marrowby.store."));
    parser.process(application);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const QString directory = parser.positionalArguments().constFirst();
    const QString storePath = QDir(directory).filePath(store_names::storeFile);
    if (QFileInfo::exists(storePath)) {
        std::fprintf(stderr, "%s already exists; seed an empty folder.\n", qPrintable(storePath));
        return 1;
    }
    QDir().mkpath(directory);
    bool ok = false;
    const int dayCount = parser.value(daysOption).toInt(&ok);
    if (!ok || dayCount < 1 || dayCount > 800) {
        std::fprintf(stderr, "--days takes 1 to 800.\n");
        return 2;
    }
    QDate endDate = QDate::currentDate();
    if (parser.isSet(endOption)) {
        endDate = QDate::fromString(parser.value(endOption), Qt::ISODate);
        if (!endDate.isValid()) {
            std::fprintf(stderr, "--end takes a date such as 2026-03-31.\n");
            return 2;
        }
    }
    std::optional<QDate> fixedDay;
    if (parser.isSet(fixedDayOption)) {
        fixedDay = QDate::fromString(parser.value(fixedDayOption), Qt::ISODate);
        if (!fixedDay->isValid()) {
            std::fprintf(stderr, "--fixed-day takes a date such as 2026-03-31.\n");
            return 2;
        }
    }
    std::optional<int> segmentSeconds;
    if (parser.isSet(segmentSecondsOption)) {
        segmentSeconds = parser.value(segmentSecondsOption).toInt(&ok);
        if (!ok || *segmentSeconds < 2 || *segmentSeconds > 3600) {
            std::fprintf(stderr, "--segment-seconds takes 2 to 3600.\n");
            return 2;
        }
    }
    std::mt19937 random(parser.value(seedOption).toUInt());
    auto pick = [&](int bound) { return int(random() % unsigned(bound)); };

    try {
        auto container = StoreContainer::openFile(storePath);
        PersistentActivitySegmentRepository segments(container);
        PersistentReviewStore review(container);

        // Clients, projects, colours and billing.
        BillingSettings settings;
        settings.currency = BillingCurrency::fromText(u"EUR");
        settings.defaultRounding = RoundingPolicy::nearestFifteenMinutes;
        test::awaitTask(review.saveBillingSettings(settings));
        QList<Project> projects;
        for (int c = 0; c < clientSeeds.size(); ++c) {
            const ClientSeed& seed = clientSeeds[c];
            Client client{fixedID(0xC, c), seed.name, false, ClientColor::parse(seed.color)};
            test::awaitTask(review.saveClient(client));
            for (int p = 0; p < seed.projects.size(); ++p) {
                Project project{fixedID(0xA, c * 10 + p), client.id, seed.projects[p],
                                /*defaultBillable=*/seed.projects[p] != "Maintenance retainer",
                                false};
                test::awaitTask(review.saveProject(project));
                projects << project;
            }
            ClientBillingDefaults billing;
            if (!seed.rate.isEmpty())
                billing.hourlyRate = Decimal::fromPlainText(seed.rate);
            billing.rounding = seed.rounding;
            test::awaitTask(review.saveClientBilling(billing, client.id));
            if (seed.archived) {
                client.isArchived = true;
                test::awaitTask(review.saveClient(client));
            }
        }
        auto projectNamed = [&](const QString& name) {
            for (const Project& project : projects)
                if (project.name == name)
                    return project;
            std::abort();
        };

        // Rules, in precedence order (lower priority value wins).
        struct RuleSeed {
            std::optional<QString> app;
            std::optional<QString> domain;
            std::optional<QString> title;
            QString project;
            bool enabled = true;
        };
        const QList<RuleSeed> ruleSeeds = {
            {code.id, {}, "webshop", "Webshop relaunch"},
            {{}, {}, "northwind", "Webshop relaunch"},
            {code.id, {}, "patient-portal", "Patient portal"},
            {{}, {}, "Contoso", "Patient portal"},
            {inkscape.id, {}, {}, "Brand refresh"},
            {{}, {}, "annual-report", "Annual report"},
            {writer.id, {}, "Adatum", "Contract review"},
            {{}, {}, "tailspin", "Holiday campaign"},
            {{}, {}, "WCAG", "Accessibility audit"},
            {terminal.id, {}, "legacy-shop", "Maintenance retainer", false},
        };
        for (int r = 0; r < ruleSeeds.size(); ++r) {
            const RuleSeed& seed = ruleSeeds[r];
            const Project project = projectNamed(seed.project);
            const AttributionRule rule{
                fixedID(0xB, r),
                seed.enabled,
                r,
                *RuleMatch::make(seed.app, BrowserDomain::fromHost(seed.domain), seed.title),
                project.clientID,
                project.id,
                std::nullopt};
            test::awaitTask(review.saveAttributionRule(rule));
        }

        // What a working day is made of. Most titles fall under a rule; some do not, so
        // every day leaves something to resolve by hand.
        const QList<Activity> activities = {
            {code,
             {"checkout.ts — webshop-relaunch — Visual Studio Code",
              "cart-summary.tsx — webshop-relaunch — Visual Studio Code",
              "appointments.py — patient-portal — Visual Studio Code",
              "test_booking.py — patient-portal — Visual Studio Code",
              "README.md — dotfiles — Visual Studio Code"},
             30},
            {firefox,
             {"PR #412 · northwind/webshop-relaunch · GitHub — Mozilla Firefox",
              "Stripe Checkout docs — Mozilla Firefox",
              "Contoso Health – Jira Board — Mozilla Firefox",
              "WCAG 2.2 Understanding Docs — Mozilla Firefox", "Hacker News — Mozilla Firefox",
              "MDN Web Docs: CSS grid — Mozilla Firefox"},
             22},
            {terminal,
             {"~/src/webshop-relaunch: npm run dev", "~/src/patient-portal: pytest -x",
              "ssh deploy@legacy-shop", "htop"},
             10},
            {slack,
             {"#northwind-webshop | Northwind Traders | Slack",
              "#general | Freelance Guild | Slack", "Direct message with Dana (Contoso) | Slack"},
             10},
            {thunderbird,
             {"Inbox - Thunderbird", "Re: Invoice November - Thunderbird",
              "Tailspin holiday brief - Thunderbird"},
             8},
            {writer,
             {"NDA-Adatum-2026.odt - LibreOffice Writer",
              "Service agreement Adatum v3.odt - LibreOffice Writer",
              "annual-report-draft.odt - LibreOffice Writer"},
             8},
            {inkscape, {"logo-v3.svg - Inkscape", "brand-guidelines.svg - Inkscape"}, 8},
            {zoom, {"Zoom Meeting", "Tailspin kickoff - Zoom"}, 4},
        };
        int totalWeight = 0;
        for (const Activity& activity : activities)
            totalWeight += activity.weight;

        const QTimeZone zone = QTimeZone::systemTimeZone();
        const QString zoneID = QString::fromUtf8(zone.id());
        int segmentCount = 0;
        int serial = 0;
        QList<SeededDay> seededDays;
        for (int d = dayCount - 1; d >= 0; --d) {
            const QDate date = endDate.addDays(-d);
            if (date == fixedDay)
                continue;
            if (date.dayOfWeek() >= 6 && pick(5) != 0)
                continue; // most weekends off
            QList<ActivitySegment> day;
            const QDateTime morning(date, QTime(8, 30).addSecs(60 * pick(40)), zone);
            Instant at = Instant::fromDateTime(morning);
            const Instant lunch =
                Instant::fromDateTime(QDateTime(date, QTime(12, 15 + pick(30)), zone));
            const Instant evening =
                Instant::fromDateTime(QDateTime(date, QTime(17, pick(50)), zone));
            bool hadLunch = false;
            const Activity* previous = nullptr;
            while (at < evening) {
                ActivitySegment segment;
                segment.id = QUuid::createUuid();
                segment.start = at;
                segment.timeZone = {zoneID, zone.offsetFromUtc(morning)};
                if (!hadLunch && at >= lunch) {
                    hadLunch = true;
                    segment.kind = ActivityKind::idle;
                    segment.end = at + 1800 + pick(1800);
                } else if (pick(100) < 2) {
                    segment.kind = ActivityKind::gap;
                    segment.gapReason = GapReason::capturePaused;
                    segment.end = segmentSeconds
                                      ? at + 5 * *segmentSeconds + pick(10 * *segmentSeconds)
                                      : at + 300 + pick(900);
                } else {
                    int roll = pick(totalWeight);
                    const Activity* activity = &activities.constFirst();
                    for (const Activity& candidate : activities) {
                        if (roll < candidate.weight) {
                            activity = &candidate;
                            break;
                        }
                        roll -= candidate.weight;
                    }
                    // People stay with one thing for a while.
                    if (previous && pick(3) == 0)
                        activity = previous;
                    previous = activity;
                    segment.kind = ActivityKind::work;
                    segment.application = ApplicationIdentity{activity->app.id, activity->app.name};
                    segment.context = FocusedContext::windowTitle(
                        activity->titles[pick(int(activity->titles.size()))]);
                    segment.evidence = ContextEvidence::applicationAndWindow;
                    segment.end = segmentSeconds
                                      ? at + *segmentSeconds / 2 + pick(*segmentSeconds + 1)
                                      : at + 20 + pick(pick(4) == 0 ? 2400 : 600);
                }
                if (segment.end > evening)
                    segment.end = evening;
                at = segment.end;
                day << segment;
                ++serial;
            }
            segmentCount += int(day.size());
            test::awaitTask(segments.saveSegments(day));
            seededDays.append({date, day});
        }
        if (fixedDay) {
            const QList<ActivitySegment> day = fixedDaySegments(*fixedDay, zone);
            segmentCount += int(day.size());
            test::awaitTask(segments.saveSegments(day));
        }
        if (parser.isSet(historyOption))
            seedHistory(segments, review, seededDays, endDate, zone);
        std::printf("Seeded %s: %d clients, %d projects, %d rules, %d segments.\n",
                    qPrintable(storePath), int(clientSeeds.size()), int(projects.size()),
                    int(ruleSeeds.size()), segmentCount);
    } catch (const StoreError& error) {
        std::fprintf(stderr, "Could not seed the store: %s\n", qPrintable(error.message()));
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Could not seed the store: %s\n", error.what());
        return 1;
    }
    return 0;
}
