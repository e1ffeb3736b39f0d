// Channel ID, wallpaper, system ID and TPM.
#include "kaldor/option_items.h"

#include "kaldor/settings.h"
#include "tests/kaldor/kaldor_rig.h"

namespace {

using kaldor_test::Kaldor;
using kaldor_test::kBanner;

// Runs kaldor on the virtual notebook for the one-byte options, the system ID and the TPM switch,
// and pins exit codes, output and stored values. A test puts firmware values in place where it
// needs them, runs a command line and compares what comes back. Stored values last from run to run
// within a test, while request counts cover just the last run. The decimal conversion behind the
// option writes is also called directly, without the notebook.
struct Shown {
    std::string type;
    std::string byte;
    std::string line;
};

TEST_F(Kaldor, OptionBytesShowTheirLabels) {
    const std::string generic = "Generic image (current BTO / CTO image)";
    std::vector<Shown> cases = {
        {"chanid", "00", "Channel Id: 0: " + generic},
        {"chanid", "01", "Channel Id: 1: Ostrel CTO"},
        {"chanid", "02", "Channel Id: 2: Quorvel"},
        {"chanid", "03", "Channel Id: 3: Dansett"},
        {"chanid", "07", "Channel Id: 7: " + generic},
        {"chanid", "FF", "Channel Id: 255: " + generic},
        {"wallpaper", "00", "Wallpaper: 0: Default"},
        {"wallpaper", "01", "Wallpaper: 1: " + generic},
        {"wallpaper", "09", "Wallpaper: 9: Default"},
        {"wallpaper", "FF", "Wallpaper: 255: Default"},
    };
    // Designs 2 to 8 take their names from the program's own table, whose index starts at 0, so
    // value 2 uses entry 0 and value 8 uses entry 6. A design added there needs this upper bound
    // raised, and 09 above would stop being a default.
    for (int v = 2; v <= 8; ++v) {
        cases.push_back({"wallpaper", "0" + std::to_string(v),
                         "Wallpaper: " + std::to_string(v) + ": " +
                             std::string(kaldor::settings::kWallpaperDesigns[v - 2])});
    }
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.line);
        set(c.type == "chanid" ? "asset.channel" : "asset.wallpaper", c.byte);
        auto res = run({"read", c.type});
        EXPECT_EQ(res.status, 0);
        EXPECT_EQ(res.out, kBanner + c.line + "\ndone.\n");
    }
}

