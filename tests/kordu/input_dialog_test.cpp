// The input dialog: drawing, replace and insert modes, cursor keys and deletion, the beep
// for every refusal, and the conversion back into the caller's buffer.
#include "kordu/input_dialog.h"

#include <gtest/gtest.h>

#include "tests/kordu/kordu_rig.h"

namespace {

using kordu::kHexField;
using kordu::kTextField;
using kordu_test::beeps;
using rig::body;
using rig::body_entry;

std::vector<uint8_t> text_buffer(std::string_view text, size_t size) {
    std::vector<uint8_t> b(size, 0);
    std::copy(text.begin(), text.end(), b.begin());
    return b;
}

// The dialog started at column 8 (1-based) of row 4, on a screen of its own.
class Dialog : public testing::Test {
  protected:
    bool edit(int type, int buflength, const std::string& keys) {
        r.keys(keys);
        bool accepted = false;
        body = [&](pc::Pc& pc) {
            pc.gotoxy(8, 4);
            accepted = kordu::inputdiag(pc, type, buflength, buffer);
        };
        status = r.run(body_entry, "dialog").status;
        return accepted;
    }
    std::string field(int n) const { return r.text(3, 7, n); }

    rig::Rig r;
    std::vector<uint8_t> buffer;
    int status = -1;
};

TEST_F(Dialog, DrawsTheFieldAndItsHelpLines) {
    buffer = text_buffer("AB", 11);
    EXPECT_FALSE(edit(kTextField, 10, "Esc"));
    auto first = r.frame(0).rows;
    EXPECT_EQ(first[3], "       [AB        ]");
    EXPECT_EQ(first[9], "   <ESC>......Exit");
    EXPECT_EQ(first[10], " <Enter>......Write");
    EXPECT_EQ(r.frame(0).header, "--- screen 1 wait cursor 3,8 block");
    EXPECT_EQ(r.screen().cursor_row(), 4);  // the line feed after the field
    EXPECT_EQ(r.screen().cursor_col(), 0);
}

struct Case {
    const char* name;
    int type;
    int buflength;
    std::vector<uint8_t> initial;
    const char* keys;
    bool accepted;
    std::vector<uint8_t> result;
    int beeps;
};

std::vector<uint8_t> hex_bytes(std::initializer_list<int> v) {
    return {v.begin(), v.end()};
}

class DialogCases : public testing::TestWithParam<Case> {};

TEST_P(DialogCases, EditsAsTheKeysSay) {
    const Case& c = GetParam();
    rig::Rig r;
    r.keys(c.keys);
    std::vector<uint8_t> buffer = c.initial;
    bool accepted = false;
    body = [&](pc::Pc& pc) {
        pc.gotoxy(8, 4);
        accepted = kordu::inputdiag(pc, c.type, c.buflength, buffer);
    };
    EXPECT_EQ(r.run(body_entry, "dialog").status, 0);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(buffer, c.result);
    EXPECT_EQ(beeps(r), c.beeps);
}

const auto kEight = hex_bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});

INSTANTIATE_TEST_SUITE_P(
    Keys, DialogCases,
    testing::Values(
        // A hex field starts full: insert mode has no room, replace mode overwrites.
        Case{"hex_insert_full", kHexField, 1, {0x12}, "Ins 5 Enter", true, {0x12}, 1},
        Case{"hex_replace", kHexField, 1, {0x12}, "5 Enter", true, {0x52}, 0},
        Case{"hex_lower_case", kHexField, 2, {0, 0}, "a b c d Enter", true, {0xAB, 0xCD}, 0},
        Case{"hex_wrong_digit", kHexField, 1, {0x12}, "g Space Enter", true, {0x12}, 2},
        // Two digits fewer: seven bytes from the remaining digits and a final 00h.
        Case{"hex_two_deleted", kHexField, 8, kEight, "Del Del Enter", true,
             hex_bytes({0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x00}), 0},
        // An odd number of digits keeps the dialog open.
        Case{"hex_odd_enter", kHexField, 2, {0xAB, 0xCD}, "Del Enter Esc", false, {0xAB, 0xCD}, 1},
        Case{"hex_odd_then_fixed", kHexField, 1, {0xAB}, "Del Enter Ins 7 Enter", true, {0x7B}, 1},
        // Past the last digit in replace mode there is nothing to overwrite.
        Case{"hex_replace_at_end", kHexField, 1, {0xAB}, "Right Right 1 Enter", true, {0xAB}, 1},
        Case{"esc_after_edits", kHexField, 8, kEight, "9 9 Del Backspace Esc", false, kEight, 0},
        // The keypad's Enter and slash read as the main keys', as a PC's keyboard read gives them.
        Case{"keypad_enter", kHexField, 1, {0x12}, "5 0xE00D", true, {0x52}, 0},
        Case{"keypad_slash", kTextField, 2, text_buffer("", 3), "0xE02F 0xE00D", true,
             text_buffer("/", 3), 0},
        Case{"text_empty_enter",
             kTextField,
             4,
             {0, 'x', 'y', 'z', 'w'},
             "Enter",
             true,
             {0, 0, 0, 0, 'w'},
             0},
        Case{"text_replace", kTextField, 4, text_buffer("abcd", 5), "X Y Enter", true,
             text_buffer("XYcd", 5), 0},
        // Typing past the text's end appends until the field is full.
        Case{"text_append", kTextField, 5, text_buffer("AB", 6), "Right Right C D E F Enter", true,
             text_buffer("ABCDE", 6), 1},
        Case{"text_insert_middle", kTextField, 5, text_buffer("ACD", 6), "Right Ins B Enter", true,
             text_buffer("ABCD", 6), 0},
        Case{"text_insert_full", kTextField, 3, text_buffer("ABC", 4), "Ins Z Enter", true,
             text_buffer("ABC", 4), 1},
        Case{"text_backspace", kTextField, 5, text_buffer("ABC", 6), "Right Right Backspace Enter",
             true, text_buffer("AC", 6), 0},
        Case{"text_delete", kTextField, 5, text_buffer("ABC", 6), "Right Del Enter", true,
             text_buffer("AC", 6), 0},
        // Only 20h-7Eh go into a text field.
        Case{"text_not_printable", kTextField, 3, text_buffer("", 4), "Tab 0x1E00 0x8A80 ~ Enter",
             true, text_buffer("~", 4), 3},
        // Every key that cannot act: one beep each.
        Case{"keys_at_the_ends", kTextField, 3, text_buffer("AB", 4),
             "Left Backspace Right Right Right Del Enter", true, text_buffer("AB", 4), 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dialog, FortyCharacterPathFillsTheFieldAndStaysTerminated) {
    buffer.assign(41, 'Z');
    buffer[0] = 0;
    std::string path(40, 'p');
    EXPECT_TRUE(edit(kTextField, 40, "\"" + path + "\" q Enter"));
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 40), path);
    EXPECT_EQ(buffer[40], 0);
    EXPECT_EQ(beeps(r), 1);
}

