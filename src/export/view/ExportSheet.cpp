/*
 * Builds the export dialog and keeps it in step with a shared ExportModel. The constructor lays
 * out a scrolling column (problem view, form, privacy line, stale and blocked notices, preview)
 * above a fixed action bar, then routes the listed model signals to refresh(), which rewrites the
 * controls from the model. Edits go the other way: each control calls a model setter, and
 * refresh() blocks the controls' signals while writing them so nothing echoes back. Period choices
 * and exports run as detached tasks. Step changes close the sheet on completion or open a failure
 * alert whose closing resets the step and can retry.
 */
#include "export/view/ExportSheet.h"

#include "app/DetachedTask.h"
#include "design/AccessibleRoles.h"
#include "design/DynamicColor.h"
#include "design/LocalDataProblemView.h"
#include "design/SymbolCatalog.h"
#include "design/TextStyle.h"
#include "design/ToolbarButton.h"
#include "design/WindowPlacement.h"
#include "export/document/ExportDocumentFormatter.h"
#include "export/model/ExportFailureAlert.h"
#include "export/model/ExportFieldToggle.h"
#include "export/view/ExportPreviewTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// Colour pairs, each turned into one QColor for a widget's palette by appearanceColor().
constexpr DynamicColor kSheetSurface(0xF9FAFB, 0x1C1E21);
constexpr DynamicColor kNoticeFill(0xFFF5DF, 0x3E3422);
constexpr DynamicColor kPreviewWell(0xFFFFFF, 0x282B30);
constexpr DynamicColor kWarningOrange(0xFF9500, 0xFF9F0A);

QColor appearanceColor(const QPalette& palette, DynamicColor color) {
    return color.resolved(palette);
}

// Gives the "#RRGGBB" form for style sheets; any alpha in the colour is dropped.
QString colorCss(const QColor& color) {
    return color.name(QColor::HexRgb);
}

// Changes only this label's own palette copy, drawing its text in the placeholder colour.
void setSecondary(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
}

// InstantPopup opens the menu on any click. The menu starts empty, is owned by the button, and is
// filled by the fill…Menu slots when it is about to show.
QToolButton* menuButton(QWidget* parent, const QString& objectName) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(220);
    button->setMenu(new QMenu(button));
    return button;
}

} // namespace

