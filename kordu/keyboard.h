// Keys as kordu reads them: full 16-bit BIOS codes from INT 16h function 00h, scan code in
// the high byte and character in the low byte (cursor-block keys carry 00h there).
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace kordu {

inline constexpr uint16_t kKeyEsc = 0x011B;
inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeyBackspace = 0x0E08;
inline constexpr uint16_t kKeyInsert = 0x5200;
inline constexpr uint16_t kKeyDelete = 0x5300;
inline constexpr uint16_t kKeyLeft = 0x4B00;
inline constexpr uint16_t kKeyRight = 0x4D00;

// Character codes, for the menus that look only at the low byte.
inline constexpr uint8_t kCharBackspace = 0x08;
inline constexpr uint8_t kCharEnter = 0x0D;
inline constexpr uint8_t kCharEsc = 0x1B;

// Waits for a key and returns its code.
uint16_t get_key(pc::Pc& pc);

// Waits for a key and returns its character code.
inline uint8_t get_char(pc::Pc& pc) {
    return static_cast<uint8_t>(get_key(pc));
}

}  // namespace kordu
