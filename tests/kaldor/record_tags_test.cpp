// The text tags: model name, serial number, asset tag, SKU number and MBSN, with their
// argument files and the generate file.
#include <filesystem>

#include "tests/kaldor/kaldor_rig.h"

namespace {

using kaldor_test::Kaldor;
using kaldor_test::kBanner;

// Covers the text tags from command line to stored value: writing, reading back, checking,
// modifying and generating. The table of tags drives the tests for rules the four record tags
// share, and separate tests cover what differs, such as the serial number's second attempt and the
// model name's substring check. Tests often run several commands in a row on one notebook, so the
// order matters: a stored value carries over to the next run, and a request count has to be read
// before another run replaces it.
struct Tag {
    const char* type;
    const char* key;
    const char* write_ax;
    const char* label;
    bool checksum;
    size_t capacity;
};
// Capacity is the number of characters a record holds, without its length byte and checksum. The
// asset tag is the one whose line shows no checksum.
constexpr Tag kTags[] = {
    {"serial", "asset.serial", "E81A", "Serial Tag: ", true, 32},
    {"asset", "asset.tag", "D821", "Asset Tag: ", false, 32},
    {"sku", "asset.sku", "E853", "Sku Tag: ", true, 16},
    {"mbsn", "asset.mbsn", "E852", "MBSN Tag: ", true, 16},
};

// Builds the line a read should print for a tag. Size is decimal and the checksum is lower-case
// hex without leading zeros, both passed as text, so an empty record shows 0x0.
std::string shown(const Tag& t, std::string_view size, std::string_view number,
                  std::string_view checksum) {
    std::string line =
        std::string(t.label) + "size=" + std::string(size) + " number=" + std::string(number);
    if (t.checksum) line += " checksum=0x" + std::string(checksum);
    return line + "\n";
}

TEST_F(Kaldor, RecordTagsWriteUpperCasedAndReadBack) {
    for (const Tag& t : kTags) {
        SCOPED_TRACE(t.type);
        auto w = run({"write", t.type, "abc"});
        EXPECT_EQ(w.status, 0);
        EXPECT_EQ(w.out, kBanner + "done.\n");
        EXPECT_EQ(get(t.key), "ABC");
        EXPECT_EQ(requests(t.write_ax), 1);

        auto r = run({"read", t.type});
        EXPECT_EQ(r.status, 0);
        // The checksum is the length plus the characters, modulo 256: 3 + 41h + 42h + 43h = C9h.
        EXPECT_EQ(r.out, kBanner + shown(t, "3", "ABC", "c9") + "done.\n");
    }
}

TEST_F(Kaldor, RecordCheckComparesUpperCasedTextWithTheStoredRecord) {
    struct Case {
        const char* stored;
        const char* text;
        int status;
        const char* code;
    };
    // Lengths are compared before characters: ABC against ab is 3 against 2 and gives 1, against
    // ABCD it is 3 against 4 and gives -1. The given text is upper-cased but the stored value is
    // not, so a stored abc differs from a given abc, 61h against 41h. A result of -1 shows as ffff
    // in the report and as 255 in the exit code.
    constexpr Case kCases[] = {
        {"ABC", "abc", 0, nullptr},   {"ABC", "ABC", 0, nullptr}, {"ABC", "abd", 255, "ffff"},
        {"ABC", "ab", 1, "1"},        {"abc", "abc", 1, "1"},     {"", "", 0, nullptr},
        {"ABC", "ABCD", 255, "ffff"},
    };
    for (const Tag& t : kTags) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(t.type) + " " + c.stored + " vs " + c.text);
            set(t.key, c.stored);
            auto res = run({"check", t.type, c.text});
            EXPECT_EQ(res.status, c.status);
            if (c.code) {
                // The report repeats the text as typed; the upper-casing for the comparison does
                // not reach it.
                EXPECT_EQ(res.err, std::string("CHECK failed.  ErrorCode=0x") + c.code + "\n" +
                                       c.text + "\n");
            } else {
                EXPECT_TRUE(res.out.ends_with("\ndone.\n"));
            }
        }
    }
}