ExportSheet::ExportSheet(std::shared_ptr<ExportModel> model, ReviewDayOpener openReviewDay,
                         QWidget* parent)
    : QDialog(parent), m_model(std::move(model)), m_openReviewDay(std::move(openReviewDay)) {
    setObjectName(QStringLiteral("exportSheet"));
    setWindowTitle(QStringLiteral("Export"));
    // Window-modal blocks only the parent window. With WA_DeleteOnClose the sheet is deleted once
    // it closes, so pointers to it must not be kept past that.
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    // Its usual size, or less on a screen without room for it (the preview takes the loss).
    const QSize room = availableArea(parent ? parent->window() : nullptr)
                           .size()
                           .shrunkBy(windowFrameMargins(this));
    // boundedTo keeps the smaller of each dimension: with room of 1000×700 the sheet is 960×700,
    // and the fixed 180 px preview makes the column scroll.
    setFixedSize(QSize(960, 740).boundedTo(room));
    setAutoFillBackground(true);
    QPalette surface = palette();
    surface.setColor(QPalette::Window, appearanceColor(surface, kSheetSurface));
    setPalette(surface);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Everything except the action bar is inside the scroll area, so Cancel and the primary button
    // stay visible on short screens.
    auto* scroll = new QScrollArea(this);
    scroll->setAccessibleName(QStringLiteral("Export"));
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to its controls, which it scrolls into view
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("exportContent"));
    content->setAutoFillBackground(true);
    content->setPalette(surface);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    // buildProblemView() sets m_problemView, which must exist before it is added here.
    buildProblemView();
    column->addWidget(m_problemView);

    m_form = new QWidget(content);
    auto* form = new QFormLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // m_form must be set before buildForm(), which parents its buttons and rows to it.
    buildForm(form);
    column->addWidget(m_form);

    m_privacyLine = new QLabel(
        QStringLiteral("Window titles, URLs, and attribution reasons are never included."),
        content);
    m_privacyLine->setObjectName(QStringLiteral("privacyLine"));
    applyTextStyle(m_privacyLine, TextStyle::caption);
    setSecondary(m_privacyLine);
    column->addWidget(m_privacyLine);

    // The stale notice tells why the preview changed instead of exporting.
    m_staleNotice = new QLabel(content);
    m_staleNotice->setObjectName(QStringLiteral("staleNotice"));
    m_staleNotice->setWordWrap(true);
    m_staleNotice->setContentsMargins(12, 8, 12, 8);
    column->addWidget(m_staleNotice);

    m_blockedNotice = buildBlockedNotice();
    column->addWidget(m_blockedNotice);

    m_previewSection = new QWidget(content);
    auto* preview = new QVBoxLayout(m_previewSection);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->setSpacing(8);
    auto* previewTitle = new QLabel(QStringLiteral("Preview"), m_previewSection);
    applyTextStyle(previewTitle, TextStyle::control);
    setSecondary(previewTitle);
    preview->addWidget(previewTitle);
    // The table is given the same model pointer, so it previews the rows this sheet exports.
    m_previewTable = new ExportPreviewTable(m_model, m_previewSection);
    m_previewTable->setObjectName(QStringLiteral("exportPreview"));
    m_previewTable->setFixedHeight(180);
    QPalette well = m_previewTable->palette();
    well.setColor(QPalette::Base, appearanceColor(well, kPreviewWell));
    m_previewTable->setPalette(well);
    m_previewTable->setFrameShape(QFrame::StyledPanel);
    preview->addWidget(m_previewTable);
    column->addWidget(m_previewSection);
    // Takes up spare height so the sections stay at the top when the content is shorter than the
    // view.
    column->addStretch(1);

    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    outer->addWidget(buildActionBar());

    // Each of these signals triggers a full refresh(). Several may fire for one change, each
    // rewriting the whole sheet from the model.
    for (auto signal : {&ExportModel::documentChanged, &ExportModel::problemMessageChanged,
                        &ExportModel::staleNoticeChanged, &ExportModel::isDeliveringChanged,
                        &ExportModel::formatKindChanged, &ExportModel::modeChanged,
                        &ExportModel::fieldsChanged, &ExportModel::hasRatesChanged,
                        &ExportModel::clientFilterIDChanged, &ExportModel::projectFilterIDChanged,
                        &ExportModel::rangeStartChanged, &ExportModel::rangeEndChanged,
                        &ExportModel::clientsChanged, &ExportModel::projectsChanged})
        connect(m_model.get(), signal, this, &ExportSheet::refresh);
    // Step changes are kept out of refresh(): they close the sheet or open an alert rather than
    // update controls.
    connect(m_model.get(), &ExportModel::stepChanged, this, &ExportSheet::onStepChanged);
    // No signal has fired yet, so this call sets the initial state of every control.
    refresh();
}

ExportSheet::~ExportSheet() = default;

QWidget* ExportSheet::buildProblemView() {
    m_problemView = new LocalDataProblemView(QString(), this);
    m_problemView->setObjectName(QStringLiteral("problemView"));
    connect(m_problemView, &LocalDataProblemView::retryRequested, this,
            &ExportSheet::storeRetryRequested);
    return m_problemView;
}

