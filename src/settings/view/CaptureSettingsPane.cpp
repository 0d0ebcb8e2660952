/*
 * Builds the capture settings form: title and browser context controls, the excluded applications
 * list and the accessibility row. It keeps the form in step with the preferences, the capture
 * session and the exclusions model. Controls write straight to the preferences or the session, and
 * every resulting change signal runs refresh; changes to the exclusions list run rebuildList
 * instead. Showing the pane hands the current review store, naming and picker to the exclusions
 * model, rechecks browser context, and then loads the exclusions before checking accessibility
 * access. The selection is kept by bundle identifier in m_selection so it survives rebuilds.
 */
#include "settings/view/CaptureSettingsPane.h"

#include "app/AppEnvironment.h"
#include "app/AppPreferences.h"
#include "app/DetachedTask.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "design/RowLabel.h"
#include "design/SettingsRow.h"
#include "design/ToolbarButton.h"
#include "domain/CaptureText.h"
#include "onboarding/model/OnboardingPages.h"
#include "settings/model/CaptureSettingsTexts.h"
#include "settings/view/SettingsForm.h"
#include "store/PersistentReviewStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// Used both as each item's height and to size the list.
constexpr int kRowHeight = 28;

// Matches the list's 16 by 16 icon size so rows without an icon keep their names aligned.
QIcon blankIcon() {
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

// The guarded pointer lets a session that is gone before the task runs be skipped instead of used.
QCoro::Task<> checkAccess(QPointer<CaptureSession> capture) {
    if (capture)
        co_await capture->refreshAccessibilityPermission();
}

// The access check runs only after the exclusions load has finished, and each step is skipped when
// its object is gone.
QCoro::Task<> loadAndCheck(QPointer<ExcludedApplicationsModel> exclusions,
                           QPointer<CaptureSession> capture) {
    if (exclusions)
        co_await exclusions->load();
    co_await checkAccess(capture);
}

QCoro::Task<> removeThenDeselect(QPointer<ExcludedApplicationsModel> exclusions,
                                 QList<ExcludedApplication> chosen,
                                 std::function<void(const QList<ExcludedApplication>&)> deselect) {
    // deselect runs once the removal has finished, and it also runs when the exclusions model is
    // gone.
    if (exclusions)
        co_await exclusions->remove(chosen);
    deselect(chosen);
}

} // namespace

