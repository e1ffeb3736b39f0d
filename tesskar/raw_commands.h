// The command-line commands that treat the store as 256 plain bytes: fills, a range listing
// and range writes from hex digits or characters. They print at the cursor as the command
// line left it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/pc.h"
#include "tesskar/command_result.h"

namespace tesskar {

// An offset word: one character gets a 0 in front; the first two must be hex digits.
std::optional<uint8_t> parse_offset_word(std::string_view word);

[[nodiscard]] CommandResult fill_store(pc::Pc& pc, uint8_t value);
[[nodiscard]] CommandResult read_range(pc::Pc& pc, std::string_view start, std::string_view end);
[[nodiscard]] CommandResult write_hex_range(pc::Pc& pc, std::string_view start,
                                            std::string_view end, std::string_view digits);
[[nodiscard]] CommandResult write_char_range(pc::Pc& pc, std::string_view start,
                                             std::string_view end, std::string_view text);

}  // namespace tesskar
