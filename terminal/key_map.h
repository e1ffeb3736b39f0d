// Terminal keys as ncurses decodes them, turned into BIOS key codes.
#pragma once

#include <cstdint>
#include <optional>

namespace terminal {

// A function key (KEY_UP, KEY_F(1), ...): the BIOS code of the same key, if there is one.
std::optional<uint16_t> bios_code_for_function_key(int key);

// A typed character: ASCII with the scan code of its key; other characters of code page 437
// with scan code 00h, as the keypad's Alt entry gives them.
std::optional<uint16_t> bios_code_for_character(char32_t c);

// The character followed an Escape that arrived with it: the terminal's way of sending Alt.
std::optional<uint16_t> bios_code_for_alt(char32_t c);

}  // namespace terminal