TEST_F(Kaldor, ValueLongerThanItsRecordIsRefusedBeforeAnyRequest) {
    for (const Tag& t : kTags) {
        SCOPED_TRACE(t.type);
        std::string fits(t.capacity, 'q');
        EXPECT_EQ(run({"write", t.type, fits}).status, 0);
        EXPECT_EQ(get(t.key), std::string(t.capacity, 'Q'));

        std::string over(t.capacity + 1, 'z');
        auto res = run({"write", t.type, over});
        EXPECT_EQ(res.status, 1);
        // The count covers the refused run alone, so it shows that the length is tested before the
        // firmware is called. The value stored by the fitting write must therefore survive.
        EXPECT_EQ(requests(t.write_ax), 0);
        EXPECT_EQ(res.err, std::string(t.label) + "value too long (" +
                               std::to_string(t.capacity + 1) + " characters, at most " +
                               std::to_string(t.capacity) + ")\nWRITE failed.  ErrorCode=0x1\n" +
                               over + "\n");
        EXPECT_EQ(get(t.key), std::string(t.capacity, 'Q'));

        // A comparison would put the stored length below the given one and exit with 255. An exit
        // code of 1 shows that the value is refused before it is compared.
        auto check = run({"check", t.type, over});
        EXPECT_EQ(check.status, 1);
    }
}

// At full length no zero follows the characters, so the comparison has to end at the capacity.
// Running past it would reach the checksum and could make equal values differ.
TEST_F(Kaldor, FullLengthValuesCheckAndModify) {
    for (const Tag& t : kTags) {
        SCOPED_TRACE(t.type);
        std::string full(t.capacity, 'k');
        set(t.key, "");
        EXPECT_EQ(run({"modify", t.type, full}).status, 0);
        EXPECT_EQ(get(t.key), std::string(t.capacity, 'K'));
        auto check = run({"check", t.type, full});
        EXPECT_EQ(check.status, 0);
        EXPECT_EQ(check.err, "");
        // The stored K is above J in the last position, so the result is 1. This guards against
        // ending the comparison one character early.
        full.back() = 'j';
        EXPECT_EQ(run({"check", t.type, full}).status, 1) << "the last character still counts";
    }
}

TEST_F(Kaldor, FullLengthSerialShowsOnlyItsCharacters) {
    set("asset.serial", std::string(32, 'S'));
    // With 32 characters the checksum comes directly after the text, so printing must be limited
    // by the size and not wait for a zero. The sum is 20h + 32 * 53h = A80h, shown as 80.
    auto res = run({"read", "serial"});
    EXPECT_EQ(res.out, kBanner + "Serial Tag: size=32 number=" + std::string(32, 'S') +
                           " checksum=0x80\ndone.\n");
}

TEST_F(Kaldor, SerialWriteFallsBackToTheShortLayoutOnce) {
    set("asset.serial_layout", "short");
    auto res = run({"write", "serial", "sn42"});
    EXPECT_EQ(res.status, 0);
    // The first request carries the long layout and is refused, the second carries the short one
    // and is accepted.
    EXPECT_EQ(requests("E81A"), 2);
    EXPECT_EQ(get("asset.serial"), "SN42");

    // A value beyond the short layout has no short record: the first answer stands.
    res = run({"write", "serial", std::string(17, 'L')});
    EXPECT_EQ(res.status, 0x8B);
    EXPECT_EQ(requests("E81A"), 1);
    EXPECT_EQ(get("asset.serial"), "SN42");
}

