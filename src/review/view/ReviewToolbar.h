#pragma once

#include "design/WindowToolbar.h"
#include "review/model/ReviewToolbarItems.h"

#include <QHash>

class QAbstractButton;
class QCalendarWidget;
class QFrame;
class QHBoxLayout;

namespace marrowby {

class ReviewWorkspace;

// The review screen's toolbar: previous and next day and the day picker on the leading side;
// next unresolved, add missing work, export, the day action and the inspector toggle on the
// trailing side. Every control reads the workspace afresh when it changes; every action is one
// call into it. The keyboard shortcuts belong to the application menu.
class ReviewToolbar final : public WindowToolbar {
    Q_OBJECT
public:
    explicit ReviewToolbar(ReviewWorkspace& workspace, QWidget* parent = nullptr);

    // Places the day's primary action between "Export" and "Show Inspector", replacing an
    // earlier one (which is deleted).
    void setDayAction(QWidget* action);
    QWidget* dayAction() const { return m_dayAction; }

    QAbstractButton* button(ReviewToolbarCommand command) const { return m_buttons.value(command); }
    // The day picker's popup (a calendar); open while the picker is presented.
    QFrame* dayPicker() const { return m_dayPicker; }
    QCalendarWidget* dayPickerCalendar() const { return m_calendar; }
    bool isDayPickerPresented() const;
    void presentDayPicker();

private:
    void refresh();
    void syncCalendar();

    ReviewWorkspace& m_workspace;
    QHash<ReviewToolbarCommand, QAbstractButton*> m_buttons;
    QHBoxLayout* m_dayActionSlot = nullptr;
    QWidget* m_dayAction = nullptr;
    QFrame* m_dayPicker = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace marrowby
