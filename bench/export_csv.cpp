#include "export/document/CsvWriter.h"
#include "export/document/ExportDocumentBuilder.h"

#include <QDate>
#include <benchmark/benchmark.h>

using namespace marrowby;

namespace {

constexpr int kWorkDays = 250;
constexpr int kItemsPerDay = 20;
constexpr int kClients = 8;
constexpr int kProjectsPerClient = 3;

// A year of reviewed, approved work: 250 weekdays of 20 items each, spread over 8 clients
// with 3 projects each, mixed rates, roundings, billable states and descriptions.
struct SyntheticYear {
    ExportRequest request;
    QList<ExportDayInput> inputs;
    QList<Client> clients;
    QList<Project> projects;
    QHash<QUuid, ClientBillingDefaults> clientBilling;
    QHash<QUuid, ProjectBillingOverrides> projectBilling;
    BillingSettings settings{BillingCurrency::fromText(u"EUR"), RoundingPolicy::nearestSixMinutes};

    SyntheticYear() {
        const CalendarContext calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")));
        for (int c = 0; c < kClients; ++c) {
            const Client client{QUuid::createUuid(), QStringLiteral("Client %1").arg(c), false,
                                std::nullopt};
            clients.append(client);
            clientBilling.insert(client.id,
                                 ClientBillingDefaults{Decimal(80 + 10 * c), std::nullopt});
            for (int p = 0; p < kProjectsPerClient; ++p) {
                const Project project{QUuid::createUuid(), client.id,
                                      QStringLiteral("Project %1-%2").arg(c).arg(p), true, false};
                projects.append(project);
                if (p == 1)
                    projectBilling.insert(project.id, ProjectBillingOverrides{
                                                          *Decimal::fromPlainText(u"87.50"),
                                                          RoundingPolicy::upToNextFifteenMinutes});
            }
        }

        QDate date(2025, 1, 1);
        while (inputs.size() < kWorkDays) {
            if (date.dayOfWeek() <= 5) {
                const LocalDay day = calendar.dayOfDate(date);
                QList<ReviewedWorkItem> items;
                for (int i = 0; i < kItemsPerDay; ++i) {
                    const Project& project = projects[(inputs.size() + i) % projects.size()];
                    const Instant start = day.start + 8 * 3600.0 + i * 1500.0;
                    const AttributionAssignment assignment{project.clientID, project.id,
                                                           i % 4 != 0};
                    std::optional<QString> description;
                    if (i % 3 != 0)
                        description =
                            QStringLiteral("Task %1, review \"part\" %2").arg(i).arg(inputs.size());
                    items.append(
                        ReviewedWorkItem(QUuid::createUuid(), day, start, start + 600.0 + 37.0 * i,
                                         ReviewedItemOrigin::manual, assignment, description, {},
                                         ReviewedItemDisposition::included, calendar));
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

const SyntheticYear& year() {
    static const SyntheticYear data;
    return data;
}

// The whole export path: the document of the year, then its detailed CSV text.
void BM_BuildAndWriteDetailedCsv(benchmark::State& state) {
    const SyntheticYear& data = year();
    for (auto _ : state) {
        const ExportDocumentModel document = data.build();
        const QString text = csvDocumentText(document);
        benchmark::DoNotOptimize(text.size());
    }
    state.SetItemsProcessed(state.iterations() * kWorkDays * kItemsPerDay);
}
BENCHMARK(BM_BuildAndWriteDetailedCsv)->Unit(benchmark::kMillisecond);

void BM_BuildDocument(benchmark::State& state) {
    const SyntheticYear& data = year();
    for (auto _ : state) {
        const ExportDocumentModel document = data.build();
        benchmark::DoNotOptimize(document.lines.size());
    }
}
BENCHMARK(BM_BuildDocument)->Unit(benchmark::kMillisecond);

void BM_WriteDetailedCsv(benchmark::State& state) {
    const ExportDocumentModel document = year().build();
    for (auto _ : state) {
        const QString text = csvDocumentText(document);
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_WriteDetailedCsv)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
