// The load sequence: size query, working buffer, read, signature scan; the failure messages
// of each model-data call; the BIOS image patch.
#include "kordu/model_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "kordu/kordu.h"
#include "tests/kordu/kordu_rig.h"
#include "tests/pc/fake_platform.h"

namespace {

using rig::body;
using rig::body_entry;

// Holds the two results by value, because the ModelData object lives inside the body and is gone
// by the time a test looks at them.
struct Loaded {
    uint32_t bufsize = 0;
    uint32_t signature_offset = 0;
};

// Runs the load sequence on a machine with this geometry; nullopt when the program ended.
std::optional<Loaded> load(rig::Rig& r, int* status = nullptr) {
    // Stays empty unless initial_action() returns. When that call ends the program, the assignment
    // after it is never reached, and this is how a test tells the two outcomes apart.
    std::optional<Loaded> loaded;
    // The lambda captures locals of this call by reference, so it is good for the run below and no
    // longer. Every later run with body_entry needs its own assignment to body first.
    body = [&](pc::Pc& pc) {
        kordu::ModelData md(pc);
        md.initial_action();
        loaded = Loaded{md.bufsize(), md.signature_offset()};
    };
    auto res = r.run(body_entry, "kordu");
    if (status) *status = res.status;
    return loaded;
}

// One layout of the model data. The size and the signature positions are hex text as the rig's
// settings take them, and the positions count from the start of the model data, not of the working
// buffer.
struct Geometry {
    const char* name;
    const char* size;
    const char* signature;
    // Equals the signature position plus 110h: 10h for the header in front of the data and 100h
    // from the signature to the area. A position of 400h gives 510h. Empty means that the scan
    // must fail.
    std::optional<uint32_t> signature_offset;  // working-buffer offset of area 00h
};

class SignatureScan : public testing::TestWithParam<Geometry> {};

TEST_P(SignatureScan, FindsTheAreaOrEndsWithTheMessage) {
    const Geometry& g = GetParam();
    rig::Rig r;
    r.set("model.size", g.size);
    r.set("model.signature", g.signature);
    // Starts at a value the run is not expected to return, so that the 1 checked below must come
    // from the run itself.
    int status = -1;
    auto loaded = load(r, &status);
    if (g.signature_offset) {
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->signature_offset, *g.signature_offset);
    } else {
        EXPECT_FALSE(loaded);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(r.row(2), "ERROR:Can not find \"A!KA\", program exit...");
        EXPECT_EQ(r.screen().cursor_row(), 2);  // no line feed follows
    }
}

