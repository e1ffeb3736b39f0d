// kordu's command line: the gate, the switch table, the argument checks, the usage screen,
// the dump and the list file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kordu/kordu.h"
#include "tests/kordu/kordu_rig.h"
#include "tests/support/case_name.h"

namespace {

using kordu_test::count;
using kordu_test::stores;

// The banner line is 83 characters long, with 31 stars at its end. The screen wraps after column
// 80, so row 0 keeps 28 of those stars and row 1 holds the last three. That is why the tests below
// look for a switch's own output from row 2 on.
const char* kBanner1 =
    " ****************************** OSTREL CONFIDENTIAL ****************************";

// The loop variable is unsigned so that bytes from 80h up print correctly. A sign-extended 80h
// would format as FFFFFF80 and be cut to "FF" by the three-byte buffer.
std::string hex_of(std::string_view bytes) {
    std::string s;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02X", c);
        s += two;
    }
    return s;
}

// Binary mode keeps CR LF as two characters, which the list file comparison depends on. A file
// that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// One rig serves all runs of a test, so what one run stores in the area is what the next run
// finds, while stores() counts the last run only. Tests that need a fresh area for each case build
// their own rig.
class CommandLine : public testing::Test {
  protected:
    // Twenty known characters at 40h to 53h, so a read of length 14h from 40h returns nothing but
    // known text.
    void SetUp() override { r.poke(0x40, "0123456789ABCDEFGHIJ"); }
    rig::RunResult run(const std::vector<std::string>& args) {
        return r.run(kordu::main, "kordu", args);
    }
    rig::Rig r;
};

// The cases mix no arguments, the usage switch, a dump, a read and an unknown switch, because the
// gate has to come before the command line is acted on: otherwise "/?" would wait for a key and
// the empty line would open the menu.
TEST(KorduGate, UnsupportedMachineStopsEveryCommandLineWith10) {
    for (auto args :
         std::vector<std::vector<std::string>>{{}, {"/?"}, {"/D"}, {"/Rh", "0", "1"}, {"/ZZ"}}) {
        rig::Rig r("unsupported");
        auto before = r.machine().area();
        auto res = r.run(kordu::main, "kordu", args);
        EXPECT_EQ(res.status, 10);
        EXPECT_EQ(r.row(0), "This utility is for Lumara and Tessivo Notebook computer only.");
        EXPECT_EQ(r.row(1), "");
        // Not even the load of the model data may happen on an unsupported machine.
        EXPECT_EQ(count(r.trace(), "int 15"), 0);
        EXPECT_EQ(r.machine().area(), before);
    }
}

// The half after the colon decides. 30B4, 30D2 and 30B1 pass whatever stands before the colon,
// while 30B4 in the first half does not help and the neighbouring value 30B0 is refused.
TEST(KorduGate, OnlyTheSubsystemIdCounts) {
    for (const char* subsystem : {"1A2B:30B4", "FFFF:30B4", "0000:30D2", "1A2B:30B1"}) {
        rig::Rig r;
        r.set("pci.00:00.0.subsystem", subsystem);
        // A one-byte read is used because it ends with status 0 without waiting for a key, so no
        // key script is needed.
        EXPECT_EQ(r.run(kordu::main, "kordu", {"/Rh", "0", "1"}).status, 0) << subsystem;
    }
    for (const char* subsystem : {"30B4:1A2B", "1A2B:30B0", "1A2B:0000"}) {
        rig::Rig r;
        r.set("pci.00:00.0.subsystem", subsystem);
        EXPECT_EQ(r.run(kordu::main, "kordu", {"/Rh", "0", "1"}).status, 10) << subsystem;
    }
}

struct Read {
    std::vector<std::string> args;
    std::string shown;  // row 2, after the banner
};

TEST_F(CommandLine, ReadSwitchesPrintAfterTheBanner) {
    // Offset and length are both hexadecimal: "14" reads 20 bytes and "A" reads ten. A 0x prefix
    // and either letter case of the switch are accepted, and length 0 prints an empty row. FF with
    // length 1 is the last byte that can be read; it is zero, so the string form leaves the row
    // looking empty where the hex form shows 00.
    const std::vector<Read> cases = {
        {{"/Rh", "40", "14"}, hex_of("0123456789ABCDEFGHIJ")},
        {{"/rh", "40", "A"}, hex_of("0123456789")},
        {{"/RH", "4A", "0x2"}, hex_of("AB")},
        {{"/Rh", "10", "0"}, ""},
        {{"/Rs", "40", "5"}, "01234"},
        {{"/rS", "FF", "1"}, ""},
        {{"/Rh", "FF", "1"}, "00"},
    };
    for (const Read& c : cases) {
        auto res = run(c.args);
        EXPECT_EQ(res.status, 0) << c.args[0];
        EXPECT_EQ(r.row(0), kBanner1);
        EXPECT_EQ(r.row(2), c.shown) << c.args[0];
        // A read may load the model data but must not write it back.
        EXPECT_EQ(stores(r), 0);
    }
}