// With 86/1 the first request is refused and the second succeeds, which makes the whole write a
// success. With 86/2 both are refused, the second answer becomes the exit code and the stored
// value stays ABC.
TEST_F(Kaldor, SerialFallbackSecondAnswerDecides) {
    set("fail.E81A", "86/1");
    EXPECT_EQ(run({"write", "serial", "abc"}).status, 0);
    EXPECT_EQ(requests("E81A"), 2);
    EXPECT_EQ(get("asset.serial"), "ABC");

    set("fail.E81A", "86/2");
    auto res = run({"write", "serial", "xyz"});
    EXPECT_EQ(res.status, 0x86);
    EXPECT_EQ(res.err, "WRITE failed.  ErrorCode=0x86\nxyz\n");
    EXPECT_EQ(get("asset.serial"), "ABC");
}

TEST_F(Kaldor, AssetTagAndShortTagsAreSentOnce) {
    for (auto [type, fail] :
         {std::pair{"asset", "fail.D821"}, {"sku", "fail.E853.1"}, {"mbsn", "fail.E852"}}) {
        SCOPED_TRACE(type);
        set(fail, "86/1");
        // The injection refuses one request, so a second attempt would succeed and return 0. An
        // exit code of 86h shows that there was none.
        EXPECT_EQ(run({"write", type, "abc"}).status, 0x86);
        set(fail, "none");
    }
    // Counts the mbsn run, the last one of the loop.
    EXPECT_EQ(requests("E852"), 1);
}

// A failed serial read clears the text given on the command line, so the report ends in an empty
// line. A failed model read leaves it, and the report shows "before".
TEST_F(Kaldor, FailedReadsLeaveSerialEmptyAndModelAsItWas) {
    set("fail.E819", "86");
    auto serial = run({"read", "serial", "before"});
    EXPECT_EQ(serial.err, "READ failed.  ErrorCode=0x86\n\n");
    set("fail.E830", "86");
    auto model = run({"read", "model", "before"});
    EXPECT_EQ(model.err, "READ failed.  ErrorCode=0x86\nbefore\n");
    EXPECT_EQ(model.out, kBanner);
}

// Unlike the record tags, the model name is neither upper-cased nor compared by length: the given
// text must occur somewhere in the stored name, in the same case.
TEST_F(Kaldor, ModelCheckIsACaseSensitiveSubstringTest) {
    struct Case {
        const char* text;
        int status;
    };
    for (Case c :
         {Case{"mara 31", 0}, Case{"Lumara 3100", 0}, Case{"LUMARA", 1}, Case{"3101", 1}}) {
        SCOPED_TRACE(c.text);
        auto res = run({"check", "model", c.text});
        EXPECT_EQ(res.status, c.status);
        EXPECT_TRUE(res.out.starts_with(kBanner + "Model Tag: Lumara 3100\n"));
    }
}

TEST_F(Kaldor, ModifyWritesThenChecks) {
    auto res = run({"modify", "asset", "6622hvs3p025"});
    EXPECT_EQ(res.status, 0);
    // The check half reads the tag back and prints it, so modify shows the stored, upper-cased
    // value where a plain write prints just "done.".
    EXPECT_EQ(res.out, kBanner + "Asset Tag: size=12 number=6622HVS3P025\ndone.\n");
    EXPECT_EQ(get("asset.tag"), "6622HVS3P025");

    set("fail.E847", "86");
    EXPECT_EQ(run({"modify", "model", "X"}).status, 0x86);
    EXPECT_EQ(requests("E830"), 0) << "no check after a failed write";
}

