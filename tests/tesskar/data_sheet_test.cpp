// eeprom.txt: the dump's exact text, the load's parse, and the store left untouched by a
// file it cannot understand.
#include "tesskar/data_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/tesskar/tesskar_rig.h"

namespace {

using namespace tesskar_test;

// Dump and load both use this name in the rig's own directory, so a test can read what the program
// wrote or plant a sheet before the run.
std::string sheet_path(const rig::Rig& r) {
    return r.dir() + "/eeprom.txt";
}

// Binary mode keeps each CR LF as two bytes, which the exact comparisons need. A file that cannot
// be opened gives an empty string, so the failure shows up in the comparison.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the bytes are written out
// before the next run opens the file. An existing sheet is replaced.
void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The values go in as ready text and are not checked against each other, so a test can build a
// block whose length disagrees with its range or whose address is in lower case.
std::string block(const std::string& item, const std::string& start, const std::string& end,
                  const std::string& type, const std::string& length, const std::string& content) {
    // Labels are padded to 16 characters so that the brackets line up, and two empty lines close
    // the block. Both belong to the text that is compared byte for byte.
    return "ITEM            [" + item + "]\r\nStartAddress    [" + start +
           "]\r\nEndAddress      [" + end + "]\r\nContentType     [" + type +
           "]\r\nContentLength   [" + length + "]\r\nContent         [" + content + "]\r\n\r\n\r\n";
}

// The note has a '[' of its own, ahead of any block. A load that took the first bracket in the
// file, rather than the first one after a keyword, would trip over it.
const std::string kHeader = std::string(97, '*') + "\r\nEEPROM DATA SHEET\r\n" +
                            "Note:Don't modify every module format, you can only modify the "
                            "content between '[' and ']'\r\n" +
                            std::string(97, '*') + "\r\n";

TEST(ModuleTable, ModulesCoverTheAreaOnceButForTheGaps) {
    std::set<int> covered;
    for (const auto& m : tesskar::sheet_modules()) {
        // insert() reports false for an offset that is already in the set, so two overlapping
        // modules fail here with the shared offset in the message.
        for (int i = m.start; i <= m.end; ++i) EXPECT_TRUE(covered.insert(i).second) << i;
    }
    // The gaps are the six bytes after the serial number (00h-09h) and the single bytes after the
    // localization code (21h-23h) and the asset tag (B0h-C3h).
    for (int gap : {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x24, 0xC4}) {
        EXPECT_FALSE(covered.count(gap)) << gap;
    }
    // With no repeats and no gap covered, 248 offsets leave nothing else out, given modules that
    // stay within 00h-FFh.
    EXPECT_EQ(covered.size(), 256u - 8u);
}

TEST(Dump, WritesTheHeaderAndOneBlockPerModule) {
    rig::Rig r;
    r.poke(0x00, "ABCDE01234");
    r.machine().write_area_byte(0x20, 0x01);
    // The explicit length keeps the zero and the S behind it. The dump ends character content at
    // the first zero, so the sheet shows U while its length still reads 03H.
    r.poke(0x21, std::string("U\0S", 3));
    r.machine().write_area_byte(0xFC, 0x00);
    // The x answers the key wait at the end of a successful dump.
    const auto res = run(r, "x", {"/dmp"});
    EXPECT_EQ(res.status, 0);
    expect_rows(r, {{0, ""},
                    {1, "Reading Values From EEPROM,Please Waiting......"},
                    {2, "Successfully Read.."},
                    {3, "Create a dump file(eeprom.txt)....."},
                    {4, "Successfully Create eeprom.txt!"}});
    const std::string text = read_file(sheet_path(r));
    // rfind() limited to position 0 tests for a prefix. It is an ASSERT because the tail check
    // below subtracts a block's length from the text's length, which would wrap round on a text
    // that is too short.
    ASSERT_EQ(
        text.rfind(kHeader + block("Serial number", "00H", "09H", "CHAR", "0AH", "ABCDE01234") +
                       block("WallPaperFlag", "20H", "20H", "HEX", "01H", "01") +
                       block("LOCALIZATION CODE", "21H", "23H", "CHAR", "03H", "U"),
                   0),
        0u);
    // The length is in hex: 69h to 97h is 2Fh, or 47 bytes, and so 94 digits.
    EXPECT_NE(text.find(block("NoUse", "69H", "97H", "HEX", "2FH", std::string(94, '0'))),
              std::string::npos);
    // The last block always marks the ROM part flag, whatever the store holds.
    const std::string last = block("ROM_Part_Flag", "FCH", "FCH", "HEX", "01H", "AA");
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    // The AA goes into the file alone; dumping does not set the flag in the store.
    EXPECT_EQ(r.machine().area_byte(0xFC), 0x00);
    size_t blocks = 0;
    for (size_t at = 0; (at = text.find("ITEM            [", at)) != std::string::npos; ++at) {
        ++blocks;
    }
    EXPECT_EQ(blocks, 27u);
}

// A directory standing under the sheet's name makes creating the file fail. No key is queued, so a
// key wait would end the run with status 125, not 4.
TEST(Dump, FileThatCannotBeCreatedEndsTheDumpWithoutAKeyWait) {
    rig::Rig r;
    std::filesystem::create_directory(sheet_path(r));
    const auto res = run(r, "", {"/DMP"});
    EXPECT_EQ(res.status, 4);
    EXPECT_EQ(r.row(4), "Don't create EEPROM Data sheet file");
}

// An area whose character fields hold text and whose other bytes are all different.
vnotebook::Area sample_area() {
    vnotebook::Area a;
    // 7 is odd, so i * 7 + 3 modulo 256 takes each value once and a byte dumped from the wrong
    // offset shows. Offset 20h gives 32 * 7 + 3 = 227, the E3 of the WallPaperFlag block.
    for (int i = 0; i < 256; ++i) a[i] = static_cast<uint8_t>(i * 7 + 3);
    // Text shorter than its field is filled up with zeros, which gives the dump an end to stop at.
    // The ten characters of the serial number fill their field and leave no zero.
    auto text = [&](int at, const std::string& s, int length) {
        for (int i = 0; i < length; ++i) a[at + i] = i < int(s.size()) ? s[i] : 0;
    };
    text(0x00, "SN12345678", 10);
    text(0x21, "US", 3);
    text(0x40, "3 YEARS", 20);
    text(0xB0, "TAG#1", 20);
    text(0xC5, "Lumara 3150 Pro", 34);
    return a;
}

// The dump of sample_area(), written out by hand: every block's name, range, type and content.
const std::string kSampleSheet =
    kHeader + block("Serial number", "00H", "09H", "CHAR", "0AH", "SN12345678") +
    block("WallPaperFlag", "20H", "20H", "HEX", "01H", "E3") +
    block("LOCALIZATION CODE", "21H", "23H", "CHAR", "03H", "US") +
    block("OEM ProjectRev", "29H", "29H", "HEX", "01H", "22") +
    block("Oem_ossku", "2AH", "2AH", "HEX", "01H", "29") +
    block("Warranty_Info", "40H", "53H", "CHAR", "14H", "3 YEARS") +
    block("OEM_Branding_ID", "68H", "68H", "HEX", "01H", "DB") +
    block("GUID_Number", "98H", "9FH", "HEX", "08H", "2B323940474E555C") +
    block("UUID_Number", "A0H", "AFH", "HEX", "10H", "636A71787F868D949BA2A9B0B7BEC5CC") +
    block("Asset_Tag", "B0H", "C3H", "CHAR", "14H", "TAG#1") +
    block("Notebook_Model", "C5H", "E6H", "CHAR", "22H", "Lumara 3150 Pro") +
    block("Oem_Playdeck", "E7H", "E7H", "HEX", "01H", "54") +
    block("Scan_Code", "F0H", "F0H", "HEX", "01H", "93") +
    block("Floppy_Drive_Status", "F3H", "F3H", "HEX", "01H", "A8") +
    block("Channel ID", "F8H", "F8H", "HEX", "01H", "CB") +
    block("Motorolla", "28H", "28H", "HEX", "01H", "1B") +
    block("NoUse", "10H", "1FH", "HEX", "10H", "737A81888F969DA4ABB2B9C0C7CED5DC") +
    block("NoUse", "25H", "27H", "HEX", "03H", "060D14") +
    block("NoUse", "2BH", "3FH", "HEX", "15H", "30373E454C535A61686F767D848B9299A0A7AEB5BC") +
    block("NoUse", "54H", "67H", "HEX", "14H", "4F565D646B727980878E959CA3AAB1B8BFC6CDD4") +
    block("NoUse", "69H", "97H", "HEX", "2FH",
          "E2E9F0F7FE050C131A21282F363D444B525960676E757C838A91989FA6ADB4BBC2C9D0D7DEE5ECF3FA01080F"
          "161D24") +
    block("NoUse", "E8H", "EFH", "HEX", "08H", "5B626970777E858C") +
    block("NoUse", "F1H", "F2H", "HEX", "02H", "9AA1") +
    block("NoUse", "F4H", "F7H", "HEX", "04H", "AFB6BDC4") +
    block("NoUse", "F9H", "FBH", "HEX", "03H", "D2D9E0") +
    block("NoUse", "FDH", "FFH", "HEX", "03H", "EEF5FC") +
    block("ROM_Part_Flag", "FCH", "FCH", "HEX", "01H", "AA");

// Offset FCh holds E7h in this area, yet the sheet expects AA there, so the comparison also covers
// the fixed content of the last block.
TEST(Dump, SampleAreaGivesTheSheetByHand) {
    rig::Rig r;
    r.machine().write_area(0, sample_area());
    run(r, "x", {"/dmp"});
    EXPECT_EQ(read_file(sheet_path(r)), kSampleSheet);
}

TEST(DumpThenLoad, RestoresEveryModule) {
    rig::Rig r;
    const vnotebook::Area before = sample_area();
    r.machine().write_area(0, before);
    run(r, "x", {"/DMP"});
    // Clearing the store between the two runs means that whatever matches afterwards came from the
    // file.
    r.machine().write_area(0, vnotebook::Area{});
    const auto res = run(r, "x", {"/LOAD"});
    EXPECT_EQ(res.status, 0);

    vnotebook::Area want = before;
    // The character fields come back padded with blanks.
    for (const auto& [start, end] :
         {std::pair{0x00, 0x09}, {0x21, 0x23}, {0x40, 0x53}, {0xB0, 0xC3}, {0xC5, 0xE6}}) {
        for (int i = start; i <= end; ++i) {
            // The dump drops the zeros after a text and the load fills the rest of the range with
            // blanks, so US and a zero come back as US and a blank.
            if (want[i] == 0) want[i] = ' ';
        }
    }
    // The sheet's fixed AA replaces the E7h that the store held before the dump.
    want[0xFC] = 0xAA;
    // No module covers these offsets, so their old values are not in the sheet and they end as
    // zero.
    for (int gap : {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x24, 0xC4}) want[gap] = 0;
    const auto after = r.machine().area();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(after[i], want[i]) << "offset " << i;
    expect_rows(r, {{1, "Writing Value(eeprom.txt) into EEPROM,Please wait......"},
                    {2, "Write successfully!"}});
}

// This block has no ITEM or ContentLength line, which the load does not need. Its first line is 22
// characters long with the LF; a case below cuts it off by that number to put its own StartAddress
// in front.
const std::string kLfBlock =
    "StartAddress    [30H]\nEndAddress      [31H]\nContentType     [HEX]\nContent         [BEEF]\n";

struct Load {
    const char* name;
    std::string sheet;
    uint8_t at;
    std::string stored;  // from `at` after the load; every offset not listed is 00h
};

class LoadSheet : public ::testing::TestWithParam<Load> {};

// The store starts out full of sample bytes, so zeros around the expected ones prove that the load
// programs all 256 bytes. An empty `stored` therefore means a store of zeros, not one left as it
// was.
TEST_P(LoadSheet, ProgramsTheWholeStoreFromTheBlocks) {
    const Load& c = GetParam();
    rig::Rig r;
    r.machine().write_area(0, sample_area());
    write_file(sheet_path(r), c.sheet);
    EXPECT_EQ(run(r, "x", {"/load"}).status, 0);
    vnotebook::Area want{};
    for (size_t i = 0; i < c.stored.size(); ++i) want[c.at + i] = c.stored[i];
    EXPECT_EQ(r.machine().area(), want);
}

// Some results traced: ABC as HEX over four bytes gives AB, C0, 00, 00. Address 0aH lands at 61h,
// the character code of 'a'. A type of Hex is not HEX, so 5A is stored as two characters. After
// 999 dots the keyword starts at the 1000th position and is found; one more dot hides it. 998 dots
// and a CR LF again make 999 positions. With 19 blanks the bracket is the 20th character after its
// keyword.
INSTANTIATE_TEST_SUITE_P(
    Blocks, LoadSheet,
    ::testing::Values(
        Load{"SingleBlock", kHeader + block("Serial number", "00H", "09H", "CHAR", "0AH", "ABC"),
             0x00, "ABC       "},
        Load{"LongerTextIsCut", block("Serial number", "00H", "03H", "CHAR", "04H", "ABCDEFG"),
             0x00, "ABCD"},
        Load{"NameAndLengthAreNotRead", block("Whatever", "40H", "41H", "CHAR", "99H", "Hi"), 0x40,
             "Hi"},
        Load{"LowerCaseHexContent", block("GUID", "98H", "9BH", "HEX", "04H", "abcdef01"), 0x98,
             "\xAB\xCD\xEF\x01"},
        Load{"ShortHexContentPadsWithZero", block("G", "98H", "9BH", "HEX", "04H", "ABC"), 0x98,
             std::string("\xAB\xC0\x00\x00", 4)},
        Load{"LowerCaseAddressTakesItsCode", block("X", "0aH", "0aH", "HEX", "01H", "5A"), 0x61,
             "\x5A"},
        Load{"EndBelowStartChangesNothing", block("X", "20H", "10H", "HEX", "01H", "5A"), 0x00, ""},
        Load{"MixedCaseTypeLoadsCharacters", block("X", "10H", "11H", "Hex", "02H", "5A"), 0x10,
             "5A"},
        Load{"LaterBlocksOverwrite",
             block("A", "10H", "13H", "HEX", "04H", "11223344") +
                 block("B", "11H", "12H", "CHAR", "02H", "x"),
             0x10, "\x11x \x44"},
        Load{"UnclosedContentIsBounded",
             "StartAddress[00H]EndAddress[FFH]ContentType[HEX]Content [" + std::string(5000, '7'),
             0x00, std::string(256, '\x77')},
        Load{"LfOnlyLineEnds", kLfBlock, 0x30, "\xBE\xEF"},
        // A keyword is looked for at the next 1000 positions of the text, where CR LF is one.
        Load{"KeywordAtTheLastPositionSearched", std::string(999, '.') + kLfBlock, 0x30,
             "\xBE\xEF"},
        Load{"KeywordPastThePositionsSearched", std::string(1000, '.') + kLfBlock, 0x00, ""},
        Load{"CrLfBeforeAKeywordIsOnePosition", std::string(998, '.') + "\r\n" + kLfBlock, 0x30,
             "\xBE\xEF"},
        // Only the CR of a CR LF goes: a CR before it stays, as does the LF.
        Load{"CrBeforeCrLfIsKept", block("X", "40H", "43H", "CHAR", "04H", "A\r\r\nB"), 0x40,
             "A\r\nB"},
        // A bracket is looked for at the next 20 characters after its keyword.
        Load{"BracketAtTheLastCharacterReached",
             "StartAddress" + std::string(19, ' ') + "[30H]\n" + kLfBlock.substr(22), 0x30,
             "\xBE\xEF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Load, BrokenBlockLeavesTheStoreUntouched) {
    // This block stands before and after the broken one. Its bytes 11h 22h differ from the
    // sample's 73h 7Ah at 10h, so a load that wrote blocks as it parsed them would be caught.
    const std::string good = block("A", "10H", "11H", "HEX", "02H", "1122");
    // The digit that opens a message tells which keyword lacks its bracket: 1 for StartAddress, 2
    // for EndAddress, 3 for ContentType, none for Content. In the second case 20 blanks make the
    // bracket the 21st character, one too far.
    struct Case {
        std::string broken;
        const char* message;
    } cases[] = {
        {"StartAddress    10H]", "1Module format is destoryed, so can't load....!"},
        {"StartAddress" + std::string(20, ' ') + "[10H]",
         "1Module format is destoryed, so can't load....!"},
        {"StartAddress    [10H]\r\nEndAddress      11H]",
         "2Module format is destroyed, so can't load....!"},
        {"StartAddress    [10H]\r\nEndAddress      [11H]\r\nContentType     HEX]",
         "3Module format is destoryed, so can't load....!"},
        {"StartAddress    [10H]\r\nEndAddress      [11H]\r\nContentType     [HEX]\r\n"
         "Content         1122]",
         "Module format is destoryed, so can't load....!"},
    };
    for (const Case& c : cases) {
        rig::Rig r;
        r.machine().write_area(0, sample_area());
        // The block that follows has a '[' in its ITEM line. It lies more than 20 characters
        // behind the broken keyword, so the search limit keeps it from being taken for the missing
        // one.
        write_file(sheet_path(r), kHeader + good + c.broken + "\r\n" + good);
        const auto res = run(r, "", {"/LOAD"});  // no key wait either
        EXPECT_EQ(res.status, 4);
        EXPECT_EQ(r.row(0), c.message);
        EXPECT_EQ(r.machine().area(), sample_area());
    }
}

TEST(Load, MissingFileWritesNothingAndWaitsForAKey) {
    rig::Rig r;
    r.machine().write_area(0, sample_area());
    const auto res = run(r, "x", {"/LOAD"});
    EXPECT_EQ(res.status, 4);
    EXPECT_EQ(r.row(0), "Don't find eeprom.txt...So this task is fail!");
    EXPECT_EQ(r.machine().area(), sample_area());
    // The first run had a key queued and could not show whether it was used. Without one, the same
    // command stops at the wait and gives 125.
    EXPECT_EQ(run(r, "", {"/LOAD"}).status, 125);  // the key wait is there
}

}  // namespace