TEST_F(CommandLine, ReadStringPrintsControlBytesAsTheyAre) {
    // The six bytes take only five cells on the screen, since 07h rings the bell and does not
    // advance the cursor.
    const std::vector<uint8_t> raw = {'A', 0x00, 'B', 0x07, 'C', 0xFF};
    r.machine().write_area(0x20, raw);
    auto res = run({"/Rs", "20", "6"});
    EXPECT_EQ(res.status, 0);
    // The NUL fills a cell, the bell rings without one.
    EXPECT_EQ(r.text(2, 0, 5), std::string("A\0BC\xFF", 5).replace(1, 1, " "));
    // The row text shows this cell as a blank, so the cell itself is checked to tell a NUL from a
    // space.
    EXPECT_EQ(r.screen().cell(2, 1).ch, 0x00);
    // The raw console stream must hold all six bytes, bell included. The literal is split after
    // \x07 because C is a hex digit and would be taken into the escape, and the explicit length 6
    // carries it past the NUL.
    EXPECT_NE(res.console.find(std::string("A\0B\x07"
                                           "C\xFF",
                                           6)),
              std::string::npos);
}

// The length of expected also marks how far the write may reach: bytes outside offset to offset +
// expected.size() - 1 have to stay as they were.
struct Write {
    std::vector<std::string> args;
    uint8_t offset;
    std::string expected;  // area bytes from offset after the run
};

TEST_F(CommandLine, WriteSwitchesStoreTheWholeBufferOnce) {
    // Two cases end exactly on the last byte: 16 characters from F0 and two bytes from FE both
    // stop at FF. Hex digits are taken in pairs in either case, so "01ff7E" becomes the three
    // bytes 01 FF 7E.
    const std::vector<Write> cases = {
        // No terminator: only the first two letters of the serial change.
        {{"/Ws", "0", "AB"}, 0x00, "AB00000001"},
        {{"/ws", "F0", "0123456789abcdef"}, 0xF0, "0123456789abcdef"},
        // Three digits: one byte, the odd last digit left out.
        {{"/Wh", "10", "ABC"}, 0x10, "\xAB"},
        {{"/wH", "20", "01ff7E"}, 0x20, "\x01\xFF\x7E"},
        {{"/Wh", "FE", "4142"}, 0xFE, "AB"},
    };
    for (const Write& c : cases) {
        // A rig for each case, so that the comparison with the area before the run is not
        // disturbed by an earlier write.
        rig::Rig w;
        auto before = w.machine().area();
        auto res = w.run(kordu::main, "kordu", c.args);
        EXPECT_EQ(res.status, 0) << c.args[0] << c.args[1];
        EXPECT_EQ(w.area_text(c.offset, c.expected.size()), c.expected);
        EXPECT_EQ(stores(w), 1);
        auto after = w.machine().area();
        // Checks the rest of the 256 bytes. For "ABC" at 10h the expected text is one byte long,
        // so 10h is the only offset left out of the comparison.
        for (size_t k = 0; k < after.size(); ++k) {
            if (k < c.offset || k >= c.offset + c.expected.size()) {
                EXPECT_EQ(after[k], before[k]);
            }
        }
        EXPECT_EQ(w.row(2), "");  // no success message
    }
    // The leftover digit C must not turn up in the next byte, as 0C or C0 for instance.
    rig::Rig odd;
    odd.run(kordu::main, "kordu", {"/Wh", "10", "ABC"});
    EXPECT_EQ(odd.machine().area()[0x11], 0x00);
}

TEST_F(CommandLine, FillSwitchesSetTheWholeArea) {
    // Both fills run on the same rig with FF first, so the zeros found after "/zz" must have come
    // from that run and not from the area's starting contents.
    for (auto [sw, value] : {std::pair{"/FF", 0xFF}, std::pair{"/zz", 0x00}}) {
        EXPECT_EQ(run({sw}).status, 0);
        for (uint8_t b : r.machine().area()) EXPECT_EQ(b, value) << sw;
        EXPECT_EQ(stores(r), 1);
    }
}

