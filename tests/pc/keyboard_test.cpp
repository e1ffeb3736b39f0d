#include <gtest/gtest.h>

#include "fake_platform.h"

namespace {

using pc::Regs;

constexpr uint16_t kDown = 0x50E0, kF1 = 0x3B00, kLetterA = 0x1E61, kEnter = 0x1C0D;

class Keyboard : public ::testing::Test {
  protected:
    pc::Pc& start() {
        pc_.emplace(hw, host);
        return *pc_;
    }
    uint16_t bios(uint8_t ah, bool* zero = nullptr) {
        Regs r;
        r.a.set_h(ah);
        pc_->int86(0x16, r);
        if (zero) *zero = r.zero;
        return r.a.x();
    }
    Regs dos(uint8_t ah, uint8_t dl = 0) {
        Regs r;
        r.a.set_h(ah);
        r.d.set_l(dl);
        pc_->int86(0x21, r);
        return r;
    }

    pctest::FakeHardware hw;
    pctest::FakeHost host;
    std::optional<pc::Pc> pc_;
};

TEST_F(Keyboard, EnhancedReadKeepsTheCursorBlockMarkAndTheOldReadDropsIt) {
    struct Row {
        uint16_t key, enhanced, standard;
    };
    // 5032h: keypad 2 with NumLock is a digit; 00E0h: character E0h typed with Alt on the
    // keypad. Keypad Enter (also with Ctrl) and keypad slash carry scan code E0h on the
    // enhanced read and the main keys' scan codes on the old one; keypad *, - and + are the
    // same on both.
    const Row rows[] = {
        {kDown, kDown, 0x5000},         {0x53E0, 0x53E0, 0x5300}, {kF1, kF1, kF1},
        {kLetterA, kLetterA, kLetterA}, {0x5032, 0x5032, 0x5032}, {0x00E0, 0x00E0, 0x00E0},
        {0xE00D, 0xE00D, kEnter},       {0xE00A, 0xE00A, 0x1C0A}, {0xE02F, 0xE02F, 0x352F},
        {0x372A, 0x372A, 0x372A},       {0x4A2D, 0x4A2D, 0x4A2D}, {0x4E2B, 0x4E2B, 0x4E2B},
    };
    start();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        host.waited = {r.key, r.key};
        EXPECT_EQ(bios(0x10), r.enhanced);
        EXPECT_EQ(bios(0x00), r.standard);
    }
}

TEST_F(Keyboard, StatusShowsTheNextKeyWithoutTakingIt) {
    host.ahead = {kDown};
    start();
    bool zero = true;
    EXPECT_EQ(bios(0x11, &zero), kDown);
    EXPECT_FALSE(zero);
    EXPECT_EQ(bios(0x01, &zero), 0x5000);
    EXPECT_EQ(bios(0x10), kDown);
    bios(0x11, &zero);
    EXPECT_TRUE(zero);
    EXPECT_EQ(host.waits, 0);  // status calls never wait
}

TEST_F(Keyboard, TypeAheadComesFirstThenPolledThenWaitedKeys) {
    host.ahead = {'1', '2'};
    host.polled = {'3'};
    host.waited = {'4'};
    pc::Pc& pc = start();
    EXPECT_EQ(pc.read_key(), '1');
    EXPECT_TRUE(pc.key_ready());  // '2' in the buffer
    EXPECT_EQ(pc.read_key(), '2');
    EXPECT_TRUE(pc.key_ready());  // '3' fetched from the host by the status check
    EXPECT_EQ(pc.read_key(), '3');
    EXPECT_FALSE(pc.key_ready());
    EXPECT_EQ(host.waits, 0);
    EXPECT_EQ(pc.read_key(), '4');
    EXPECT_EQ(host.waits, 1);
}

TEST_F(Keyboard, DosReadsSplitExtendedKeys) {
    host.waited = {kDown, kLetterA, kF1, kEnter};
    pc::Pc& pc = start();
    EXPECT_EQ(pc.read_char(), 0x00);
    EXPECT_TRUE(pc.input_ready());  // the scan code is still to come
    EXPECT_EQ(dos(0x0B).a.l(), 0xFF);
    EXPECT_EQ(pc.read_char(), 0x50);
    EXPECT_EQ(dos(0x08).a.l(), 'a');
    EXPECT_EQ(dos(0x07).a.l(), 0x00);
    EXPECT_EQ(dos(0x08).a.l(), 0x3B);
    EXPECT_EQ(pc.read_char(), 0x0D);
    EXPECT_EQ(host.console, "");  // no echo
}

TEST_F(Keyboard, DirectConsoleInputDoesNotWait) {
    host.polled = {kDown};
    pc::Pc& pc = start();
    Regs r = dos(0x06, 0xFF);
    EXPECT_FALSE(r.zero);
    EXPECT_EQ(r.a.l(), 0x00);
    r = dos(0x06, 0xFF);
    EXPECT_EQ(r.a.l(), 0x50);
    r = dos(0x06, 0xFF);
    EXPECT_TRUE(r.zero);
    EXPECT_EQ(r.a.l(), 0x00);
    EXPECT_EQ(dos(0x0B).a.l(), 0x00);
    EXPECT_EQ(host.waits, 0);

    dos(0x06, 'k');  // any other DL is output
    EXPECT_EQ(pc.screen().cell(0, 0).ch, 'k');
}

int reads_forever(pc::Pc& pc, int, char**) {
    for (;;) pc.read_key();
}

TEST_F(Keyboard, NoMoreKeysEndsTheProgramWith125) {
    host.waited = {kEnter};
    pc::Pc& pc = start();
    EXPECT_EQ(pc::run_program(pc, reads_forever, 0, nullptr), 125);
    EXPECT_EQ(host.errors.str(), "vnotebook: no more keys\n");
    EXPECT_EQ(host.exits, (std::vector<int>{125}));
    EXPECT_EQ(host.waits, 2);
}

TEST_F(Keyboard, NoMoreKeysAlsoEndsADosRead) {
    pc::Pc& pc = start();
    EXPECT_EQ(pc::run_program(
                  pc, [](pc::Pc& p, int, char**) { return int{p.read_char()}; }, 0, nullptr),
              125);
}

}  // namespace
