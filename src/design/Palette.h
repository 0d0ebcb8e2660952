#pragma once

#include "design/DynamicColor.h"

namespace marrowby {

// Every colour the application defines, as light and dark pairs. Every text colour reads at
// 4.5:1 or better on every background here, in both appearances.
struct Palette {
    // Titles and main text; text of standard toolbar buttons.
    static constexpr DynamicColor primaryText{0x20252C, 0xF0F2F5};
    // Row details, trailing values, subtitles.
    static constexpr DynamicColor secondaryText{0x505862, 0xACB4BF};
    // Quiet rows and marks that should recede (evidence rows, work set aside).
    static constexpr DynamicColor tertiaryText{0x656D77, 0x989FAA};
    // Settings rows, action bars, standard toolbar buttons.
    static constexpr DynamicColor surface{0xFFFFFF, 0x282B30};
    // Backgrounds of the export, data-deletion and recovery screens.
    static constexpr DynamicColor windowBackground{0xF9FAFB, 0x1C1E21};
    static constexpr DynamicColor toolbarBackground{0xEFF1F4, 0x26292D};
    // Fill of a selected or focused row.
    static constexpr DynamicColor selectionFill{0xE4F0FF, 0x1B3450};
    // Selection and focus borders; primary buttons.
    static constexpr DynamicColor accent{0x0067D5, 0x65ACFF};
    // Danger buttons; warning text.
    static constexpr DynamicColor danger{0xB43435, 0xFF9192};
    // Text on primary and danger buttons.
    static constexpr DynamicColor onAccent{0xFFFFFF, 0x0A1726};
    // Edit-refusal notices and the export sheet's notices.
    static constexpr DynamicColor noticeBackground{0xFFF5DF, 0x3E3422};
    // The warning symbol of notices (the desktop's orange in both appearances).
    static constexpr DynamicColor warning{0xC46A00, 0xFFA94D};
};

} // namespace marrowby
