/*
 * Checks timer channel 2 and the speaker through port accesses, each of which takes 1 us on the
 * board's clock, so a loop of writes to port EDh is an exact delay. A test sends the control word,
 * then the low and high byte of the reload, and works the gate and speaker bits of the system
 * control port. Results are read back as counts, as the output bit, or as beep lines that enter
 * the trace once a tone has ended.
 */
#include "vnotebook/interval_timer.h"

#include <gtest/gtest.h>

#include "pc/ports.h"
#include "tests/vnotebook/board_rig.h"

namespace {

using board_test::Board;
using PIT = vnotebook::IntervalTimer;

constexpr long kIterationBound = 1'000'000;

// The busy wait dovel's timer pause makes: gate on, mode 3 at reload 04A9h, count the reads
// of 7 or less, then gate and speaker off. Returns the loop's iterations (bounded).
long timer_pause(Board& b, unsigned ticks) {
    b.out(pc::ports::kSystemControl, b.in(pc::ports::kSystemControl) | PIT::kGate);
    b.out(pc::ports::kTimerControl, 0xB6);
    b.out(pc::ports::kTimerChannel2, 0xA9);
    b.out(pc::ports::kTimerChannel2, 0x04);
    unsigned tally = 0;
    long iterations = 0;
    while (tally < ticks && iterations < kIterationBound) {
        const uint8_t lo = b.in(pc::ports::kTimerChannel2);
        const uint8_t hi = b.in(pc::ports::kTimerChannel2);
        // The count falls by about 4.8 in the 2 us of an iteration, so the window from 7 down to 0
        // is met once or twice per pass of the count.
        if ((hi << 8 | lo) <= 7) ++tally;
        ++iterations;
    }
    b.out(pc::ports::kSystemControl,
          b.in(pc::ports::kSystemControl) & ~(PIT::kGate | PIT::kSpeaker));
    return iterations;
}

TEST(IntervalTimer, PauseOfHundredTicksEndsInTensOfMilliseconds) {
    Board b;
    b.out(pc::ports::kSystemControl, 0x0C);
    const uint64_t t0 = b.board->now();
    EXPECT_LT(timer_pause(b, 100), kIterationBound);
    const uint64_t us = b.board->now() - t0;
    // A count of 1193 falling by two per clock runs out in about 500 us. With one or two ticks per
    // pass, 100 ticks take 50 to 100 passes, or some 25 to 50 ms.
    EXPECT_GT(us, 25'000u);
    EXPECT_LT(us, 110'000u);
    EXPECT_EQ(b.in(pc::ports::kSystemControl) & (PIT::kGate | PIT::kSpeaker), 0);
    EXPECT_EQ(b.in(pc::ports::kSystemControl)&0x0C, 0x0C);  // other bits as they were
    EXPECT_EQ(b.trace_lines().find("beep"), std::string::npos);
}

TEST(IntervalTimer, CountFallsByTwoPerClockAndHoldsWhileTheGateIsOff) {
    Board b;
    b.out(pc::ports::kTimerControl, 0xB6);
    b.out(pc::ports::kTimerChannel2, 0x00);
    b.out(pc::ports::kTimerChannel2, 0x10);  // 1000h, gate still off
    auto count = [&b] {
        // The low byte comes first and in a statement of its own, as C++ leaves the order of two
        // reads in one expression open.
        const uint8_t lo = b.in(pc::ports::kTimerChannel2);
        return uint16_t(b.in(pc::ports::kTimerChannel2) << 8 | lo);
    };
    EXPECT_EQ(count(), 0);  // not counting yet: the count of before
    auto clocks = [](uint64_t us) { return uint16_t(us * PIT::kInputHz / 1'000'000); };
    const uint64_t gate = b.board->now();
    b.out(pc::ports::kSystemControl, PIT::kGate);
    EXPECT_EQ(count(), 0x1000 - 2 * clocks(1));  // the low byte is taken 1 us after the gate
    for (int i = 0; i < 1000; ++i) b.out(0xED, 0);
    const uint64_t at = b.board->now() - gate;
    // Here at is 1003 us: the gate write, two reads and 1000 delays. That makes 1196 whole clocks
    // and a count of 4096 - 2392 = 1704, still in its first pass.
    EXPECT_EQ(count(), 0x1000 - 2 * clocks(at));
    b.out(pc::ports::kSystemControl, 0);
    const uint16_t held = count();
    for (int i = 0; i < 100; ++i) b.out(0xED, 0);
    EXPECT_EQ(count(), held);
}

TEST(IntervalTimer, OutputBitFollowsTheSquareWave) {
    Board b;
    b.out(pc::ports::kTimerControl, 0xB6);
    b.out(pc::ports::kTimerChannel2, 0x52);  // 0952h: 500 Hz, 1 ms high, 1 ms low
    b.out(pc::ports::kTimerChannel2, 0x09);
    b.out(pc::ports::kSystemControl, PIT::kGate);
    int changes = 0;
    bool high = b.in(pc::ports::kSystemControl)&PIT::kOutput;
    EXPECT_TRUE(high);
    // A half wave is 1193 clocks, slightly under 1 ms, so the tenth change falls just inside the
    // 10,000 reads.
    for (int i = 0; i < 10'000; ++i) {  // 10 ms
        const bool now = b.in(pc::ports::kSystemControl)&PIT::kOutput;
        changes += now != high;
        high = now;
    }
    EXPECT_EQ(changes, 10);
}

// Programs channel 2 for 500 Hz and switches the speaker on; the time of that switch.
uint64_t start_tone(Board& b) {
    b.out(pc::ports::kTimerControl, 0xB6);
    b.out(pc::ports::kTimerChannel2, 0x52);
    b.out(pc::ports::kTimerChannel2, 0x09);
    const uint8_t control = b.in(pc::ports::kSystemControl);
    const uint64_t on = b.board->now();
    b.out(pc::ports::kSystemControl, control | PIT::kGate | PIT::kSpeaker);
    return on;
}

TEST(IntervalTimer, SpeakerOnAndOffIsABeepOfTheChannelsToneFromWhenItBegan) {
    Board b;
    int bells = 0;
    b.board->set_bell([&bells] { ++bells; });
    const uint64_t on = start_tone(b);
    for (int i = 0; i < 100'000; ++i) b.out(0xED, 0);
    b.out(pc::ports::kSystemControl,
          b.in(pc::ports::kSystemControl) & ~(PIT::kGate | PIT::kSpeaker));
    EXPECT_EQ(bells, 1);
    const std::string trace = b.trace_lines();
    EXPECT_NE(trace.find("\n" + std::to_string(on) + " out 0061 "), std::string::npos) << trace;
    EXPECT_NE(trace.find("\n" + std::to_string(on) + " beep 500 100\n"), std::string::npos)
        << trace;
}

TEST(IntervalTimer, ToneStillSoundingWhenTheRunEndsIsABeepUntilThen) {
    Board b;
    int bells = 0;
    b.board->set_bell([&bells] { ++bells; });
    const uint64_t on = start_tone(b);
    for (int i = 0; i < 50'000; ++i) b.out(0xED, 0);
    EXPECT_EQ(b.trace_lines().find("beep"), std::string::npos);
    // Destroying the board ends the tone; the trace belongs to the rig and outlives it, so the
    // line can still be read.
    b.board.reset();
    const std::string trace = b.trace_lines();
    EXPECT_NE(trace.find("\n" + std::to_string(on) + " beep 500 50\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("beep"), trace.rfind("beep"));
    EXPECT_EQ(bells, 0);  // nobody is left to hear it
}

TEST(IntervalTimer, BeepFrequencyAndLengthComeFromReloadAndTime) {
    struct Row {
        uint16_t reload;
        int us;
        bool speaker_first;  // 61h switched on before the channel is programmed
        const char* line;
    };
    // Reload 0 counts as 65536, giving 18 Hz. A tone of 400 us is still a beep, of length 0, and a
    // speaker opened before the channel is programmed yields one beep at the programmed tone.
    for (const Row& r :
         {Row{0x04A9, 2'400, false, "beep 1000 2"}, Row{0x0000, 30'000, false, "beep 18 30"},
          Row{0x0952, 400, false, "beep 500 0"}, Row{0x0952, 100'000, true, "beep 500 100"}}) {
        Board b;
        if (r.speaker_first) b.out(pc::ports::kSystemControl, PIT::kGate | PIT::kSpeaker);
        b.out(pc::ports::kTimerControl, 0xB6);
        b.out(pc::ports::kTimerChannel2, uint8_t(r.reload));
        b.out(pc::ports::kTimerChannel2, uint8_t(r.reload >> 8));
        if (!r.speaker_first) b.out(pc::ports::kSystemControl, PIT::kGate | PIT::kSpeaker);
        // Runs one time less than us, because the last write before the loop takes the first
        // microsecond itself.
        for (int i = 0; i + 1 < r.us; ++i) b.out(0xED, 0);
        b.out(pc::ports::kSystemControl, 0);
        const std::string trace = b.trace_lines();
        EXPECT_NE(trace.find(r.line), std::string::npos) << r.line;
        EXPECT_EQ(trace.find("beep"), trace.rfind("beep")) << r.line;  // one beep
    }
}

}  // namespace
