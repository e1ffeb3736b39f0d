// One run: banner, usage, dispatch, the final report on the right stream and the exit code.
#include "tests/kaldor/kaldor_rig.h"

namespace {

using kaldor_test::Kaldor;
using kaldor_test::kBanner;

const std::string kUsage =
    "\n"
    "Usage: KALDOR.EXE [CMD] [TYPE] {string}\n"
    "CMD    = READ/WRITE/CHECK/MODIFY/GENERATE   (REQUIRED)\n"
    "TYPE   = SERIAL/ASSET/MODEL/ID/SKU/CHANID/WALLPAPER     (REQUIRED)\n"
    "string = serial number/asset tag/model name/id/sku number/mb serial/channel id/"
    "wallpaper/...\n"
    "         file name/descriptor_state/mgmt_engine_state/...\n"
    "         override_status (string parameter is optional if CMD=READ)\n"
    "\n"
    "Example: KALDOR read serial\n"
    "KALDOR write model LM3100\n"
    "KALDOR modify asset 6622HVS3P025\n"
    "KALDOR write SKU [sku number]\n"
    "KALDOR read SKU\n"
    "KALDOR write CHANID [id]\n"
    "KALDOR read CHANID\n"
    "KALDOR write WALLPAPER [wallpaper id]\n"
    "KALDOR read WALLPAPER\n"
    "KALDOR generate serial A:\\SN.TXT\n";

// Stops before the checksum digits, so the comparison does not depend on their value.
const std::string kSerialLine = "Serial Tag: size=10 number=SN00000001 checksum=0x";

TEST_F(Kaldor, NoArgumentShowsBannerAndUsage) {
    auto res = run({});
    // Usage counts as a failure by its exit code, yet it is printed on the output stream and the
    // error stream stays empty.
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.out, kBanner + kUsage);
    EXPECT_EQ(res.err, "");
    EXPECT_EQ(requests("E8"), 0);
}

TEST_F(Kaldor, AnUnknownWordReadsTheSerialNumber) {
    // The first element is spelled out as a vector because the list's element type is deduced from
    // it. The other two show that case does not matter and that an extra word changes nothing.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"hello"}, {"READ", "Serial"}, {"read", "SERIAL", "system"}}) {
        auto res = run(args);
        EXPECT_EQ(res.status, 0);
        EXPECT_EQ(res.out.substr(0, kBanner.size() + kSerialLine.size()), kBanner + kSerialLine);
        EXPECT_TRUE(res.out.ends_with("\ndone.\n")) << res.out;
        EXPECT_EQ(res.err, "");
    }
}

TEST_F(Kaldor, TheLastCommandTokenWins) {
    // The later read replaces write, so the model is shown and keeps its value.
    auto res = run({"write", "model", "read"});
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out, kBanner + "Model Tag: Lumara 3100\ndone.\n");
    EXPECT_EQ(get("asset.model"), "Lumara 3100");
}

TEST_F(Kaldor, RebootOfAnythingButVProDoesNothing) {
    auto res = run({"reboot", "serial"});
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out, kBanner + "done.\n");
    EXPECT_EQ(requests("E8"), 0);
}

TEST_F(Kaldor, FailureReportSpellsTheCommandAndShowsTheText) {
    set("fail.E847", "86");
    // The command is typed in mixed case and reported in capitals, while the text is repeated as
    // typed.
    auto res = run({"Write", "Model", "LM9"});
    EXPECT_EQ(res.status, 0x86);
    EXPECT_EQ(res.out, kBanner);
    EXPECT_EQ(res.err, "WRITE failed.  ErrorCode=0x86\nLM9\n");
    EXPECT_EQ(get("asset.model"), "Lumara 3100");
}

TEST_F(Kaldor, NegativeStatusShowsAsItsWordAndExitsWithItsLowByte) {
    // The machine holds SN00000001, so the check fails with a negative status, printed as the
    // 16-bit word ffff and cut to its low byte, 255, as an exit code.
    auto res = run({"check", "serial", "SN00000002"});
    EXPECT_EQ(res.status, 255);
    EXPECT_EQ(res.err, "CHECK failed.  ErrorCode=0xffff\nSN00000002\n");
}

TEST_F(Kaldor, ExitCodeIsTheLowByteOfTheFirmwareCode) {
    set("fail.E800", "1F");
    auto res = run({"read", "id", "x"});
    EXPECT_EQ(res.status, 0x1F);
    EXPECT_EQ(res.err, "READ failed.  ErrorCode=0x1f\nx\n");
}

// Requests run with the program's data segment, where its buffers lie; only the model
// read, the VPro status read and the VPro commit enter with ES = DS = 0.
TEST_F(Kaldor, RequestsCarryTheProgramsDataSegment) {
    // "DS=xxxx ES=xxxx" on entry of the first request whose registers start with `request`.
    auto entry_segments = [&](std::string_view request) {
        const std::string t = rig_.trace();
        size_t at = t.find("int 15 " + std::string(request));
        if (at == std::string::npos) return std::string("no request");
        // A trace line gives the registers twice, before and after the arrow. The first DS= behind
        // the request is the entry value, and cutting at the arrow keeps the exit values out.
        size_t ds = t.find("DS=", at);
        return t.substr(ds, t.find(" -> ", ds) - ds);
    };
    ASSERT_EQ(run({"read", "serial"}).status, 0);
    const std::string program = entry_segments("AX=E819");
    // If the request was not traced, the helper returns the words "no request", and their first
    // seven characters would become the reference for the cases below; the test stops here
    // instead.
    ASSERT_TRUE(program.starts_with("DS=")) << program;
    const std::string program_ds = program.substr(0, 7);
    // With a program segment of 0 the two forms could not be told apart.
    EXPECT_NE(program_ds, "DS=0000");

    struct Case {
        std::vector<std::string> args;
        const char* request;
        // True where the request enters with DS and ES both 0.
        bool segment_form;
    };
    // One "write vpro lock" makes two requests told apart by BX: 0002 carries the program's
    // segment, 0000 enters with zeros.
    const Case kCases[] = {
        {{"read", "chanid"}, "AX=E845", false},
        {{"write", "wallpaper", "7"}, "AX=E845 BX=0701", false},
        {{"read", "id"}, "AX=E800", false},
        {{"read", "tpm"}, "AX=EA39", false},
        {{"write", "model", "X"}, "AX=E847", false},
        {{"write", "asset", "A1"}, "AX=D821", false},
        {{"read", "sku"}, "AX=E853", false},
        {{"write", "vpro", "lock"}, "AX=E854 BX=0002", false},
        {{"write", "vpro", "lock"}, "AX=E854 BX=0000", true},
        {{"read", "model"}, "AX=E830", true},
        {{"reboot", "vpro"}, "AX=E854 BX=0004", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.request);
        // The exit status is not looked at. A request that was never made still fails the case,
        // since "no request" matches neither form.
        run(c.args);
        const std::string seen = entry_segments(c.request);
        if (c.segment_form) {
            EXPECT_EQ(seen, "DS=0000 ES=0000");
        } else {
            EXPECT_TRUE(seen.starts_with(program_ds)) << seen;
        }
    }
}

}  // namespace
