// The store is reached only through 5F01h at start-up and one 5F04h per store; type-ahead is
// drained around the reads; the platform signature and the timer pause.
#include "dovel/area_access.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "dovel/settings.h"
#include "tests/dovel/dovel_rig.h"

namespace dovel_test {
namespace {

TEST(AreaAccess, StartUpReadsEveryOffsetOnceInOrderThroughTheWorkBuffer) {
    DovelRig r;
    r.dovel({"--displayall"});
    const auto reads = r.requests("5F01");
    ASSERT_EQ(reads.size(), 256u);
    for (int offset = 0; offset < 256; ++offset) {
        char dx[16];
        std::snprintf(dx, sizeof dx, "DX=%04X", offset);
        EXPECT_NE(reads[offset].find(dx), std::string::npos) << reads[offset];
        EXPECT_EQ(reads[offset].find("ES=0000"), std::string::npos) << "no work buffer";
        EXPECT_NE(reads[offset].find("-> CF=0"), std::string::npos);
    }
    EXPECT_TRUE(r.requests("5F04").empty()) << "a display stores nothing";
}

TEST(AreaAccess, EveryStoreIsOneWholeAreaWriteEvenWhenNothingChanged) {
    DovelRig r;
    r.dovel({"--wqpflag", "--wqpflag"});
    const auto writes = r.requests("5F04");
    ASSERT_EQ(writes.size(), 2u);
    for (const std::string& w : writes) {
        EXPECT_NE(w.find("CX=00FF"), std::string::npos) << w;
        EXPECT_NE(w.find("EDI=0000"), std::string::npos) << w;
        EXPECT_NE(w.find("ESI=0000"), std::string::npos) << w;
        EXPECT_NE(w.find("-> CF=0"), std::string::npos) << w;
    }
    EXPECT_EQ(writes[0].find("BX=1000 CX=00FF DX=1000"), std::string::npos)
        << "image and work buffer are different blocks";
}

// A type-ahead key that reached the menu would open a page and wait there for more keys.
TEST(AreaAccess, TypeAheadNeverReachesTheMenu) {
    for (const char* script : {"+2 Esc", "+Right Esc", "+a +b +c Esc"}) {
        DovelRig r;
        EXPECT_EQ(r.dovel({}, script).status, 0) << script;
    }
}

TEST(AreaAccess, AStoreThatAnswersZeroEverywhereGivesAZeroImageQuietly) {
    DovelRig r;
    r.machine().write_area(0, std::vector<uint8_t>(256, 0));
    const auto res = r.dovel({"--wqpflag"});
    EXPECT_EQ(res.console, ".Done!");
    auto expected = std::vector<uint8_t>(256, 0);
    expected[0xF6] = expected[0xF7] = 0x01;
    const auto area = r.machine().area();
    EXPECT_EQ(std::vector<uint8_t>(area.begin(), area.end()), expected);
}

TEST(AreaAccess, AFailedStartUpReadEndsTheProgramBeforeAnythingIsStored) {
    DovelRig r;
    r.set("fail.5F01", "86/1");
    const auto before = r.machine().area();
    const auto res = r.dovel({"--wserialnum", "NEW"});
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.console, "\nFail to read EEPROM data area at offset 00h! (error 86h)\n");
    EXPECT_TRUE(r.requests("5F04").empty());
    EXPECT_EQ(r.machine().area(), before);
}

TEST(AreaAccess, AFailedStoreIsReportedInsteadOfDone) {
    DovelRig r;
    r.set("fail.5F04", "03");
    const auto before = r.machine().area();
    const auto res = r.dovel({"--wserialnum", "NEW", "--wqpflag"});
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.console,
              "\nWriting Serial number......\nInput string is 'NEW'"
              "\nFail to write EEPROM data area! (error 03h)");
    EXPECT_EQ(r.requests("5F04").size(), 1u) << "the next switch is not performed";
    EXPECT_EQ(r.machine().area(), before);
}

