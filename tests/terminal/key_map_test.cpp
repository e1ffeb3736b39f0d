/*
 * Checks how terminal input becomes 16-bit BIOS key codes, scan code in the high byte and
 * character in the low one, by three routes: curses function keys, typed characters and Alt with a
 * letter. Input without a code must give nullopt, not zero.
 */
#include "terminal/key_map.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace {

using terminal::bios_code_for_alt;
using terminal::bios_code_for_character;
using terminal::bios_code_for_function_key;

TEST(TerminalKeys, FunctionKeysBecomeTheirBiosCodes) {
    // The cursor keys carry E0 in the low byte, the F keys 00. F1 to F10 run from 3B to 44, but
    // F11 starts anew at 85.
    const std::pair<int, uint16_t> rows[] = {
        {KEY_UP, 0x48E0},    {KEY_DOWN, 0x50E0},  {KEY_LEFT, 0x4BE0},      {KEY_RIGHT, 0x4DE0},
        {KEY_IC, 0x52E0},    {KEY_DC, 0x53E0},    {KEY_HOME, 0x47E0},      {KEY_END, 0x4FE0},
        {KEY_PPAGE, 0x49E0}, {KEY_NPAGE, 0x51E0}, {KEY_BACKSPACE, 0x0E08}, {KEY_ENTER, 0x1C0D},
        {KEY_F(1), 0x3B00},  {KEY_F(10), 0x4400}, {KEY_F(11), 0x8500},     {KEY_F(12), 0x8600},
    };
    for (auto [key, code] : rows) EXPECT_EQ(bios_code_for_function_key(key), code) << key;
    for (int key : {KEY_MOUSE, KEY_F(13), KEY_RESIZE})
        EXPECT_EQ(bios_code_for_function_key(key), std::nullopt) << key;
}

TEST(TerminalKeys, TypedCharacters) {
    const std::pair<char32_t, uint16_t> rows[] = {
        {U'a', 0x1E61},  {U'A', 0x1E41},  {U'1', 0x0231}, {U' ', 0x3920},  {U'\r', 0x1C0D},
        {U'\n', 0x1C0D}, {U'\t', 0x0F09}, {0x7F, 0x0E08}, {U'\b', 0x0E08}, {0x1B, 0x011B},
        {0x03, 0x2E03},  {U'é', 0x0082},  {U'─', 0x00C4}, {U'ÿ', 0x0098},
    };
    // Characters outside ASCII have scan code 0 and their code page 437 byte: é is 0x0082.
    for (auto [c, code] : rows) EXPECT_EQ(bios_code_for_character(c), code) << int(c);
    for (char32_t c : {U'\0', char32_t{0x1C}, U'€', U'中'})
        EXPECT_EQ(bios_code_for_character(c), std::nullopt) << int(c);
}

TEST(TerminalKeys, AltWithALetter) {
    // Either case is accepted, and the low byte is 0.
    EXPECT_EQ(bios_code_for_alt(U'x'), 0x2D00);
    EXPECT_EQ(bios_code_for_alt(U'Q'), 0x1000);
    EXPECT_EQ(bios_code_for_alt(U'['), std::nullopt);
    EXPECT_EQ(bios_code_for_alt(U'é'), std::nullopt);
}

}  // namespace
