/*
 * Builds the setup window and keeps it in step with OnboardingModel and the capture session. The
 * constructor lays out a header (symbol, title, detail) above a per-step content widget and the
 * Back and primary buttons, then wires the signals. A step change calls rebuildPage, which deletes
 * and recreates the content widget and its widget pointers. Every other change calls refresh,
 * which rewrites the header and whichever page widgets exist now. primaryAction advances the
 * model, starts the first-client save, or finishes. Asynchronous work runs through startDetached,
 * with QPointer guards in case the window or model goes away.
 */
#include "onboarding/view/OnboardingWindow.h"

#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "app/AppPreferences.h"
#include "app/CapturePresentation.h"
#include "app/DetachedTask.h"
#include "design/AccessibleRoles.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "design/SymbolCatalog.h"
#include "design/TextStyle.h"
#include "design/ToolbarButton.h"
#include "design/WindowPlacement.h"
#include "domain/CaptureText.h"
#include "onboarding/model/OnboardingPages.h"
#include "settings/model/LaunchAtLogin.h"
#include "store/PersistentReviewStore.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace marrowby {

namespace {
// Edge length in pixels of the header symbol drawn in refresh.
constexpr int kSymbolSize = 44;
} // namespace

OnboardingWindow::OnboardingWindow(AppEnvironment& environment, AppNavigation& navigation,
                                   std::shared_ptr<LaunchAtLogin> launchAtLogin,
                                   std::function<void()> openMainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window), m_environment(environment), m_navigation(navigation),
      m_launchAtLogin(std::move(launchAtLogin)), m_openMainWindow(std::move(openMainWindow)),
      m_model(new OnboardingModel(OnboardingModel::Step::value, this)),
      m_recheck(new QTimer(this)) {
    installAccessibleRoles(); // announced as a window, not a client area
    setWindowTitle(QStringLiteral("Setup"));
    setObjectName(QStringLiteral("onboarding"));
    setFixedSize(640, 520);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 52, 0, 40);
    column->setSpacing(0);
    auto* page = new QWidget(this);
    m_pageLayout = new QVBoxLayout(page);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(4);
    m_symbol = new QLabel(page);
    m_symbol->setAlignment(Qt::AlignCenter);
    hideFromAssistiveTechnology(m_symbol); // the page's title says it
    // Title and detail get fixed widths so that refresh can ask heightForWidth for the height of
    // their wrapped text.
    m_title = styledLabel(QString(), TextStyle::title, Palette::primaryText, page);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setFixedWidth(480);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    m_detail = styledLabel(QString(), TextStyle::body, Palette::secondaryText, page);
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setWordWrap(true);
    m_detail->setFixedWidth(440);
    m_pageLayout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    m_pageLayout->addWidget(m_title, 0, Qt::AlignHCenter);
    m_pageLayout->addWidget(m_detail, 0, Qt::AlignHCenter);
    // m_content is appended to this layout in rebuildPage, after the spacing, so each page's
    // controls sit below the header.
    m_pageLayout->addSpacing(12);
    column->addWidget(page);
    // The stretch pushes the navigation row to the bottom of the fixed-size window.
    column->addStretch(1);

    auto* navigationRow = new QHBoxLayout;
    navigationRow->setContentsMargins(80, 0, 80, 0);
    navigationRow->setSpacing(10);
    navigationRow->addStretch(1);
    m_back = new ToolbarButton(QStringLiteral("Back"));
    m_primary = new ToolbarButton(QStringLiteral("Continue"), ToolbarButton::Prominence::primary);
    // keyPressEvent also maps Return and Enter to this button, so the key works even while a field
    // has focus.
    m_primary->setDefault(true);
    navigationRow->addWidget(m_back);
    navigationRow->addWidget(m_primary);
    column->addLayout(navigationRow);

    // Back goes straight to the model; the resulting stepChanged rebuilds the page.
    connect(m_back, &QPushButton::clicked, m_model, &OnboardingModel::goBack);
    connect(m_primary, &QPushButton::clicked, this, &OnboardingWindow::primaryAction);
    // Only step changes rebuild. Form edits just refresh, because rebuilding on every keystroke
    // would replace the line edit being typed in.
    connect(m_model, &OnboardingModel::stepChanged, this, &OnboardingWindow::rebuildPage);
    for (auto signal : {&OnboardingModel::formChanged, &OnboardingModel::writeProblemChanged,
                        &OnboardingModel::currencyCodeChanged, &OnboardingModel::isSavingChanged})
        connect(m_model, signal, this, &OnboardingWindow::refresh);
    CaptureSession& capture = m_environment.capture();
    connect(&capture, &CaptureSession::permissionStateChanged, this, &OnboardingWindow::refresh);
    connect(&capture, &CaptureSession::desktopExtensionChanged, this, &OnboardingWindow::refresh);
    connect(&capture, &CaptureSession::captureStatusChanged, this, &OnboardingWindow::refresh);
    connect(m_launchAtLogin.get(), &LaunchAtLogin::isEnabledChanged, this,
            &OnboardingWindow::refresh);

    // While the accessibility page shows, access is checked again every second.
    m_recheck->setInterval(1000);
    // The timer runs only on the accessibility page (see rebuildPage). Each tick starts an
    // asynchronous check, and a changed result arrives through permissionStateChanged, which calls
    // refresh.
    connect(m_recheck, &QTimer::timeout, this, [this] {
        startDetached(m_environment.capture().refreshAccessibilityPermission(),
                      "Checking accessibility access");
    });
    // stepChanged does not fire for the initial step, so the first page is built here.
    rebuildPage();
}

