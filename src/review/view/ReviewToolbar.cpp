/*
 * Builds the review screen's toolbar buttons from the list that reviewToolbarItems returns and
 * turns each click into either a workspace command or the day picker popup. The buttons are kept
 * in m_buttons by command, so refresh can find each one and update its enabled state and the day
 * title whenever command availability or the selected day changes. The day picker is a popup frame
 * around a calendar, and syncCalendar sets its date without emitting any of the calendar's
 * signals. setDayAction fills a slot placed right after Export.
 */
#include "review/view/ReviewToolbar.h"

#include "design/SymbolCatalog.h"
#include "design/ToolbarButton.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// Day navigation shows symbols only; the review actions show their titles beside them.
bool showsTitle(ReviewToolbarCommand command) {
    // Only these three commands show text beside their symbol; every other command gets
    // Qt::ToolButtonIconOnly.
    return command == ReviewToolbarCommand::nextUnresolved ||
           command == ReviewToolbarCommand::addMissingWork ||
           command == ReviewToolbarCommand::exportDay;
}

} // namespace

ReviewToolbar::ReviewToolbar(ReviewWorkspace& workspace, QWidget* parent)
    : WindowToolbar(QString(), parent), m_workspace(workspace) {
    // Empty availability and an empty title are enough here, because only the set and order of
    // items is needed; refresh fills in the real enabled states and the day title.
    const QList<ReviewToolbarItem> items = reviewToolbarItems({}, QString());
    for (const ReviewToolbarItem& item : items) {
        QAbstractButton* button = nullptr;
        // The day picker is a text button whose title is the selected day, so it is not given a
        // symbol.
        if (item.command == ReviewToolbarCommand::dayPicker) {
            button = new ToolbarButton(QString(), ToolbarButton::Prominence::standard, std::nullopt,
                                       false, this);
        } else {
            auto* tool = new QToolButton(this);
            tool->setIcon(SymbolCatalog::icon(item.symbol));
            tool->setIconSize({18, 18});
            tool->setAutoRaise(true);
            tool->setToolButtonStyle(showsTitle(item.command) ? Qt::ToolButtonTextBesideIcon
                                                              : Qt::ToolButtonIconOnly);
            tool->setText(item.title);
            tool->setAccessibleName(item.title);
            tool->setFocusPolicy(Qt::TabFocus);
            button = tool;
        }
        button->setToolTip(item.help);
        m_buttons.insert(item.command, button);
        const ReviewToolbarCommand command = item.command;
        // The command is captured by value so each button runs its own command; the day picker
        // opens the popup instead of calling into the workspace.
        connect(button, &QAbstractButton::clicked, this, [this, command] {
            if (command == ReviewToolbarCommand::dayPicker)
                presentDayPicker();
            else
                runReviewToolbarCommand(m_workspace, command);
        });
        // This relies on the enum's order: commands declared up to and including dayPicker go on
        // the leading side, and later ones go on the trailing side.
        if (command <= ReviewToolbarCommand::dayPicker)
            addAction(button);
        else
            addTrailingAction(button);
        // An empty zero-margin slot follows Export, so a widget given to setDayAction appears
        // right after it and takes no space while the slot is empty.
        if (command == ReviewToolbarCommand::exportDay) {
            auto* slot = new QWidget(this);
            m_dayActionSlot = new QHBoxLayout(slot);
            m_dayActionSlot->setContentsMargins(0, 0, 0, 0);
            addTrailingAction(slot);
        }
    }

    // Because the frame has the Qt::Popup flag, it closes when the user clicks outside it.
    m_dayPicker = new QFrame(this, Qt::Popup);
    m_dayPicker->setFrameShape(QFrame::StyledPanel);
    auto* pickerLayout = new QVBoxLayout(m_dayPicker);
    m_calendar = new QCalendarWidget(m_dayPicker);
    m_calendar->setAccessibleName(QStringLiteral("Day"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    pickerLayout->addWidget(m_calendar);
    // Choosing a date selects its day and leaves the popup open; clicking outside closes it.
    const auto pick = [this](QDate date) { pickReviewDay(m_workspace, date); };
    connect(m_calendar, &QCalendarWidget::clicked, this, pick);
    connect(m_calendar, &QCalendarWidget::activated, this, pick);

    ReviewModel* model = workspace.model();
    connect(&workspace, &ReviewWorkspace::commandAvailabilityChanged, this,
            &ReviewToolbar::refresh);
    connect(model, &ReviewModel::selectedDayChanged, this, [this] {
        refresh();
        syncCalendar();
    });
    refresh();
}

void ReviewToolbar::refresh() {
    const ReviewModel& model = *m_workspace.model();
    const QString dayTitle = reviewDayPickerTitle(model.selectedDay(), locale());
    for (const ReviewToolbarItem& item :
         reviewToolbarItems(m_workspace.commandAvailability(), dayTitle)) {
        // The lookup expects the constructor to have made a button for every command that
        // reviewToolbarItems returns for the current availability.
        QAbstractButton* button = m_buttons.value(item.command);
        button->setEnabled(item.isEnabled);
        if (item.command == ReviewToolbarCommand::dayPicker) {
            button->setText(item.title);
            // The day title can change length, so the layout has to measure the button again.
            button->updateGeometry();
        }
    }
}

void ReviewToolbar::syncCalendar() {
    // Blocking the calendar's signals keeps this programmatic date change from looking like a
    // user's choice.
    const QSignalBlocker blocker(m_calendar);
    m_calendar->setSelectedDate(reviewDayPickerDate(m_workspace.model()->selectedDay()));
}

void ReviewToolbar::setDayAction(QWidget* action) {
    // Returning early when the widget is already installed keeps the incoming widget from being
    // deleted; passing null removes the current action.
    if (m_dayAction == action)
        return;
    delete m_dayAction;
    m_dayAction = action;
    if (action)
        m_dayActionSlot->addWidget(action);
}

bool ReviewToolbar::isDayPickerPresented() const {
    return m_dayPicker->isVisible();
}

void ReviewToolbar::presentDayPicker() {
    // The popup is synced first so it opens on the day the model has selected now.
    syncCalendar();
    QAbstractButton* anchor = m_buttons.value(ReviewToolbarCommand::dayPicker);
    m_dayPicker->adjustSize();
    // The popup's top-left corner is placed 4 pixels below the bottom-left of the day picker
    // button, in screen coordinates.
    m_dayPicker->move(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
    m_dayPicker->show();
    m_calendar->setFocus();
}

} // namespace marrowby
