/*
 * Checks the 16-bit key codes, which hold a scan code in the high byte and a character, or a
 * marker, in the low byte. Codes are looked up by key name, by character or by Alt letter, and
 * input with no key gives an empty result instead of a code.
 */
#include "pc/key_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace pc::keys;

TEST(KeyCodes, NamedKeys) {
    // Cursor keys have E0h in the low byte while keypad digits carry their character, so Down
    // (50E0h) and KP2 (5032h) differ despite sharing scan code 50h. Names match in either case.
    const std::pair<const char*, uint16_t> rows[] = {
        {"Esc", 0x011B},   {"Enter", 0x1C0D}, {"Backspace", 0x0E08}, {"Tab", 0x0F09},
        {"Space", 0x3920}, {"Up", 0x48E0},    {"Down", 0x50E0},      {"Left", 0x4BE0},
        {"Right", 0x4DE0}, {"Ins", 0x52E0},   {"Del", 0x53E0},       {"Home", 0x47E0},
        {"End", 0x4FE0},   {"PgUp", 0x49E0},  {"PgDn", 0x51E0},      {"F1", 0x3B00},
        {"F10", 0x4400},   {"F11", 0x8500},   {"F12", 0x8600},       {"KP0", 0x5230},
        {"KP2", 0x5032},   {"KP5", 0x4C35},   {"KP9", 0x4939},       {"esc", 0x011B},
        {"PGDN", 0x51E0},
    };
    for (auto [name, code] : rows) EXPECT_EQ(code_for_name(name), code) << name;
    // Names must match whole: a trailing space is not trimmed, and a plain character is not a
    // name.
    for (const char* bad : {"", "F13", "KP", "Escape", "a", "Up "})
        EXPECT_EQ(code_for_name(bad), std::nullopt) << bad;
}

TEST(KeyCodes, TheTableHasEveryNameOnceAndOneCodePerKey) {
    std::set<std::string> names;
    std::set<uint16_t> codes;
    for (const NamedKey& k : named_keys()) {
        names.insert(std::string(k.name));
        codes.insert(k.code);
    }
    // A set drops duplicates, so equal sizes mean that no name or code occurs twice.
    EXPECT_EQ(names.size(), named_keys().size());
    EXPECT_EQ(codes.size(), named_keys().size());
    for (int f = 1; f <= 12; ++f) EXPECT_TRUE(names.contains("F" + std::to_string(f)));
    for (int d = 0; d <= 9; ++d) EXPECT_TRUE(names.contains("KP" + std::to_string(d)));
}

TEST(KeyCodes, CharactersCarryTheScanCodeOfTheirKey) {
    // Shift and Ctrl change only the low byte: 'a', 'A' and 01h all carry scan code 1Eh.
    // Backspace, Tab, Enter and Esc use their own keys, not those of the Ctrl letters with the
    // same value.
    const std::pair<char, uint16_t> rows[] = {
        {'a', 0x1E61},    {'A', 0x1E41},  {'b', 0x3062},  {'C', 0x2E43},    {'d', 0x2064},
        {'E', 0x1245},    {'f', 0x2166},  {'q', 0x1071},  {'z', 0x2C7A},    {'1', 0x0231},
        {'9', 0x0A39},    {'0', 0x0B30},  {'!', 0x0221},  {')', 0x0B29},    {' ', 0x3920},
        {'.', 0x342E},    {'?', 0x353F},  {'"', 0x2822},  {'\\', 0x2B5C},   {'~', 0x297E},
        {'\r', 0x1C0D},   {'\t', 0x0F09}, {'\b', 0x0E08}, {'\x1b', 0x011B}, {'\x01', 0x1E01},
        {'\x1a', 0x2C1A},
    };
    for (auto [c, code] : rows) EXPECT_EQ(code_for_char(c), code) << int(c);
    for (char bad : {'\0', '\x7f', '\x1c', '\x80'}) EXPECT_EQ(code_for_char(bad), std::nullopt);
}

TEST(KeyCodes, EveryPrintableCharacterHasAKeyThatTypesIt) {
    for (char c = 0x20; c < 0x7F; ++c) {
        const auto code = code_for_char(c);
        // ASSERT leaves the test here on an empty result, before the lines below dereference it.
        ASSERT_TRUE(code) << c;
        EXPECT_EQ(*code & 0xFF, static_cast<uint8_t>(c)) << c;
        EXPECT_NE(*code >> 8, 0) << c;
    }
}

// Alt codes have a zero low byte, so letter case makes no difference.
TEST(KeyCodes, AltLetters) {
    EXPECT_EQ(alt_code('x'), 0x2D00);
    EXPECT_EQ(alt_code('X'), 0x2D00);
    EXPECT_EQ(alt_code('1'), std::nullopt);
}

}  // namespace
