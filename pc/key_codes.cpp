/*
 * Turns key names and characters into 16-bit key codes by linear search over constant tables.
 * Names are looked up in one table that stores finished codes, while characters go through a
 * second table of key caps, whose scan code is then joined with the character byte. Control and
 * Alt codes reuse the letter rows of that second table. Input that matches no row gives an empty
 * optional.
 */
#include "pc/key_codes.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "pc/text.h"

namespace pc::keys {

namespace {

// The low byte tells keys with one scan code apart: Home is 47E0h and KP7 is 4737h, both scan code
// 47h.
constexpr NamedKey kNamedKeys[] = {
    {"Esc", kEsc},    {"Enter", kEnter}, {"Backspace", kBackspace},
    {"Tab", kTab},    {"Space", 0x3920}, {"Up", 0x48E0},
    {"Down", 0x50E0}, {"Left", 0x4BE0},  {"Right", 0x4DE0},
    {"Ins", 0x52E0},  {"Del", 0x53E0},   {"Home", 0x47E0},
    {"End", 0x4FE0},  {"PgUp", 0x49E0},  {"PgDn", 0x51E0},
    {"F1", 0x3B00},   {"F2", 0x3C00},    {"F3", 0x3D00},
    {"F4", 0x3E00},   {"F5", 0x3F00},    {"F6", 0x4000},
    {"F7", 0x4100},   {"F8", 0x4200},    {"F9", 0x4300},
    {"F10", 0x4400},  {"F11", 0x8500},   {"F12", 0x8600},
    {"KP0", 0x5230},  {"KP1", 0x4F31},   {"KP2", 0x5032},
    {"KP3", 0x5133},  {"KP4", 0x4B34},   {"KP5", 0x4C35},
    {"KP6", 0x4D36},  {"KP7", 0x4737},   {"KP8", 0x4838},
    {"KP9", 0x4939},
};

// One row per key of the main block: its scan code, the character unshifted and shifted.
struct KeyCap {
    uint8_t scan;
    char plain, shifted;
};

// Must keep a row for every letter a-z: the Ctrl and Alt lookups use the row found without a null
// check.
constexpr KeyCap kKeyCaps[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
};

// Control characters whose key is not Ctrl with a letter.
constexpr std::array<std::pair<char, uint16_t>, 4> kControlKeys = {{
    {'\r', kEnter},
    {'\t', kTab},
    {'\b', kBackspace},
    {'\x1b', kEsc},
}};

// Matches either character of a key, so '1' and '!' both give the row with scan code 02h; null
// when no key has c.
const KeyCap* key_cap_of(char c) {
    const auto* cap = std::ranges::find_if(
        kKeyCaps, [c](const KeyCap& k) { return k.plain == c || k.shifted == c; });
    return cap == std::end(kKeyCaps) ? nullptr : cap;
}

uint16_t code(uint8_t scan, uint8_t ch) {
    return static_cast<uint16_t>(scan << 8 | ch);
}

}  // namespace

std::span<const NamedKey> named_keys() {
    return kNamedKeys;
}

std::optional<uint16_t> code_for_name(std::string_view name) {
    for (const NamedKey& k : kNamedKeys)
        if (equal_ignoring_case(k.name, name)) return k.code;
    return std::nullopt;
}

std::optional<uint16_t> code_for_char(char c) {
    // Comes before the Ctrl range, which also covers CR, Tab and Backspace: 0Dh would otherwise
    // become Ctrl+M, 320Dh, instead of Enter, 1C0Dh.
    for (const auto& [ch, key] : kControlKeys)
        if (ch == c) return key;
    if (c >= 0x01 && c <= 0x1A) {  // Ctrl+A ... Ctrl+Z
        // 03h gives 'c', scan code 2Eh, so the result is 2E03h.
        const KeyCap* cap = key_cap_of(static_cast<char>('a' + c - 1));
        return code(cap->scan, static_cast<uint8_t>(c));
    }
    if (const KeyCap* cap = key_cap_of(c)) return code(cap->scan, static_cast<uint8_t>(c));
    return std::nullopt;
}

std::optional<uint16_t> alt_code(char letter) {
    // The cast keeps a negative char from reaching isalpha, where it would be undefined.
    if (!std::isalpha(static_cast<unsigned char>(letter))) return std::nullopt;
    const KeyCap* cap = key_cap_of(static_cast<char>(std::tolower(letter)));
    // 'x' and 'X' both give 2D00h; Pc::read_char delivers such a code as 00h, then 2Dh.
    return code(cap->scan, 0x00);
}

}  // namespace pc::keys
