// Values kordu leaves to its maker: the host-bridge subsystem IDs it runs on and the one that
// marks the TV-format board (which is in the list too), and the texts that name the maker's
// product lines, model-name formats, wallpaper designs and branding groups.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kordu::settings {

inline constexpr std::array<uint32_t, 12> kSupportedIds = {
    0x30B1, 0x30B2, 0x30B3, 0x30B4, 0x30B5, 0x30B6, 0x30C1, 0x30C2, 0x30C3, 0x30C4, 0x30D1, 0x30D2,
};

inline constexpr uint16_t kTvFormatBoardId = 0x30D2;

// The three lines under " Models Supported:" on every menu page.
inline constexpr std::array<std::string_view, 3> kModelLines = {
    "    Lumara  : 3100, 3150, 3200, 4100, 4150, 4200",
    "    Tessivo : T20, T21, T25, T30, T35",
    "    Corvane : C10, C12, C15",
};

// The two lines of the Model ID editor: the model-name format before and after firmware
// 1.5C07 (the earlier one carries the build code in brackets).
inline constexpr std::array<std::string_view, 2> kModelIdFormatLines = {
    "    BIOS before 1.5C07: Lumara 3100 (x123xx##BAB)",
    "    BIOS 1.5C07 and later: Lumara 3100",
};

// Wallpaper designs for values 01h-0Ah, each with the leading blank its label prints.
inline constexpr std::array<std::string_view, 10> kWallpaperNames = {
    " Aurora",  " Harbour", " Meadow",  " Granite", " Dune",
    " Glacier", " Ember",   " Orchard", " Nebula",  " Tidewater",
};

// The branding selector's two model groups, for values 00h and 01h.
inline constexpr std::array<std::string_view, 2> kBrandingLines = {
    "    [00] Lumara and Tessivo branding",
    "    [01] Corvane branding",
};

}  // namespace kordu::settings