// Shared by two tests that look for the message on different rows: bad arguments are reported on
// row 0, without a banner, and file errors on row 2, below it.
struct Refused {
    std::vector<std::string> args;
    const char* message;
};

// Offsets and counts beyond the area and text that is not hexadecimal are refused before
// anything is loaded or stored.
TEST_F(CommandLine, ArgumentsOutsideTheAreaOrNotHexAreRefused) {
    const char* kRange = " Reg and length run past offset FF of the Model Data, nothing done !!";
    const char* kReg = " Reg must be a hexadecimal offset from 00 to FF !!";
    const char* kLength = " length must be a hexadecimal count from 0 to 100 !!";
    const char* kHex = " HexCodes must be hexadecimal digits, nothing done !!";
    // The limits are tested from just outside. F0 plus 17 characters and 1 plus 100h both end one
    // byte past FF, though offset and length are valid taken singly. A length of 101h is refused
    // as a length, before the sum matters. Signs, blanks and an empty offset do not count as
    // hexadecimal.
    const std::vector<Refused> cases = {
        {{"/Ws", "F0", "0123456789abcdefg"}, kRange},
        {{"/Ws", "100", "A"}, kReg},
        {{"/Rh", "FF", "2"}, kRange},
        {{"/Rs", "1", "100"}, kRange},
        {{"/Rs", "0", "101"}, kLength},
        {{"/Rh", "zz", "1"}, kReg},
        {{"/Rh", "-1", "1"}, kReg},
        {{"/Rh", "10", "1G"}, kLength},
        {{"/Wh", "FF", "0102"}, kRange},
        {{"/Wh", "10", "0G"}, kHex},
        {{"/Wh", "10", "12 4"}, kHex},
        {{"/Wh", "", "12"}, kReg},
    };
    for (const Refused& c : cases) {
        auto before = r.machine().area();
        auto res = run(c.args);
        // args[2] can be read without a check only because each case above has three arguments. A
        // shorter one would need another label.
        EXPECT_EQ(res.status, 1) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(r.row(0), c.message) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(count(r.trace(), "int 15"), 0);
        EXPECT_EQ(r.machine().area(), before);
    }
}

TEST_F(CommandLine, UsageScreen) {
    // Esc at the usage screen ends the run with status 1; another key would go on to the menu and
    // need more keys in the script.
    r.keys("Esc");
    auto res = run({"/?"});
    EXPECT_EQ(res.status, 1);
    const std::vector<std::string> expected = {
        kBanner1,
        "***",
        " Model Extention Data Read/Write Utility",
        " Usage:",
        "  KORDU /Rh [Reg] [length]   ---> Read HexCodes from Model Data",
        "  KORDU /Wh [Reg] [HexCodes] ---> Write HexCodes to Model Data",
        "  KORDU /Rs [Reg] [length]   ---> Read a String from Model Data",
        "  KORDU /Ws [Reg] [String]   ---> Write a String to Model Data",
        "  KORDU /D                   ---> Dump 256 Bytes From Model Data",
        "  KORDU /Wf [File Name]      ---> Write all Model Data list from [File Name]",
        "  KORDU /Rf [File Name]      ---> Read all Model Data list to [File Name]",
        "  KORDU /ZZ                  ---> Write Zero to Model Data from 0x00 to OxFF",
        "  KORDU /FF                  ---> Write 0xFF to Model Data from 0x00 to OxFF",
        "",
        " Exit ...... <ESC>",
        " Main menu.. <Press any key>",
    };
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.row(i), expected[i]) << i;
    // One row past the list, to catch a line added at the end of the usage text.
    EXPECT_EQ(r.row(16), "");
    // "/?" loads nothing before the key.
    EXPECT_EQ(count(r.trace(), "int 15"), 0);
}

