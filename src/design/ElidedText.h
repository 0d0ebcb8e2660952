#pragma once

#include <QWidget>

namespace marrowby {

// Plain text wrapped onto at most `lineLimit` lines; what does not fit is cut from the middle
// of the last line with an ellipsis, so both the start and the end stay readable. When a layout
// gives it fewer lines than the text needs, the last line it has is the one that ends in the
// ellipsis: text is never cut off unmarked.
class ElidedText : public QWidget {
    Q_OBJECT
public:
    ElidedText(int lineLimit, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // The lines as drawn at the current size.
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList linesFor(int width, int lineLimit) const;

    QString m_text;
    int m_lineLimit;
};

} // namespace marrowby
