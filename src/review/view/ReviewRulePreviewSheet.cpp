/*
 * Shows a read-only preview of a rule match: a phrase describing it, a scrolling form of label and
 * value rows built from ReviewRulePreview, and an optional count line. The rows are rebuilt from
 * scratch whenever the model's work blocks, names, clients or projects change, so the preview
 * follows the model while the sheet is open. Both the saved and cancelled signals clear the
 * workspace's sheet, which is how the sheet closes.
 */
#include "review/view/ReviewRulePreviewSheet.h"

#include "design/Labels.h"
#include "design/Palette.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewRulePreview.h"
#include "review/model/ReviewWorkspace.h"

#include <QFormLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace marrowby {

ReviewRulePreviewSheet::ReviewRulePreviewSheet(ReviewWorkspace& workspace, RuleMatch match,
                                               QWidget* parent)
    : ReviewSheetChrome(ReviewRulePreview::title(), QStringLiteral("Done"), 520, parent),
      m_workspace(workspace), m_match(std::move(match)),
      m_phrase(styledLabel(QString(), TextStyle::body, Palette::primaryText, this)),
      m_count(styledLabel(QString(), TextStyle::caption, Palette::secondaryText, this)) {
    m_phrase->setWordWrap(true);
    // Clearing the workspace's sheet closes this one; nothing is written, so both buttons share
    // it.
    const auto close = [this] { m_workspace.setSheet(std::nullopt); };
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus); // a list to read; Tab goes to the buttons
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lines()->addWidget(m_phrase);
    lines()->addWidget(m_scroll);
    lines()->addWidget(m_count);
    connect(this, &ReviewSheetChrome::saved, this, close);
    connect(this, &ReviewSheetChrome::cancelled, this, close);
    ReviewModel* model = workspace.model();
    for (auto changed : {&ReviewModel::workBlocksChanged, &ReviewModel::namesChanged,
                         &ReviewModel::clientsChanged, &ReviewModel::projectsChanged})
        connect(model, changed, this, &ReviewRulePreviewSheet::refresh);
    refresh();
}

QList<QPair<QString, QString>> ReviewRulePreviewSheet::rows() const {
    QList<QPair<QString, QString>> result;
    // Empty only until the first refresh has built the rows.
    if (!m_rows)
        return result;
    auto* rows = static_cast<QFormLayout*>(m_rows->layout());
    for (int row = 0; row < rows->rowCount(); ++row) {
        QLayoutItem* label = rows->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* value = rows->itemAt(row, QFormLayout::FieldRole);
        // The spanning empty-text row has neither a label nor a field item, so an empty preview
        // yields no pairs; the casts rely on every other row holding two QLabels.
        if (label && value)
            result << qMakePair(static_cast<QLabel*>(label->widget())->text(),
                                static_cast<QLabel*>(value->widget())->text());
    }
    return result;
}

void ReviewRulePreviewSheet::refresh() {
    const ReviewModel& model = *m_workspace.model();
    const ReviewRulePreview preview(model, m_match);
    m_phrase->setText(preview.matchPhrase());
    // A new widget on each refresh; setWidget below deletes the old one, so stale rows never
    // linger.
    m_rows = new QWidget;
    auto* rows = new QFormLayout(m_rows);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->setHorizontalSpacing(12);
    rows->setVerticalSpacing(6);
    // With an empty text the preview's rows are not asked for at all.
    if (const std::optional<QString> empty = preview.emptyText()) {
        rows->addRow(styledLabel(*empty, TextStyle::body, Palette::secondaryText));
    } else {
        for (const InspectorRow& row :
             preview.rows(QLocale(), model.calendarContext().timeZone())) {
            auto* label = new QLabel(row.label);
            // Plain text, so names taken from the model are never read as rich-text markup.
            label->setTextFormat(Qt::PlainText);
            auto* value = new QLabel(row.value);
            value->setTextFormat(Qt::PlainText);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            rows->addRow(label, value);
        }
    }
    m_scroll->setWidget(m_rows); // replaces (and deletes) the previous rows
    // Height follows the content plus 2 pixels up to 360: rows hinting 100 give 102, rows hinting
    // 500 are capped at 360 and scroll.
    m_scroll->setFixedHeight(std::min(m_rows->sizeHint().height() + 2, 360));
    const std::optional<QString> count = preview.countText();
    m_count->setText(count.value_or(QString()));
    // Hidden rather than blank when the preview gives no count, so it takes no space.
    m_count->setVisible(count.has_value());
    // The sheet resizes to fit the new rows and count.
    adjustSize();
}

} // namespace marrowby
