// The event trace of a run (VNOTEBOOK_TRACE): one line per event, the virtual time in
// microseconds, a blank and the event; a run of identical events is one line with the first
// time and " (xN)". Port events are kept as numbers and only formatted when written, so
// tracing a busy wait costs a comparison per access.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "pc/regs.h"

namespace vnotebook {

// "int 15 AX=.. BX=.. CX=.. DX=.. SI=.. DI=.. DS=.. ES=.. -> CF=c AX=.. ...": the request's
// registers before and after; those named in wide (kWideDi, kWideSi) as EDI=/ESI=.
std::string int15_event(const pc::Regs& in, const pc::Regs& out, uint8_t wide);

class Trace {
  public:
    explicit Trace(std::ostream& out) : out_(out) {}
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    ~Trace() { flush(); }

    void port_in(uint64_t time, uint16_t port, uint32_t value, bool wide);
    void port_out(uint64_t time, uint16_t port, uint32_t value, bool wide);
    // Any other event, already formatted ("cli", "beep 500 100", "int 15 ...").
    void event(uint64_t time, std::string text);

    // Writes the pending run and flushes the stream; called at the end of a run.
    void flush();

  private:
    enum class Kind : uint8_t { in, out, text };
    struct Event {
        Kind kind;
        bool wide;
        uint16_t port;
        uint32_t value;
        std::string text;
        friend bool operator==(const Event&, const Event&) = default;
    };

    void record(uint64_t time, Event e);
    void write_pending();

    std::ostream& out_;
    std::optional<Event> pending_;
    uint64_t pending_time_ = 0;
    uint64_t pending_count_ = 0;
};

}  // namespace vnotebook
