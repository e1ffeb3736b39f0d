// Key scripts (VNOTEBOOK_KEYS): the keys a run is given, as BIOS key codes.
//
// Tokens are separated by blanks. A token is
//   one printable character        a  1  #  (its US-layout key)
//   a key name                     Esc Enter Backspace Tab Space Up Down Left Right Ins Del
//                                  Home End PgUp PgDn F1..F12 KP0..KP9 (any case)
//   a raw key code                 0xHHHH (scan code high, character low)
//   a double-quoted string         "ASSET 0042", typed character by character; blanks are
//                                  part of it, \" is a quote and \\ a backslash inside it
// A token prefixed with '+' is type-ahead: already in the keyboard buffer when the program
// starts. '+' alone is the plus key.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vnotebook {

struct KeyScript {
    std::vector<uint16_t> type_ahead;
    std::vector<uint16_t> keys;  // handed over one by one as the program waits
};

// Throws BadInput naming the token that is not a key.
KeyScript parse_key_script(std::string_view script);
// The same without the message: nullopt where parse_key_script throws.
std::optional<KeyScript> parse_valid_key_script(std::string_view script);

}  // namespace vnotebook
