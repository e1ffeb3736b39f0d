// Values kaldor shares with the firmware: the write-guard words that certain asset requests
// must carry.
#pragma once

#include <cstdint>

namespace kaldor::settings {

// In DI with the serial-number and asset-tag writes.
inline constexpr uint16_t kTagWriteGuard = 0x4F54;
// In DX with both TPM requests.
inline constexpr uint16_t kTpmGuard = 0x5450;

}  // namespace kaldor::settings
