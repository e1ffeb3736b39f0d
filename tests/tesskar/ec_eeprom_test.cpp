// Store access through the embedded controller: the exact port exchange, retries, and the
// bracket of masked interrupts and disabled keyboard interfaces on every path.
#include "tesskar/ec_eeprom.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include "tests/support/case_name.h"
#include "tests/tesskar/tesskar_rig.h"

namespace {

using namespace tesskar_test;

// One program run of store operations, in order, as a tool would make them.
struct Exchange {
    bool write;
    uint16_t offset;
    uint8_t value;
};

std::vector<Exchange> g_exchanges;
std::vector<uint8_t> g_results;
uint8_t g_result;  // of the last exchange

int exchanges_entry(pc::Pc& pc, int, char**) {
    tesskar::reset_controller_presence();
    g_results.clear();
    for (const Exchange& e : g_exchanges) {
        g_results.push_back(e.write ? tesskar::eeprom_write_byte(pc, e.offset, e.value)
                                    : tesskar::eeprom_read_byte(pc, e.offset));
    }
    g_result = g_results.back();
    return 0;
}

rig::RunResult run_exchanges(rig::Rig& r, std::vector<Exchange> exchanges) {
    g_exchanges = std::move(exchanges);
    return r.run(exchanges_entry, "exchanges");
}

uint8_t read_byte(rig::Rig& r, uint16_t offset) {
    run_exchanges(r, {{false, offset, 0}});
    return g_result;
}

rig::RunResult write_byte(rig::Rig& r, uint16_t offset, uint8_t value) {
    return run_exchanges(r, {{true, offset, value}});
}

const std::vector<std::string> kQuiesce = {"cli", "poll 0064", "out 0064 ad", "poll 0064",
                                           "out 0064 a7"};
const std::vector<std::string> kRestore = {"poll 0064", "out 0064 a8", "poll 0064", "out 0064 ae",
                                           "sti"};

std::vector<std::string> bracket(std::vector<std::string> inner) {
    std::vector<std::string> all = kQuiesce;
    all.insert(all.end(), inner.begin(), inner.end());
    all.insert(all.end(), kRestore.begin(), kRestore.end());
    return all;
}

TEST(EcEeprom, ReadIsOneBracketedExchange) {
    rig::Rig r;
    r.machine().write_area_byte(0x10, 0x41);
    EXPECT_EQ(read_byte(r, 0x110), 0x41);  // only the low 8 bits of the offset go out
    EXPECT_EQ(port_events(r.trace()), bracket({
                                          "poll 0066",
                                          "in 0062 ff",  // flush: nothing drives it yet
                                          "poll 0066",
                                          "out 0066 4e",
                                          "poll 0066",
                                          "out 0062 10",
                                          "poll 0066",
                                          "in 0062 41",
                                          "out 00ed 00 (x200)",
                                      }));
}

TEST(EcEeprom, WriteIsSentThenReadBack) {
    rig::Rig r;
    const auto res = write_byte(r, 0x20, 0x5A);
    EXPECT_EQ(g_result, 0);
    EXPECT_EQ(r.machine().area_byte(0x20), 0x5A);
    EXPECT_EQ(res.console, "");
    EXPECT_EQ(port_events(r.trace()),
              bracket({
                  "poll 0066",          "in 0062 ff",  // flush: nothing drives it yet
                  "poll 0066",          "out 0066 4d", "poll 0066",          "out 0062 20",
                  "poll 0066",          "out 0062 5a", "poll 0066",          "in 0062 00",
                  "out 00ed 00 (x200)", "poll 0066",   "in 0062 00",  // flush before the read-back
                  "poll 0066",          "out 0066 4e", "poll 0066",          "out 0062 20",
                  "poll 0066",          "in 0062 5a",  "out 00ed 00 (x200)",
              }));
}

TEST(EcEeprom, StoredFeIsReadThreeTimesAndReturned) {
    rig::Rig r;
    r.machine().write_area_byte(0x30, 0xFE);
    EXPECT_EQ(read_byte(r, 0x30), 0xFE);
    // The whole exchange: a fourth read of the data port would hide in a comparison of its end.
    EXPECT_EQ(port_events(r.trace()), bracket({
                                          "poll 0066",
                                          "in 0062 ff",
                                          "poll 0066",
                                          "out 0066 4e",
                                          "poll 0066",
                                          "out 0062 30",
                                          "poll 0066",
                                          "in 0062 fe",
                                          "out 00ed 00 (x100)",
                                          "in 0062 fe",
                                          "out 00ed 00 (x100)",
                                          "in 0062 fe",
                                          "out 00ed 00 (x300)",
                                      }));

    const auto res = write_byte(r, 0x31, 0xFE);
    EXPECT_EQ(g_result, 0);
    EXPECT_EQ(res.console, "");
    EXPECT_EQ(r.machine().area_byte(0x31), 0xFE);
}

size_t count(const std::vector<std::string>& events, const std::string& e) {
    return std::count(events.begin(), events.end(), e);
}

TEST(EcEeprom, ResendAnswersAreSentAgainWithoutReadBack) {
    rig::Rig r;
    r.set("ec.fault", "resend=2");
    write_byte(r, 0x40, 0x33);
    EXPECT_EQ(g_result, 0);
    EXPECT_EQ(r.machine().area_byte(0x40), 0x33);
    const auto events = port_events(r.trace());
    EXPECT_EQ(count(events, "out 0066 4d"), 3u);
    EXPECT_EQ(count(events, "out 0066 4e"), 1u);
}

struct FailedWrite {
    const char* fault;
    uint8_t stored;  // what the store held before
    const char* message;
    size_t sends, read_backs;  // with the small limits: 5 attempts, 4 sends each
};

class EcEepromFailure : public ::testing::TestWithParam<FailedWrite> {};

TEST_P(EcEepromFailure, GivesUpWithTheLastStatusAndRestoresTheKeyboard) {
    const FailedWrite& c = GetParam();
    ShrunkLimits limits(kSmallLimits);
    rig::Rig r;
    r.machine().write_area_byte(0x10, c.stored);
    r.set("ec.fault", c.fault);
    const auto res = write_byte(r, 0x10, 0x42);
    EXPECT_EQ(g_result, tesskar::kWriteFailed);
    EXPECT_EQ(res.console, c.message);
    const auto events = port_events(r.trace());
    EXPECT_EQ(count(events, "out 0066 4d"), c.sends);
    EXPECT_EQ(count(events, "out 0066 4e"), c.read_backs);
    EXPECT_EQ(std::vector<std::string>(events.end() - kRestore.size(), events.end()), kRestore);
    EXPECT_EQ(count(events, "cli"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, EcEepromFailure,
    ::testing::Values(
        // Not accepted: no read-back, the status is printed as a signed byte in 16 bits.
        FailedWrite{"status=05", 0x00, "\nwrite error status:5", 5, 0},
        FailedWrite{"status=85", 0x00, "\nwrite error status:ff85", 5, 0},
        // Resend for ever: every attempt spends all its sends.
        FailedWrite{"resend=FFFF", 0x00, "\nwrite error status:fffe", 20, 0},
        // Acknowledged but not kept: the number is the byte read back.
        FailedWrite{"stick=10", 0x41, "\nwrite error status:41", 5, 5}),
    [](const auto& info) { return rig::case_name(info.param.fault); });

// How many status polls each answer wait made: those between the last byte an exchange sends
// and its read of the data port.
std::vector<uint64_t> answer_polls(const std::string& trace) {
    std::vector<uint64_t> waits;
    bool waiting = false;  // between an exchange's last byte sent and its data-port read
    uint64_t polls = 0;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const std::string event = line.substr(line.find(' ') + 1);
        const size_t times = event.find(" (x");
        const uint64_t n = times == std::string::npos ? 1 : std::stoull(event.substr(times + 3));
        if (event.rfind("out 0062", 0) == 0 || event.rfind("out 0066", 0) == 0) {
            waiting = true;
            polls = 0;
        } else if (waiting && event.rfind("in 0066", 0) == 0) {
            polls += n;
        } else if (waiting && event.rfind("in 0062", 0) == 0) {
            waits.push_back(polls);
            waiting = false;
        }
    }
    return waits;
}

constexpr uint64_t kWholeWait = 6 * 8;  // kSmallLimits: 6 calls of 8 polls

struct SilentRun {
    const char* name;
    const char* fault;
    int first_answer_waits;
    std::vector<Exchange> exchanges;
    std::vector<uint64_t> polls;  // of each answer wait, in order
    const char* console;
};

class EcEepromSilent : public ::testing::TestWithParam<SilentRun> {};

// Once a wait has run out the controller is taken as absent for the rest of the run: each
// later wait polls once, and a write gives up after its first unanswered exchange.
TEST_P(EcEepromSilent, LaterWaitsPollOnceAndAWriteStopsAtItsFirstUnansweredExchange) {
    const SilentRun& c = GetParam();
    tesskar::EcLimits small = kSmallLimits;
    small.first_answer_waits = c.first_answer_waits;
    ShrunkLimits limits(small);
    rig::Rig r;
    r.set("ec.fault", c.fault);
    r.machine().write_area_byte(0x10, 0x42);
    const vnotebook::Area before = r.machine().area();
    const auto res = run_exchanges(r, c.exchanges);
    EXPECT_EQ(answer_polls(r.trace()), c.polls);
    EXPECT_EQ(res.console, c.console);
    EXPECT_EQ(r.machine().area(), before);
    for (size_t i = 0; i < c.exchanges.size(); ++i) {
        // A read gets what the undriven data port gives.
        EXPECT_EQ(g_results[i], c.exchanges[i].write ? tesskar::kWriteFailed : 0xFF) << i;
    }
    const auto events = port_events(r.trace());
    EXPECT_EQ(std::vector<std::string>(events.end() - kRestore.size(), events.end()), kRestore);

    // The next run starts afresh: its first wait is a whole one again.
    read_byte(r, 0x10);
    EXPECT_EQ(answer_polls(r.trace()), std::vector<uint64_t>{c.polls.front()});
}

INSTANTIATE_TEST_SUITE_P(
    Runs, EcEepromSilent,
    ::testing::Values(SilentRun{"ReadsThenWrite",
                                "no-answer",
                                16,
                                {{false, 0x10, 0}, {false, 0x11, 0}, {true, 0x12, 0x42}},
                                {kWholeWait, 1, 1},
                                "\nwrite error status:ffff"},
                      SilentRun{"WritesFirst",
                                "no-answer",
                                16,
                                {{true, 0x10, 0x43}, {true, 0x11, 0x44}, {false, 0x10, 0}},
                                {kWholeWait, 1, 1},
                                "\nwrite error status:ffff\nwrite error status:ffff"},
                      // Until the controller has answered once, a wait is cut at first_answer_waits
                      // calls; an answer later than that on first contact is not heard.
                      SilentRun{"FirstContactIsCut",
                                "no-answer",
                                2,
                                {{false, 0x10, 0}, {false, 0x11, 0}},
                                {2 * 8, 1},
                                ""},
                      SilentRun{"LateFirstAnswerIsNotHeard",
                                "late=14",
                                2,
                                {{false, 0x10, 0}, {false, 0x11, 0}},
                                {2 * 8, 1},
                                ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The virtual time of the last event: how long the run would take on the notebook.
uint64_t run_time_us(const std::string& trace) {
    const size_t last = trace.rfind('\n', trace.size() - 2);
    return std::stoull(trace.substr(last == std::string::npos ? 0 : last + 1));
}

std::string repeated(int n, const std::function<std::string(int)>& line) {
    std::string text;
    for (int i = 0; i < n; ++i) text += line(i);
    return text;
}

struct BatchRun {
    std::vector<std::string> args;
    int status;
    std::string console;
};

// With the design's bounds, a controller that never answers: a batch run still ends at
// once, says what it could not do, and leaves the store as it was.
TEST(EcEeprom, SilentControllerDoesNotHoldUpABatchRun) {
    const BatchRun runs[] = {
        {{"/RD", "00", "FF"},
         0,
         repeated(256,
                  [](int i) {
                      char line[32];
                      std::snprintf(line, sizeof line, "0x%02X : FF (%c)\n", i, '\xFF');
                      return std::string(line, 14);
                  })},
        {{"/WZ"},
         3,
         "Write Zero to EEPROM from address 00 - FF\n" +
             repeated(256, [](int) { return std::string("\nwrite error status:ffff."); }) +
             "\nSuccessfully to Write EEPROM!\n"},
    };
    for (const BatchRun& c : runs) {
        rig::Rig r;
        r.set("ec.fault", "no-answer");
        r.machine().write_area_byte(0x10, 0x42);
        const vnotebook::Area before = r.machine().area();
        const auto start = std::chrono::steady_clock::now();
        const auto res = run(r, "", c.args);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(res.status, c.status) << c.args[0];
        EXPECT_EQ(res.console, c.console) << c.args[0];
        EXPECT_EQ(r.machine().area(), before) << c.args[0];
        EXPECT_LT(took, std::chrono::seconds(5)) << c.args[0];
        // About a second for the first wait, then a single poll for each later one.
        EXPECT_LT(run_time_us(r.trace()), 2'000'000u) << c.args[0];
    }
}

// With the design's bounds: an answer is waited for beyond the first call of the poll
// routine, and a write waits for its status and its read-back alike.
TEST(EcEeprom, LateAnswerIsWaitedFor) {
    for (const char* late : {"late=40", "late=20000"}) {
        rig::Rig r;
        r.set("ec.fault", late);
        r.machine().write_area_byte(0x50, 0x77);
        EXPECT_EQ(read_byte(r, 0x50), 0x77) << late;
        write_byte(r, 0x51, 0x78);
        EXPECT_EQ(g_result, 0) << late;
        EXPECT_EQ(r.machine().area_byte(0x51), 0x78) << late;
        EXPECT_EQ(answer_polls(r.trace()),
                  std::vector<uint64_t>(2, std::stoull(late + 5, nullptr, 16) + 1))
            << late;
    }
}

// A keyboard controller whose input buffer never empties: the waits are bounded, so the
// transfer still ends.
class StuckKeyboardController : public pc::Hardware {
  public:
    void attach(pc::Memory&) override {}
    uint8_t in8(uint16_t port) override {
        if (port == 0x64) ++kbc_polls;
        return port == 0x64 ? 0x02 : 0x00;
    }
    void out8(uint16_t, uint8_t) override {}
    uint32_t in32(uint16_t) override { return 0xFFFFFFFF; }
    void out32(uint16_t, uint32_t) override {}
    void set_interrupt_flag(bool enabled) override { interrupts = enabled; }
    void int15(pc::Regs& regs, pc::Memory&) override { regs.carry = true; }

    int kbc_polls = 0;
    bool interrupts = true;
};

class SilentHost : public pc::Host {
  public:
    std::vector<uint16_t> type_ahead() override { return {}; }
    std::optional<uint16_t> poll_key() override { return std::nullopt; }
    std::optional<uint16_t> wait_key(const pc::Screen&) override { return std::nullopt; }
    void screen_mode_entered() override {}
    void console_text(std::string_view) override {}
    void bell() override {}
    void program_exit(const pc::Screen&, int) override {}
    pc::TextIn& in() override { return in_; }
    pc::TextOut& out() override { return out_; }
    pc::TextOut& err() override { return out_; }

  private:
    pc::StringIn in_;
    pc::StringOut out_;
};

TEST(EcEeprom, StuckInputBufferIsBounded) {
    ShrunkLimits limits(kSmallLimits);
    StuckKeyboardController hardware;
    SilentHost host;
    pc::Pc pc(hardware, host);
    tesskar::reset_controller_presence();
    tesskar::eeprom_read_byte(pc, 0x10);
    EXPECT_EQ(hardware.kbc_polls, 4 * kSmallLimits.input_empty_polls);
    EXPECT_TRUE(hardware.interrupts);
    EXPECT_TRUE(pc.interrupts_enabled());
}

// A controller that answers each read exchange with its offset plus one, after the next
// number of status polls of its list: slow only once it has answered.
class SlowingController : public pc::Hardware {
  public:
    explicit SlowingController(std::vector<unsigned> latencies) : latencies_(latencies) {}
    void attach(pc::Memory&) override {}
    uint8_t in8(uint16_t port) override {
        if (port == 0x62) {
            full_ = false;
            return data_;
        }
        if (port != 0x66) return 0x00;
        if (pending_ && polls_left_-- == 0) {
            data_ = *pending_;
            pending_.reset();
            full_ = true;
        }
        return full_ ? 0x01 : 0x00;
    }
    void out8(uint16_t port, uint8_t value) override {
        if (port == 0x66) offset_next_ = value == 0x4E;
        if (port != 0x62 || !offset_next_) return;
        offset_next_ = false;
        pending_ = static_cast<uint8_t>(value + 1);
        polls_left_ = latencies_.at(exchanges_++);
    }
    uint32_t in32(uint16_t) override { return 0xFFFFFFFF; }
    void out32(uint16_t, uint32_t) override {}
    void set_interrupt_flag(bool) override {}
    void int15(pc::Regs& regs, pc::Memory&) override { regs.carry = true; }

  private:
    std::vector<unsigned> latencies_;
    size_t exchanges_ = 0;
    bool offset_next_ = false, full_ = false;
    uint8_t data_ = 0;
    std::optional<uint8_t> pending_;
    unsigned polls_left_ = 0;
};

TEST(EcEeprom, ControllerThatHasAnsweredGetsTheWholeWait) {
    tesskar::EcLimits small = kSmallLimits;
    small.first_answer_waits = 2;  // 16 polls before the first answer, 48 after it
    ShrunkLimits limits(small);
    SlowingController hardware({0, 40});
    SilentHost host;
    pc::Pc pc(hardware, host);
    tesskar::reset_controller_presence();
    EXPECT_EQ(tesskar::eeprom_read_byte(pc, 0x10), 0x11);
    EXPECT_EQ(tesskar::eeprom_read_byte(pc, 0x20), 0x21);
}

}  // namespace
