#include "pc/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace pc::cp437;

TEST(CodePage437, Glyphs) {
    const std::pair<uint8_t, char32_t> rows[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x1F, U'▼'}, {0x20, U' '}, {0x41, U'A'},
        {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'},
        {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xDB, U'█'},
        {0xE1, U'ß'}, {0xE6, U'µ'}, {0xF8, U'°'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (auto [b, u] : rows) EXPECT_EQ(to_unicode(b), u) << int(b);
}

TEST(CodePage437, EveryByteButNulHasItsOwnGlyph) {
    std::set<char32_t> seen;
    // Starts at 1 because 00h and 20h both map to a space. FFh maps to a no-break space, so it
    // still counts as distinct.
    for (int b = 1; b < 256; ++b) seen.insert(to_unicode(static_cast<uint8_t>(b)));
    EXPECT_EQ(seen.size(), 255u);
}

TEST(CodePage437, Utf8Encoding) {
    EXPECT_EQ(to_utf8(uint8_t{'A'}), "A");
    EXPECT_EQ(to_utf8(uint8_t{0x80}), "\xC3\x87");      // Ç, two bytes
    EXPECT_EQ(to_utf8(uint8_t{0xC4}), "\xE2\x94\x80");  // ─, three bytes
    // The length of 4 carries the view past the embedded NUL, which comes out as a space.
    EXPECT_EQ(to_utf8(std::string_view("\xC9\xCD\x00x", 4)), "╔═ x");
}

// A redirected run's text shows what the screen shows, so a listing with empty fields keeps
// its columns and stays text: 00h is a blank, a byte the teletype does not act on is its
// glyph, the bell is rung and not written.
TEST(CodePage437, StreamTextShowsTheCellsTheTeletypeWrites) {
    // The literal with B3h and C4h is split so that "ab" is not taken as part of the hex escape.
    struct Row {
        std::string_view console;
        std::string_view utf8;
        std::string_view ascii;
    } rows[] = {
        {{"(\0)\n", 4}, "( )\n", "( )\n"},
        {"A\x01\x1B\x7F\xB3\xFF", "A☺←⌂│\u00A0", "A@<^| "},
        {"a\tb\bc\rd\ne", "a\tb\bc\rd\ne", "a\tb\bc\rd\ne"},
        {"x\ay\x0C", "xy♀", "xyf"},
        {"\xB3\xC4"
         "ab\a\a",
         "│─ab", "|-ab"},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(stream_text(row.console, true), row.utf8) << row.console;
        EXPECT_EQ(stream_text(row.console, false), row.ascii) << row.console;
        // The B3h already in the string must stay a raw byte: appending translates only the new
        // text.
        std::string appended = "kept\xB3";
        append_stream_text(appended, row.console, true);
        EXPECT_EQ(appended, "kept\xB3" + std::string(row.utf8)) << row.console;
    }
}

// The run is the count of leading bytes that need no translation. It stops at the first bell, NUL,
// 7Fh, high byte or other control, so "x\xB3y" gives 1 even though 'y' would be kept.
TEST(CodePage437, StreamRunIsTheTextKeptAsItIs) {
    const std::pair<std::string_view, size_t> rows[] = {
        {"abc\tdef\b\r\n", 10}, {"ab\x01", 2}, {"\a", 0},       {"", 0},
        {"x\xB3y", 1},          {"~\x7F", 1},  {{"a\0", 2}, 1},
    };
    for (auto [console, run] : rows) EXPECT_EQ(stream_run(console), run) << console;
}

// Unlike stream_text, the single-byte mapping has no exception for tab or line feed: controls get
// a printable character too.
TEST(CodePage437, AsciiStandInsArePrintable) {
    for (int b = 0; b < 256; ++b) {
        const char c = to_ascii(static_cast<uint8_t>(b));
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
    }
    EXPECT_EQ(to_ascii('q'), 'q');
    EXPECT_EQ(to_ascii(0xB3), '|');
    EXPECT_EQ(to_ascii(0xC4), '-');
    EXPECT_EQ(to_ascii(0xDA), '+');
    EXPECT_EQ(to_ascii(0xDB), '#');
}

}  // namespace
