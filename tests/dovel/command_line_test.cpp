// Switches, value collection, text and hex writes with their messages, the display of all
// fields and the command-line help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dovel/dovel_rig.h"
#include "tests/support/case_name.h"

namespace dovel_test {
namespace {

using Args = std::vector<std::string>;
// Messages begin with a line break and do not end with one, so expected output is built by
// appending them to whatever was printed before.
const std::string kWrong = "\nWrong parameter(s) given. Please use '/?' for help!";
const std::string kBadHex = "\nNumber format incorrect! Format is Hex!";

// Builds the string from a list because field bytes may be 00h, at which a string made from a
// plain literal would end.
std::string bytes_of(std::initializer_list<uint8_t> b) {
    return std::string(b.begin(), b.end());
}

// One write switch and its whole effect: the bytes it leaves at offset and the text it prints. The
// text in what also becomes the test's name, so it has to differ from case to case.
struct FieldWrite {
    const char* what;
    Args args;
    uint8_t offset;
    std::string stored;   // the field's bytes afterwards
    std::string console;  // everything the run printed
};

class FieldWrites : public ::testing::TestWithParam<FieldWrite> {};

// The bytes in stored are laid over a copy of the area taken before the run, and all 256 bytes are
// compared. A write that spills over its field or touches another one therefore fails, as does a
// second store.
TEST_P(FieldWrites, StoreTheFieldAndNothingElse) {
    const FieldWrite& c = GetParam();
    DovelRig r;
    auto expected = r.machine().area();
    std::copy(c.stored.begin(), c.stored.end(), expected.begin() + c.offset);
    const auto res = r.dovel(c.args);
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.console, c.console);
    EXPECT_EQ(r.machine().area(), expected);
    EXPECT_EQ(r.requests("5F04").size(), 1u);
}

// Each is longer than one limit: 40 letters exceed the 34 of the model field, and 60 also exceed
// the 49 kept of a single argument word.
const std::string k40(40, 'M');
const std::string k60(60, 'W');

// The console shows the value as collected, while the field gets it cut or padded with blanks: AB
// is stored as three bytes, ABCDEF as ABC. Numbers take two digits a byte, so a GUID needs 16
// digits for its 8 bytes and the rest is ignored. The fields from 98h on lie end to end (98h + 8
// is A0h, A0h + 16 is B0h, B0h + 20 is C4h, C4h + 14 is D2h), so one byte too many would damage
// the next field.
INSTANTIATE_TEST_SUITE_P(
    Dovel, FieldWrites,
    ::testing::Values(
        FieldWrite{"asset tag padded with blanks",
                   {"--wassettag", "TAG1"},
                   0xB0,
                   padded("TAG1", 20),
                   "\nWriting Asset Tag......\nInput string is 'TAG1'.Done!"},
        FieldWrite{"serial cut to 10, announced whole",
                   {"--wserialnum", "ABCDEFGHIJK"},
                   0x00,
                   "ABCDEFGHIJ",
                   "\nWriting Serial number......\nInput string is 'ABCDEFGHIJK'.Done!"},
        FieldWrite{"model words joined by single blanks",
                   {"--wmodel", "Lumara", "3100", "Pro"},
                   0xD2,
                   padded("Lumara 3100 Pro", 34),
                   "\nWriting Notebook model......\nInput string is 'Lumara 3100 Pro'.Done!"},
        FieldWrite{"model cut to 34",
                   {"--wmodel", k40},
                   0xD2,
                   std::string(34, 'M'),
                   "\nWriting Notebook model......\nInput string is '" + k40 + "'.Done!"},
        FieldWrite{"only the first word of an argument",
                   {"--wassettag", "ONE TWO"},
                   0xB0,
                   padded("ONE", 20),
                   "\nWriting Asset Tag......\nInput string is 'ONE'.Done!"},
        FieldWrite{"a single dash is part of the value",
                   {"--wassettag", "-X", "-Y"},
                   0xB0,
                   padded("-X -Y", 20),
                   "\nWriting Asset Tag......\nInput string is '-X -Y'.Done!"},
        FieldWrite{"SKU number",
                   {"--wskunum", "SKU-42"},
                   0xC4,
                   padded("SKU-42", 14),
                   "\nWriting SKU number..........\nInput string is 'SKU-42'.Done!"},
        FieldWrite{"short localization code padded",
                   {"--wctolocal", "AB"},
                   0x94,
                   "AB ",
                   "\nWriting CTO Localization Code......\nInput string is 'AB'.Done!"},
        FieldWrite{"long localization code cut",
                   {"--wctolocal", "ABCDEF"},
                   0x94,
                   "ABC",
                   "\nWriting CTO Localization Code......\nInput string is 'ABCDEF'.Done!"},
        FieldWrite{"GUID in mixed case",
                   {"--wguid", "0123456789abcDEF"},
                   0x98,
                   bytes_of({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}),
                   "\nWriting GUID......\nInput number is '0123456789abcDEF'.Done!"},
        FieldWrite{"GUID ignores what follows its 16 digits",
                   {"--wguid", "FEDCBA9876543210zz", "x"},
                   0x98,
                   bytes_of({0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}),
                   "\nWriting GUID......\nInput number is 'FEDCBA9876543210zz x'.Done!"},
        FieldWrite{"UUID",
                   {"--wuuid", "00112233445566778899AABBCCDDEEFF"},
                   0xA0,
                   bytes_of({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB,
                             0xCC, 0xDD, 0xEE, 0xFF}),
                   "\nWriting UUID......\nInput number is '00112233445566778899AABBCCDDEEFF'"
                   ".Done!"},
        FieldWrite{"MAC address, all 12 digits",
                   {"--wmacid", "00A0C9123456"},
                   0x20,
                   bytes_of({0x00, 0xA0, 0xC9, 0x12, 0x34, 0x56}),
                   "\nWriting MAC address......\nInput number is '00A0C9123456'.Done!"},
        FieldWrite{
            "an argument word is cut to 49 characters",
            {"--wmodel", k60},
            0xD2,
            std::string(34, 'W'),
            "\nWriting Notebook model......\nInput string is '" + std::string(49, 'W') + "'.Done!"},
        FieldWrite{"playdeck flag", {"--wqpflag"}, 0xF6, bytes_of({0x01, 0x01}), ".Done!"}),
    [](const auto& info) { return rig::case_name(info.param.what); });

// A command line that must end with status 1, with everything it prints on the way.
struct Refusal {
    const char* what;
    Args args;
    std::string console;
};

class Refusals : public ::testing::TestWithParam<Refusal> {};

// Both checks on the store are needed: a write of unchanged bytes would leave the area equal, and
// only the absence of a 5F04 request shows that no store was tried.
TEST_P(Refusals, EndTheProgramWithoutStoring) {
    const Refusal& c = GetParam();
    DovelRig r;
    const auto before = r.machine().area();
    const auto res = r.dovel(c.args);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.console, c.console);
    EXPECT_EQ(r.machine().area(), before);
    EXPECT_TRUE(r.requests("5F04").empty());
}

