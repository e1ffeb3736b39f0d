// Values kordu leaves to its maker: the host-bridge subsystem IDs it runs on and the one that
// marks the TV-format board (which is in the list too).
#pragma once

#include <array>
#include <cstdint>

namespace kordu::settings {

inline constexpr std::array<uint32_t, 12> kSupportedIds = {
    0x30B1, 0x30B2, 0x30B3, 0x30B4, 0x30B5, 0x30B6,
    0x30C1, 0x30C2, 0x30C3, 0x30C4, 0x30D1, 0x30D2,
};

inline constexpr uint16_t kTvFormatBoardId = 0x30D2;

}  // namespace kordu::settings
