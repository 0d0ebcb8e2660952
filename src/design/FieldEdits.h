#pragma once

#include <QDateEdit>
#include <QTimeEdit>

namespace marrowby {

// Date and time fields in which Tab goes on to the next control, as it does everywhere else.
// Qt's own fields spend Tab on walking their hour, minute and AM/PM parts, which traps the
// keyboard in the field and leaves a half-typed entry behind; the arrow keys, the separators
// and a click still move between the parts.
class FieldTimeEdit : public QTimeEdit {
    Q_OBJECT
public:
    using QTimeEdit::QTimeEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

class FieldDateEdit : public QDateEdit {
    Q_OBJECT
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace marrowby
