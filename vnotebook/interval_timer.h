// Channel 2 of the interval timer (ports 42h/43h) and the system control port 61h that gates
// it and switches the speaker. The channel counts down in virtual time at the timer's input
// clock, so a busy wait on it ends; the speaker sounding between two writes of 61h is a beep
// of the channel's frequency for the virtual time it was on, from the time it began.
#pragma once

#include <cstdint>
#include <functional>

#include "vnotebook/clock.h"
#include "vnotebook/device.h"

namespace vnotebook {

class IntervalTimer final : public Device {
  public:
    static constexpr uint8_t kGate = 0x01;     // 61h bit 0: channel 2 counts
    static constexpr uint8_t kSpeaker = 0x02;  // 61h bit 1: channel 2 drives the speaker
    static constexpr uint8_t kOutput = 0x20;   // 61h bit 5 (read only): channel 2's output
    static constexpr uint64_t kInputHz = 1193182;

    // A beep that began at started (virtual microseconds).
    using BeepSink = std::function<void(uint64_t started, unsigned hz, unsigned ms)>;

    IntervalTimer(const VirtualClock& clock, BeepSink beep);

    // The run is over: a tone still sounding is a beep that lasted until now.
    void end();

    uint8_t read8(uint16_t port) override { return read_at(port, clock_.now()); }
    void write8(uint16_t port, uint8_t value) override;

    // Pc's await_count on port from now, its reads one every `step` microseconds, each as
    // read8 would answer it then; the microseconds the reads took.
    uint64_t await_count(uint16_t port, uint16_t at_most, uint32_t times, uint64_t step);

  private:
    // Where the square wave (mode 3) stands: the count and the output level.
    struct Phase {
        uint16_t count;
        bool high;
    };

    struct State {
        uint8_t control = 0;      // writable bits of 61h
        uint32_t reload = 0;      // 0: not programmed since the last control word
        uint16_t partial = 0;     // low byte of a reload being written
        bool write_high = false;  // next reload byte is the high one
        bool read_high = false;   // next count byte read is the high one
        uint64_t started = 0;     // when the channel began counting from reload
        Phase held{0, true};      // what the channel shows while it does not count
        bool sounding = false;
        uint64_t sounding_since = 0;
        uint32_t tone_reload = 0;  // the reload the tone was started with
    };

    bool counting() const { return s_.reload != 0 && (s_.control & kGate); }
    bool sounding() const { return counting() && (s_.control & kSpeaker); }
    Phase phase() const { return phase_at(clock_.now()); }
    Phase phase_at(uint64_t now) const;
    uint8_t read_at(uint16_t port, uint64_t now);
    // How many pairs of await_count from t on are sure to be above at_most.
    uint64_t pairs_above(uint16_t port, uint16_t at_most, uint64_t t, uint64_t step) const;
    void write_control(uint8_t value);
    void write_reload(uint8_t byte);
    void write_system_control(uint8_t value);
    void follow_speaker();
    void report_tone();

    const VirtualClock& clock_;
    BeepSink beep_;
    State s_;
};

}  // namespace vnotebook
