/*
 * Builds the dialog for either deletion sheet around its model and keeps the widgets in step with
 * it. The dialog takes ownership of the model. The buttons call cancel and deleteHistory, the
 * model's change signals trigger refresh, and finished closes the dialog. For the selected-range
 * model, the first row becomes a button that toggles a popup with two date pickers, whose dates go
 * into the model as day starts. presentHistoryDeletionSheet chooses the model from a request and
 * tells the presenter to finish that request's id when the sheet finishes.
 */
#include "data/view/HistoryDeletionSheet.h"

#include "app/DetachedTask.h"
#include "data/model/AllActivityDeletionModel.h"
#include "data/model/SelectedHistoryDeletionModel.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "design/RowLabel.h"
#include "design/SettingsRow.h"
#include "design/Tint.h"
#include "design/ToolbarButton.h"
#include "design/WindowPlacement.h"
#include "design/WindowToolbar.h"
#include "design/WorkspaceActions.h"
#include "design/WorkspaceHeading.h"

#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// The sheet's fixed size in pixels; setFixedSize below stops any resizing.
constexpr int kWidth = 760;
constexpr int kHeight = 560;

QDate dateOf(const CalendarContext& calendar, Instant instant) {
    return calendar.date(instant);
}

} // namespace

// Places the picker just below the row. It flips above only when it would overrun the area's
// bottom and the space above holds its full height; the result then goes through fittedFrame
// against the area. E.g. a row at y 700–739, a picker 300 high and an area ending at 900: below,
// it would end at 1039; above, it starts at 400, so its bottom moves to 699.
QPoint rangePickerPosition(const QRect& row, const QSize& picker, const QRect& area) {
    QRect frame(QPoint(row.left(), row.bottom() + 1), picker);
    if (frame.bottom() > area.bottom() && row.top() - picker.height() >= area.top())
        frame.moveBottom(row.top() - 1);
    return fittedFrame(frame, area).topLeft();
}

HistoryDeletionSheet::HistoryDeletionSheet(HistoryDeletionSheetModel* model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    // Reparenting ties the model's lifetime to the dialog, so the model is deleted together with
    // the sheet.
    m_model->setParent(this);
    setWindowTitle(HistoryDeletionSheetModel::windowTitle());
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    tint(this, QPalette::Window, Palette::windowBackground);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new WindowToolbar(HistoryDeletionSheetModel::windowTitle(), this));

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(new WorkspaceHeading(m_model->title(), m_model->subtitle(), content));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    column->addLayout(rows);
    // The rows go in first; the problem label then joins the same layout, so it sits right under
    // the last row.
    buildRows(rows);
    m_problem = styledLabel(QString(), TextStyle::caption, Palette::danger, content);
    m_problem->setWordWrap(true);
    rows->addWidget(m_problem);
    column->addStretch(1);
    outer->addWidget(content, 1);

    auto* actions = new WorkspaceActions(this);
    m_cancel = new ToolbarButton(QStringLiteral("Cancel"), ToolbarButton::Prominence::standard);
    m_delete = new ToolbarButton(m_model->deleteButtonTitle(), ToolbarButton::Prominence::danger,
                                 m_model->deleteButtonWidth());
    actions->addAction(m_cancel);
    actions->addAction(m_delete);
    outer->addWidget(actions);

    // Cancel goes through the model, whose finished signal ends the dialog with done(Accepted),
    // the same result as a successful deletion.
    connect(m_cancel, &QPushButton::clicked, m_model, &HistoryDeletionSheetModel::cancel);
    connect(m_delete, &QPushButton::clicked, m_model, [model = m_model] {
        // The model keeps its own deletion alive; the task handle may go.
        startDetached(model->deleteHistory(), "Deleting history");
    });
    connect(m_model, &HistoryDeletionSheetModel::isDeletingChanged, this,
            &HistoryDeletionSheet::refresh);
    connect(m_model, &HistoryDeletionSheetModel::problemMessageChanged, this,
            &HistoryDeletionSheet::refresh);
    connect(m_model, &HistoryDeletionSheetModel::finished, this,
            [this] { done(QDialog::Accepted); });
    // Sets the first button state and problem line before any signal arrives.
    refresh();
}

QPushButton* HistoryDeletionSheet::cancelButton() const {
    return m_cancel;
}

QPushButton* HistoryDeletionSheet::deleteButton() const {
    return m_delete;
}

void HistoryDeletionSheet::buildRows(QVBoxLayout* rows) {
    // Only the selected-range model gets the button and pickers; for the all-activity model range
    // is null and every row is plain.
    auto* range = qobject_cast<SelectedHistoryDeletionModel*>(m_model);
    const QList<HistoryDeletionRow> content = m_model->rows();
    for (qsizetype i = 0; i < content.size(); ++i) {
        QLabel* trailing =
            styledLabel(content[i].trailing, TextStyle::body, Palette::secondaryText);
        auto* row = new SettingsRow(content[i].title, content[i].detail, trailing);
        // The trailing labels are kept in row order, so refresh can match them to rows() by index.
        m_trailings.append(trailing);
        if (i == 0 && range) {
            // The range row is a plain button that shows the pickers.
            m_rangeButton = new QPushButton(this);
            m_rangeButton->setFlat(true);
            m_rangeButton->setCursor(Qt::PointingHandCursor);
            m_rangeButton->setMinimumHeight(row->minimumHeight());
            auto* inside = new QVBoxLayout(m_rangeButton);
            inside->setContentsMargins(0, 0, 0, 0);
            inside->addWidget(row);
            // Clicks pass through the row to the button it sits in.
            row->setAttribute(Qt::WA_TransparentForMouseEvents);
            rows->addWidget(m_rangeButton);
            // The picker is built only after m_rangeButton exists, because it connects to that
            // button's clicked signal.
            buildRangePicker(range);
        } else {
            rows->addWidget(row);
        }
    }
}