TEST(AreaAccess, AFailedStoreInTheMenuWaitsForTheUser) {
    for (const char* keys : {"9 1 x", "3 Enter", "5 Enter"}) {
        DovelRig r;
        r.set("fail.5F04", "03");
        const auto before = r.machine().area();
        EXPECT_EQ(r.dovel({}, keys).status, kNoMoreKeys) << keys;
        EXPECT_EQ(r.rows(0, 5),
                  (std::vector<std::string>{"", "Fail to write EEPROM data area! (error 03h)", "",
                                            "Press any key to return to Main Menu:", ""}))
            << keys;
        EXPECT_EQ(r.machine().area(), before) << keys;
    }
}

// A refused store takes its change back out of the image: the pages show the store's content
// again, and the next store that succeeds (the Asset Tag page left unchanged with Enter)
// writes exactly that content.
TEST(AreaAccess, ARefusedChangeIsNeitherShownNorStoredLater) {
    struct Case {
        const char* change;  // keys of the refused change, back to the menu
        const char* page;    // the page that shows the changed value afterwards
        int row;
        const char* shown;
    };
    const Case cases[] = {
        {"3 \"TYPED12345\" Enter x", "3", 1, "SERIAL NUMBER       : [SN00000001]"},
        {"9 1 x x", "9", 4, "Current keyboard region is US"},
        {"M x x", "3", 1, "SERIAL NUMBER       : [SN00000001]"},
    };
    for (const Case& c : cases) {
        DovelRig r;
        r.poke(0x00, "SN00000001");
        r.poke(0x8F, {0x00});
        std::ofstream(r.dir() + "/ESCD.DAT", std::ios::binary) << std::string(256, 'Z');
        r.set("fail.5F04", "86/1");
        const auto before = r.machine().area();
        const std::string keys = std::string(c.change) + " 2 Enter " + c.page;
        EXPECT_EQ(r.dovel({}, keys).status, kNoMoreKeys) << keys;
        EXPECT_EQ(r.row(c.row), c.shown) << keys;
        const auto writes = r.requests("5F04");
        ASSERT_EQ(writes.size(), 2u) << keys;
        EXPECT_NE(writes[1].find("-> CF=0"), std::string::npos) << keys;
        EXPECT_EQ(r.machine().area(), before) << keys;
    }
}

// Platform code run on the rig's machine: the pause and the signature test on their own.
std::string g_signature;
int signature_probe(pc::Pc& pc, int, char**) {
    return dovel::rom_signature_matches(pc, g_signature) ? 1 : 0;
}
int pause_probe(pc::Pc& pc, int, char** argv) {
    pc.outb(0x61, static_cast<uint8_t>(std::stoi(argv[1], nullptr, 16)));
    dovel::timer_pause(pc, 100);
    return pc.inb(0x61);
}

TEST(AreaAccess, TheSignatureTestComparesThreeRomBytesOnly) {
    struct Case {
        const char* rom;
        const char* signature;
        int matches;
    } cases[] = {
        {"OS0", "OS0", 1}, {"OS0", "OS0X", 1},  // a fourth character takes no part
        {"OS0", "OS1", 0}, {"OS0", "0S0", 0},  {"MV2", "MV2", 1},
    };
    for (const Case& c : cases) {
        DovelRig r;
        r.signature(c.rom);
        g_signature = c.signature;
        EXPECT_EQ(r.run(signature_probe, "probe").status, c.matches) << c.rom << " " << c.signature;
    }
}

TEST(AreaAccess, APauseEndsWithTimerGateAndSpeakerDataClear) {
    for (const char* before : {"00", "01", "02", "03"}) {
        DovelRig r;
        const int after = r.run(pause_probe, "probe", {before}).status;
        EXPECT_EQ(after & 0x03, 0) << "port 61h was " << before;
        EXPECT_NE(r.trace().find("out 0043 b6"), std::string::npos);
    }
}

}  // namespace
}  // namespace dovel_test
