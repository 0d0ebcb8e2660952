#pragma once

#include <QPushButton>
#include <optional>

namespace marrowby {

// The button of toolbars and action bars: 30 pixels tall, at least 88 wide, on a rounded fill
// that says how weighty the action is. Drawn at 55 % opacity while disabled and 75 % while
// pressed.
class ToolbarButton : public QPushButton {
    Q_OBJECT
public:
    enum class Prominence { standard, primary, danger };

    ToolbarButton(const QString& text, Prominence prominence = Prominence::standard,
                  std::optional<int> width = std::nullopt, bool fillsWidth = false,
                  QWidget* parent = nullptr);

    Prominence prominence() const { return m_prominence; }
    // The opacity the button is drawn with in its current state.
    qreal drawnOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Prominence m_prominence;
    std::optional<int> m_width;
};

} // namespace marrowby
