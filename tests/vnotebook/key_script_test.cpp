#include "vnotebook/key_script.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "vnotebook/machine.h"

namespace vnotebook {
namespace {

using Codes = std::vector<uint16_t>;

// A script's own words name its case; one of symbols only is named by its place in the table.
template <class C>
std::string script_name(const testing::TestParamInfo<C>& info) {
    const std::string n = rig::case_name(info.param.script);
    return n.empty() ? "symbols_" + std::to_string(info.index) : n;
}

struct Case {
    std::string script;
    Codes type_ahead;
    Codes keys;
    friend std::ostream& operator<<(std::ostream& o, const Case& c) { return o << c.script; }
};

class KeyScriptTokens : public testing::TestWithParam<Case> {};

TEST_P(KeyScriptTokens, GiveTheBiosCodes) {
    KeyScript s = parse_key_script(GetParam().script);
    EXPECT_EQ(s.type_ahead, GetParam().type_ahead);
    EXPECT_EQ(s.keys, GetParam().keys);
    const auto valid = parse_valid_key_script(GetParam().script);
    ASSERT_TRUE(valid);
    EXPECT_EQ(valid->type_ahead, GetParam().type_ahead);
    EXPECT_EQ(valid->keys, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, KeyScriptTokens,
    testing::Values(
        // printable characters carry their US-layout scan code
        Case{"a A 1 # ~", {}, {0x1E61, 0x1E41, 0x0231, 0x0423, 0x297E}},
        Case{"+", {}, {0x0D2B}},  // '+' alone is the plus key
        Case{"\\ ' ,", {}, {0x2B5C, 0x2827, 0x332C}},
        // key names, any case; the cursor block with E0h, keypad digits with NumLock
        Case{"Esc Enter Backspace Tab Space", {}, {0x011B, 0x1C0D, 0x0E08, 0x0F09, 0x3920}},
        Case{"Up Down Left Right", {}, {0x48E0, 0x50E0, 0x4BE0, 0x4DE0}},
        Case{"Ins Del Home End PgUp PgDn", {}, {0x52E0, 0x53E0, 0x47E0, 0x4FE0, 0x49E0, 0x51E0}},
        Case{"F1 F10 F11 F12 f2", {}, {0x3B00, 0x4400, 0x8500, 0x8600, 0x3C00}},
        Case{"KP0 KP2 KP9 esc ENTER", {}, {0x5230, 0x5032, 0x4939, 0x011B, 0x1C0D}},
        // raw codes, one to four hex digits, either case
        Case{"0x011B 0X1e61 0x5 0xffff", {}, {0x011B, 0x1E61, 0x0005, 0xFFFF}},
        // strings: blanks inside, escaped quote and backslash, empty string
        Case{"\"Ab 1\"", {}, {0x1E41, 0x3062, 0x3920, 0x0231}}, Case{"\" \"", {}, {0x3920}},
        Case{R"("a\"b" "\\")", {}, {0x1E61, 0x2822, 0x3062, 0x2B5C}},
        Case{R"("C:\D")", {}, {0x2E43, 0x273A, 0x2B5C, 0x2044}}, Case{"\"\" a", {}, {0x1E61}},
        // type-ahead, kept apart from the keys in order
        Case{"+Esc a +\"xy\" +0x1C0D ++ Enter",
             {0x011B, 0x2D78, 0x1579, 0x1C0D, 0x0D2B},
             {0x1E61, 0x1C0D}},
        // separators: any run of blanks, tabs and line ends
        Case{"  a\t\tb\n c\r\n", {}, {0x1E61, 0x3062, 0x2E63}}, Case{"", {}, {}}),
    script_name<Case>);

struct BadCase {
    std::string script;
    std::string named;  // what the message must quote
    friend std::ostream& operator<<(std::ostream& o, const BadCase& c) { return o << c.script; }
};

class KeyScriptErrors : public testing::TestWithParam<BadCase> {};

TEST_P(KeyScriptErrors, NameTheToken) {
    EXPECT_FALSE(parse_valid_key_script(GetParam().script));
    try {
        parse_key_script(GetParam().script);
        FAIL() << "accepted " << GetParam().script;
    } catch (const BadInput& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("\"" + GetParam().named + "\""), std::string::npos) << msg;
        EXPECT_EQ(msg.find('\n'), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(BadTokens, KeyScriptErrors,
                         testing::Values(BadCase{"a Escape b", "Escape"}, BadCase{"F13", "F13"},
                                         BadCase{"KP10", "KP10"}, BadCase{"0x", "0x"},
                                         BadCase{"0x10000", "0x10000"}, BadCase{"0x12G4", "0x12G4"},
                                         BadCase{"+Foo", "Foo"}, BadCase{"\"abc", "\"abc"},
                                         BadCase{"\"ab\"cd x", "\"ab\"cd"}, BadCase{"\x01", "\x01"},
                                         BadCase{"\"a\xC3\xA9\"", "\"a\xC3"},
                                         BadCase{"\xC3\xA9", "\xC3\xA9"}),
                         script_name<BadCase>);

}  // namespace
}  // namespace vnotebook
