// The event trace of a run (VNOTEBOOK_TRACE): one line per event, the time in microseconds, a
// blank and the event; a run of identical events is one line with the first time and " (xN)".
// Port events are kept as numbers and only formatted when written, so tracing a busy wait
// costs a comparison per access. Both backends write it, so a run on the virtual notebook and
// one on real hardware can be compared line by line; each backend says what its time is.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "pc/regs.h"
#include "pc/text_stream.h"

namespace pc {

// Registers a request passes in their 32-bit form; the trace shows them as EDI=/ESI=.
inline constexpr uint8_t kWideNone = 0;
inline constexpr uint8_t kWideDi = 1;
inline constexpr uint8_t kWideSi = 2;

// Ends the line of an event that was held back from the machine (a dry run on hardware).
inline constexpr std::string_view kNotSent = " not sent";

// "int 15 AX=.. BX=.. CX=.. DX=.. SI=.. DI=.. DS=.. ES=.. -> CF=c AX=.. ...": the request's
// registers before and after; those named in wide (kWideDi, kWideSi) as EDI=/ESI=.
std::string int15_event(const pc::Regs& in, const pc::Regs& out, uint8_t wide);

class Trace {
  public:
    explicit Trace(TextOut& out) : out_(out) {}
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    ~Trace() { flush(); }

    // sent == false: the access was held back from the machine ("out 0066 4d not sent"); a
    // held read shows the value the program was given instead.
    void port_in(uint64_t time, uint16_t port, uint32_t value, bool wide, bool sent = true);
    void port_out(uint64_t time, uint16_t port, uint32_t value, bool wide, bool sent = true);
    // The same, the time read from clock only when the access begins a new line: a busy wait
    // that repeats one access reads the clock once, not once a poll.
    using Clock = std::function<uint64_t()>;
    void port_in(const Clock& clock, uint16_t port, uint32_t value, bool wide, bool sent = true);
    void port_out(const Clock& clock, uint16_t port, uint32_t value, bool wide, bool sent = true);
    // Any other event, already formatted ("cli", "beep 500 100", "int 15 ...").
    void event(uint64_t time, std::string text);

    // Writes the pending run and flushes the stream; called at the end of a run.
    void flush();

  private:
    enum class Kind : uint8_t { in, out, text };
    struct Event {
        Kind kind;
        bool wide;
        bool sent;
        uint16_t port;
        uint32_t value;
        std::string text;
        friend bool operator==(const Event&, const Event&) = default;
    };

    // True, and counted, when the port access repeats the pending event: a poll of a busy
    // wait costs this comparison and builds nothing.
    bool repeats(Kind kind, uint16_t port, uint32_t value, bool wide, bool sent) {
        const bool same = pending_ && pending_->kind == kind && pending_->port == port &&
                          pending_->value == value && pending_->wide == wide &&
                          pending_->sent == sent;
        if (same) ++pending_count_;
        return same;
    }
    // The time is a value or, read only for a new line, a clock.
    template <class Time>
    void access(const Time& time, Kind kind, uint16_t port, uint32_t value, bool wide, bool sent) {
        if (repeats(kind, port, value, wide, sent)) return;
        if constexpr (std::is_invocable_v<Time>) {
            begin(time(), {kind, wide, sent, port, value, {}});
        } else {
            begin(time, {kind, wide, sent, port, value, {}});
        }
    }
    void begin(uint64_t time, Event e);
    void write_pending();

    TextOut& out_;
    std::optional<Event> pending_;
    uint64_t pending_time_ = 0;
    uint64_t pending_count_ = 0;
};

}  // namespace pc
