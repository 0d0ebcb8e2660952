#include "records/view/RecordsView.h"

#include "app/AppNavigation.h"
#include "app/DetachedTask.h"
#include "app/StoreSession.h"
#include "export/view/ExportPresenter.h"
#include "records/model/RecordsModel.h"
#include "records/view/RecordsScreen.h"
#include "store/PersistentReviewStore.h"

#include <QPointer>
#include <QVBoxLayout>

namespace marrowby {

RecordsView::RecordsView(StoreSession& store, const AppPreferences& preferences,
                         std::shared_ptr<TimeSource> clock, AppNavigation& navigation,
                         std::shared_ptr<RecordsReadingCache> readings, QWidget* parent)
    : QWidget(parent), m_store(store), m_preferences(preferences), m_navigation(navigation),
      m_model(new RecordsModel(CalendarContext::autoUpdating(),
                               clock ? std::move(clock) : std::make_shared<SystemTimeSource>(),
                               this)) {
    if (readings)
        m_model->shareReadingCache(std::move(readings));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_screen = new RecordsScreen(*m_model, navigation, this);
    m_screen->onRetry = [this] { startDetached(m_store.retryStore(), "Opening the store again"); };
    layout->addWidget(m_screen);
    connect(m_screen, &RecordsScreen::exportingChanged, this, [this](bool exporting) {
        if (exporting)
            openExportSheet();
    });
    connect(&m_store, &StoreSession::activityDataRevisionChanged, this,
            [this] { startDetached(load(), "Loading records"); });
    connect(&m_store, &StoreSession::reviewStoreChanged, this,
            [this] { startDetached(load(), "Loading records"); });
    startDetached(load(), "Loading records");
}

RecordsView::~RecordsView() = default;

QCoro::Task<> RecordsView::load() {
    QPointer<RecordsView> self(this);
    // The stores are handed over at every run: a store opened by a retry replaces an absent one.
    // The billing currency is seeded on the store's own serial worker before any of these reads
    // run, so the first load already sees it.
    const std::shared_ptr<PersistentReviewStore> review = m_store.reviewStore();
    m_model->setStores(RecordsStores{m_store.repository(), review, review, review, review, review});
    co_await m_model->load();
    if (!self)
        co_return;
    const std::optional<QUuid> client = m_navigation.requestedRecordsClient();
    m_navigation.setRequestedRecordsClient(std::nullopt);
    if (client)
        m_model->chooseClient(client);
}

void RecordsView::openExportSheet() {
    ExportSheet* sheet = marrowby::openExportSheet(
        this, m_store, m_preferences, &m_navigation,
        ExportOpening{m_model->rangeStart(), m_model->rangeEnd(), m_model->clientFilterID(),
                      m_model->projectFilterID()});
    // Cancelled or completed, the sheet closes; the records then show the new export state.
    // Its answer, not its destruction: a sheet destroyed with this view (its parent) would
    // call back into a view whose screen and model are already gone.
    connect(sheet, &QDialog::finished, this, [this] {
        m_screen->setExporting(false);
        startDetached(load(), "Loading records");
    });
}

} // namespace marrowby
