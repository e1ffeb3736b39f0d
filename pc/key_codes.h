// BIOS key codes (scan code high, character low) of a US-layout keyboard, by key name and by
// character: one table shared by the key-script reader and the terminal front end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pc::keys {

constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kBackspace = 0x0E08;
constexpr uint16_t kTab = 0x0F09;

struct NamedKey {
    std::string_view name;
    uint16_t code;  // as the enhanced keyboard read reports it (cursor block with E0h)
};

// Esc Enter Backspace Tab Space, the cursor block (Up Down Left Right Ins Del Home End PgUp
// PgDn), F1-F12 and the keypad digits KP0-KP9 with NumLock on.
std::span<const NamedKey> named_keys();

// The code of a named key; names match without regard to case ("esc" is Esc).
std::optional<uint16_t> code_for_name(std::string_view name);

// The code of a character typed on the main keyboard: printable ASCII 20h-7Eh with the scan
// code of its key (shifted or not), and the control characters a keyboard produces (Enter,
// Tab, Backspace, Esc, Ctrl+letter). Anything else has no key.
std::optional<uint16_t> code_for_char(char c);

// Alt with a letter: the letter key's scan code and character code 00h.
std::optional<uint16_t> alt_code(char letter);

}  // namespace pc::keys
