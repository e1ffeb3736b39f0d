// Store access through the embedded controller: the exact port exchange, retries, and the
// bracket of masked interrupts and disabled keyboard interfaces on every path.
#include "tesskar/ec_eeprom.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/tesskar/tesskar_rig.h"

namespace {

using namespace tesskar_test;

uint16_t g_offset;
uint8_t g_value;
uint8_t g_result;

int read_entry(pc::Pc& pc, int, char**) {
    g_result = tesskar::eeprom_read_byte(pc, g_offset);
    return 0;
}

int write_entry(pc::Pc& pc, int, char**) {
    g_result = tesskar::eeprom_write_byte(pc, g_offset, g_value);
    return 0;
}

uint8_t read_byte(rig::Rig& r, uint16_t offset) {
    g_offset = offset;
    r.run(read_entry, "read");
    return g_result;
}

rig::RunResult write_byte(rig::Rig& r, uint16_t offset, uint8_t value) {
    g_offset = offset;
    g_value = value;
    return r.run(write_entry, "write");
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
                                          "in 0062 00",  // flush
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
                  "poll 0066",          "in 0062 00",  // flush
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
    const auto events = port_events(r.trace());
    const std::vector<std::string> tail = {"in 0062 fe", "out 00ed 00 (x100)",
                                           "in 0062 fe", "out 00ed 00 (x100)",
                                           "in 0062 fe", "out 00ed 00 (x300)"};
    ASSERT_GE(events.size(), tail.size() + kRestore.size());
    EXPECT_EQ(std::vector<std::string>(events.end() - tail.size() - kRestore.size(),
                                       events.end() - kRestore.size()),
              tail);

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
        FailedWrite{"stick=10", 0x41, "\nwrite error status:41", 5, 5}));

TEST(EcEeprom, SilentControllerEndsWithinTheBoundsAndRestoresTheKeyboard) {
    ShrunkLimits limits(kSmallLimits);
    rig::Rig r;
    r.set("ec.fault", "no-answer");
    r.machine().write_area_byte(0x10, 0x42);
    read_byte(r, 0x10);
    auto events = port_events(r.trace());
    EXPECT_EQ(std::vector<std::string>(events.end() - kRestore.size(), events.end()), kRestore);
    // 6 waits of 8 polls, each followed by a delay of 2 writes.
    const std::string trace = r.trace();
    EXPECT_NE(trace.find("in 0066 00 (x8)"), std::string::npos) << trace;

    const auto res = write_byte(r, 0x10, 0x42);
    EXPECT_EQ(g_result, tesskar::kWriteFailed);
    EXPECT_EQ(res.console.rfind("\nwrite error status:", 0), 0u);
    events = port_events(r.trace());
    EXPECT_EQ(std::vector<std::string>(events.end() - kRestore.size(), events.end()), kRestore);
}

TEST(EcEeprom, LateAnswerIsWaitedFor) {
    rig::Rig r;
    r.set("ec.fault", "late=40");
    r.machine().write_area_byte(0x50, 0x77);
    EXPECT_EQ(read_byte(r, 0x50), 0x77);
    write_byte(r, 0x51, 0x78);
    EXPECT_EQ(g_result, 0);
    EXPECT_EQ(r.machine().area_byte(0x51), 0x78);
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
    std::istream& in() override { return in_; }
    std::ostream& out() override { return out_; }
    std::ostream& err() override { return out_; }

  private:
    std::istringstream in_;
    std::ostringstream out_;
};

TEST(EcEeprom, StuckInputBufferIsBounded) {
    ShrunkLimits limits(kSmallLimits);
    StuckKeyboardController hardware;
    SilentHost host;
    pc::Pc pc(hardware, host);
    tesskar::eeprom_read_byte(pc, 0x10);
    EXPECT_EQ(hardware.kbc_polls, 4 * kSmallLimits.input_empty_polls);
    EXPECT_TRUE(hardware.interrupts);
    EXPECT_TRUE(pc.interrupts_enabled());
}

}  // namespace