void ExportSheet::buildForm(QFormLayout* form) {
    m_periodButton = menuButton(m_form, QStringLiteral("periodMenu"));
    // Rebuilt at each opening, so the menu always reflects the model's current state.
    connect(m_periodButton->menu(), &QMenu::aboutToShow, this, &ExportSheet::fillPeriodMenu);
    form->addRow(QStringLiteral("Period"), m_periodButton);

    m_clientButton = menuButton(m_form, QStringLiteral("clientMenu"));
    connect(m_clientButton->menu(), &QMenu::aboutToShow, this, &ExportSheet::fillClientMenu);
    form->addRow(QStringLiteral("Client"), m_clientButton);

    m_projectButton = menuButton(m_form, QStringLiteral("projectMenu"));
    connect(m_projectButton->menu(), &QMenu::aboutToShow, this, &ExportSheet::fillProjectMenu);
    form->addRow(QStringLiteral("Project"), m_projectButton);

    // Detailed and Summary as one segmented control.
    auto* segments = new QWidget(m_form);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_modeGroup = new QButtonGroup(segments);
    m_modeGroup->setExclusive(true);
    // Each button's id is the int of its mode. refresh() finds the button to check by that same
    // id.
    const std::pair<ExportMode, QString> modes[] = {
        {ExportMode::detailed, QStringLiteral("Detailed")},
        {ExportMode::summarized, QStringLiteral("Summary")}};
    for (const auto& [mode, title] : modes) {
        auto* segment = new QPushButton(title, segments);
        segment->setObjectName(QStringLiteral("mode-") + rawValue(mode));
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setMinimumWidth(110);
        m_modeGroup->addButton(segment, int(mode));
        segmentRow->addWidget(segment);
    }
    segmentRow->addStretch(1);
    // idClicked is emitted only for user clicks, not for refresh()'s setChecked, so the model is
    // not set back to the value it just gave.
    connect(m_modeGroup, &QButtonGroup::idClicked, this,
            [this](int id) { m_model->setMode(ExportMode(id)); });
    form->addRow(QStringLiteral("Format"), segments);

    m_outputPicker = new QComboBox(m_form);
    m_outputPicker->setObjectName(QStringLiteral("outputPicker"));
    m_outputPicker->setAccessibleName(QStringLiteral("Output")); // its row holds the label
    m_outputPicker->addItem(QStringLiteral("CSV"), int(ExportFormatKind::csv));
    m_outputPicker->addItem(QStringLiteral("PDF Timesheet"), int(ExportFormatKind::pdf));
    m_outputPicker->addItem(QStringLiteral("Copy as Text"), int(ExportFormatKind::copySummary));
    m_outputPicker->setMinimumWidth(220);
    m_outputPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only on user choice, unlike currentIndexChanged. The item data holds the
    // format kind as an int.
    connect(m_outputPicker, &QComboBox::activated, this, [this](int index) {
        m_model->setFormatKind(ExportFormatKind(m_outputPicker->itemData(index).toInt()));
    });
    auto* outputRow = new QWidget(m_form);
    auto* outputLayout = new QHBoxLayout(outputRow);
    outputLayout->setContentsMargins(0, 0, 0, 0);
    outputLayout->addWidget(m_outputPicker);
    outputLayout->addStretch(1);
    form->addRow(QStringLiteral("Output"), outputRow);

    auto* fields = new QWidget(m_form);
    auto* fieldRow = new QHBoxLayout(fields);
    fieldRow->setContentsMargins(0, 0, 0, 0);
    fieldRow->setSpacing(18);
    // One box per toggle, in allCases order. refresh() pairs m_fieldToggles by index with the same
    // sequence, so both loops must keep that order.
    for (ExportFieldToggle toggle : allCases<ExportFieldToggle>()) {
        auto* box = new QCheckBox(exportFieldToggleLabel(toggle), fields);
        box->setObjectName(QStringLiteral("field-") + rawValue(toggle));
        box->setToolTip(exportFieldToggleHelp(toggle));
        // toggled fires for programmatic changes too, hence the blockers in refresh(). The new set
        // is derived from the model's current fields, not from anything captured here.
        connect(box, &QCheckBox::toggled, this, [this, toggle](bool on) {
            m_model->setFields(exportFieldsWithToggle(m_model->fields(), toggle, on));
        });
        m_fieldToggles.append(box);
        fieldRow->addWidget(box);
    }
    fieldRow->addStretch(1);
    auto* fieldsTitle = new QLabel(QStringLiteral("Fields"), m_form);
    QFont sectionFont = fieldsTitle->font();
    sectionFont.setWeight(QFont::DemiBold);
    fieldsTitle->setFont(sectionFont);
    form->addRow(fieldsTitle, fields);
}