void HistoryDeletionSheet::buildRangePicker(SelectedHistoryDeletionModel* range) {
    // A top-level popup, so it is moved in global coordinates, as the row rectangle below is
    // worked out.
    m_picker = new QFrame(this, Qt::Popup);
    m_picker->setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout(m_picker);
    form->setContentsMargins(16, 16, 16, 16);
    form->setVerticalSpacing(12);
    const auto makePicker = [this, range](Instant value) {
        auto* picker = new QDateEdit(dateOf(range->calendar(), value), m_picker);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("d MMMM yyyy"));
        // Any date may be picked: a last day before the first, days in the future.
        picker->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
        return picker;
    };
    m_from = makePicker(range->from());
    m_through = makePicker(range->through());
    form->addRow(QStringLiteral("From"), m_from);
    form->addRow(QStringLiteral("Through"), m_through);

    // The button only flips the model's flag; showing and hiding the popup follow from
    // isChoosingRangeChanged.
    connect(m_rangeButton, &QPushButton::clicked, range,
            &SelectedHistoryDeletionModel::toggleChoosingRange);
    connect(range, &SelectedHistoryDeletionModel::isChoosingRangeChanged, this, [this, range] {
        if (!range->isChoosingRange()) {
            m_picker->hide();
            return;
        }
        // Below the row it hangs from, clear of the heading above it; above the row only when
        // the screen has no room below.
        m_picker->adjustSize();
        const QRect row(m_rangeButton->mapToGlobal(QPoint(0, 0)), m_rangeButton->size());
        m_picker->move(rangePickerPosition(row, m_picker->size(), availableArea(this)));
        m_picker->show();
    });
    m_picker->installEventFilter(this);
    // Each picked date becomes the start of its local day, so after a pick the model holds a day
    // start rather than the instant it was given.
    connect(m_from, &QDateEdit::dateChanged, range,
            [range](QDate date) { range->setFrom(range->calendar().dayOfDate(date).start); });
    connect(m_through, &QDateEdit::dateChanged, range,
            [range](QDate date) { range->setThrough(range->calendar().dayOfDate(date).start); });
    // rangeChanged refreshes only the labels; the pickers are never set back from the model.
    connect(range, &SelectedHistoryDeletionModel::rangeChanged, this,
            &HistoryDeletionSheet::refresh);
}

void HistoryDeletionSheet::refresh() {
    // Labels are matched by index; the bound on m_trailings covers a rows() list longer than the
    // rows that were built.
    const QList<HistoryDeletionRow> content = m_model->rows();
    for (qsizetype i = 0; i < content.size() && i < m_trailings.size(); ++i)
        m_trailings[i]->setText(content[i].trailing);
    if (auto* range = qobject_cast<SelectedHistoryDeletionModel*>(m_model)) {
        // Only the range row's detail text changes, so only it is rewritten; findChild finds the
        // SettingsRow inside the button.
        if (auto* row = m_rangeButton->findChild<SettingsRow*>())
            row->label()->setDetail(content.first().detail);
        m_rangeButton->setAccessibleName(range->rangeAccessibleName());
    }
    m_problem->setText(m_model->problemMessage());
    m_problem->setVisible(!m_model->problemMessage().isEmpty());
    // Disabled while a deletion runs; deleteHistory also ignores calls during that time.
    m_delete->setEnabled(m_model->isDeleteEnabled());
}

bool HistoryDeletionSheet::eventFilter(QObject* watched, QEvent* event) {
    // A popup closes itself on a click outside it: the model hears that the pickers are gone.
    if (watched == m_picker && event->type() == QEvent::Hide) {
        if (auto* range = qobject_cast<SelectedHistoryDeletionModel*>(m_model))
            range->setChoosingRange(false);
    }
    return QDialog::eventFilter(watched, event);
}

void HistoryDeletionSheet::reject() {
    // Escape and the window's close button are Cancel.
    m_model->cancel();
    QDialog::reject();
}

// Builds the sheet for a request and opens it window-modal without waiting for it to close.
HistoryDeletionSheet* presentHistoryDeletionSheet(QWidget* parent, HistoryDeletionSheets& sheets,
                                                  const HistoryDeletionRequest& request,
                                                  HistoryDeletionSheetModel::Deleter deleter) {
    HistoryDeletionSheetModel* model = nullptr;
    if (request.kind == HistoryDeletionRequest::Kind::selectedRange)
        model = new SelectedHistoryDeletionModel(std::move(deleter), request.from, request.through);
    else
        model = new AllActivityDeletionModel(std::move(deleter));
    auto* sheet = new HistoryDeletionSheet(model, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // The presenter may be gone before the sheet finishes; both the QPointer check and the use of
    // sheets as the context object cover that case.
    QPointer<HistoryDeletionSheets> presenter(&sheets);
    // The id is copied now, because request may refer to a current() that a later present
    // replaces.
    const quint64 id = request.id;
    QObject::connect(model, &HistoryDeletionSheetModel::finished, &sheets, [presenter, id] {
        if (presenter)
            presenter->finish(id);
    });
    sheet->open();
    return sheet;
}

} // namespace marrowby
