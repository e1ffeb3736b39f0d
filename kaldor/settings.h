// Values kaldor shares with the firmware: the write-guard words that certain asset requests
// must carry, and the names of the wallpaper designs the option byte selects.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kaldor::settings {

// In DI with the serial-number and asset-tag writes.
inline constexpr uint16_t kTagWriteGuard = 0x4F54;
// In DX with both TPM requests.
inline constexpr uint16_t kTpmGuard = 0x5450;

// Wallpaper option values 2-8, in order: the design each one selects.
inline constexpr std::array<std::string_view, 7> kWallpaperDesigns = {
    "Ostrel Blue", "Ostrel Classic", "Horizon", "Aurora", "Granite", "Meadow", "Night Sky",
};

}  // namespace kaldor::settings