CaptureSettingsPane::CaptureSettingsPane(AppEnvironment& environment,
                                         ExcludedApplicationsModel& exclusions,
                                         std::shared_ptr<const InstalledApplicationNaming> naming,
                                         ExcludedApplicationsModel::Picker pick, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_exclusions(exclusions),
      m_naming(std::move(naming)), m_pick(std::move(pick)) {
    using namespace CaptureSettingsTexts;
    auto* form = new SettingsForm(kHeight, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    QVBoxLayout* capture = form->addSection(QStringLiteral("Capture"));
    capture->addWidget(new SettingsRow(QStringLiteral("Application context"),
                                       applicationContextDetail(appDisplayName())));
    m_titles = new QCheckBox;
    m_titles->setAccessibleName(QStringLiteral("Window and document titles"));
    capture->addWidget(
        new SettingsRow(QStringLiteral("Window and document titles"), kTitlesDetail, m_titles));
    m_browser = new QComboBox;
    m_browser->setAccessibleName(QStringLiteral("Browser context"));
    // Each entry carries its choice's enabled flag, which the activation handler reads back.
    for (const BrowserContextChoice& choice : browserContextChoices())
        m_browser->addItem(choice.title, choice.enabled);
    capture->addWidget(
        new SettingsRow(QStringLiteral("Browser context"), kBrowserDetail, m_browser));
    // Why browser context is not on yet, in full: a row's detail would cut it short.
    m_browserReason = styledLabel(QString(), TextStyle::caption, Palette::secondaryText, form);
    m_browserReason->setWordWrap(true);
    m_browserReason->setContentsMargins(12, 0, 12, 0);
    m_browserReason->hide();
    capture->addWidget(m_browserReason);

    QVBoxLayout* excluded = form->addSection(QStringLiteral("Excluded Applications"));
    m_list = new QListWidget(form);
    m_list->setAccessibleName(QStringLiteral("Excluded Applications"));
    // Extended selection lets one Delete or context menu remove several applications at once.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setUniformItemSizes(true);
    m_list->setIconSize(QSize(16, 16));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    excluded->addWidget(m_list);
    m_add = new ToolbarButton(QStringLiteral("Add Application…"));
    excluded->addWidget(m_add, 0, Qt::AlignLeft);

    QVBoxLayout* access = form->addSection(QStringLiteral("Accessibility"));
    auto* trailing = new QWidget;
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(12);
    m_badge = rowTrailing(QString(), trailing);
    m_checkAgain = new ToolbarButton(kCheckAgain);
    m_installExtension = new ToolbarButton(kInstallExtension);
    m_installExtension->setToolTip(QStringLiteral(
        "Copies the Marrowby extension into your GNOME Shell extensions folder. GNOME asks you "
        "to turn it on."));
    trailingRow->addWidget(m_badge);
    trailingRow->addWidget(m_installExtension);
    trailingRow->addWidget(m_checkAgain);
    m_accessibility = new SettingsRow(QStringLiteral("Accessibility"), QString(), trailing);
    access->addWidget(m_accessibility);
    // Where titles come from on this desktop, or why they cannot be read here, in full.
    m_titleSource = styledLabel(QString(), TextStyle::caption, Palette::secondaryText, form);
    m_titleSource->setWordWrap(true);
    m_titleSource->setContentsMargins(12, 0, 12, 0);
    access->addWidget(m_titleSource);

    m_problem = form->addProblemSection();
    form->finish();

    // clicked fires only for the user's toggles, so refresh's setChecked cannot loop back here.
    connect(m_titles, &QCheckBox::clicked, this, [this](bool on) {
        m_environment.preferences().setRetainsTitleContext(on);
        refresh();
    });
    // activated, unlike currentIndexChanged, does not fire when refresh sets the index.
    connect(m_browser, &QComboBox::activated, this, [this](int index) {
        m_environment.capture().setBrowserContextEnabled(m_browser->itemData(index).toBool());
        // The menu shows the preference, which changes only once browser context is on.
        refresh();
    });
    connect(m_add, &QPushButton::clicked, this,
            [this] { startDetached(m_exclusions.add(), "Excluding an application"); });
    connect(m_checkAgain, &QPushButton::clicked, this, [this] {
        startDetached(checkAccess(&m_environment.capture()), "Checking accessibility access");
    });
    connect(m_installExtension, &QPushButton::clicked, this,
            [this] { m_environment.capture().installDesktopExtension(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        // Clearing and refilling the list emits this signal; without the guard the clear would
        // empty m_selection and rebuildList could not restore the selection.
        if (m_rebuilding)
            return;
        m_selection.clear();
        for (QListWidgetItem* item : m_list->selectedItems())
            m_selection.insert(item->data(Qt::UserRole).toString());
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, &CaptureSettingsPane::showRowMenu);
    // Delete and Backspace both remove, but only while the list has focus, because the shortcuts
    // are widget shortcuts on the list.
    for (const QKeySequence& key :
         {QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)}) {
        auto* shortcut = new QShortcut(key, m_list, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &CaptureSettingsPane::removeSelection);
    }

    AppPreferences& preferences = m_environment.preferences();
    connect(&preferences, &AppPreferences::retainsTitleContextChanged, this,
            &CaptureSettingsPane::refresh);
    connect(&preferences, &AppPreferences::browserContextEnabledChanged, this,
            &CaptureSettingsPane::refresh);
    CaptureSession& session = m_environment.capture();
    connect(&session, &CaptureSession::permissionStateChanged, this, &CaptureSettingsPane::refresh);
    connect(&session, &CaptureSession::desktopExtensionChanged, this,
            &CaptureSettingsPane::refresh);
    connect(&session, &CaptureSession::browserContextStateChanged, this,
            &CaptureSettingsPane::refresh);
    connect(&m_exclusions, &ExcludedApplicationsModel::applicationsChanged, this,
            &CaptureSettingsPane::rebuildList);
    connect(&m_exclusions, &ExcludedApplicationsModel::problemMessageChanged, this,
            &CaptureSettingsPane::refresh);
    // The list is built before the first refresh.
    rebuildList();
    refresh();
}

void CaptureSettingsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Fetched again on each show, so a review store replaced since the last visit is the one used.
    m_exclusions.setStore(m_environment.store().reviewStore());
    m_exclusions.setNaming(m_naming);
    m_exclusions.setPicker(m_pick);
    // Browsers open and close between visits: the row says what holds now.
    CaptureSession& capture = m_environment.capture();
    capture.recheckBrowserContext();
    startDetached(loadAndCheck(&m_exclusions, &capture), "Loading capture settings");
}

void CaptureSettingsPane::refresh() {
    const AppPreferences& preferences = m_environment.preferences();
    const CaptureSession& capture = m_environment.capture();
    m_titles->setChecked(preferences.retainsTitleContext());
    // Index 1 when browser context is enabled, 0 otherwise.
    m_browser->setCurrentIndex(preferences.browserContextEnabled() ? 1 : 0);
    const std::optional<QString> reason = CaptureSettingsTexts::browserContextReason(
        capture.browserContextState(), preferences.browserContextEnabled(),
        capture.isSupportedBrowserRunning());
    m_browserReason->setText(reason.value_or(QString()));
    // The reason line is hidden whenever there is no reason to give.
    m_browserReason->setVisible(reason.has_value());
    const CapturePermissionState permission = capture.permissionState();
    m_accessibility->label()->setDetail(CaptureSettingsTexts::accessibilityStatusText(
        permission, preferences.retainsTitleContext()));
    const std::optional<DesktopExtensionState> extension = capture.desktopExtensionState();
    m_titleSource->setText(windowTitleSourceText(
        capture.windowTitleSource(), permission == CapturePermissionState::granted, extension));
    m_installExtension->setVisible(offersExtensionInstall(capture.windowTitleSource(), extension));
    m_badge->setText(permissionStatusWord(permission));
    // A problem from the exclusions model comes first; the extension problem shows only when there
    // is none.
    std::optional<QString> problem = m_exclusions.problemMessage();
    if (!problem && !capture.desktopExtensionProblem().isEmpty())
        problem = capture.desktopExtensionProblem();
    showProblem(m_problem, problem);
}

void CaptureSettingsPane::rebuildList() {
    m_rebuilding = true;
    m_list->clear();
    for (const ExcludedApplication& application : m_exclusions.applications()) {
        auto* item = new QListWidgetItem(application.name, m_list);
        item->setData(Qt::UserRole, application.bundleIdentifier);
        item->setSizeHint(QSize(0, kRowHeight));
        std::optional<QIcon> icon =
            m_naming ? m_naming->icon(application.bundleIdentifier) : std::nullopt;
        // An application without an icon keeps the space, so the names line up.
        item->setIcon(icon && !icon->isNull() ? *icon : blankIcon());
        // Restores the selection by bundle identifier, since every item was just recreated.
        item->setSelected(m_selection.contains(application.bundleIdentifier));
    }
    m_rebuilding = false;
    const int rows = int(m_exclusions.applications().size());
    // An empty list is hidden, not shown as an empty box.
    m_list->setVisible(rows > 0);
    // Example: three rows with a 1-pixel frame give 3 × 28 + 2 = 86 pixels. Above kVisibleRows the
    // height stops growing and the scroll bar may appear.
    m_list->setFixedHeight(std::min(rows, kVisibleRows) * kRowHeight + 2 * m_list->frameWidth());
    m_list->setVerticalScrollBarPolicy(rows > kVisibleRows ? Qt::ScrollBarAsNeeded
                                                           : Qt::ScrollBarAlwaysOff);
}

void CaptureSettingsPane::removeSelection() {
    remove(
        ExcludedApplicationsModel::removalForSelection(m_exclusions.applications(), m_selection));
}

void CaptureSettingsPane::removeFromRow(const QString& bundleIdentifier) {
    remove(ExcludedApplicationsModel::removalForRow(m_exclusions.applications(), m_selection,
                                                    bundleIdentifier));
}

void CaptureSettingsPane::remove(QList<ExcludedApplication> chosen) {
    // An empty removal, e.g. Delete with nothing selected, starts no task.
    if (chosen.isEmpty())
        return;
    QPointer<CaptureSettingsPane> self(this);
    // The guarded pointer lets the callback drop removed identifiers from m_selection only if the
    // pane still exists when the removal finishes.
    startDetached(removeThenDeselect(&m_exclusions, std::move(chosen),
                                     [self](const QList<ExcludedApplication>& removed) {
                                         if (!self)
                                             return;
                                         for (const ExcludedApplication& application : removed)
                                             self->m_selection.remove(application.bundleIdentifier);
                                     }),
                  "Removing excluded applications");
}

void CaptureSettingsPane::showRowMenu(const QPoint& position) {
    QListWidgetItem* item = m_list->itemAt(position);
    // A right click on empty space below the rows offers no menu.
    if (!item)
        return;
    // The identifier is copied before the menu opens: exec runs its own event loop, during which
    // rebuildList can delete this item.
    const QString bundleIdentifier = item->data(Qt::UserRole).toString();
    QMenu menu(this);
    QAction* remove = menu.addAction(QStringLiteral("Remove"));
    if (menu.exec(m_list->viewport()->mapToGlobal(position)) == remove)
        removeFromRow(bundleIdentifier);
}

} // namespace marrowby
