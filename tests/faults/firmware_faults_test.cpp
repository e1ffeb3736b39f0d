// Every firmware request kordu, kaldor and dovel make, failing with carry set and AH = 05h.
// For each: the tool's message, its exit status, and a machine left exactly as it was (the
// firmware refused, so no value, area byte or model-data byte may have changed).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dovel/dovel.h"
#include "kaldor/kaldor.h"
#include "kordu/kordu.h"
#include "tests/support/rig.h"

namespace {

struct Cell {
    const char* request;  // the fail.* selector
    const char* tool;
    const char* profile;
    std::vector<std::string> args;
    const char* keys;
    int status;
    const char* message;  // in the console or the error stream
};

pc::ProgramEntry entry(const std::string& tool) {
    if (tool == "kordu") return kordu::main;
    if (tool == "dovel") return dovel::main;
    return kaldor::main;
}

// kaldor reports a failed request as the command and AH in hex.
#define KALDOR(request, status, command, ...)                                                      \
    Cell {                                                                                         \
        request, "kaldor", "default", {__VA_ARGS__}, "", status, command " failed.  ErrorCode=0x5" \
    }

const Cell kCells[] = {
    {"9610.0098",
     "kordu",
     "default",
     {"/Wh", "10", "41"},
     "",
     1,
     "Get working buffer size failed, Error Code  5 !! \n"},
    {"9610.0298",
     "kordu",
     "default",
     {"/Wh", "10", "41"},
     "",
     1,
     "Read BIOS ROM Data failed, Error Code  5 !! \n"},
    {"9610.0198",
     "kordu",
     "default",
     {"/Wh", "10", "41"},
     "",
     1,
     "Update BIOS ROM Data failed, Error Code  5 !! \n"},
    {"9610.0198",
     "kordu",
     "default",
     {"/ZZ"},
     "",
     1,
     "Update BIOS ROM Data failed, Error Code  5 !! \n"},
    {"9611", "kordu", "kordu-tv", {}, "9 x q", 1, "Reset TV format failed, Error Code  5 !! \n"},

    KALDOR("E800", 5, "READ", "read", "id"),
    KALDOR("E819", 5, "READ", "read", "serial"),
    KALDOR("E819", 5, "CHECK", "check", "serial", "SN00000001"),
    KALDOR("E81A", 5, "WRITE", "write", "serial", "SN-NEW"),
    KALDOR("E81A", 5, "MODIFY", "modify", "serial", "SN-NEW"),
    KALDOR("D820", 5, "READ", "read", "asset"),
    KALDOR("D821", 5, "WRITE", "write", "asset", "TAG-NEW"),
    KALDOR("E830", 5, "READ", "read", "model"),
    KALDOR("E847", 5, "WRITE", "write", "model", "Model-New"),
    KALDOR("E845.0", 5, "READ", "read", "chanid"),
    KALDOR("E845.1", 5, "WRITE", "write", "chanid", "3"),
    KALDOR("E845.1", 5, "WRITE", "write", "wallpaper", "2"),
    KALDOR("E852.0", 5, "READ", "read", "mbsn"),
    KALDOR("E852.1", 5, "WRITE", "write", "mbsn", "MB-NEW"),
    KALDOR("E853.0", 5, "READ", "read", "sku"),
    KALDOR("E853.1", 5, "WRITE", "write", "sku", "SKU-NEW"),
    KALDOR("EA39.0", 5, "READ", "read", "tpm"),
    KALDOR("EA39.1", 5, "WRITE", "write", "tpm", "on"),
    // The VPro commands print their own result line and end with its code.
    {"E854.0", "kaldor", "default", {"read", "vpro"}, "", -1, ""},
    {"E854.1", "kaldor", "default", {"write", "vpro", "disable"}, "", -1, ""},
    {"E854.2", "kaldor", "default", {"write", "vpro", "lock"}, "", -1, ""},
    {"E854.3", "kaldor", "default", {"write", "vpro", "reset"}, "", -1, ""},
    {"E854.4", "kaldor", "default", {"reboot", "vpro"}, "", -1, ""},

    {"5F01",
     "dovel",
     "default",
     {"--wserialnum", "NEW"},
     "",
     1,
     "Fail to read EEPROM data area at offset 00h! (error 05h)"},
    {"5F04",
     "dovel",
     "default",
     {"--wserialnum", "NEW"},
     "",
     1,
     "Fail to write EEPROM data area! (error 05h)"},
    // The menu shows the failure and goes on; its exit status carries no meaning.
    {"5F04",
     "dovel",
     "default",
     {},
     "3 \"NEW\" Enter x Esc",
     0,
     "Fail to write EEPROM data area! (error 05h)"},
};

void PrintTo(const Cell& c, std::ostream* os) {
    *os << c.tool;
    for (const auto& a : c.args) *os << ' ' << a;
    if (*c.keys) *os << " keys " << c.keys;
    *os << " with fail." << c.request << "=05";
}

std::string cell_name(const ::testing::TestParamInfo<Cell>& info) {
    std::string name = std::string(info.param.tool) + "_" + info.param.request;
    for (const auto& a : info.param.args) name += "_" + a;
    if (*info.param.keys) name += "_menu";
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + std::to_string(info.index);
}

class FirmwareFault : public ::testing::TestWithParam<Cell> {};

TEST_P(FirmwareFault, IsReportedAndChangesNothing) {
    const Cell& c = GetParam();
    rig::Rig r(c.profile);
    r.set(std::string("fail.") + c.request, "05");
    if (*c.keys) r.keys(c.keys);
    const auto area = r.machine().area();
    const auto properties = r.machine().properties();
    const auto model = r.machine().blob("model");

    const auto res = r.run(entry(c.tool), c.tool, c.args);
    if (c.status >= 0) {
        EXPECT_EQ(res.status, c.status);
    } else {
        EXPECT_NE(res.status, 0);
    }
    EXPECT_NE((res.console + res.err).find(c.message), std::string::npos) << res.console << res.err;
    EXPECT_EQ(res.out.find("done."), std::string::npos) << res.out;
    EXPECT_EQ(r.machine().area(), area);
    EXPECT_EQ(r.machine().properties(), properties);
    EXPECT_EQ(r.machine().blob("model"), model);
    // The request really was made and refused.
    EXPECT_NE(r.trace().find("-> CF=1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Matrix, FirmwareFault, ::testing::ValuesIn(kCells), cell_name);

// A counter the firmware keeps never makes a request fail: at its largest value it stays there.
TEST(FirmwareCounters, TvFormatResetAtTheCountersLargestValueSucceeds) {
    rig::Rig r("kordu-tv");
    r.set("model.tv_resets", "FFFFFF");
    r.keys("9 x q");
    const auto res = r.run(kordu::main, "kordu");
    EXPECT_EQ(res.status, 0) << res.err;
    EXPECT_NE(res.console.find("Reset TV Format Succeed!"), std::string::npos) << res.console;
    EXPECT_EQ(r.machine().get("model.tv_resets"), "FFFFFF");
}

}  // namespace
