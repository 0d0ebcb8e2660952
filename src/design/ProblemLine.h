#pragma once

#include <QWidget>

class QLabel;

namespace marrowby {

// One line that tells the user what went wrong (a failed load or save), with a warning
// symbol. Hidden while it has no message.
class ProblemLine : public QWidget {
    Q_OBJECT
public:
    explicit ProblemLine(QWidget* parent = nullptr);

    QString message() const;
    // An empty message hides the line.
    void setMessage(const QString& message);

private:
    QLabel* m_symbol;
    QLabel* m_text;
};

} // namespace marrowby