// The limits in buffer terms: position 7FEFh lies at 7FFFh, the last offset scanned, and 7FF0h
// lies at 8000h, one too far. For the fit, size 600h puts the end of the data at 610h. A signature
// at 400h lies at 410h and needs 200h bytes, which ends exactly there, while 401h would end at
// 611h and is refused although the buffer itself is 620h long.
INSTANTIATE_TEST_SUITE_P(
    Geometries, SignatureScan,
    testing::Values(
        // A size of 0 leaves a 32-byte buffer: only offsets 16-27 are scanned.
        Geometry{"size_zero", "0", "0", std::nullopt},
        Geometry{"right_behind_header", "2000", "0", 0x110},
        Geometry{"lowest_of_two", "2000", "900,400", 0x510},
        Geometry{"none", "2000", "none", std::nullopt},
        Geometry{"last_scanned_offset", "9000", "7FEF", 0x80FF},
        Geometry{"beyond_scan_limit", "9000", "7FF0", std::nullopt},
        // The area must fit in the buffer: 512 bytes from the signature to its end.
        Geometry{"area_just_fits", "600", "400", 0x510},
        Geometry{"area_would_overrun", "600", "401", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The size setting is read as hex, so 1234h of data must give 1254h.
TEST(ModelData, WorkingBufferIsTheModelDataPlus32Bytes) {
    rig::Rig r;
    r.set("model.size", "1234");
    auto loaded = load(r);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->bufsize, 0x1234u + 32);
}

TEST(ModelData, BufferBeyondOneSegmentIsAnAllocationFailure) {
    rig::Rig r;
    r.set("model.size", "FFE1");  // 10001h bytes with the 32 of the header
    int status = -1;
    EXPECT_FALSE(load(r, &status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(r.row(2), "ERROR: Memory allocation fail!! program exit...");
    // No read call may appear in the trace: the failure has to come after the size is known and
    // before anything is read into a buffer that was never obtained.
    EXPECT_EQ(kordu_test::count(r.trace(), "BX=0298"), 0);
}

TEST(ModelData, LoadSendsTheHeaderThenReadsIntoTheWorkingBuffer) {
    rig::Rig r;
    // The result is dropped on purpose, as this test looks at the trace of interrupt calls and not
    // at what the scan found.
    load(r);
    const std::string& t = r.trace();
    size_t size_query = t.find("int 15 AX=9610 BX=0098 CX=");
    size_t read = t.find("int 15 AX=9610 BX=0298 CX=");
    ASSERT_NE(size_query, std::string::npos);
    ASSERT_NE(read, std::string::npos);
    // Positions in the trace text stand for the order of the calls, so a smaller position means an
    // earlier call.
    EXPECT_LT(size_query, read);
    // The size query gets the header at offset 0; ES and DS are never filled in.
    EXPECT_NE(t.find("DX=0000 SI=0000 DI=0000 DS=0000 ES=0000", size_query), std::string::npos);
}

// A firmware that keeps the bytes it is handed with the size query and refuses the query, so
// the run ends there.
struct SizeQueryRecorder : pctest::FakeHardware {
    // Stays empty if the size query never arrives, which makes the comparison in the test fail
    // instead of passing unnoticed.
    std::vector<uint8_t> request;
    void int15(pc::Regs& regs, pc::Memory& memory) override {
        if (regs.a.x() == 0x9610 && regs.b.x() == 0x0098) {
            // The vector is sized first because its length decides how many bytes the memory read
            // copies.
            request.resize(16);
            // CX holds the segment and DX the offset of the header. The bytes are copied during
            // the call, since the test compares them after the program has ended.
            memory.read(pc::FarPtr{regs.c.x(), regs.d.x()}.linear(), request);
        }
        // Set for every INT 15h call, not just the size query. Carry is the usual sign of failure
        // for this interrupt.
        regs.carry = true;
    }
};

// Builds the machine by hand instead of through the rig, so that its own firmware can answer the
// calls. The expected status of 1 follows from the refused query.
TEST(ModelData, SizeQueryHandsTheRequestHeaderAtCxDx) {
    SizeQueryRecorder firmware;
    pctest::FakeHost host;
    pc::Pc pc(firmware, host);
    char name[] = "kordu";
    // The list ends with a null pointer as argv does in C, and the count of 1 passed below leaves
    // that pointer out.
    char* argv[] = {name, nullptr};
    body = [](pc::Pc& p) { kordu::ModelData(p).initial_action(); };
    EXPECT_EQ(pc::run_program(pc, body_entry, 1, argv), 1);
    EXPECT_EQ(firmware.request,
              (std::vector<uint8_t>{0x41, 0x21, 0x4B, 0x41, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

// One model-data call made to fail. The fault names it by its AX and BX values, and the arguments
// pick a command line that reaches that call.
struct CallFailure {
    const char* name;
    const char* fault;
    std::vector<std::string> args;
    int message_row;  // 0: the screen was never cleared (no banner)
    const char* message;
};

class ModelDataFailure : public testing::TestWithParam<CallFailure> {};

TEST_P(ModelDataFailure, PrintsItsMessageAndEndsWithFailure) {
    const CallFailure& c = GetParam();
    rig::Rig r;
    // The first letter of the case name chooses the error code, so renaming a case can change what
    // it tests. "size" gets the one-digit code 5, which shows that the message pads it to two
    // places; the others get A3.
    r.set(std::string("fail.") + c.fault, c.name[0] == 's' ? "5" : "A3");
    auto before = r.machine().area();
    auto res = r.run(kordu::main, "kordu", c.args);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(r.row(c.message_row), c.message);
    if (c.message_row == 2) {
        EXPECT_EQ(r.row(0).substr(0, 32), " ****************************** ");
    }
    // The area must be unchanged even in the update case, where the failing call is the one that
    // would have stored it.
    EXPECT_EQ(r.machine().area(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ModelDataFailure,
    testing::Values(
        CallFailure{
            "size", "9610.0098", {"/D"}, 0, "Get working buffer size failed, Error Code  5 !!"},
        CallFailure{"read", "9610.0298", {"/D"}, 2, "Read BIOS ROM Data failed, Error Code A3 !!"},
        CallFailure{
            "update", "9610.0198", {"/FF"}, 2, "Update BIOS ROM Data failed, Error Code A3 !!"}),
    [](const auto& info) { return std::string(info.param.name); });

class BiosImage : public testing::Test {
  protected:
    // The tests pass the bare file name to the program, which therefore has to find it in the
    // rig's own directory.
    std::string path() const { return r.dir() + "/BIOS.ROM"; }
    rig::Rig r;
};

TEST_F(BiosImage, PatchWritesExactlyTheAreaAt10100h) {
    std::string original(0x10300, '\xEE');
    // Replaces the filler with a running pattern, so that neighbouring bytes differ and data moved
    // by a few bytes shows up. The image ends at 10300h, 100h past the end of the area, which
    // leaves bytes on both sides to check.
    for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<char>(i * 13);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program opens it.
    std::ofstream(path(), std::ios::binary) << original;
    auto res = r.run(kordu::main, "kordu", {"/uwph", "BIOS.ROM"});
    EXPECT_EQ(res.status, 0);
    std::ifstream in(path(), std::ios::binary);
    std::string patched((std::istreambuf_iterator<char>(in)), {});
    // Must stop the test on a mismatch: substr throws when its start lies beyond the end of a
    // shorter string.
    ASSERT_EQ(patched.size(), original.size());
    auto area = r.machine().area();
    EXPECT_EQ(patched.substr(0, 0x10100), original.substr(0, 0x10100));
    EXPECT_EQ(patched.substr(0x10100, 0x100), std::string(area.begin(), area.end()));
    EXPECT_EQ(patched.substr(0x10200), original.substr(0x10200));
    // The patch goes to the file alone, and the machine's own ROM gets no store.
    EXPECT_EQ(kordu_test::stores(r), 0);
}

// Also covers the option in its other letter case. The /n at the end of the message is two visible
// characters, not a line feed, and the status stays 0 although nothing was patched.
TEST_F(BiosImage, MissingFileIsReportedAndTheRunStillSucceeds) {
    auto res = r.run(kordu::main, "kordu", {"/Uwph", "NONE.ROM"});
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(r.row(2), " Can not open the file !! /n");
    EXPECT_FALSE(std::filesystem::exists(path()));
}

}  // namespace
