/*
 * Turns the events of a run into trace lines, holding the newest back so that its repeats can be
 * counted. An access or event either raises the pending count or goes to begin, which writes the
 * pending line and takes its place. A line therefore reaches the stream only when a different
 * event follows or the trace is flushed.
 */
#include "pc/trace.h"

#include <cstdio>
#include <utility>

namespace pc {

namespace {

// Each piece has to fit buf: snprintf returns the full length even when it cuts the text, and
// append trusts that length.
void append_regs(std::string& line, const pc::Regs& r, uint8_t wide) {
    char buf[96];
    int n = std::snprintf(buf, sizeof buf, "AX=%04X BX=%04X CX=%04X DX=%04X", r.a.x(), r.b.x(),
                          r.c.x(), r.d.x());
    line.append(buf, n);
    struct Index {
        const char* name;
        const pc::Reg& reg;
        uint8_t wide_bit;
    };
    for (const Index& x : {Index{"SI", r.si, kWideSi}, Index{"DI", r.di, kWideDi}}) {
        // With wide set to kWideDi, an e of 0x12345 in DI is written as EDI=00012345, while SI
        // keeps its four digits.
        n = (wide & x.wide_bit) ? std::snprintf(buf, sizeof buf, " E%s=%08X", x.name, x.reg.e)
                                : std::snprintf(buf, sizeof buf, " %s=%04X", x.name, x.reg.x());
        line.append(buf, n);
    }
    n = std::snprintf(buf, sizeof buf, " DS=%04X ES=%04X", r.ds, r.es);
    line.append(buf, n);
}

}  // namespace

std::string int15_event(const pc::Regs& in, const pc::Regs& out, uint8_t wide) {
    std::string line = "int 15 ";
    append_regs(line, in, wide);
    line += out.carry ? " -> CF=1 " : " -> CF=0 ";
    append_regs(line, out, wide);
    return line;
}

void Trace::port_in(uint64_t time, uint16_t port, uint32_t value, bool wide, bool sent) {
    access(time, Kind::in, port, value, wide, sent);
}

void Trace::port_out(uint64_t time, uint16_t port, uint32_t value, bool wide, bool sent) {
    access(time, Kind::out, port, value, wide, sent);
}

void Trace::port_in(const Clock& clock, uint16_t port, uint32_t value, bool wide, bool sent) {
    access(clock, Kind::in, port, value, wide, sent);
}

void Trace::port_out(const Clock& clock, uint16_t port, uint32_t value, bool wide, bool sent) {
    access(clock, Kind::out, port, value, wide, sent);
}

void Trace::event(uint64_t time, std::string text) {
    // Text events share the same flags, port and value, so the comparison below comes down to the
    // text.
    Event e{Kind::text, false, true, 0, 0, std::move(text)};
    if (pending_ && *pending_ == e) {
        ++pending_count_;
        return;
    }
    begin(time, std::move(e));
}

void Trace::begin(uint64_t time, Event e) {
    // The old line goes out first, because the time and count overwritten below still belong to
    // it.
    write_pending();
    pending_ = std::move(e);
    pending_time_ = time;
    pending_count_ = 1;
}

void Trace::flush() {
    write_pending();
    out_.flush();
}

void Trace::write_pending() {
    if (!pending_) return;
    const Event& e = *pending_;
    out_ << pending_time_ << ' ';
    if (e.kind == Kind::text) {
        out_ << e.text;
    } else {
        char buf[32];
        // The star takes the digit count: 0x4d is written 4d, or 0000004d when wide.
        std::snprintf(buf, sizeof buf, "%s %04x %0*x", e.kind == Kind::in ? "in" : "out", e.port,
                      e.wide ? 8 : 2, e.value);
        out_ << buf;
        if (!e.sent) out_ << kNotSent;
    }
    if (pending_count_ > 1) out_ << " (x" << pending_count_ << ')';
    out_ << '\n';
    // Comes last, since e refers into pending_. Once it is empty, a second flush writes no line
    // twice, and a repeat after a flush starts a new line.
    pending_.reset();
}

}  // namespace pc