// A switch that is unknown or lacks its value prints only the general message. A number is
// announced first and its digits are checked afterwards, so those cases show the heading and the
// value before the format message. The blank that joins two words counts as a character: "01234567
// 89ABCDEF" has it in ninth place, within the 16 that must be digits. A word beginning with two
// dashes is never taken as a value, unlike -X in the writes above.
INSTANTIATE_TEST_SUITE_P(
    Dovel, Refusals,
    ::testing::Values(
        Refusal{"unknown word", {"--wserial", "X"}, kWrong},
        Refusal{"switches compare with case", {"--Help"}, kWrong},
        Refusal{"--HELP only in its two spellings", {"--hElP"}, kWrong},
        Refusal{"a word longer than the argument word",
                {"--displayall" + std::string(50, 'x')},
                kWrong},
        Refusal{"value switch last", {"--wassettag"}, kWrong},
        Refusal{"value switch before a switch", {"--wassettag", "--wmodel", "X"}, kWrong},
        Refusal{"15 GUID digits",
                {"--wguid", "0123456789ABCDE"},
                "\nWriting GUID......\nInput number is '0123456789ABCDE'" + kBadHex},
        Refusal{"a blank among the GUID digits",
                {"--wguid", "01234567", "89ABCDEF"},
                "\nWriting GUID......\nInput number is '01234567 89ABCDEF'" + kBadHex},
        Refusal{
            "a non-hex UUID digit",
            {"--wuuid", "00112233445566778899AABBCCDDEEFG"},
            "\nWriting UUID......\nInput number is '00112233445566778899AABBCCDDEEFG'" + kBadHex},
        Refusal{"a MAC address of 6 digits",
                {"--wmacid", "123456"},
                "\nWriting MAC address......\nInput number is '123456'" + kBadHex},
        Refusal{"a MAC address with a bad 12th digit",
                {"--wmacid", "12345678901Z"},
                "\nWriting MAC address......\nInput number is '12345678901Z'" + kBadHex}),
    [](const auto& info) { return rig::case_name(info.param.what); });

