#include "kordu/speaker.h"

#include <cstdint>

namespace kordu {

namespace {

constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kTimerChannel2Port = 0x42;
constexpr uint16_t kSpeakerPort = 0x61;
constexpr uint16_t kDelayPort = 0xED;  // a write takes one bus cycle, about a microsecond

constexpr uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint8_t kGateAndSpeaker = 0x03;
constexpr uint32_t kTimerHz = 1193182;
constexpr uint32_t kBeepHz = 500;
constexpr uint32_t kBeepMs = 100;
constexpr uint32_t kBusCyclesPerMs = 1000;

void delay_ms(pc::Pc& pc, uint32_t ms) {
    for (uint32_t i = 0; i < ms * kBusCyclesPerMs; ++i) pc.outb(kDelayPort, 0);
}

}  // namespace

void beep(pc::Pc& pc) {
    constexpr uint16_t divisor = kTimerHz / kBeepHz;
    pc.outb(kTimerControlPort, kChannel2SquareWave);
    pc.outb(kTimerChannel2Port, divisor & 0xFF);
    pc.outb(kTimerChannel2Port, divisor >> 8);
    pc.outb(kSpeakerPort, pc.inb(kSpeakerPort) | kGateAndSpeaker);
    delay_ms(pc, kBeepMs);
    pc.outb(kSpeakerPort, pc.inb(kSpeakerPort) & ~kGateAndSpeaker);
}

}  // namespace kordu
