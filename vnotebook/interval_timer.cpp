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

// Before each pair, the pairs sure to fail are passed over at once: a pause of 100 ticks is
// some 25,000 pairs, nearly all of them read while the count is far above the low point.
uint64_t IntervalTimer::await_count(uint16_t port, uint16_t at_most, uint32_t times,
                                    uint64_t step) {
    uint64_t t = clock_.now();
    bool pair_begins = true;
    pc::read_count_pairs(
        [&] {
            if (pair_begins) t += 2 * step * pairs_above(port, at_most, t, step);
            pair_begins = !pair_begins;
            const uint8_t v = read_at(port, t);
            t += step;
            return v;
        },
        at_most, times);
    return t - clock_.now();
}

// A pair read from channel 2 low byte first is above at_most wherever its high byte, read
// second, is above at_most's: while the count read second stays at or over limit. The count
// falls by two a clock through each half of the period, to under 4 at its end; limit is at
// least 100h, so it drops below limit within the half it is in.
uint64_t IntervalTimer::pairs_above(uint16_t port, uint16_t at_most, uint64_t t,
                                    uint64_t step) const {
    const uint32_t limit = ((uint32_t{at_most} >> 8) + 1) << 8;
    if (port != pc::ports::kTimerChannel2 || s_.read_high || !counting() || s_.reload > 0xFFFF ||
        limit > 0xFFFF || step == 0)
        return 0;
    const uint64_t second = t + step;
    const uint64_t clocks = (second - s_.started) * kInputHz / 1'000'000;
    const uint32_t n = s_.reload;
    const uint32_t first_half = (n + 1) / 2;
    const auto at = static_cast<uint32_t>(clocks % n);
    const bool high = at < first_half;
    const uint32_t into = high ? at : at - first_half;            // the count is n - 2 * into
    const uint32_t below = n >= limit ? (n - limit) / 2 + 1 : 0;  // the first into under limit
    if (into >= below) return 0;
    const uint64_t until = clocks - into + below;
    const uint64_t reached = s_.started + (until * 1'000'000 + kInputHz - 1) / kInputHz;
    return (reached - second + 2 * step - 1) / (2 * step);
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