// The fill colour is resolved once here, whereas the stale notice's style is recomputed on each
// refresh().
QWidget* ExportSheet::buildBlockedNotice() {
    auto* notice = new QFrame(this);
    notice->setObjectName(QStringLiteral("blockedNotice"));
    notice->setStyleSheet(QStringLiteral("#blockedNotice { background: %1; border-radius: 6px; }")
                              .arg(colorCss(appearanceColor(palette(), kNoticeFill))));
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* icon = new QLabel(notice);
    // Resolved at build time; the icon is not redrawn afterwards.
    hideFromAssistiveTechnology(icon); // the notice is read whole from its name
    const QIcon warning =
        SymbolCatalog::icon(QStringLiteral("exclamationmark.triangle"), kWarningOrange);
    icon->setPixmap(warning.pixmap(18, 18));
    row->addWidget(icon);
    m_blockedText = new QLabel(notice);
    m_blockedText->setObjectName(QStringLiteral("blockedSummary"));
    m_blockedText->setWordWrap(true);
    applyTextStyle(m_blockedText, TextStyle::control);
    row->addWidget(m_blockedText, 1);
    row->addSpacing(12);
    auto* open = new QPushButton(QStringLiteral("Open in Review"), notice);
    open->setObjectName(QStringLiteral("openInReview"));
    open->setAutoDefault(false);
    // Does nothing when the model has no blocked day or no opener was given. The sheet itself
    // stays open.
    connect(open, &QPushButton::clicked, this, [this] {
        const std::optional<LocalDay> day = m_model->firstBlockedDay();
        if (day && m_openReviewDay)
            m_openReviewDay(*day);
    });
    row->addWidget(open);
    return notice;
}

QWidget* ExportSheet::buildActionBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("actionBar"));
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, appearanceColor(barPalette, kPreviewWell));
    bar->setPalette(barPalette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(12);
    row->addStretch(1);
    m_cancelButton = new ToolbarButton(QStringLiteral("Cancel"),
                                       ToolbarButton::Prominence::standard, 88, false, bar);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(m_cancelButton);
    m_primaryButton =
        new ToolbarButton(QString(), ToolbarButton::Prominence::primary, std::nullopt, false, bar);
    m_primaryButton->setObjectName(QStringLiteral("primaryButton"));
    // As the default button, Return triggers startExport(). The other push buttons turn
    // autoDefault off so they never take that role.
    m_primaryButton->setDefault(true);
    connect(m_primaryButton, &QPushButton::clicked, this, &ExportSheet::startExport);
    row->addWidget(m_primaryButton);
    return bar;
}

void ExportSheet::buildCustomPeriodPanel() {
    // Qt::Popup makes the panel a separate top-level window that closes when the user clicks
    // outside it.
    m_customPanel = new QFrame(this, Qt::Popup);
    m_customPanel->setObjectName(QStringLiteral("customPeriodPanel"));
    m_customPanel->setFrameShape(QFrame::StyledPanel);
    m_customPanel->setFixedWidth(320);
    auto* layout = new QVBoxLayout(m_customPanel);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto* dates = new QFormLayout();
    m_customFrom = new QDateEdit(m_customPanel);
    m_customFrom->setObjectName(QStringLiteral("customFrom"));
    m_customTo = new QDateEdit(m_customPanel);
    m_customTo->setObjectName(QStringLiteral("customTo"));
    for (QDateEdit* edit : {m_customFrom, m_customTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        // Starts at today in the model's calendar; openCustomPeriod() overwrites both dates before
        // each showing.
        edit->setDate(m_model->calendarContext().date(Instant::systemNow()));
    }
    dates->addRow(QStringLiteral("From"), m_customFrom);
    dates->addRow(QStringLiteral("To"), m_customTo);
    layout->addLayout(dates);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_customPanel);
    cancel->setObjectName(QStringLiteral("customCancel"));
    auto* apply = new QPushButton(QStringLiteral("Apply"), m_customPanel);
    apply->setObjectName(QStringLiteral("customApply"));
    apply->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, m_customPanel, &QWidget::hide);
    connect(apply, &QPushButton::clicked, this, &ExportSheet::applyCustomPeriod);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_customPanel);
    // The shortcut works while focus is inside the date edits, which are children of the panel.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, m_customPanel, &QWidget::hide);
    // Return and the keypad's Enter are distinct keys, so both are bound.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* confirm = new QShortcut(QKeySequence(key), m_customPanel);
        confirm->setContext(Qt::WidgetWithChildrenShortcut);
        connect(confirm, &QShortcut::activated, this, &ExportSheet::applyCustomPeriod);
    }
}

