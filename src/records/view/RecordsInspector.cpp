/*
 * Shows the selected day of the records model: its status, per-account totals, duration, amount,
 * export history and an Open in Review button. A stacked layout switches between an empty state
 * and a scroll area. rebuild discards the scroll area's content and builds a new widget tree
 * whenever the selection, the days or the totals change. The button and a Ctrl+Return shortcut
 * both call the openInReview callback; the shortcut acts only while a button exists, meaning a day
 * is shown. shownTexts reads back the texts of the current content.
 */
#include "records/view/RecordsInspector.h"

#include "billing/HoursMinutesText.h"
#include "design/AccessibleRoles.h"
#include "design/ElidedText.h"
#include "design/EmptyState.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "design/SymbolCatalog.h"
#include "design/TextStyle.h"
#include "design/ToolbarButton.h"
#include "export/document/CurrencyText.h"
#include "records/model/RecordsModel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace marrowby {

namespace {

QLabel* sectionTitle(const QString& text) {
    return styledLabel(text, TextStyle::section, Palette::primaryText);
}

// A labelled row: the label leading, the value (one or two lines) trailing.
QWidget* labelledRow(const QString& label, const QString& value,
                     const std::optional<QString>& detail = std::nullopt,
                     DynamicColor valueColor = Palette::primaryText) {
    // The row has no parent until a layout adds it to the content widget.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // A long account name wraps onto more lines: the inspector is where it is read in full.
    auto* name = styledLabel(label, TextStyle::body, Palette::primaryText);
    name->setWordWrap(true);
    // The minimum width keeps the name from collapsing to nothing beside a long value.
    name->setMinimumWidth(40);
    // The name takes the stretch, so the value column keeps its natural width at the trailing
    // edge.
    layout->addWidget(name, 1, Qt::AlignVCenter);
    auto* values = new QVBoxLayout;
    values->setSpacing(2);
    auto* main = styledLabel(value, TextStyle::body, valueColor);
    main->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    values->addWidget(main);
    // The second line appears only when a detail is given, as with an account's amount.
    if (detail) {
        auto* second = styledLabel(*detail, TextStyle::caption, Palette::secondaryText);
        second->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        values->addWidget(second);
    }
    layout->addLayout(values);
    return row;
}

} // namespace

RecordsInspector::RecordsInspector(RecordsModel& model, std::function<void()> openInReview,
                                   QWidget* parent)
    : QWidget(parent), m_model(model), m_openInReview(std::move(openInReview)) {
    setAccessibleName(records_texts::kInspectorTitle);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading =
        styledLabel(records_texts::kInspectorTitle, TextStyle::control, Palette::primaryText, this);
    heading->setContentsMargins(16, 12, 16, 4);
    column->addWidget(heading);

    auto* host = new QWidget(this);
    // Two pages share the host: the empty state when no day is selected, the scroll area
    // otherwise.
    m_pages = new QStackedLayout(host);
    m_empty = new EmptyState(QStringLiteral("calendar"), records_texts::kNoDayTitle,
                             records_texts::kNoDayMessage, host);
    m_pages->addWidget(m_empty);
    m_scroll = new QScrollArea(host);
    m_scroll->setAccessibleName(records_texts::kInspectorTitle);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to its buttons, which it scrolls into view
    // The content follows the viewport's width, and with no horizontal bar long labels wrap.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pages->addWidget(m_scroll);
    column->addWidget(host, 1);

    auto* openKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Window context makes Ctrl+Return work anywhere in the window, not only when the inspector
    // has focus.
    openKey->setContext(Qt::WindowShortcut);
    connect(openKey, &QShortcut::activated, this, [this] {
        // m_openButton is set only by a rebuild that shows a day, so the shortcut does nothing on
        // the empty page.
        if (m_openButton && m_openInReview)
            m_openInReview();
    });

    // All three signals rebuild the whole content; nothing is updated in place.
    for (auto signal : {&RecordsModel::selectedDayIDChanged, &RecordsModel::daysChanged,
                        &RecordsModel::totalsChanged})
        connect(&m_model, signal, this, &RecordsInspector::rebuild);
    // The first build reflects whatever is already selected.
    rebuild();
}

