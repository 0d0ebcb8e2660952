#pragma once

#include "billing/ExportMode.h"
#include "domain/LocalDay.h"
#include "export/view/ExportSheet.h"
#include "review/engine/StoredDayReading.h"

#include <QUuid>
#include <optional>

class QWidget;

namespace marrowby {

// What an export opens on: the review screen passes one day, the records screen a period.
struct ExportOpening {
    LocalDay rangeStart;
    LocalDay rangeEnd;
    std::optional<QUuid> clientFilterID;
    std::optional<QUuid> projectFilterID;
    ExportMode mode = ExportMode::detailed; // what the sheet opens on
};

// Opens the export sheet window-modal over `parent` and starts loading the period: a new model
// in the Gregorian calendar of the system's current zone, delivering through the desktop's
// file dialog and clipboard, reading from `stores`. Callers that seed the billing currency at
// start-up await that first. The sheet deletes itself when it closes; the model lives on until
// work it started has ended.
ExportSheet* openExportSheet(QWidget* parent, const ExportOpening& opening,
                             DayReadingRepositories stores,
                             ExportSheet::ReviewDayOpener openReviewDay = {});

class AppNavigation;
class AppPreferences;
class StoreSession;

// The same over the store session's stores, opening on the mode chosen in `preferences`;
// "Open in Review" goes through `navigation` and the problem view's Retry retries opening the
// store.
ExportSheet* openExportSheet(QWidget* parent, StoreSession& store,
                             const AppPreferences& preferences, AppNavigation* navigation,
                             const ExportOpening& opening);

} // namespace marrowby