void ExportSheet::fillPeriodMenu() {
    QMenu* menu = m_periodButton->menu();
    menu->clear();
    // Each preset starts its own reload; the menu title follows the model's range.
    menu->addAction(QStringLiteral("This Month"), this, [model = m_model] {
        // The labels pair 0 with this month and -1 with last month.
        startDetached(model->selectMonth(0), "Choosing an export period");
    });
    menu->addAction(QStringLiteral("Last Month"), this, [model = m_model] {
        startDetached(model->selectMonth(-1), "Choosing an export period");
    });
    menu->addAction(QStringLiteral("This Year"), this, [model = m_model] {
        startDetached(model->selectThisYear(), "Choosing an export period");
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Custom\u2026"), this, &ExportSheet::openCustomPeriod);
}

void ExportSheet::fillClientMenu() {
    QMenu* menu = m_clientButton->menu();
    menu->clear();
    // An empty id means no client filter, labelled "All Clients".
    menu->addAction(QStringLiteral("All Clients"), this,
                    [this] { m_model->selectClient(std::nullopt); });
    menu->addSeparator();
    for (const Client& client : m_model->clients()) {
        // The id is copied into the lambda because the Client reference is only valid during this
        // loop.
        const QUuid id = client.id;
        menu->addAction(client.name, this, [this, id] { m_model->selectClient(id); });
    }
}

void ExportSheet::fillProjectMenu() {
    QMenu* menu = m_projectButton->menu();
    menu->clear();
    menu->addAction(QStringLiteral("All Projects"), this,
                    [this] { m_model->setProjectFilterID(std::nullopt); });
    menu->addSeparator();
    // Lists projectOptions(), not projects(), so the entries are whatever the model offers for the
    // current filters.
    for (const Project& project : m_model->projectOptions()) {
        const QUuid id = project.id;
        menu->addAction(project.name, this, [this, id] { m_model->setProjectFilterID(id); });
    }
}

void ExportSheet::openCustomPeriod() {
    // Built when first asked for: most exports never need it, and every control it holds
    // would otherwise be made, and announced to assistive technologies, with each opening.
    if (!m_customPanel)
        buildCustomPeriodPanel();
    // Both boxes are reset from the model's range bounds each time, so edits abandoned with Cancel
    // or Escape are not kept.
    const CalendarContext& calendar = m_model->calendarContext();
    m_customFrom->setDate(calendar.date(m_model->rangeStart().start));
    m_customTo->setDate(calendar.date(m_model->rangeEnd().start));
    m_customPanel->adjustSize();
    // The panel is a top-level popup, so it is placed in global coordinates, 4 px below the period
    // button.
    const QPoint below = m_periodButton->mapToGlobal(QPoint(0, m_periodButton->height() + 4));
    m_customPanel->move(below);
    m_customPanel->show();
    m_customFrom->setFocus();
}

void ExportSheet::applyCustomPeriod() {
    // Guards against a call when the panel was never built or is already hidden, so a second
    // trigger after applying does nothing.
    if (!m_customPanel || !m_customPanel->isVisible())
        return;
    m_customPanel->hide();
    startDetached(m_model->selectDates(m_customFrom->date(), m_customTo->date()),
                  "Choosing an export period");
}

void ExportSheet::startExport() {
    // Checked again because Return can reach the default button's handler path. Nothing starts
    // while the model says export is not possible.
    if (m_model->canExport())
        startDetached(m_model->exportPreviewed(), "Exporting");
}

void ExportSheet::refresh() {
    const ExportModel& model = *m_model;
    // A problem message hides the form, privacy line and preview, and shows only the problem view.
    const bool problem = model.problemMessage().has_value();
    m_problemView->setVisible(problem);
    m_problemView->setMessage(model.problemMessage().value_or(QString()));
    m_form->setVisible(!problem);
    m_privacyLine->setVisible(!problem);
    m_previewSection->setVisible(!problem);

    m_periodButton->setText(exportPeriodText(model.rangeStart(), model.rangeEnd()));
    m_clientButton->setText(model.clientFilterLabel());
    m_projectButton->setText(model.projectFilterLabel());
    {
        // Blocks the group so checking the button cannot call setMode back into the model.
        const QSignalBlocker blocker(m_modeGroup);
        m_modeGroup->button(int(model.mode()))->setChecked(true);
    }
    {
        const QSignalBlocker blocker(m_outputPicker);
        m_outputPicker->setCurrentIndex(m_outputPicker->findData(int(model.formatKind())));
    }
    const std::vector<ExportFieldToggle> toggles = allCases<ExportFieldToggle>();
    // Index i pairs the i-th toggle with the checkbox built for it in buildForm().
    for (size_t i = 0; i < toggles.size(); ++i) {
        QCheckBox* box = m_fieldToggles.at(qsizetype(i));
        const QSignalBlocker blocker(box);
        box->setChecked(exportFieldToggleValue(toggles[i], model.fields()));
        // Each box can be turned off depending on whether the model has rates.
        box->setEnabled(exportFieldToggleEnabled(toggles[i], model.hasRates()));
    }

    // Hidden both when there is no notice text and when a problem is shown.
    m_staleNotice->setVisible(!problem && model.staleNotice().has_value());
    m_staleNotice->setText(model.staleNotice().value_or(QString()));
    // A style sheet set again is parsed and applied to the widget again: only when it changes.
    const QString staleStyle =
        QStringLiteral("#staleNotice { background: %1; border-radius: 6px; }")
            .arg(colorCss(appearanceColor(palette(), kNoticeFill)));
    if (m_staleNotice->styleSheet() != staleStyle)
        m_staleNotice->setStyleSheet(staleStyle);

    // The document may be null, for example before any preview exists; then no notice shows.
    const bool blocked = model.document() && !model.document()->blockedDays.isEmpty();
    m_blockedNotice->setVisible(!problem && blocked);
    m_blockedText->setText(model.blockedSummary());
    // Each new name is announced to assistive technologies, even one equal to the last.
    if (m_blockedNotice->accessibleName() != model.blockedNoticeAccessibleText())
        m_blockedNotice->setAccessibleName(model.blockedNoticeAccessibleText());

    m_primaryButton->setText(model.primaryActionTitle());
    // Resets the width only when it differs or the button is not yet fixed. For example, width 120
    // against a model width of 140 is reset; 140 with min equal to max is left alone.
    if (m_primaryButton->width() != model.primaryActionWidth() ||
        m_primaryButton->minimumWidth() != m_primaryButton->maximumWidth())
        m_primaryButton->setFixedWidth(model.primaryActionWidth());
    m_primaryButton->setEnabled(model.canExport());
    if (m_primaryButton->toolTip() != model.primaryActionHelp())
        m_primaryButton->setToolTip(model.primaryActionHelp());
}

void ExportSheet::onStepChanged() {
    const ExportStep& step = m_model->step();
    if (step.kind() == ExportStep::Kind::complete) {
        accept();
        return;
    }
    // The m_alert check keeps a repeated failed step from stacking a second alert over the one
    // shown.
    if (step.kind() == ExportStep::Kind::failed && step.failure() && !m_alert)
        showFailureAlert(*step.failure());
}

QMessageBox* ExportSheet::failureAlert() const {
    return m_alert;
}

// The title is used as both window title and main text; the message goes in the informative text.
void ExportSheet::showFailureAlert(const ExportFailure& failure) {
    const ExportFailureAlert texts = exportFailureAlert(failure);
    // The alert is parented to this sheet and deletes itself on close; m_alert is cleared in its
    // finished handler.
    m_alert = new QMessageBox(QMessageBox::Warning, texts.title, texts.title, QMessageBox::NoButton,
                              this);
    m_alert->setInformativeText(texts.message);
    m_alert->setObjectName(QStringLiteral("exportFailureAlert"));
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert->setWindowModality(Qt::WindowModal);
    QAbstractButton* retry = nullptr;
    if (texts.offersRetry)
        retry = m_alert->addButton(QStringLiteral("Retry"), QMessageBox::AcceptRole);
    QPushButton* ok = m_alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    m_alert->setEscapeButton(ok);
    // Escape answers OK. Return answers Retry when it is offered, otherwise OK.
    m_alert->setDefaultButton(retry ? qobject_cast<QPushButton*>(retry) : ok);
    // m_alert is cleared before setStep, so a failure during the retry can open a fresh alert. The
    // step always goes back to configure, and a Retry click starts the export again.
    connect(m_alert, &QMessageBox::finished, this, [this, retry] {
        const bool retrying = retry && m_alert && m_alert->clickedButton() == retry;
        m_alert = nullptr;
        m_model->setStep(ExportStep::configure());
        if (retrying)
            startDetached(m_model->exportPreviewed(), "Exporting");
    });
    // open() shows the alert without a nested event loop, so this method returns at once.
    m_alert->open();
}

} // namespace marrowby
