/*
 * Builds the rules destination. It owns the RulesModel, sets its clock and naming, and places a
 * RulesScreen over it. The model gets its data by load passes: one at construction, one on each
 * activity data revision change from the store session, and one on each retry from the screen's
 * recovery view. Each pass runs as a detached coroutine.
 */
#include "rules/view/RulesView.h"

#include "app/AppNavigation.h"
#include "app/DetachedTask.h"
#include "app/StoreSession.h"
#include "app/WorkspaceApplicationNaming.h"
#include "design/ApplicationChooser.h"
#include "rules/model/RulesModel.h"
#include "rules/view/RulesScreen.h"
#include "store/PersistentActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"

#include <QPointer>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// The view is passed as a QPointer, and the model is a child of the view, so a null view after an
// await also means the model pointer must not be used.
QCoro::Task<void> runLoadPass(QPointer<RulesView> view, RulesModel* model, StoreSession* store,
                              AppNavigation* navigation) {
    // The stores are the store session's; they are handed over afresh at every pass because a
    // store opened by a retry replaces the absent one.
    const auto reviewStore = store->reviewStore();
    // These locals hold the store objects for the whole coroutine, while the model is only given
    // raw pointers to them.
    const auto segments = store->repository();
    model->setStore(reviewStore.get());
    model->setDirectory(reviewStore.get());
    model->setSegmentsRepository(segments.get());
    // Observed applications load before the rules.
    co_await model->loadObservedApplications();
    // The view may be destroyed while loading, and then the pass stops before touching the model
    // again.
    if (!view)
        co_return;
    co_await model->load();
    if (!view)
        co_return;
    // The proposal is read after the rules have loaded.
    const auto proposal = navigation->requestedRuleProposal();
    // It is cleared before being taken, so a later pass does not turn the same proposal into a
    // draft again.
    navigation->setRequestedRuleProposal(std::nullopt);
    if (proposal)
        model->takeProposal(*proposal);
}

} // namespace

RulesView::RulesView(StoreSession& store, std::shared_ptr<TimeSource> clock,
                     AppNavigation& navigation, QWidget* parent)
    : QWidget(parent), m_store(store), m_navigation(navigation),
      m_model(new RulesModel(CalendarContext::autoUpdating(), this)) {
    m_model->setTimeSource(std::move(clock));
    m_model->setNaming(std::make_shared<WorkspaceApplicationNaming>());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_screen = new RulesScreen(*m_model, navigation, this);
    // A retry runs a whole new pass, so it picks up any stores the session opened since.
    m_screen->onRetry = [this] { loadPass(); };
    m_screen->setApplicationChooser([this] { return chooseApplicationBundleIdentifier(this); });
    layout->addWidget(m_screen);
    connect(&store, &StoreSession::activityDataRevisionChanged, this, &RulesView::loadPass);
    loadPass();
}

RulesView::~RulesView() = default;

void RulesView::loadPass() {
    startDetached(runLoadPass(QPointer<RulesView>(this), m_model, &m_store, &m_navigation),
                  "Loading rules");
}

} // namespace marrowby