// The cases have too many or too few arguments for a known switch. "/FF" with two extra arguments
// matters most: it must fall back to the usage screen and not fill the area.
TEST_F(CommandLine, WrongArgumentCountShowsUsageThenTheMenu) {
    for (auto args : std::vector<std::vector<std::string>>{
             {"/D", "x"}, {"/Rh", "0"}, {"/Wf"}, {"/FF", "1", "2"}, {"/?", "a", "b", "c"}}) {
        r.keys("Esc");
        EXPECT_EQ(run(args).status, 1);
        EXPECT_EQ(r.row(2), " Model Extention Data Read/Write Utility") << args[0];
        EXPECT_EQ(stores(r), 0);
    }
    // Any other key loads the model data and opens page 1 of the menu.
    r.keys("x q");
    EXPECT_EQ(run({"/D", "x"}).status, 0);
    // The load happens once, when the menu opens, and not while the usage screen is waiting.
    EXPECT_EQ(count(r.trace(), "AX=9610 BX=0298"), 1);
    // Frame 0 is the wait on the usage screen and frame 1 the wait on the menu. The first nine
    // rows of a menu page are its heading, so row 9 is the first item of page 1.
    auto menu = r.frame(1).rows;
    EXPECT_EQ(menu[9], " <0>: Help");
}

TEST_F(CommandLine, NoSwitchOrAnUnknownOneOpensTheMenu) {
    for (auto args : std::vector<std::vector<std::string>>{{}, {"/X"}, {"40"}}) {
        r.keys("q");
        EXPECT_EQ(run(args).status, 0);
        // The first wait is already the menu, so an unknown switch does not pass through the usage
        // screen as a wrong argument count does.
        EXPECT_EQ(
            r.frame(0).rows[0],
            " ====================  EEPROM Utility v3.A.0  2008/01/03  =====================");
    }
}

TEST_F(CommandLine, DumpShowsHexAndPrintableCharacters) {
    // Bytes on both sides of the printable range: 20h and 7Eh appear as themselves, while 00h,
    // 1Fh, 7Fh and 80h become dots. Writing them at 50h also replaces the last four characters
    // poked by SetUp.
    const std::vector<uint8_t> row5 = {'H', 'i', 0x00, 0x7F, 0x20, 0x7E, 0x1F, 0x80};
    r.machine().write_area(0x50, row5);
    EXPECT_EQ(run({"/d"}).status, 0);
    EXPECT_EQ(r.row(2), "   | 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F | Hexdecimal Code");
    EXPECT_EQ(r.row(3), "---+-------------------------------------------------+------------------");
    EXPECT_EQ(r.row(4), "00 | 53 4E 30 30 30 30 30 30 30 31 00 00 00 00 00 00 | SN00000001......");
    EXPECT_EQ(r.row(8), "40 | 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 | 0123456789ABCDEF");
    EXPECT_EQ(r.row(9), "50 | 48 69 00 7F 20 7E 1F 80 00 00 00 00 00 00 00 00 | Hi.. ~..........");
    // Area row n stands on screen row 4 + n, so F0 is on row 19 and row 20 must be empty.
    EXPECT_EQ(r.row(19).substr(0, 5), "F0 | ");
    EXPECT_EQ(r.row(20), "");
}

class ListFile : public CommandLine {
  protected:
    // The runs are given bare file names, which kordu resolves in the rig's directory; the test
    // opens the same files by full path.
    std::string path(const char* name) const { return r.dir() + "/" + name; }
};

TEST_F(ListFile, WrittenRowByRowWithCrLf) {
    EXPECT_EQ(run({"/Rf", "LIST.TXT"}).status, 0);
    std::string file = read_file(path("LIST.TXT"));
    std::string expected =
        "  | 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F |\r\n"
        "--+-------------------------------------------------+--\r\n";
    auto area = r.machine().area();
    // Rebuilds the rows from the area as it stands, so the test does not depend on the machine's
    // starting contents. The longest piece formatted here is four characters, which fits line with
    // its NUL.
    for (int row = 0; row < 16; ++row) {
        char line[8];
        std::snprintf(line, sizeof line, "%X0| ", row);
        expected += line;
        for (int k = 0; k < 16; ++k) {
            std::snprintf(line, sizeof line, "%02X ", area[16 * row + k]);
            expected += line;
        }
        expected += "|\r\n";
    }
    EXPECT_EQ(file, expected);
    EXPECT_EQ(stores(r), 0);
}

TEST_F(ListFile, ReadBackRestoresTheAreaInEitherCase) {
    std::vector<uint8_t> all(256);
    // Descending values put each of the 256 byte values in the area once and make none equal to
    // its own offset, so a shifted or swapped row cannot pass unnoticed.
    for (int k = 0; k < 256; ++k) all[k] = static_cast<uint8_t>(255 - k);
    r.machine().write_area(0, all);
    ASSERT_EQ(run({"/Rf", "LIST.TXT"}).status, 0);
    std::string text = read_file(path("LIST.TXT"));
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // kordu reads it.
    std::ofstream(path("LOWER.TXT"), std::ios::binary) << lower;
    for (const char* name : {"LIST.TXT", "LOWER.TXT"}) {
        // Clears the area before each file, so a "/wf" that did nothing could not pass on what was
        // left from before.
        ASSERT_EQ(run({"/ZZ"}).status, 0);
        EXPECT_EQ(run({"/wf", name}).status, 0);
        auto area = r.machine().area();
        EXPECT_TRUE(std::equal(all.begin(), all.end(), area.begin())) << name;
        EXPECT_EQ(stores(r), 1);
    }
}

