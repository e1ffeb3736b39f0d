/*
 * Turns what curses reads into 16-bit key codes by separate routes for function keys, typed
 * characters and characters that followed an Escape. A route gives nullopt when it finds no code.
 * The caller then ignores the input or, after an Escape, puts the character back to be read on its
 * own.
 */
#include "terminal/key_map.h"

#include <curses.h>

#include <string_view>

#include "pc/cp437.h"
#include "pc/key_codes.h"

namespace terminal {

namespace {

struct FunctionKey {
    int curses;
    std::string_view name;  // in the shared key table
};

constexpr FunctionKey kFunctionKeys[] = {
    {KEY_UP, "Up"},      {KEY_DOWN, "Down"},  {KEY_LEFT, "Left"},   {KEY_RIGHT, "Right"},
    {KEY_IC, "Ins"},     {KEY_DC, "Del"},     {KEY_HOME, "Home"},   {KEY_END, "End"},
    {KEY_PPAGE, "PgUp"}, {KEY_NPAGE, "PgDn"}, {KEY_ENTER, "Enter"}, {KEY_BACKSPACE, "Backspace"},
    {KEY_F(1), "F1"},    {KEY_F(2), "F2"},    {KEY_F(3), "F3"},     {KEY_F(4), "F4"},
    {KEY_F(5), "F5"},    {KEY_F(6), "F6"},    {KEY_F(7), "F7"},     {KEY_F(8), "F8"},
    {KEY_F(9), "F9"},    {KEY_F(10), "F10"},  {KEY_F(11), "F11"},   {KEY_F(12), "F12"},
};

constexpr char32_t kDelete = 0x7F;  // what most terminals send for the Backspace key

}  // namespace

std::optional<uint16_t> bios_code_for_function_key(int key) {
    for (const FunctionKey& k : kFunctionKeys)
        if (k.curses == key) return pc::keys::code_for_name(k.name);
    return std::nullopt;
}

std::optional<uint16_t> bios_code_for_character(char32_t c) {
    if (c == '\n') return pc::keys::kEnter;  // in case the line discipline turned CR into LF
    // Tested before the ASCII branch, which would otherwise take 7Fh as well.
    if (c == kDelete) return pc::keys::kBackspace;
    if (c < 0x80) return pc::keys::code_for_char(static_cast<char>(c));
    // Searches the upper half of the code page: é (U+00E9) is byte 82h there, so the result is
    // 0082h.
    for (int b = 0x80; b < 0x100; ++b)
        if (pc::cp437::to_unicode(static_cast<uint8_t>(b)) == c) return static_cast<uint16_t>(b);
    return std::nullopt;
}

std::optional<uint16_t> bios_code_for_alt(char32_t c) {
    // Must come before the narrowing to char: U+0161 would otherwise be cut to 61h and taken for
    // the letter a.
    if (c >= 0x80) return std::nullopt;
    return pc::keys::alt_code(static_cast<char>(c));
}

}  // namespace terminal