// Switches are carried out one by one as they are reached, not checked beforehand. KEPT is stored
// before --bogus is found, nothing is undone, and the asset tag behind it is not reached.
TEST(CommandLine, SwitchesBeforeAFailureStayPerformed) {
    DovelRig r;
    const auto res = r.dovel({"--wserialnum", "KEPT", "--bogus", "--wassettag", "NOT"});
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.console, "\nWriting Serial number......\nInput string is 'KEPT'.Done!" + kWrong);
    EXPECT_EQ(r.area_text(0x00, 10), padded("KEPT", 10));
    EXPECT_NE(r.area_text(0xB0, 3), "NOT");
}

TEST(CommandLine, LaterSwitchesSeeEarlierChanges) {
    DovelRig r;
    r.dovel({"--wserialnum", "FIRST", "--wserialnum", "2ND"});
    // The second value has to be padded over the whole field; written without padding it would
    // leave 2NDST from the first.
    EXPECT_EQ(r.area_text(0x00, 10), padded("2ND", 10));
    // Every switch stores for itself; the two changes are not gathered into one write.
    EXPECT_EQ(r.requests("5F04").size(), 2u);
}

TEST(CommandLine, AJoinedValueIsCutToTheEditBuffer) {
    DovelRig r;
    Args args{"--wmodel"};
    // Counting from 100000 makes every word ten characters long. Thirty of them with 29 blanks
    // come to 329, well over the 255 that are kept.
    for (int i = 0; i < 30; ++i) args.push_back("word" + std::to_string(100000 + i));
    std::string joined;
    // Joins the words as the program is expected to: from index 1, which skips the switch itself,
    // with a blank before each word but the first.
    for (size_t i = 1; i < args.size(); ++i) joined += (i > 1 ? " " : "") + args[i];
    // Without this the test could pass on a value too short to be cut at all.
    ASSERT_GT(joined.size(), 255u);
    const auto res = r.dovel(args);
    // The cut goes by characters, not words: 23 words with their blanks take 253, so the printed
    // value ends with the first two letters of the 24th.
    EXPECT_EQ(res.console, "\nWriting Notebook model......\nInput string is '" +
                               joined.substr(0, 255) + "'.Done!");
    // The field is cut a second time, to 34: three words with their blanks and the first letter of
    // the fourth.
    EXPECT_EQ(r.area_text(0xD2, 34), joined.substr(0, 34));
}

// The whole help text, compared character for character by the two tests below, so a change to the
// program's wording, blanks or tabs has to be made here too.
const std::string kDovelHelp =
    "COMMAND LINE PARAMETERS DESCRIPTION:"
    "\n-------------------------------------------------------------------------"
    "\n/?                 : Show this help message."
    "\n--help             : Show this help message."
    "\n--displayall       : Show all data in EEPROM."
    "\n--wassettag string : Write Asset Tag to EEPROM"
    "\n--wmodel string    : Write Notebook model to EEPROM"
    "\n--wskunum string   : Write SKU number to EEPROM"
    "\n--wguid number     : Write GUID to EEPROM"
    "\n--wuuid number     : Write UUID to EEPROM"
    "\n--wmacid number    : Write MAC address to EEPROM"
    "\n--wqpflag          : Enable Playdeck flag"
    "\n--wctolocal string : Write CTO Localization Code to EEprom"
    "\n--savetofile       : Save EEPROM to file-ESCD.DAT"
    "\n--loadfromfile     : Program EEPROM from file-ESCD.DAT"
    "\n\nWarning : string/number will be truncated if too long!"
    "\n\nExamples : "
    "\n\tdovel --displayall"
    "\n\tdovel --wserialnum FW32167883"
    "\n\tdovel --wmodel Lumara 3100"
    "\n\n";