void RecordsInspector::rebuild() {
    const std::optional<RecordsDay> day = m_model.selectedDay();
    // Cleared first, so the shortcut stays inert unless this rebuild makes a new button.
    m_openButton = nullptr;
    if (!day) {
        m_pages->setCurrentWidget(m_empty);
        if (m_content) {
            // takeWidget detaches the old content so the scroll area does not delete it;
            // deleteLater frees it once control returns to the event loop.
            m_content->deleteLater();
            m_content = nullptr;
            m_scroll->takeWidget();
        }
        return;
    }

    // Built unparented; setWidget below reparents it to the scroll area.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(8);

    layout->addWidget(sectionTitle(QStringLiteral("Status")));
    const RecordsStatusPresentation status = recordsStatusPresentation(day->state);
    auto* statusRow = new QWidget;
    statusRow->setAccessibleName(status.label);
    auto* statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(6);
    auto* statusIcon = new QLabel;
    hideFromAssistiveTechnology(statusIcon); // the status is read from its text
    // A warning state gets the warning tint, every other state the secondary text colour.
    statusIcon->setPixmap(SymbolCatalog::icon(status.symbol, status.isWarning
                                                                 ? Palette::warning
                                                                 : Palette::secondaryText)
                              .pixmap(16, 16));
    statusLayout->addWidget(statusIcon);
    statusLayout->addWidget(styledLabel(status.label, TextStyle::body, Palette::primaryText), 1);
    layout->addWidget(statusRow);

    layout->addSpacing(8);
    layout->addWidget(sectionTitle(QStringLiteral("Totals")));
    // With no account totals a message shows, but the Duration and Amount rows still follow.
    if (day->accountTotals.isEmpty()) {
        auto* none = styledLabel(records_texts::kNoWork, TextStyle::body, Palette::secondaryText);
        none->setWordWrap(true);
        layout->addWidget(none);
    }
    for (const RecordsAccountTotal& total : day->accountTotals) {
        std::optional<QString> amount;
        // The amount line under an account needs both the account's amount and the day's currency
        // code.
        if (total.amount && day->currencyCode)
            amount = currencyText(*total.amount, *day->currencyCode, QLocale());
        layout->addWidget(
            labelledRow(total.account.label(), hoursMinutesText(total.billedSeconds), amount));
    }
    layout->addWidget(
        labelledRow(QStringLiteral("Duration"), hoursMinutesText(day->billedSeconds())));
    // Tracked shows only when it differs from billed time. For example, 2h tracked with 1h 30m
    // billed gives both rows.
    if (day->totals.trackedSeconds != day->totals.billedSeconds)
        layout->addWidget(
            labelledRow(QStringLiteral("Tracked"), hoursMinutesText(day->totals.trackedSeconds)));
    layout->addWidget(labelledRow(QStringLiteral("Amount"), recordsDayAmountText(*day)));

    layout->addSpacing(8);
    layout->addWidget(sectionTitle(QStringLiteral("Export history")));
    if (day->exportHistory.isEmpty())
        layout->addWidget(
            styledLabel(records_texts::kNotExported, TextStyle::body, Palette::secondaryText));
    // Each export puts its time as the row's label and its format as the value, in the secondary
    // colour.
    for (const RecordsExportEntry& entry : day->exportHistory)
        layout->addWidget(labelledRow(recordsExportTimeText(entry.exportedAt),
                                      recordsExportFormatLabel(entry.format), std::nullopt,
                                      Palette::secondaryText));

    layout->addSpacing(12);
    // A new button is made on every rebuild, and m_openButton points at the current one.
    m_openButton = new ToolbarButton(records_texts::kOpenInReview);
    m_openButton->setToolTip(QStringLiteral("Ctrl+Return"));
    connect(m_openButton, &QPushButton::clicked, this, [this] {
        if (m_openInReview)
            m_openInReview();
    });
    layout->addWidget(m_openButton, 0, Qt::AlignLeft);
    layout->addStretch(1);

    if (m_content)
        m_content->deleteLater();
    // Taking the old widget out first keeps setWidget from destroying it at once; it is then freed
    // by the deleteLater above.
    m_scroll->takeWidget();
    m_content = content;
    m_scroll->setWidget(content);
    m_pages->setCurrentWidget(m_scroll);
}

QStringList RecordsInspector::shownTexts() const {
    QStringList texts;
    // The empty page yields no texts, even while an old content widget is still waiting to be
    // deleted.
    if (!m_content || m_pages->currentWidget() != m_scroll)
        return texts;
    // findChildren searches the whole tree, so nested labels count. Only labels and elided texts
    // are read, and empty ones are skipped.
    for (const QWidget* widget : m_content->findChildren<QWidget*>()) {
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            text = label->text();
        else if (const auto* elided = qobject_cast<const ElidedText*>(widget))
            text = elided->text();
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

} // namespace marrowby
