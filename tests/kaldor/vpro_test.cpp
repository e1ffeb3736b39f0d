// The VPro configuration: state lines, their statuses as exit codes, writes, lock and commit.
#include "tests/kaldor/kaldor_rig.h"

namespace {

using kaldor_test::Kaldor;
using kaldor_test::kBanner;

// Covers the VPro configuration through whole command lines: reading the state, writing, locking
// and committing it by reboot. Reads decode one status byte into up to four lines, and a selector
// picks one line whose meaning becomes the exit code. Writes and locks leave a pending value, and
// a reboot command turns it into the status that later reads show. Exit codes here therefore carry
// a state as often as a failure, and several tests check that the error output stays empty with a
// nonzero code.
const std::string kAllFour =
    "\tVPro Enabled\n\tDescriptor unlocked\n\tManagement Engine enabled\n"
    "\tFlash Protection Override disabled\n";

TEST_F(Kaldor, VProReadWithoutSelectorShowsAllFourAndExits255) {
    // An unknown selector is treated like a missing one: both show the four lines. No single state
    // can be the exit code then, so it is 255, without a failure report.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"read", "vpro"}, {"read", "vpro", "something_else"}}) {
        auto res = run(args);
        EXPECT_EQ(res.status, 255);
        EXPECT_EQ(res.out, kBanner + kAllFour);
        EXPECT_EQ(res.err, "");
    }
    set("vpro.status", "E3");
    // E3h sets the bits behind each line: 80h locks the descriptor, 40h disables the Management
    // Engine, 20h enables the override, and the low value 3 means uncommitted.
    EXPECT_EQ(run({"read", "vpro"}).out,
              kBanner +
                  "\tVPro uncommited\n\tDescriptor locked\n\tManagement Engine disabled\n"
                  "\tFlash Protection Override enabled\n");
}

TEST_F(Kaldor, VProSelectorsShowOneItemAndExitWithItsCode) {
    struct Case {
        const char* selector;
        const char* status;
        const char* line;
        int code;
    };
    // The low bits give the VPro state: 0 disabled, 1 enabled, 3 uncommitted, and 2 falls through
    // to the invalid-argument line. F3 still counts as 3, so the upper four bits do not disturb
    // it. 7F and DF set every bit except the one under test, which shows that the selector looks
    // at that bit alone. An uncommitted state exits with 0, so 0 does not mean enabled.
    constexpr Case kCases[] = {
        {"vpro_state", "00", "\tVPro Disabled", 3},
        {"VPRO_STATE", "01", "\tVPro Enabled", 2},
        {"vpro_state", "02", "\tINVALID Command Line Argument (Read)", 6},
        {"vpro_state", "F3", "\tVPro uncommited", 0},
        {"descriptor_state", "80", "\tDescriptor locked", 9},
        {"DESCRIPTOR_STATE", "7F", "\tDescriptor unlocked", 10},
        {"mgmt_engine_state", "00", "\tManagement Engine enabled", 11},
        {"Mgmt_Engine_State", "40", "\tManagement Engine disabled", 12},
        {"override_state", "20", "\tFlash Protection Override enabled", 13},
        {"override_state", "DF", "\tFlash Protection Override disabled", 14},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.selector) + " " + c.status);
        set("vpro.status", c.status);
        auto res = run({"read", "vpro", c.selector});
        EXPECT_EQ(res.status, c.code);
        EXPECT_EQ(res.out, kBanner + c.line + "\n");
        EXPECT_EQ(res.err, "");
    }
}

TEST_F(Kaldor, VProReadOnAPlatformWithoutVPro) {
    set("vpro.supported", "false");
    auto res = run({"read", "vpro", "vpro_state"});
    EXPECT_EQ(res.status, 7);
    EXPECT_EQ(res.out, kBanner + "\tVPro Configuration not supported (Read)\n");
}

TEST_F(Kaldor, VProWriteEchoesTheArgumentAsTyped) {
    struct Case {
        const char* argument;
        const char* status_before;
        const char* pending_after;
    };
    // A write changes the lowest bit and keeps the others: reset on 61h leaves 60h pending.
    for (Case c : {Case{"ON", "00", "01"}, Case{"Enable", "00", "01"}, Case{"off", "01", "00"},
                   Case{"DISABLE", "01", "00"}, Case{"reset", "61", "60"}}) {
        SCOPED_TRACE(c.argument);
        set("vpro.status", c.status_before);
        set("vpro.pending", "none");
        // Pending is cleared before each run, so a value left by the previous row cannot pass for
        // this one's.
        auto res = run({"write", "vpro", c.argument});
        EXPECT_EQ(res.status, 0);
        EXPECT_EQ(res.out, kBanner + "\tWrite " + c.argument + " Succeeded!\n");
        EXPECT_EQ(res.err, "");
        EXPECT_EQ(get("vpro.pending"), c.pending_after);
    }
}

