#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace marrowby {

// A window's own toolbar: its title, then its actions, on the toolbar colour, 50 pixels tall.
// An empty title takes no room.
class WindowToolbar : public QWidget {
    Q_OBJECT
public:
    explicit WindowToolbar(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    // After the title and the earlier actions (the leading side).
    void addAction(QWidget* widget);
    // At the trailing end, after the earlier trailing actions.
    void addTrailingAction(QWidget* widget);

private:
    QLabel* m_title;
    QHBoxLayout* m_layout;
    int m_leadingCount = 0;
};

} // namespace marrowby
