// Values dovel leaves to its maker: the three-character ROM platform signatures, in the six
// groups that choose the model family, tested in this order; the names of the wallpaper
// designs 01h-0Ah; the model name of the third help example.
#pragma once

#include <array>
#include <string_view>

namespace dovel::settings {

inline constexpr std::array<std::string_view, 2> kGroup1 = {"MV1", "MV2"};
inline constexpr std::array<std::string_view, 2> kGroup2 = {"KR1", "KR2"};
inline constexpr std::array<std::string_view, 2> kGroup3 = {"QL1", "QL2"};
inline constexpr std::array<std::string_view, 1> kGroup4 = {"TVP"};
inline constexpr std::array<std::string_view, 1> kGroup5 = {"PD4"};
inline constexpr std::array<std::string_view, 19> kGroup6 = {
    "OS0", "OS1", "OS2", "OS3", "OS4", "OS5", "OS6", "OS7", "OS8", "OS9",
    "OT0", "OT1", "OT2", "OT3", "OT4", "OT5", "OT6", "OT7", "OT8",
};

// Designs 01h to 0Ah; 00h is the default design.
inline constexpr std::array<std::string_view, 10> kWallpaperDesigns = {
    "Ostrel Blue", "Aurora",  "Coastline", "Forest", "Skyline",
    "Desert Dune", "Glacier", "Nebula",    "Harbor", "Meadow",
};

inline constexpr std::string_view kHelpExampleModel = "Lumara 3100";

}  // namespace dovel::settings