TEST_F(Kaldor, VProLockNeedsACommittedState) {
    set("vpro.status", "03");
    auto refused = run({"write", "vpro", "lock"});
    EXPECT_EQ(refused.status, 5);
    EXPECT_EQ(refused.out, kBanner +
                               "\tVPro uncommited\n"
                               "The VPro configuration is not set. You cannot lock an "
                               "uncommitted state.\n\n");
    EXPECT_EQ(requests("E854"), 1) << "no lock request after the state read";

    set("vpro.supported", "false");
    // A failed state read ends in 5 as well, not in the 7 that a plain read returns on such a
    // platform.
    auto unsupported = run({"write", "vpro", "lock"});
    EXPECT_EQ(unsupported.status, 5);
    EXPECT_TRUE(unsupported.out.starts_with(kBanner +
                                            "\tVPro Configuration not supported (Read)\nThe VPro"));

    set("vpro.supported", "true");
    set("vpro.status", "01");
    auto locked = run({"write", "vpro", "Lock"});
    EXPECT_EQ(locked.status, 0);
    EXPECT_EQ(locked.out, kBanner +
                              "\tVPro Enabled\n"
                              "\tWrite Lock Succeeded!\n"
                              "Execute 'CVNTAG reboot VPRO' to reboot and commit the "
                              "configuration Lock.\n\n");
    // The lock adds the descriptor bit to the current status: 01h with 80h gives 81h. It stays
    // pending until the reboot command.
    EXPECT_EQ(get("vpro.pending"), "81");
}

TEST_F(Kaldor, VProWriteArgumentOutsideTheTable) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"write", "vpro"}, {"write", "vpro", "enabled"}}) {
        auto res = run(args);
        EXPECT_EQ(res.status, 6);
        EXPECT_EQ(res.out, kBanner + "\tINVALID Command Line Argument (Write)\n");
        // The argument is looked up before the firmware is called, and as a whole word, so
        // "enabled" does not pass for "enable".
        EXPECT_EQ(requests("E854"), 0);
    }
}