OnboardingWindow::~OnboardingWindow() = default;

bool OnboardingWindow::accessGranted() const {
    return isAccessGranted(m_environment.capture().permissionState());
}

void OnboardingWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // First shown centred over the main window it belongs to (a window manager keeps a placed
    // dialog where it was put, by default the screen's corner); later where the user left it.
    if (!m_placed) {
        m_placed = true;
        centreOver(this, parentWidget() ? parentWidget()->window() : nullptr);
    } else {
        keepOnScreen(this);
    }
    // The currency is loaded once, on the first show rather than in the constructor.
    if (m_loadedCurrency)
        return;
    m_loadedCurrency = true;
    // A non-capturing lambda keeps its arguments in the coroutine frame. The window pointer is
    // checked before use, and the shared_ptr keeps the store alive across the await.
    auto load = [](QPointer<OnboardingWindow> window,
                   std::shared_ptr<PersistentReviewStore> store) -> QCoro::Task<> {
        if (window)
            co_await window->m_model->loadCurrency(store.get());
    };
    startDetached(load(this, m_environment.store().reviewStore()), "Loading the billing currency");
}

void OnboardingWindow::keyPressEvent(QKeyEvent* event) {
    // Enter is ignored while the primary button is disabled, so a second save cannot start while
    // one is running.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        m_primary->isEnabled()) {
        m_primary->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingWindow::rebuildPage() {
    using Step = OnboardingModel::Step;
    // Deleting null is a no-op on the first call. All page pointers are reset because refresh
    // decides which widgets to update by whether they are non-null.
    delete m_content;
    m_message = nullptr;
    m_client = m_project = m_rate = nullptr;
    m_rateUnit = nullptr;
    m_launch = nullptr;
    m_checkAgain = nullptr;
    m_installExtension = nullptr;
    m_status = nullptr;
    m_captureWord = nullptr;
    // The new page is parented to the window and added under the header at the end of this method.
    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);

    switch (m_model->step()) {
    case Step::value:
        break;
    case Step::privacy: {
        auto* rows = new QVBoxLayout;
        rows->setSpacing(6);
        for (const PrivacyRow& row : privacyRows()) {
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            auto* icon = new QLabel(m_content);
            icon->setPixmap(SymbolCatalog::icon(row.isRecorded ? QStringLiteral("checkmark")
                                                               : QStringLiteral("xmark"))
                                .pixmap(14, 14));
            // The icon alone carries the recorded or not meaning, so assistive technology gets it
            // through the accessible name.
            icon->setAccessibleName(row.isRecorded ? QStringLiteral("Recorded")
                                                   : QStringLiteral("Never recorded"));
            icon->setFixedWidth(14);
            line->addWidget(icon);
            line->addWidget(
                styledLabel(row.text, TextStyle::body, Palette::secondaryText, m_content), 1);
            rows->addLayout(line);
        }
        auto* holder = new QWidget(m_content);
        holder->setLayout(rows);
        holder->setFixedWidth(420);
        content->addWidget(holder, 0, Qt::AlignHCenter);
        break;
    }
    case Step::accessibility: {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch(1);
        auto* warning = new QLabel(m_content);
        // refresh finds this label by object name to hide it once access is granted.
        warning->setObjectName(QStringLiteral("warning"));
        warning->setPixmap(
            SymbolCatalog::icon(QStringLiteral("exclamationmark.triangle"), Palette::warning)
                .pixmap(16, 16));
        row->addWidget(warning);
        row->addWidget(styledLabel(QStringLiteral("Accessibility"), TextStyle::body,
                                   Palette::secondaryText, m_content));
        m_status = styledLabel(QString(), TextStyle::body, Palette::secondaryText, m_content);
        row->addWidget(m_status);
        m_checkAgain = new ToolbarButton(kCheckAgain);
        // Same asynchronous check as the timer tick, for a user who does not want to wait for it.
        connect(m_checkAgain, &QPushButton::clicked, this, [this] {
            startDetached(m_environment.capture().refreshAccessibilityPermission(),
                          "Checking accessibility access");
        });
        m_installExtension = new ToolbarButton(kInstallExtension);
        connect(m_installExtension, &QPushButton::clicked, this,
                [this] { m_environment.capture().installDesktopExtension(); });
        row->addWidget(m_installExtension);
        row->addWidget(m_checkAgain);
        row->addStretch(1);
        content->addLayout(row);
        break;
    }
    case Step::firstClient: {
        auto* form = new QFormLayout;
        form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->setHorizontalSpacing(10);
        form->setVerticalSpacing(10);
        auto label = [this](const QString& text) {
            return styledLabel(text, TextStyle::body, Palette::secondaryText, m_content);
        };
        // Fields are refilled from the model, so typed text survives going back and returning to
        // this page.
        m_client = new QLineEdit(m_model->clientName(), m_content);
        m_client->setPlaceholderText(QStringLiteral("Acme Corp"));
        m_client->setAccessibleName(QStringLiteral("Client name"));
        m_project = new QLineEdit(m_model->projectName(), m_content);
        m_project->setPlaceholderText(QStringLiteral("Optional"));
        m_project->setAccessibleName(QStringLiteral("Project"));
        m_rate = new QLineEdit(m_model->rateText(), m_content);
        m_rate->setPlaceholderText(QStringLiteral("Optional"));
        m_rate->setAccessibleName(QStringLiteral("Rate"));
        m_rateUnit = styledLabel(QString(), TextStyle::body, Palette::secondaryText, m_content);
        auto* rateRow = new QHBoxLayout;
        rateRow->setSpacing(6);
        rateRow->addWidget(m_rate, 1);
        rateRow->addWidget(m_rateUnit);
        form->addRow(label(QStringLiteral("Client name")), m_client);
        form->addRow(label(QStringLiteral("Project")), m_project);
        form->addRow(label(QStringLiteral("Rate")), rateRow);
        // textEdited fires only on user edits, so filling the fields above does not write back
        // into the model.
        connect(m_client, &QLineEdit::textEdited, m_model, &OnboardingModel::setClientName);
        connect(m_project, &QLineEdit::textEdited, m_model, &OnboardingModel::setProjectName);
        connect(m_rate, &QLineEdit::textEdited, m_model, &OnboardingModel::setRateText);
        // The message lines up with the fields it is about.
        m_message = styledLabel(QString(), TextStyle::caption, Palette::danger, m_content);
        m_message->setWordWrap(true);
        // The message goes in the field column of a new last row, lining it up with the fields.
        form->setWidget(form->rowCount(), QFormLayout::FieldRole, m_message);
        auto* holder = new QWidget(m_content);
        holder->setLayout(form);
        holder->setFixedWidth(420);
        content->addWidget(holder, 0, Qt::AlignHCenter);
        break;
    }
    case Step::ready: {
        // The launch-at-login state is re-read each time the ready page is built, so the checkbox
        // reflects the system's current setting.
        m_launchAtLogin->refresh();
        auto* capture = new QHBoxLayout;
        capture->addStretch(1);
        capture->addWidget(styledLabel(QStringLiteral("Capture"), TextStyle::body,
                                       Palette::secondaryText, m_content));
        capture->addSpacing(12);
        m_captureWord = styledLabel(QString(), TextStyle::body, Palette::primaryText, m_content);
        capture->addWidget(m_captureWord);
        capture->addStretch(1);
        content->addLayout(capture);
        content->addSpacing(12);
        m_launch = new QCheckBox(QStringLiteral("Launch at login"), m_content);
        connect(m_launch, &QCheckBox::clicked, this, [this](bool on) {
            m_launchAtLogin->setEnabled(on);
            // The checkbox is set from the stored state after setEnabled, so it shows the real
            // result if the change did not take.
            m_launch->setChecked(m_launchAtLogin->isEnabled());
        });
        content->addWidget(m_launch, 0, Qt::AlignHCenter);
        break;
    }
    }
    m_pageLayout->addWidget(m_content);
    m_content->show();
    // The recheck timer runs only while the accessibility page is shown.
    if (m_model->step() == Step::accessibility)
        m_recheck->start();
    else
        m_recheck->stop();
    // The newly built widgets are empty until refresh fills them; the client field, which exists
    // only on the form page, takes focus.
    refresh();
    if (m_client)
        m_client->setFocus();
}

