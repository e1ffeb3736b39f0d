// The command-line fills, range listing and range writes.
#include "tesskar/raw_commands.h"

#include <gtest/gtest.h>

#include "tests/tesskar/tesskar_rig.h"

namespace {

using namespace tesskar_test;

// Runs the tool with command-line switches and compares its exit status, its console text and the
// bytes left in the store. Looped cases build a fresh rig each time, so bytes written by one case
// cannot satisfy the next. Console text is split here into lines; a last line without a newline
// still counts, which matters because the write total ends without one. Tests of a byte that will
// not change first shrink the controller's loop bounds, and that object must live until the run is
// over.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(OffsetWord, OneCharacterGetsALeadingZeroAndOnlyTwoCount) {
    struct Case {
        const char* word;
        std::optional<uint8_t> offset;
    } cases[] = {{"5", 0x05},         {"f", 0x0F},        {"0A", 0x0A},
                 {"ff", 0xFF},        {"A0xyz", 0xA0},    {"1G", std::nullopt},
                 {"G", std::nullopt}, {"", std::nullopt}, {"0x10", std::nullopt}};
    // A0xyz gives A0h because reading stops after two characters, while 0x10 fails because its
    // second character, x, is no hex digit.
    for (const Case& c : cases) EXPECT_EQ(tesskar::parse_offset_word(c.word), c.offset) << c.word;
}

TEST(ReadRange, ListsOffsetsValuesAndRawCharacters) {
    rig::Rig r;
    const auto res = run(r, "", {"/RD", "0", "F"});
    EXPECT_EQ(res.status, 0);
    const auto out = lines(res.console);
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(out[0], "0x00 : 53 (S)");
    EXPECT_EQ(out[9], "0x09 : 31 (1)");
    // The explicit length keeps the NUL in the expected text: 11 characters, the NUL and the
    // closing bracket make 13. On the screen the same byte shows as a blank.
    EXPECT_EQ(out[15], std::string("0x0F : 00 (\0)", 13));
    EXPECT_EQ(r.row(0), "0x00 : 53 (S)");
    EXPECT_EQ(r.row(15), "0x0F : 00 ( )");
}

// The count is the distance modulo 256 plus one: from F0h to 0Fh is 31 steps, hence 32 lines, and
// equal offsets give one line.
TEST(ReadRange, CountWrapsPastFF) {
    struct Case {
        const char *start, *end;
        size_t count;
        const char *first, *last;
    } cases[] = {{"00", "FF", 256, "0x00", "0xFF"},
                 {"F0", "0F", 32, "0xF0", "0x0F"},
                 {"20", "20", 1, "0x20", "0x20"}};
    for (const Case& c : cases) {
        rig::Rig r;
        const auto out = lines(run(r, "", {"/RD", c.start, c.end}).console);
        ASSERT_EQ(out.size(), c.count) << c.start;
        EXPECT_EQ(out.front().substr(0, 4), c.first);
        EXPECT_EQ(out.back().substr(0, 4), c.last);
    }
}

TEST(RangeCommands, BadWordsShowTheUsagePageAndTouchNothing) {
    // In 0A0G only the second pair is bad, yet the good first pair must not be stored either, so
    // the whole text has to be checked before the first write.
    const std::vector<std::vector<std::string>> cases = {
        {"/RD", "1G", "20"},         {"/RD", "10", "G"},       {"/WH", "10", "1F", "0X12"},
        {"/WH", "10", "1F", "0A0G"}, {"/WH", "x", "1F", "0A"}, {"/WC", "40", "5Z", "Hi"},
        {"/WC", "", "50", "Hi"},
    };
    for (const auto& args : cases) {
        rig::Rig r;
        const auto before = r.machine().area();
        const auto res = run(r, "Esc", args);
        EXPECT_EQ(res.status, 2) << args[1] << " " << args[2];
        EXPECT_EQ(r.row(8), "  Usage: TESSKAR [options]");
        EXPECT_EQ(r.machine().area(), before);
    }
}

TEST(WriteHexRange, WritesDigitPairsUpToTheEndOffset) {
    rig::Rig r;
    const auto res = run(r, "", {"/WH", "10", "1F", "0A0B0C"});
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.console,
              "Address    WriteValue    ReadValue  CheckStatus\n"
              " 0X10        0X0A          0X0A        PASS\n"
              " 0X11        0X0B          0X0B        PASS\n"
              " 0X12        0X0C          0X0C        PASS\n"
              "\nWrite successfully byte number : 3 ");
    // The zero at 13h shows that the write ended with the data, although the range ran on to 1Fh.
    EXPECT_EQ(r.area_text(0x10, 4), std::string("\x0A\x0B\x0C\x00", 4));
}

struct RangeWrite {
    std::vector<std::string> args;
    // May lie before the start offset, so that a case can also check the byte in front of the
    // range.
    uint8_t from;
    std::string stored;  // what the range from `from` holds afterwards
    int count;
};

