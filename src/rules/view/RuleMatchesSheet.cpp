/*
 * Builds a fixed-size, window-modal dialog that lists the blocks behind a rule's preview: the
 * summary lines at the top, then a four-column tree with an applied section and a shadowed
 * section, then a divider and a Done button. Everything is built once in the constructor from the
 * summary, matches, directory and calendar passed in; nothing updates after that. The tree is
 * reachable through list().
 */
#include "rules/view/RuleMatchesSheet.h"

#include "design/Labels.h"
#include "design/Palette.h"
#include "domain/DurationText.h"
#include "rules/model/RulesPresentation.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace marrowby {

using namespace rules_presentation;

RuleMatchesSheet::RuleMatchesSheet(const RulePreviewSummary& summary,
                                   const RulePrecedencePreview::Matches& matches,
                                   const AssignmentDirectory& directory,
                                   const CalendarContext& calendar, QWidget* parent)
    : QDialog(parent) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Matches"));
    setFixedSize(520, 460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(4);
    // The first line is the heading, in section style and primary colour; every later line is body
    // text in secondary colour.
    const QStringList lines = summary.text();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        header->addWidget(styledLabel(lines[i], i == 0 ? TextStyle::section : TextStyle::body,
                                      i == 0 ? Palette::primaryText : Palette::secondaryText,
                                      this));
    }
    layout->addLayout(header);

    // No header, no root decoration and no selection: the tree serves only as a list whose columns
    // line up.
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(4);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMinimumHeight(240);
    m_list->setFrameShape(QFrame::NoFrame);
    // Zero indentation puts block rows flush with their section title.
    m_list->setIndentation(0);
    // Resolved once against the dialog's palette here; the item colours do not follow a later
    // palette change.
    const QColor secondary = Palette::secondaryText.resolved(palette());
    auto addSection = [&](const QString& title, const QList<WorkBlock>& blocks) {
        // An empty match list adds nothing, so no section shows a title with no rows under it.
        if (blocks.isEmpty())
            return;
        auto* section = new QTreeWidgetItem(m_list, {title});
        // The title spans all four columns, so the narrow day column does not cut it.
        section->setFirstColumnSpanned(true);
        QFont bold = section->font(0);
        bold.setBold(true);
        section->setFont(0, bold);
        // Enabled but not selectable, so a section title cannot be picked like a block.
        section->setFlags(Qt::ItemIsEnabled);
        section->setSizeHint(0, QSize(0, 30));
        for (const WorkBlock& block : blocks) {
            auto* item =
                new QTreeWidgetItem(section, {blockDayText(block, calendar),
                                              timeRangeText(block.start, block.end, calendar),
                                              blockAssignmentText(block, directory),
                                              blockDurationText(block, calendar.locale())});
            // The desktop's sans has digits of equal width, so times and durations line up.
            for (int column : {0, 1, 3})
                item->setForeground(column, secondary);
            item->setSizeHint(0, QSize(0, 26));
            item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
            // Each block row keeps its block id under the user role of column 0.
            item->setData(0, Qt::UserRole, block.id);
        }
        // Expanded here, since with root decoration hidden there is no arrow to open it.
        section->setExpanded(true);
    };
    // Applied blocks come first and shadowed ones second; each title is given its section's count.
    addSection(appliedSectionTitle(int(matches.applied.size())), matches.applied);
    addSection(shadowedSectionTitle(int(matches.shadowed.size())), matches.shadowed);
    // Column widths: the day fixed at 116, the time fitted to its contents, the assignment
    // stretching, the duration fitted to contents. Turning off last-section stretch keeps the
    // spare width in column 2. resizeColumnToContents must run after the sections are added, or it
    // measures an empty column.
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(0, 116);
    m_list->resizeColumnToContents(1);
    m_list->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    m_list->setTextElideMode(Qt::ElideRight);
    // The list gets 8-pixel side margins and stretch factor 1, so it takes all height the header
    // and buttons leave.
    auto* listMargins = new QVBoxLayout;
    listMargins->setContentsMargins(8, 0, 8, 0);
    listMargins->addWidget(m_list);
    layout->addLayout(listMargins, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    auto* buttons = new QDialogButtonBox(this);
    buttons->setContentsMargins(12, 12, 12, 12);
    QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    // As the default button, Done is pressed by Return, and accepted closes the dialog through
    // accept.
    done->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace marrowby
