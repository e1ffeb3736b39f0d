// Keys as the DOS console gives them: one code, or 00h and a second code for an extended key.
#pragma once

#include <cstdint>
#include <span>

#include "pc/pc.h"

namespace dovel {

inline constexpr uint8_t kEsc = 0x1B;
inline constexpr uint8_t kEnter = 0x0D;
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kLeftScan = 0x4B;
inline constexpr uint8_t kRightScan = 0x4D;
inline constexpr uint8_t kDelScan = 0x53;

struct Key {
    uint8_t code = 0;
    uint8_t scan = 0;  // the second code of an extended key

    bool extended() const { return code == 0; }
};

// Reads one key without echo, with the second code of an extended key, so that a cursor key
// never arrives as a stray letter at the next read.
Key read_console_key(pc::Pc& pc);
void wait_for_key(pc::Pc& pc);

// Area bytes as characters, exactly as stored, through the runtime's text output.
void print_chars(pc::Pc& pc, std::span<const uint8_t> bytes);
// Area bytes as two upper-case hexadecimal digits each.
void print_hex(pc::Pc& pc, std::span<const uint8_t> bytes);

}  // namespace dovel
