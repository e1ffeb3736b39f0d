// The firmware's product-data-area functions: 5F01h reads one byte into BL, 5F04h writes a
// range CH..CL of a 256-byte image at BX:EDI. Both take a work buffer for the firmware's own
// use (ES:EDI and DX:ESI), which must lie in the address space.
#pragma once

#include <cstdint>

namespace vnotebook {

inline constexpr uint16_t kAreaReadByte = 0x5F01;
inline constexpr uint16_t kAreaWrite = 0x5F04;
inline constexpr uint32_t kAreaWorkBufferSize = 2048;

// Error codes the area services answer in AH (besides injected faults).
inline constexpr uint8_t kAreaBadOffset = 0x8C;  // offset above FFh, or CH above CL
inline constexpr uint8_t kAreaBadBuffer = 0x8D;  // a 32-bit offset above FFFFh or past 1 MiB

}  // namespace vnotebook
