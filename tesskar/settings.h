// Values tesskar leaves to its maker: the boards it admits, the banner's model lists and the
// host-bridge subsystem ID that pins the default model layout.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tesskar::settings {

// Compared case-insensitively with the first four characters of the base board's product.
inline constexpr std::array<std::string_view, 7> kSupportedBoards = {
    "LM31", "LM32", "LM41", "TS20", "TS21", "TS30", "CV10",
};

inline constexpr std::string_view kLumaraModels = "3100,3150,3200,4100,4150,4200";
inline constexpr std::string_view kTessivoModels = "T20,T21,T25,T30,T35";
inline constexpr std::string_view kThirdLineLabel = "Corvane";
inline constexpr std::string_view kThirdLineModels = "C10,C12,C15";

// A host bridge with this subsystem ID keeps the default model layout whatever else is fitted.
inline constexpr uint16_t kHostBridgeSubsystemId = 0x30C3;

// Family names offered by the project-rev page, for the values 1 and 2.
inline constexpr std::array<std::string_view, 2> kProjectRevFamilies = {
    "Lumara 3100 series",
    "Tessivo T20 series",
};

// Wallpaper design names offered by the wallpaper page, for the values 1 to 10.
inline constexpr std::array<std::string_view, 10> kWallpaperDesigns = {
    "Ostrel Classic", "Ostrel Blue",  "Lumara Sky",   "Lumara Wave",   "Tessivo Dark",
    "Tessivo Light",  "Corvane Grid", "Corvane Leaf", "Youth Edition", "Customer Logo",
};

}  // namespace tesskar::settings