TEST_F(Dialog, RefusesFieldsItCannotHold) {
    struct Refusal {
        int type, buflength;
        size_t size;
    };
    for (auto c : {Refusal{kHexField, 33, 40}, Refusal{kTextField, 65, 70},
                   Refusal{kTextField, 10, 10}, Refusal{kHexField, 4, 3}}) {
        buffer.assign(c.size, 0x5A);
        EXPECT_FALSE(edit(c.type, c.buflength, "Enter"));
        EXPECT_EQ(buffer, std::vector<uint8_t>(c.size, 0x5A));
        EXPECT_EQ(r.row(3), "");        // nothing drawn
        EXPECT_EQ(r.frame_count(), 1);  // no key was waited for
    }
    buffer.assign(65, 0);
    EXPECT_TRUE(edit(kHexField, 16, "Enter"));  // the UUID: 32 digits
    EXPECT_TRUE(edit(kTextField, 64, "Enter"));
}

TEST_F(Dialog, InsertTogglesTheCursorShape) {
    buffer = text_buffer("AB", 4);
    edit(kTextField, 3, "Ins Ins Esc");
    EXPECT_NE(r.frame(0).header.find(" block"), std::string::npos);
    EXPECT_NE(r.frame(1).header.find(" underline"), std::string::npos);
    EXPECT_NE(r.frame(2).header.find(" block"), std::string::npos);
}

TEST_F(Dialog, RedrawsTheFieldAfterEachChangeAndMovesTheCursorOnly) {
    buffer = text_buffer("ABC", 6);
    edit(kTextField, 5, "Right Del Right x Enter");
    EXPECT_EQ(r.frame(1).header, "--- screen 2 wait cursor 3,9 block");
    EXPECT_EQ(r.frame(2).rows[3], "       [AC   ]");
    EXPECT_EQ(r.frame(3).header, "--- screen 4 wait cursor 3,10 block");
    EXPECT_EQ(field(7), "[ACx  ]");
    EXPECT_EQ(buffer, text_buffer("ACx", 6));
}

TEST_F(Dialog, BeepIsTimerChannelTwoAt500HzFor100ms) {
    buffer = text_buffer("", 2);
    edit(kTextField, 1, "Left Esc");
    const std::string& t = r.trace();
    size_t control = t.find("out 0043 b6");
    ASSERT_NE(control, std::string::npos);
    size_t low = t.find("out 0042 52", control), high = t.find("out 0042 09", control);
    size_t on = t.find("out 0061 ", high), beep = t.find("beep 500 100", on);
    EXPECT_LT(low, high);
    EXPECT_NE(on, std::string::npos);
    EXPECT_NE(beep, std::string::npos);
    EXPECT_EQ(beeps(r), 1);
    EXPECT_EQ(r.screen().cursor_row(), 4);
}

// A field near the screen's foot is scrolled up by its own help lines; editing follows it.
TEST_F(Dialog, FieldScrolledByItsHelpLinesIsEditedWhereItStands) {
    buffer = text_buffer("AB", 4);
    r.keys("X Enter");
    body = [&](pc::Pc& pc) {
        pc.gotoxy(1, 22);
        kordu::inputdiag(pc, kTextField, 3, buffer);
    };
    r.run(body_entry, "dialog");
    EXPECT_EQ(r.row(17), "[XB ]");
    EXPECT_EQ(r.row(23), "   <ESC>......Exit");
    EXPECT_EQ(buffer, text_buffer("XB", 4));
}

}  // namespace
