#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace marrowby {

// A window's own toolbar: its title, then its actions, on the toolbar colour, 50 pixels tall.
class WindowToolbar : public QWidget {
    Q_OBJECT
public:
    explicit WindowToolbar(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    void addAction(QWidget* widget);

private:
    QLabel* m_title;
    QHBoxLayout* m_layout;
};

} // namespace marrowby
