#pragma once

#include <QWidget>

class QLabel;

namespace marrowby {

// What a pane shows when it has nothing to show: a symbol, a title and a short explanation,
// centred in the space it is given.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& symbol, const QString& title, const QString& message,
               QWidget* parent = nullptr);

    QString title() const;
    QString message() const;
    void setTitle(const QString& title);
    // An empty message hides the explanation line.
    void setMessage(const QString& message);
    void setSymbol(const QString& symbol);

private:
    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_message;
};

} // namespace marrowby