TEST_F(Kaldor, VProWriteRefusalsMapToTheirStatuses) {
    struct Case {
        const char* code;
        int status;
        const char* line;
    };
    // Codes 80h to 85h have their own line and exit code; the last three rows share the general
    // "not supported" answer with 7. The exit code is kaldor's own number, not the firmware's: 82h
    // becomes 9, the same code that a read gives for a locked descriptor.
    constexpr Case kCases[] = {
        {"80", 8, "\tVPro Configuration already set"},
        {"81", 5, "\tVPro Configuration could not be set"},
        {"82", 9, "\tVPro Configuration could not be set (Descriptor Locked)"},
        {"83", 15, "\tDescriptor Lock Failed"},
        {"84", 16, "\tMAC Address not set."},
        {"85", 17, "\tMAC Address has invalid value."},
        {"86", 7, "\tVPro Configuration not supported (Write)"},
        {"01", 7, "\tVPro Configuration not supported (Write)"},
        {"00", 7, "\tVPro Configuration not supported (Write)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        set("fail.E854.1", c.code);
        auto res = run({"write", "vpro", "disable"});
        EXPECT_EQ(res.status, c.status);
        EXPECT_EQ(res.out, kBanner + c.line + "\n");
        EXPECT_EQ(res.err, "");
        // A refused disable must leave the status at 01h, which is enabled.
        EXPECT_EQ(get("vpro.status"), "01");
    }
}

// A refusal is the carry flag, whatever AH holds.
TEST_F(Kaldor, VProCarryWithAhZeroIsNotSupported) {
    struct Case {
        const char* fail;
        std::vector<std::string> args;
        const char* out;
    };
    // The digit after E854 picks the request that is refused: 0 the state read, 2 the lock, 4 the
    // commit. In the lock row the read succeeds, so its state line comes first and the refusal
    // then gives 7. Each injection is removed after its run, because the lock row needs a working
    // state read.
    const Case kCases[] = {
        {"fail.E854.0", {"read", "vpro"}, "\tVPro Configuration not supported (Read)\n"},
        {"fail.E854.0",
         {"read", "vpro", "override_state"},
         "\tVPro Configuration not supported (Read)\n"},
        {"fail.E854.2",
         {"write", "vpro", "lock"},
         "\tVPro Enabled\n\tVPro Configuration not supported (Write)\n"},
        {"fail.E854.4", {"reboot", "vpro"}, "\tVPro Configuration not supported (Reset)\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fail);
        set(c.fail, "00");
        auto res = run(c.args);
        EXPECT_EQ(res.status, 7);
        EXPECT_EQ(res.out, kBanner + c.out);
        EXPECT_EQ(res.err, "");
        set(c.fail, "none");
    }
    EXPECT_EQ(get("vpro.status"), "01");
}

// The virtual firmware refuses these by itself, from its state: switching on what is already
// enabled gives 8, and a write with the descriptor locked gives 9. Both agree with the injected
// codes 80h and 82h above.
TEST_F(Kaldor, VProFirmwareRefusalsWithoutInjection) {
    auto already = run({"write", "vpro", "on"});
    EXPECT_EQ(already.status, 8);
    set("vpro.status", "81");
    auto locked = run({"write", "vpro", "off"});
    EXPECT_EQ(locked.status, 9);
}

TEST_F(Kaldor, RebootVProCommitsSilently) {
    set("vpro.status", "00");
    // Later steps build on this write, so a failure stops the test here.
    ASSERT_EQ(run({"write", "vpro", "enable"}).status, 0);
    EXPECT_EQ(run({"read", "vpro", "vpro_state"}).status, 0) << "uncommitted until the commit";
    auto res = run({"REBOOT", "VPRO"});
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out, kBanner);
    EXPECT_EQ(res.err, "");
    // The exit code moves from 0, uncommitted, to 2, enabled, because the reboot made the pending
    // value the status.
    EXPECT_EQ(run({"read", "vpro", "vpro_state"}).status, 2);

    // A reset is uncommitted too; its commit disables VPro, and the state can then be locked.
    ASSERT_EQ(run({"write", "vpro", "reset"}).status, 0);
    EXPECT_EQ(run({"read", "vpro", "vpro_state"}).status, 0);
    EXPECT_EQ(run({"reboot", "vpro"}).status, 0);
    auto reset = run({"read", "vpro", "vpro_state"});
    EXPECT_EQ(reset.status, 3);
    EXPECT_EQ(reset.out, kBanner + "\tVPro Disabled\n");
    // Locking works here because the commit has left a settled state. The lock needs its own
    // commit before the descriptor reads as locked, exit code 9.
    EXPECT_EQ(run({"write", "vpro", "lock"}).status, 0);
    EXPECT_EQ(run({"reboot", "vpro"}).status, 0);
    EXPECT_EQ(run({"read", "vpro", "descriptor_state"}).status, 9);

    set("vpro.supported", "false");
    auto unsupported = run({"reboot", "vpro"});
    EXPECT_EQ(unsupported.status, 7);
    EXPECT_EQ(unsupported.out, kBanner + "\tVPro Configuration not supported (Reset)\n");
}

TEST_F(Kaldor, VProCheckAndModifyEndInTheFailureReport) {
    // Check ignores its text as far as the result goes: it shows the four lines and returns the
    // read's 255. Unlike read, it treats that as a failure and adds a report.
    auto check = run({"check", "vpro", "anything"});
    EXPECT_EQ(check.status, 255);
    EXPECT_EQ(check.out, kBanner + kAllFour);
    EXPECT_EQ(check.err, "CHECK failed.  ErrorCode=0xffff\nanything\n");

    set("vpro.status", "00");
    auto modify = run({"modify", "vpro", "on"});
    EXPECT_EQ(modify.status, 255);
    EXPECT_EQ(modify.out,
              kBanner +
                  "\tWrite on Succeeded!\n"
                  "\tVPro uncommited\n\tDescriptor unlocked\n"
                  "\tManagement Engine enabled\n\tFlash Protection Override disabled\n");
    // The write replaces the text with its own success message, and the report at the end prints
    // the current text, so that message appears here instead of "on".
    EXPECT_EQ(modify.err, "MODIFY failed.  ErrorCode=0xffff\n\tWrite on Succeeded!\n");

    set("vpro.supported", "false");
    // On a platform without VPro the read's 7 comes through in place of 255.
    EXPECT_EQ(run({"check", "vpro"}).status, 7);
}

TEST_F(Kaldor, VProGeneratePromptsWithItsLabel) {
    rig_.input("enable\n");
    auto res = run({"generate", "vpro", "VPRO.TXT"});
    EXPECT_EQ(res.status, 0);
    // The prompt here ends with a line break after the label, which the prompts of the text tags
    // do not have.
    EXPECT_EQ(res.out, kBanner + "\nEnter VPro Configuration: \ndone.\n");
    EXPECT_EQ(read_file("VPRO.TXT"), "enable\r\n");
}

}  // namespace
