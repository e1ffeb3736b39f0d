#include "vnotebook/interval_timer.h"

#include <utility>

#include "pc/hardware.h"
#include "pc/ports.h"

namespace vnotebook {

namespace {

constexpr uint8_t kChannelMask = 0xC0;
constexpr uint8_t kChannel2 = 0x80;
constexpr uint8_t kAccessMask = 0x30;
constexpr uint8_t kLowThenHigh = 0x30;
constexpr uint8_t kWritableBits = 0x0F;

}  // namespace

IntervalTimer::IntervalTimer(const VirtualClock& clock, BeepSink beep)
    : clock_(clock), beep_(std::move(beep)) {}

// Mode 3: the count falls by two per input clock from the reload value, twice per period;
// the output is high for the first half and low for the second.
IntervalTimer::Phase IntervalTimer::phase_at(uint64_t now) const {
    if (!counting()) return s_.held;
    const uint64_t clocks = (now - s_.started) * kInputHz / 1'000'000;
    const uint32_t n = s_.reload;
    const uint32_t first_half = (n + 1) / 2;
    const uint32_t at = static_cast<uint32_t>(clocks % n);
    const bool high = at < first_half;
    const uint32_t step = high ? at : at - first_half;
    return {static_cast<uint16_t>(n - 2 * step), high};
}

uint8_t IntervalTimer::read_at(uint16_t port, uint64_t now) {
    if (port == pc::ports::kSystemControl) return s_.control | (phase_at(now).high ? kOutput : 0);
    if (port != pc::ports::kTimerChannel2) return kFloating8;
    // No latch: each byte is taken from the count as it is at that read.
    const uint16_t count = phase_at(now).count;
    const bool high = std::exchange(s_.read_high, !s_.read_high);
    return static_cast<uint8_t>(high ? count >> 8 : count);
}

uint64_t IntervalTimer::await_count(uint16_t port, uint16_t at_most, uint32_t times,
                                    uint64_t step) {
    uint64_t t = clock_.now();
    pc::read_count_pairs(
        [&] {
            const uint8_t v = read_at(port, t);
            t += step;
            return v;
        },
        at_most, times);
    return t - clock_.now();
}

void IntervalTimer::write8(uint16_t port, uint8_t value) {
    switch (port) {
        case pc::ports::kTimerControl: write_control(value); break;
        case pc::ports::kTimerChannel2: write_reload(value); break;
        case pc::ports::kSystemControl: write_system_control(value); break;
        default: break;
    }
}

void IntervalTimer::write_control(uint8_t value) {
    // Only channel 2, programmed low byte then high byte, belongs to this machine's tools.
    if ((value & kChannelMask) != kChannel2 || (value & kAccessMask) != kLowThenHigh) return;
    s_.held = phase();
    s_.reload = 0;
    s_.write_high = false;
    s_.read_high = false;
    follow_speaker();
}

void IntervalTimer::write_reload(uint8_t byte) {
    if (!std::exchange(s_.write_high, !s_.write_high)) {
        s_.partial = byte;
        return;
    }
    const uint32_t n = uint32_t{byte} << 8 | s_.partial;
    s_.reload = n == 0 ? 0x10000 : n;
    s_.started = clock_.now();
    follow_speaker();
}

void IntervalTimer::write_system_control(uint8_t value) {
    const bool was_counting = counting();
    const Phase before = phase();
    s_.control = value & kWritableBits;
    if (!was_counting && counting()) s_.started = clock_.now();  // a rising gate restarts
    if (was_counting && !counting()) s_.held = before;
    follow_speaker();
}

// The speaker sounds while the channel counts with its output switched to it; when it falls
// silent, the tone and the time it lasted are one beep.
void IntervalTimer::follow_speaker() {
    const bool now = sounding();
    if (now == s_.sounding) return;
    s_.sounding = now;
    if (now) {
        s_.sounding_since = clock_.now();
        s_.tone_reload = s_.reload;
        return;
    }
    report_tone();
}

void IntervalTimer::end() {
    if (!std::exchange(s_.sounding, false)) return;
    report_tone();
}

void IntervalTimer::report_tone() {
    if (!beep_) return;
    const uint64_t us = clock_.now() - s_.sounding_since;
    const auto hz = static_cast<unsigned>((kInputHz + s_.tone_reload / 2) / s_.tone_reload);
    beep_(s_.sounding_since, hz, static_cast<unsigned>((us + 500) / 1000));
}

}  // namespace vnotebook
