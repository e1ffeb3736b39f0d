/*
 * Sounds one beep by programming timer channel 2, opening its path to the speaker, waiting and
 * closing it again.
 */
#include "kordu/speaker.h"

#include <cstdint>

#include "pc/ports.h"

namespace kordu {

namespace {

constexpr uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint8_t kGateAndSpeaker = 0x03;
constexpr uint32_t kTimerHz = 1193182;
constexpr uint32_t kBeepHz = 500;
constexpr uint32_t kBeepMs = 100;
constexpr uint32_t kBusCyclesPerMs = 1000;

void delay_ms(pc::Pc& pc, uint32_t ms) {
    // The wait is made of port writes, counted as 1000 per millisecond: 100 ms takes 100000.
    pc.outb_repeated(pc::ports::kDelay, 0, ms * kBusCyclesPerMs);
}

}  // namespace

void beep(pc::Pc& pc) {
    // 1193182 / 500 gives 2386, or 0952h, sent as 52h and then 09h.
    constexpr uint16_t divisor = kTimerHz / kBeepHz;
    pc.outb(pc::ports::kTimerControl, kChannel2SquareWave);
    pc.outb(pc::ports::kTimerChannel2, divisor & 0xFF);
    pc.outb(pc::ports::kTimerChannel2, divisor >> 8);
    // Only the two low bits change; the port's other bits are written back as read.
    pc.outb(pc::ports::kSystemControl, pc.inb(pc::ports::kSystemControl) | kGateAndSpeaker);
    delay_ms(pc, kBeepMs);
    pc.outb(pc::ports::kSystemControl, pc.inb(pc::ports::kSystemControl) & ~kGateAndSpeaker);
}

}  // namespace kordu
