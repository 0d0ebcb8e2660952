#pragma once

#include "design/DynamicColor.h"
#include "design/Palette.h"
#include "design/Row.h"

#include <optional>

namespace marrowby {

class RowLabel;

// A row on the surface colour: a title with an optional two-line detail and a trailing widget
// (a value, a switch, a button). At least 62 pixels tall.
class SettingsRow : public Row {
    Q_OBJECT
public:
    SettingsRow(const QString& title, const std::optional<QString>& detail,
                QWidget* trailing = nullptr, DynamicColor titleColor = Palette::primaryText,
                QWidget* parent = nullptr);

    RowLabel* label() const { return m_label; }
    QWidget* trailing() const { return m_trailing; }

private:
    RowLabel* m_label;
    QWidget* m_trailing;
};

} // namespace marrowby
