// Hexadecimal text as kordu's users type it: either case, no prefix needed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kordu {

// The value of one hex digit, or -1.
int hex_digit(char c);
// A whole argument as a hex number (an optional 0x prefix allowed); nullopt when it holds
// anything else or exceeds max.
std::optional<uint32_t> parse_hex(std::string_view text, uint32_t max);

}  // namespace kordu
