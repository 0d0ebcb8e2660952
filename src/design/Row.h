#pragma once

#include "design/DynamicColor.h"

#include <QWidget>

class QHBoxLayout;

namespace marrowby {

enum class RowEmphasis { plain, selected, focused };

// A list row: its content laid out left to right (spacing 12) on a rounded fill. Selected and
// focused rows take the selection fill with a 1- or 2-pixel accent border.
class Row : public QWidget {
    Q_OBJECT
public:
    Row(DynamicColor fill, RowEmphasis emphasis, int horizontalPadding, QWidget* parent = nullptr);

    QHBoxLayout* contentLayout() const { return m_layout; }
    RowEmphasis emphasis() const { return m_emphasis; }
    void setEmphasis(RowEmphasis emphasis);

    // The colours the row draws with, resolved for the current appearance.
    QColor resolvedFill() const;
    QColor resolvedBorder() const;
    int borderWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_fill;
    RowEmphasis m_emphasis;
    QHBoxLayout* m_layout;
};

} // namespace marrowby
