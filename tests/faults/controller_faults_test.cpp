// Every fault of the embedded controller against every tesskar operation that writes the
// store. Each row runs the operation twice: once on a sound controller (what the operation
// means to write) and once with the fault. The faulty run must say what happened (message and
// exit status) and leave the store exactly as the fault lets it: a byte the tool reports as
// written is in the store, and no byte changes that the fault kept back.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tesskar/ec_eeprom.h"
#include "tesskar/tesskar.h"
#include "tests/support/rig.h"
#include "tests/tesskar/tesskar_rig.h"

namespace {

// The tesskar tests' small loop bounds, with three write attempts: a silent controller
// costs a few hundred polls, not hours.
constexpr tesskar::EcLimits kTestLimits = [] {
    tesskar::EcLimits limits = tesskar_test::kSmallLimits;
    limits.write_attempts = 3;
    return limits;
}();

struct Operation {
    const char* name;
    std::vector<std::string> args;
    const char* keys;
    uint8_t stuck;  // a byte the operation writes, for stick=OFF
    int ok_status, failed_status;
    const char* success_only;   // shown only when every byte held ("" : none)
    const char* failure_shown;  // shown when a byte did not hold
};

const Operation kOperations[] = {
    {"field page save",
     {},
     "2 T Enter Enter Esc",
     0xB0,
     1,
     1,
     "Write successfully........",
     "Write failed.............."},
    {"/WZ", {"/WZ"}, "", 0x00, 0, 3, "", "write error status:"},
    {"/WF", {"/WF"}, "", 0x00, 0, 3, "", "write error status:"},
    {"/WC",
     {"/WC", "40", "44", "Hello"},
     "",
     0x41,
     0,
     3,
     "Write successfully byte number : 5 ",
     "        FAIL"},
    {"/WH",
     {"/WH", "10", "12", "0A0B0C"},
     "",
     0x11,
     0,
     3,
     "Write successfully byte number : 3 ",
     "        FAIL"},
    {"/load", {"/load"}, "Enter", 0x00, 0, 3, "", "write error status:"},
};

// What a fault lets through to the store, and whether the tool can see that it did.
enum class Effect {
    all_kept,      // every byte is written and confirmed
    none_kept,     // no byte is written; every one is reported
    stuck_byte,    // all but the stuck byte; that one is reported
    kept_unheard,  // the controller keeps every byte but its answers come too late to count
};

struct Fault {
    const char* value;
    Effect effect;
};

const Fault kFaults[] = {
    {"none", Effect::all_kept},
    {"late=3", Effect::all_kept},    // within the wait
    {"resend=2", Effect::all_kept},  // within the sends of one exchange
    {"no-answer", Effect::none_kept},
    {"status=05", Effect::none_kept},
    {"resend=FFFFFFFF", Effect::none_kept},
    {"stick=", Effect::stuck_byte},       // completed with the operation's byte
    {"late=1000", Effect::kept_unheard},  // beyond the whole wait
};

const char* kSheet =
    "StartAddress    [00H]\r\nEndAddress      [09H]\r\nContentType     [CHAR]\r\n"
    "Content         [LOADED0001]\r\n\r\n"
    "StartAddress    [98H]\r\nEndAddress      [9FH]\r\nContentType     [HEX]\r\n"
    "Content         [0011223344556677]\r\n";

struct Cell {
    Operation op;
    Fault fault;
};

void PrintTo(const Cell& c, std::ostream* os) {
    *os << c.op.name << " with ec.fault=" << c.fault.value;
}

std::string cell_name(const ::testing::TestParamInfo<Cell>& info) {
    std::string name = std::string(info.param.op.name) + "_" + info.param.fault.value;
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

struct Outcome {
    rig::RunResult result;
    vnotebook::Area before, after;
};

Outcome run(const Operation& op, const std::string& fault) {
    rig::Rig r;
    r.machine().write_area(0x40, std::vector<uint8_t>(5, 0x2D));  // not the bytes /WC writes
    if (fault != "none") r.set("ec.fault", fault);
    std::ofstream(r.dir() + "/eeprom.txt", std::ios::binary) << kSheet;
    if (*op.keys) r.keys(op.keys);
    Outcome o;
    o.before = r.machine().area();
    o.result = r.run(tesskar::main, "tesskar", op.args);
    o.after = r.machine().area();
    return o;
}

class ControllerFault : public ::testing::TestWithParam<Cell> {};

TEST_P(ControllerFault, ReportsWhatTheStoreHolds) {
    tesskar_test::ShrunkLimits limits(kTestLimits);
    const auto& [op, fault] = GetParam();
    const Outcome sound = run(op, "none");
    ASSERT_NE(sound.after, sound.before) << "the operation writes nothing";
    ASSERT_NE(sound.before[op.stuck], sound.after[op.stuck]) << "the stuck byte is not written";

    char stick[16];
    std::snprintf(stick, sizeof stick, "stick=%02X", op.stuck);
    const std::string value = fault.effect == Effect::stuck_byte ? stick : fault.value;
    const Outcome o = run(op, value);
    const std::string& console = o.result.console;

    vnotebook::Area expected = sound.after;
    if (fault.effect == Effect::none_kept) expected = o.before;
    if (fault.effect == Effect::stuck_byte) expected[op.stuck] = o.before[op.stuck];
    EXPECT_EQ(o.after, expected);

    if (fault.effect == Effect::all_kept) {
        EXPECT_EQ(o.result.status, op.ok_status);
        EXPECT_EQ(console.find("write error status:"), std::string::npos) << console;
        if (*op.success_only) {
            EXPECT_NE(console.find(op.success_only), std::string::npos);
        }
        EXPECT_EQ(console.find(op.failure_shown), std::string::npos) << console;
    } else {
        EXPECT_EQ(o.result.status, op.failed_status);
        EXPECT_NE(console.find("write error status:"), std::string::npos) << console;
        EXPECT_NE(console.find(op.failure_shown), std::string::npos) << console;
        if (*op.success_only) {
            EXPECT_EQ(console.find(op.success_only), std::string::npos);
        }
    }
}

std::vector<Cell> cells() {
    std::vector<Cell> all;
    for (const auto& op : kOperations)
        for (const auto& fault : kFaults) all.push_back({op, fault});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Matrix, ControllerFault, ::testing::ValuesIn(cells()), cell_name);

// With the design's bounds, a controller slower than a run's first wait (about a million
// polls, well within the whole wait): its late answer belongs to its own exchange and is never
// taken for the next one's, and a byte it stored is not reported as failed.
TEST(SlowController, LateAnswerIsNeverTakenForTheNextExchange) {
    struct Case {
        std::vector<std::string> args;
        const char* console;  // nullptr: not looked at
        std::vector<std::pair<uint8_t, uint8_t>> stored;
    };
    const Case cases[] = {
        {{"/RD", "00", "01"}, "0x00 : 53 (S)\n0x01 : 4E (N)\n", {}},
        {{"/WH", "10", "12", "0A0B0C"}, nullptr, {{0x10, 0x0A}, {0x11, 0x0B}, {0x12, 0x0C}}},
    };
    for (const Case& c : cases) {
        rig::Rig r;
        r.set("ec.fault", "late=100000");
        const auto res = r.run(tesskar::main, "tesskar", c.args);
        EXPECT_EQ(res.status, 0) << c.args[0] << res.console;
        if (c.console) {
            EXPECT_EQ(res.console, c.console);
        }
        EXPECT_EQ(res.console.find("FAIL"), std::string::npos) << res.console;
        EXPECT_EQ(res.console.find("write error status:"), std::string::npos) << res.console;
        for (const auto& [offset, value] : c.stored)
            EXPECT_EQ(r.machine().area_byte(offset), value);
    }
}

}  // namespace
