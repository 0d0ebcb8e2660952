#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace marrowby {

// The notice shown above a screen's content while an edit was refused: a warning symbol, the
// refusal's sentence and "OK", which emits `dismissed` (the screen then clears its notice).
class RefusalNotice : public QWidget {
    Q_OBJECT
public:
    explicit RefusalNotice(QWidget* parent = nullptr);

    QString message() const;
    // An empty message hides the notice.
    void setMessage(const QString& message);
    QPushButton* okButton() const { return m_ok; }

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_symbol;
    QLabel* m_text;
    QPushButton* m_ok;
};

} // namespace marrowby
