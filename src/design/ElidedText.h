#pragma once

#include <QWidget>

namespace marrowby {

// Plain text wrapped onto at most `lineLimit` lines; what does not fit is cut from the middle
// of the last line with an ellipsis, so both the start and the end stay readable.
class ElidedText : public QWidget {
    Q_OBJECT
public:
    ElidedText(int lineLimit, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // The lines as drawn at the current width.
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesFor(int width) const;

    QString m_text;
    int m_lineLimit;
};

} // namespace marrowby