TEST(RangeWrites, StopAtTheEndOfTheDataOrTheEndOffset) {
    // A lone last digit is dropped: ABC stores ABh only. A start above the end does not wrap as it
    // does for /RD: F0 to 0F stores 11h at F0h and then stops, leaving F1h at zero.
    const RangeWrite cases[] = {
        {{"/WH", "10", "11", "0A0B0C0D"}, 0x10, std::string("\x0A\x0B\x00", 3), 2},
        {{"/WH", "10", "1F", "ABC"}, 0x10, std::string("\xAB\x00", 2), 1},
        {{"/WH", "10", "1F", "abCD"}, 0x10, std::string("\xAB\xCD\x00", 3), 2},
        {{"/WH", "F0", "0F", "1122"}, 0xEF, std::string("\x00\x11\x00", 3), 1},
        {{"/WH", "10", "1F", ""}, 0x10, std::string("\x00", 1), 0},
        {{"/WC", "40", "53", "Hello"}, 0x40, std::string("Hello\x00", 6), 5},
        {{"/WC", "50", "40", "Hello"}, 0x50, std::string("H\x00", 2), 1},
        {{"/WC", "40", "42", "Hello"}, 0x40, std::string("Hel\x00", 4), 3},
    };
    for (const RangeWrite& c : cases) {
        rig::Rig r;
        const auto res = run(r, "", c.args);
        SCOPED_TRACE(c.args[1] + " " + c.args[2] + " " + c.args[3]);
        EXPECT_EQ(res.status, 0);
        EXPECT_EQ(r.area_text(c.from, c.stored.size()), c.stored);
        const auto out = lines(res.console);
        EXPECT_EQ(out.back(), "Write successfully byte number : " + std::to_string(c.count) + " ");
        // The three extra lines are the heading, the blank line and the total, so a write of no
        // bytes still prints three.
        EXPECT_EQ(out.size(), c.count + 3u);
    }
}

TEST(WriteCharRange, LinesShowTheCharacters) {
    rig::Rig r;
    const auto res = run(r, "", {"/WC", "40", "41", "Hi"});
    EXPECT_EQ(res.console,
              "Address    WriteValue    ReadValue  CheckStatus\n"
              " 0X40          H            H        PASS\n"
              " 0X41          i            i        PASS\n"
              "\nWrite successfully byte number : 2 ");
    EXPECT_EQ(r.row(1), " 0X40          H            H        PASS");
}

TEST(RangeWrites, UnconfirmedByteIsFailedAndNotCounted) {
    ShrunkLimits limits(kSmallLimits);
    rig::Rig r;
    // Stored before the fault is set, so the stuck byte holds a value that differs from both the
    // 42h to be written and an empty store.
    r.machine().write_area_byte(0x11, 0x99);
    r.set("ec.fault", "stick=11");
    const auto res = run(r, "", {"/WH", "10", "12", "414243"});
    EXPECT_EQ(res.status, 3);
    // The error text breaks into the row of the failing byte, and the next offset is still
    // written. The status is the byte read back, sign-extended to 16 bits: 99h prints as ff99,
    // while 12h in the fill test below prints as 12.
    EXPECT_EQ(res.console,
              "Address    WriteValue    ReadValue  CheckStatus\n"
              " 0X10        0X41          0X41        PASS\n"
              " 0X11        0X42\nwrite error status:ff99          0X99        FAIL\n"
              " 0X12        0X43          0X43        PASS\n"
              "\nWrite successfully byte number : 2 ");
}

TEST(FillStore, EveryOffsetWithADotEach) {
    struct Case {
        const char* sw;
        uint8_t value;
        const char* first;
    } cases[] = {{"/WZ", 0x00, "Write Zero to EEPROM from address 00 - FF\n"},
                 {"/wf", 0xFF, "Write 0xFF to EEPROM from address 00 - FF\n"}};
    for (const Case& c : cases) {
        rig::Rig r;
        // Gives the zero fill a byte that it really has to change.
        r.machine().write_area_byte(0xFC, 0xAA);
        const auto res = run(r, "", {c.sw});
        EXPECT_EQ(res.status, 0);
        EXPECT_EQ(res.console,
                  c.first + std::string(256, '.') + "\nSuccessfully to Write EEPROM!\n");
        for (int i = 0; i < 256; ++i) ASSERT_EQ(r.machine().area_byte(i), c.value) << i;
    }
}

TEST(FillStore, UnconfirmedByteDoesNotStopTheFill) {
    ShrunkLimits limits(kSmallLimits);
    rig::Rig r;
    r.set("ec.fault", "stick=80");
    r.machine().write_area_byte(0x80, 0x12);
    const auto res = run(r, "", {"/WF"});
    EXPECT_EQ(res.status, 3);
    // Offset 80h is 128, so 128 dots come before the message; the failed byte then gets its own
    // dot.
    EXPECT_NE(res.console.find(std::string(128, '.') + "\nwrite error status:12."),
              std::string::npos);
    EXPECT_EQ(r.machine().area_byte(0x80), 0x12);
    // The last offset holds the fill value, so the fill went on to the end after the failure.
    EXPECT_EQ(r.machine().area_byte(0xFF), 0xFF);
}

}  // namespace