// The text is converted to a number and the low byte of that number is stored, so large values
// wrap instead of failing: 264 is 108h and stores 08, 258 is 102h and stores 02. Text without
// leading digits counts as 0 and still exits with 0.
TEST_F(Kaldor, OptionWriteTakesTheLowByteOfADecimalNumber) {
    struct Case {
        const char* text;
        const char* stored;
    };
    // 99999999999 is 174876E7FFh, whose low byte is FF; the largest 32-bit int ends in FF as well,
    // so this row holds whether the conversion wraps or clamps.
    for (Case c :
         {Case{"3", "03"}, Case{"264", "08"}, Case{"258", "02"}, Case{"abc", "00"},
          Case{"12abc", "0C"}, Case{"-1", "FF"}, Case{"+7", "07"}, Case{"99999999999", "FF"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(run({"write", "wallpaper", c.text}).status, 0);
        EXPECT_EQ(get("asset.wallpaper"), c.stored);
    }
    EXPECT_EQ(run({"write", "chanid", "2"}).status, 0);
    EXPECT_EQ(get("asset.channel"), "02");
}

TEST(DecimalValue, ConvertsAsAnIntegerConversionDoes) {
    EXPECT_EQ(kaldor::decimal_value(" \t42x"), 42);
    EXPECT_EQ(kaldor::decimal_value("\n42"), 0) << "only blanks and tabs are skipped";
    EXPECT_EQ(kaldor::decimal_value("-"), 0);
    EXPECT_EQ(kaldor::decimal_value("- 5"), 0);
    // 300 is 12Ch, so -300 ends in D4h in two's complement.
    EXPECT_EQ(kaldor::decimal_value("-300") & 0xFF, 0xD4);
}

TEST_F(Kaldor, UnsupportedOperationsFailWithOneAndTouchNothing) {
    set("asset.channel", "05");
    set("asset.wallpaper", "05");
    write_file("ID.TXT", "777\r\n");
    struct Case {
        const char* command;
        const char* type;
        const char* text;
        const char* report;
    };
    // The last line of a report is the text at the time of failure. Modify has already replaced
    // ID.TXT by the file's first line, hence 777, while check and write show the argument itself.
    for (Case c : {Case{"check", "chanid", "2", "CHECK failed.  ErrorCode=0x1\n2\n"},
                   Case{"modify", "wallpaper", "3", "MODIFY failed.  ErrorCode=0x1\n3\n"},
                   Case{"write", "id", "123", "WRITE failed.  ErrorCode=0x1\n123\n"},
                   Case{"modify", "id", "ID.TXT", "MODIFY failed.  ErrorCode=0x1\n777\n"}}) {
        SCOPED_TRACE(std::string(c.command) + " " + c.type);
        auto res = run({c.command, c.type, c.text});
        EXPECT_EQ(res.status, 1);
        EXPECT_EQ(res.out, kBanner);
        EXPECT_EQ(res.err, c.report);
        EXPECT_EQ(requests("E8"), 0);
    }
    EXPECT_EQ(get("asset.channel"), "05");
    EXPECT_EQ(get("asset.wallpaper"), "05");
}

TEST_F(Kaldor, SystemIdReadsLowerCaseHexAndChecksExactly) {
    EXPECT_EQ(run({"read", "id"}).out, kBanner + "System Id: 30a\ndone.\n");
    struct Case {
        const char* text;
        int status;
    };
    // The exit code follows the sign of stored minus given text at the first difference. 'a' is
    // above 'A' and '3' above '0', which gives 1; 'a' is below 'b', which gives -1 and leaves the
    // process as 255. For 30 the stored ID is the longer one, so 1 again.
    for (Case c :
         {Case{"30a", 0}, Case{"30A", 1}, Case{"030a", 1}, Case{"30b", 255}, Case{"30", 1}}) {
        SCOPED_TRACE(c.text);
        auto res = run({"check", "id", c.text});
        EXPECT_EQ(res.status, c.status);
        EXPECT_TRUE(res.out.starts_with(kBanner + "System Id: 30a\n"));
    }
    set("asset.system_id", "0");
    EXPECT_EQ(run({"read", "id"}).out, kBanner + "System Id: 0\ndone.\n");
}

// The word ON in any case switches the TPM on; other text, even onx, switches it off and still
// exits with 0. Rows alternate between on and off so that a write that did nothing would show.
TEST_F(Kaldor, TpmWriteSwitchesOnOnlyForOn) {
    struct Case {
        const char* text;
        const char* stored;
    };
    for (Case c : {Case{"ON", "on"}, Case{"yes", "off"}, Case{"on", "on"}, Case{"Off", "off"},
                   Case{"oN", "on"}, Case{"onx", "off"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(run({"write", "tpm", c.text}).status, 0);
        EXPECT_EQ(get("asset.tpm"), c.stored);
    }
    write_file("tpm.txt", "On\r\n");
    EXPECT_EQ(run({"write", "tpm", "tpm.txt"}).status, 0);
    EXPECT_EQ(get("asset.tpm"), "on");
    // An argument with a full stop names a file. If it is missing, the run must end before the
    // request, or the unresolved name would count as "not ON" and switch the TPM off.
    EXPECT_EQ(run({"write", "tpm", "none.txt"}).status, 1);
    EXPECT_EQ(requests("EA39"), 0);
}

// The given text is searched for in the state word ON or OFF, without folding case. So O matches
// both states and FF matches OFF, while on does not match ON.
TEST_F(Kaldor, TpmCheckIsACaseSensitiveSubstringOfTheState) {
    struct Case {
        const char* tpm;
        const char* text;
        int status;
    };
    for (Case c : {Case{"on", "ON", 0}, Case{"on", "on", 1}, Case{"on", "O", 0},
                   Case{"off", "O", 0}, Case{"off", "FF", 0}, Case{"off", "ON", 1}}) {
        SCOPED_TRACE(std::string(c.tpm) + " " + c.text);
        set("asset.tpm", c.tpm);
        auto res = run({"check", "tpm", c.text});
        EXPECT_EQ(res.status, c.status);
        std::string state = std::string(c.tpm) == "on" ? "ON" : "OFF";
        EXPECT_TRUE(res.out.starts_with(kBanner + "TPM Value: " + state + "\n"));
    }
}

TEST_F(Kaldor, TpmModifyFailsItsCheckBecauseTheWriteLowerCasedTheText) {
    for (const char* text : {"on", "ON"}) {
        set("asset.tpm", "off");
        // The write leaves the text as "on" whichever way it was typed, and the check then looks
        // for it in "ON". The write itself has taken effect, so the stored state is on although
        // the exit code is 1.
        auto res = run({"modify", "tpm", text});
        EXPECT_EQ(get("asset.tpm"), "on");
        EXPECT_EQ(res.status, 1);
        EXPECT_EQ(res.out, kBanner + "TPM Value: ON\n");
        EXPECT_EQ(res.err, "MODIFY failed.  ErrorCode=0x1\non\n");
    }
}

TEST_F(Kaldor, OptionAndTpmFirmwareFailuresReturnAh) {
    set("fail.E845.1", "84");
    // The injected failure hits the write and leaves the read working. The exit code is the
    // firmware's error byte unchanged.
    EXPECT_EQ(run({"read", "chanid"}).status, 0);
    EXPECT_EQ(run({"write", "chanid", "1"}).status, 0x84);
    set("fail.EA39", "86");
    EXPECT_EQ(run({"read", "tpm"}).status, 0x86);
}

}  // namespace