TEST_F(Kaldor, ArgumentWithAFullStopIsAFileName) {
    auto missing = run({"write", "model", "1.0"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "WRITE failed.  ErrorCode=0x1\n1.0\n");
    EXPECT_EQ(requests("E847"), 0);

    // The first line is taken without its line end and the rest is ignored. The model name keeps
    // its case, unlike the record tags.
    write_file("1.0", "Lumara 5200\r\nsecond line\r\n");
    EXPECT_EQ(run({"write", "model", "1.0"}).status, 0);
    EXPECT_EQ(get("asset.model"), "Lumara 5200");

    for (const char* unusable : {".", "..", "zero.txt"}) {
        SCOPED_TRACE(unusable);
        write_file("zero.txt", "");
        EXPECT_EQ(run({"write", "serial", unusable}).status, 1);
        EXPECT_EQ(get("asset.serial"), "SN00000001") << "no empty value from a file without a line";
    }

    // A file with one empty line does hold a value, the empty one, and it clears the serial
    // number. That differs from zero.txt above, which has no line and fails.
    write_file("empty.txt", "\r\n");
    EXPECT_EQ(run({"write", "serial", "empty.txt"}).status, 0);
    EXPECT_EQ(get("asset.serial"), "");
    EXPECT_EQ(run({"read", "serial"}).out,
              kBanner + "Serial Tag: size=0 number= checksum=0x0\ndone.\n");
}

TEST_F(Kaldor, CheckComparesTheFileNameModifyUsesTheFile) {
    write_file("SN.TXT", "sn77\r\n");
    auto check = run({"check", "serial", "SN.TXT"});
    EXPECT_EQ(check.status, 1) << "the stored 10 characters against the 6 of the name";
    EXPECT_EQ(check.err, "CHECK failed.  ErrorCode=0x1\nSN.TXT\n");
    auto modify = run({"modify", "serial", "SN.TXT"});
    EXPECT_EQ(modify.status, 0);
    EXPECT_EQ(get("asset.serial"), "SN77");
}

// Leading blanks are skipped and the word ends at the next blank, so "ignored" is dropped. The
// word has a full stop and is therefore replaced by the first line of the file with that name.
// Output goes to the file named on the command line, with CR LF and in the case as typed.
TEST_F(Kaldor, GeneratePromptsAndStoresTheWordAsTyped) {
    rig_.input("  sn-abc.1 ignored\n");
    write_file("sn-abc.1", "from-file\r\n");
    auto res = run({"generate", "serial", "A:\\SN.TXT"});
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out, kBanner + "\nEnter Serial Tag: done.\n");
    EXPECT_EQ(read_file("A:\\SN.TXT"), "from-file\r\n") << "a typed file name is resolved too";

    rig_.input("lower42\n");
    EXPECT_EQ(run({"generate", "asset", "A:\\SN.TXT"}).status, 0);
    EXPECT_EQ(read_file("A:\\SN.TXT"), "lower42\r\n");
    EXPECT_EQ(requests("D8"), 0) << "generate makes no firmware request";

    // Upper-casing happens when the generated file is written to the firmware, not when it is
    // generated.
    EXPECT_EQ(run({"write", "asset", "A:\\SN.TXT"}).status, 0);
    EXPECT_EQ(get("asset.tag"), "LOWER42");
}

TEST_F(Kaldor, GenerateFailures) {
    rig_.input("word\n");
    // The prompt comes before the missing file name is noticed, so it appears in the output even
    // though the run fails.
    auto no_name = run({"generate", "sku"});
    EXPECT_EQ(no_name.status, 1);
    EXPECT_EQ(no_name.out, kBanner + "\nEnter Sku Tag: ");
    EXPECT_EQ(no_name.err, "GENERATE failed.  ErrorCode=0x1\n\n");

    rig_.input("missing.file\n");
    EXPECT_EQ(run({"generate", "mbsn", "OUT.TXT"}).status, 1);
    EXPECT_EQ(read_file("OUT.TXT"), "") << "nothing is written when the word's file is missing";

    rig_.input("v\n");
    EXPECT_EQ(run({"generate", "model", "no-such-dir/OUT.TXT"}).status, 1);

    // Blank lines and tabs are skipped while waiting for a word, so the input ends without one.
    // The check for the file also covers the mbsn run above, which named the same OUT.TXT.
    rig_.input(" \n\t");
    auto no_word = run({"generate", "serial", "OUT.TXT"});
    EXPECT_EQ(no_word.status, 1);
    EXPECT_EQ(no_word.out, kBanner + "\nEnter Serial Tag: ");
    EXPECT_FALSE(std::filesystem::exists(path("OUT.TXT"))) << "no file without a typed word";
}

}  // namespace
