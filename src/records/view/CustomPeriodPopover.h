#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QPushButton;

namespace marrowby {

// The "Custom Period" popover: From and To dates, Cancel (Escape) and Apply (Return). Clicking
// outside closes it like Cancel. It only edits its two dates; the screen applies them.
class CustomPeriodPopover : public QDialog {
    Q_OBJECT
public:
    explicit CustomPeriodPopover(QWidget* parent = nullptr);

    QDate from() const;
    QDate to() const;
    void setDates(QDate from, QDate to);
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Shows the popover under `anchor` (above it when `above`), at its leading edge.
    void popUp(QWidget* anchor, bool above);

signals:
    void applied(QDate from, QDate to);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QDateEdit* m_from;
    QDateEdit* m_to;
    QPushButton* m_cancel;
    QPushButton* m_apply;
};

} // namespace marrowby