void OnboardingWindow::refresh() {
    using Step = OnboardingModel::Step;
    // Read once, so the header, button title and visibility all agree on the same permission
    // state.
    const bool granted = accessGranted();
    const CaptureSession& capture = m_environment.capture();
    const OnboardingPageHeader header =
        onboardingPageHeader(m_model->step(), granted, appDisplayName(),
                             capture.windowTitleSource(), capture.desktopExtensionState());
    m_symbol->setPixmap(SymbolCatalog::icon(header.symbol).pixmap(kSymbolSize, kSymbolSize));
    m_title->setText(header.title);
    m_detail->setText(header.detail);
    // Wrapped labels of a fixed width take the height their text needs.
    m_title->setMinimumHeight(m_title->heightForWidth(m_title->width()));
    m_detail->setMinimumHeight(m_detail->heightForWidth(m_detail->width()));
    // Back is hidden on the first page, where goBack would have nowhere to go.
    m_back->setVisible(m_model->step() != Step::value);
    m_primary->setText(primaryButtonTitle(m_model->step(), granted));
    // The button is disabled while the save runs; keyPressEvent respects the same flag.
    m_primary->setEnabled(!m_model->isSaving());
    m_primary->updateGeometry();
    // m_status exists only on the accessibility page, so it stands for that page's whole set of
    // widgets.
    if (m_status) {
        m_status->setText(permissionStatusWord(capture.permissionState()));
        m_checkAgain->setVisible(!granted);
        m_installExtension->setVisible(
            !granted &&
            offersExtensionInstall(capture.windowTitleSource(), capture.desktopExtensionState()));
        if (auto* warning = m_content->findChild<QLabel*>(QStringLiteral("warning")))
            warning->setVisible(!granted);
    }
    if (m_message) {
        // A refusal wins over a stored write problem. For example, a client name with an empty
        // project shows "Enter a project name to continue." even after a failed save. With
        // neither, the line is hidden.
        const std::optional<QString> message =
            m_model->refusal() ? m_model->refusal() : m_model->writeProblem();
        m_message->setText(message.value_or(QString()));
        m_message->setVisible(message.has_value());
        // Updated here because currencyCodeChanged is routed to refresh.
        m_rateUnit->setText(m_model->rateUnitText());
    }
    if (m_captureWord)
        m_captureWord->setText(captureWord(CapturePresentation::of(capture.captureStatus())));
    if (m_launch)
        m_launch->setChecked(m_launchAtLogin->isEnabled());
}

void OnboardingWindow::primaryAction() {
    using Step = OnboardingModel::Step;
    switch (m_model->step()) {
    case Step::value:
    case Step::privacy:
    case Step::accessibility:
        m_model->advance();
        break;
    case Step::firstClient: {
        // Same non-capturing pattern as the currency load; the model is checked before the save is
        // awaited.
        auto save = [](QPointer<OnboardingModel> model,
                       std::shared_ptr<PersistentReviewStore> store) -> QCoro::Task<> {
            if (model)
                co_await model->saveFirstClient(store.get());
        };
        startDetached(save(m_model, m_environment.store().reviewStore()),
                      "Saving the first client");
        break;
    }
    case Step::ready:
        finish();
        break;
    }
}

void OnboardingWindow::finish() {
    // Completion is recorded first, so the setup does not run again even if opening the main
    // window fails to show anything.
    m_environment.preferences().setHasCompletedOnboarding(true);
    m_navigation.navigate(SidebarDestination::review);
    // openMainWindow may be empty; the review destination is still selected for when the main
    // window opens.
    if (m_openMainWindow)
        m_openMainWindow();
    close();
}

} // namespace marrowby
