/*
 * Builds and shows the export sheet: a save panel, a model over the requested range with a system
 * deliverer, the sheet, then the stores and an asynchronous load. Mode and filters are set before
 * the stores are attached. The save panel is parented to the sheet so it goes with it, and loading
 * starts only once the sheet is open. The session overload takes all stores from one StoreSession,
 * opens on the preferred mode, and sends review-day requests and store retries through guarded
 * pointers.
 */
#include "export/view/ExportPresenter.h"

#include "app/AppNavigation.h"
#include "app/AppPreferences.h"
#include "app/DetachedTask.h"
#include "app/StoreSession.h"
#include "export/model/SystemExportDeliverer.h"
#include "store/PersistentReviewStore.h"

#include "export/view/FileDialogSaveLocation.h"
#include <QPointer>

namespace marrowby {

namespace {

ExportSheet* openSheet(QWidget* parent, const ExportOpening& opening, DayReadingRepositories stores,
                       QList<std::shared_ptr<void>> owners,
                       ExportSheet::ReviewDayOpener openReviewDay,
                       std::shared_ptr<SaveFolders> folders = nullptr) {
    // Created without a parent; it is reparented to the sheet once the sheet exists.
    auto savePanel = std::make_shared<FileDialogSaveLocation>(nullptr, std::move(folders));
    auto model =
        ExportModel::create(opening.rangeStart, opening.rangeEnd, CalendarContext::autoUpdating(),
                            std::make_shared<SystemExportDeliverer>(savePanel));
    model->setMode(opening.mode);
    // The filter setters build a first preview from empty inputs before anything is read.
    model->setClientFilterID(opening.clientFilterID);
    model->setProjectFilterID(opening.projectFilterID);
    auto* sheet = new ExportSheet(model, std::move(openReviewDay), parent);
    savePanel->setParent(sheet);
    // In the session overload, owners holds the shared pointers whose raw pointers make up stores.
    model->attachStores(stores, std::move(owners));
    sheet->open();
    // Not awaited: the sheet is returned while loading goes on.
    startDetached(model->load(), "Loading the export");
    return sheet;
}

} // namespace

ExportSheet* openExportSheet(QWidget* parent, const ExportOpening& opening,
                             DayReadingRepositories stores,
                             ExportSheet::ReviewDayOpener openReviewDay) {
    // No owners and no remembered folders: the caller keeps the stores alive, and the save panel
    // gets a null SaveFolders.
    return openSheet(parent, opening, stores, {}, std::move(openReviewDay));
}

ExportSheet* openExportSheet(QWidget* parent, StoreSession& store,
                             const AppPreferences& preferences, AppNavigation* navigation,
                             const ExportOpening& opening) {
    const std::shared_ptr<ActivitySegmentRepository> segments = store.repository();
    const std::shared_ptr<PersistentReviewStore> review = store.reviewStore();
    // The review store fills the last five slots; both shared pointers are passed below as owners.
    const DayReadingRepositories stores{segments.get(), review.get(), review.get(),
                                        review.get(),   review.get(), review.get()};
    // Guarded so that a review-day request after navigation is destroyed does nothing.
    QPointer<AppNavigation> guardedNavigation(navigation);
    // The sheet opens on the format chosen in Settings.
    ExportOpening preferred = opening;
    preferred.mode = preferences.defaultExportMode();
    ExportSheet* sheet = openSheet(
        parent, preferred, stores, {segments, review},
        [guardedNavigation](const LocalDay& day) {
            if (guardedNavigation)
                guardedNavigation->showReviewDay(day);
        },
        std::make_shared<SaveFolders>(SaveFolders::forUser(preferences.store())));
    QPointer<StoreSession> guardedStore(&store);
    // The sheet is the connection's context, so the connection ends with the sheet; guardedStore
    // ignores retries once the session is gone.
    QObject::connect(sheet, &ExportSheet::storeRetryRequested, sheet, [guardedStore] {
        if (guardedStore)
            startDetached(guardedStore->retryStore(), "Opening the store again");
    });
    return sheet;
}

} // namespace marrowby