TEST_F(ListFile, ValuesAreTakenByPositionNotByLabel) {
    std::string text = "header line\nsecond line\n";
    for (int row = 0; row < 16; ++row) {
        text += "xx: ";
        // Single digits, tabs as separators, labels that are not numbers and text behind the
        // sixteenth value all have to be accepted. The odd value sits in row 3, column 2, which is
        // offset 16 * 3 + 2 = 32h.
        for (int k = 0; k < 16; ++k) text += (row == 3 && k == 2 ? "1AB" : "7") + std::string("\t");
        text += "trailing text\n";
    }
    std::ofstream(path("LF.TXT"), std::ios::binary) << text;
    EXPECT_EQ(run({"/Wf", "LF.TXT"}).status, 0);
    auto area = r.machine().area();
    EXPECT_EQ(area[0x00], 0x07);
    EXPECT_EQ(area[0x32], 0xAB);  // low 8 bits
    EXPECT_EQ(area[0xFF], 0x07);
}

// Each header read stops after 79 characters: the line end behind them is the second read,
// and the rows begin on the next line.
TEST_F(ListFile, AHeaderLineOf79CharactersCountsAsBothHeaderLines) {
    std::string text = std::string(79, '-') + "\n";
    for (int row = 0; row < 16; ++row) {
        text += "xx: ";
        for (int k = 0; k < 16; ++k) text += rig::hex(16 * row + k) + " ";
        text += "|\n";
    }
    std::ofstream(path("H79.TXT"), std::ios::binary) << text;
    EXPECT_EQ(run({"/Wf", "H79.TXT"}).status, 0);
    auto area = r.machine().area();
    // Each byte holds its own offset. If the first row were swallowed as the second header line,
    // offset 00 would receive 10 instead.
    for (int k = 0; k < 256; ++k) EXPECT_EQ(area[k], k) << k;
}

TEST_F(ListFile, UnreadableOrNonHexFilesChangeNothing) {
    ASSERT_EQ(run({"/Rf", "GOOD.TXT"}).status, 0);
    std::string good = read_file(path("GOOD.TXT"));
    std::string bad_value = good;
    // The first "30 30 30" lies in the serial number in row 00, which is why the message names
    // that row.
    bad_value.replace(bad_value.find("30 30 30"), 2, "3G");
    // Cut just before row 80, leaving eight good rows. None of them may be stored, so the whole
    // file has to be parsed before the write.
    std::string short_file = good.substr(0, good.find("80| "));
    std::ofstream(path("BAD.TXT"), std::ios::binary) << bad_value;
    std::ofstream(path("SHORT.TXT"), std::ios::binary) << short_file;
    const std::vector<Refused> cases = {
        {{"/Wf", "MISSING.TXT"}, " Can not open the file !!"},
        {{"/Wf", "."}, " Can not open the file !!"},  // a directory is no list file
        {{"/Wf", "BAD.TXT"}, " Row 00 of the file is not hexadecimal, nothing written !!"},
        {{"/Wf", "SHORT.TXT"}, " Row 80 of the file is not hexadecimal, nothing written !!"},
        {{"/Rf", "NO/SUCH/DIR.TXT"}, " Can not open the file !!"},
        {{"/Rf", "/dev/full"}, " Can not open the file !!"},  // a device is not replaced
    };
    // Makes the area differ from the saved list. Without this, a partial write from the bad files
    // would put back the same bytes and go unseen.
    r.poke(0x00, "ZZZZ");
    for (const Refused& c : cases) {
        auto before = r.machine().area();
        auto res = run(c.args);
        EXPECT_EQ(res.status, 1) << c.args[1];
        EXPECT_EQ(r.row(2), c.message) << c.args[1];
        EXPECT_EQ(stores(r), 0);
        EXPECT_EQ(r.machine().area(), before);
    }
    // A failed "/Wf" must not leave an empty file behind under the name it tried to open.
    EXPECT_FALSE(std::filesystem::exists(path("MISSING.TXT")));
}

}  // namespace