// The write after the help word must not happen, although the status is 0. Other mixtures of case,
// such as --Help, are refused in the cases above.
TEST(CommandLine, EveryHelpSpellingPrintsTheHelpAndEndsTheProgram) {
    for (const char* word : {"/?", "--help", "-help", "--HELP", "-HELP"}) {
        DovelRig r;
        const auto res = r.dovel({word, "--wserialnum", "NOT"});
        EXPECT_EQ(res.status, 0) << word;
        EXPECT_EQ(res.console, kDovelHelp) << word;
        EXPECT_TRUE(r.requests("5F04").empty()) << word;
    }
}

// The reverse order: the store is complete before the help is reached, and both texts appear one
// after the other.
TEST(CommandLine, HelpAfterAWritePerformsTheWriteFirst) {
    DovelRig r;
    const auto res = r.dovel({"--wserialnum", "DONE", "--help"});
    EXPECT_EQ(res.console,
              "\nWriting Serial number......\nInput string is 'DONE'.Done!" + kDovelHelp);
    EXPECT_EQ(r.area_text(0x00, 10), padded("DONE", 10));
}

TEST(CommandLine, DisplayAllShowsEveryFieldAndWaitsForNothing) {
    // The fields are put straight into the machine, so the display is tested without relying on
    // the write switches.
    DovelRig r;
    r.poke(0xD2, padded("Lumara 3100", 34));
    r.poke(0xC4, padded("SKU1", 14));
    r.poke(0x94, "US1");
    r.poke(0x00, "SN00000001");
    r.poke(0xB0, padded("ASSET", 20));
    r.poke(0x40, padded("MB-123", 16));
    r.poke(0x50, padded("HW-9", 16));
    // Bytes below 10h check that the number fields print two digits for each byte, with the
    // leading zero kept.
    r.poke(0x98, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xAB});
    r.poke(0xA0, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC,
                  0xDD, 0xEE, 0x0F});
    r.poke(0x20, {0x00, 0xA0, 0xC9, 0x0A, 0x0B, 0x0C});
    const auto res = r.dovel({"--displayall"});
    // No keys are supplied and the run still ends with status 0, so the listing does not stop for
    // one.
    EXPECT_EQ(res.status, 0);
    // Text fields are shown at their full width with the padding inside the brackets, numbers as
    // upper-case digits without separators. The last two columns give the field's offset in
    // hexadecimal and its length in decimal, the same offsets as poked above.
    const std::vector<std::string> expected = {
        "Type                    EEPROM data                           Offset Length",
        std::string(77, '-'),
        "Notebook Model        : [Lumara 3100                       ]  D2h    34 bytes",
        "SKU Number            : [SKU1          ]                      C4h    14 bytes",
        "CTO Localization Code : [US1]                                 94h    03 bytes",
        "Serial Number         : [SN00000001]                          00h    10 bytes",
        "Asset Tag             : [ASSET               ]                B0h    20 bytes",
        "MotherBoard#          : [MB-123          ]                    40h    16 bytes",
        "H/W Config.#          : [HW-9            ]                    50h    16 bytes",
        "GUID Number           : [01020304050607AB]                    98h    08 bytes",
        "UUID Number           : [00112233445566778899AABBCCDDEE0F]    A0h    16 bytes",
        "MAC Address#          : [00A0C90A0B0C]                        20h    06 bytes",
        "",
    };
    // Thirteen rows are the heading, the rule, ten fields and an empty one, which shows that no
    // further field follows the MAC address.
    EXPECT_EQ(r.rows(0, 13), expected);
}

}  // namespace
}  // namespace dovel_test
