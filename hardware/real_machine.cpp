#include "hardware/real_machine.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "hardware/store_requests.h"
#include "pc/ports.h"

namespace hardware {

namespace {

constexpr uint8_t kBiosServices = 0x15;

std::function<uint64_t()> real_time_since_now() {
    const auto start = std::chrono::steady_clock::now();
    return [start] {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
    };
}

}  // namespace

RealMachine::RealMachine(std::unique_ptr<PortBus> bus, LowMemory low, MachineOptions options)
    : bus_(std::move(bus)),
      low_(std::move(low)),
      options_(std::move(options)),
      bios_(*bus_, options_.instruction_cap) {
    if (!options_.clock) options_.clock = real_time_since_now();
}

void RealMachine::attach(pc::Memory& memory) {
    low_.install(memory);
}

// A port access reads the clock only for a trace line of its own: a busy wait polls the port
// and nothing else (the clock costs more than the access under an emulator). A read's line
// therefore carries the time just after the access.
uint8_t RealMachine::in8(uint16_t port) {
    if (!options_.allow_writes) {
        if (const auto held = ec_gate_.answer_in(port)) {
            if (options_.trace) options_.trace->port_in(options_.clock, port, *held, false, false);
            return *held;
        }
    }
    const uint8_t v = bus_->in8(port);
    if (options_.trace) options_.trace->port_in(options_.clock, port, v, false);
    return v;
}

void RealMachine::out8(uint16_t port, uint8_t value) {
    const bool sent = options_.allow_writes || !ec_gate_.holds_out(port, value);
    if (options_.trace) options_.trace->port_out(options_.clock, port, value, false, sent);
    if (sent) bus_->out8(port, value);
}

uint32_t RealMachine::in32(uint16_t port) {
    const uint32_t v = bus_->in32(port);
    if (options_.trace) options_.trace->port_in(options_.clock, port, v, true);
    return v;
}

void RealMachine::out32(uint16_t port, uint32_t value) {
    if (options_.trace) options_.trace->port_out(options_.clock, port, value, true);
    bus_->out32(port, value);
}

// A Linux process cannot mask the processor's interrupts; the program's intent is traced.
void RealMachine::set_interrupt_flag(bool enabled) {
    if (!options_.trace) return;
    options_.trace->event(now(), std::string(enabled ? "sti" : "cli") += pc::kNotSent);
}

void RealMachine::int15(pc::Regs& regs, pc::Memory& memory) {
    const uint64_t t = now();
    const pc::Regs before = regs;
    const RequestKind kind = classify_int15(regs);
    const bool sent = options_.allow_writes || !kind.writes;
    if (sent) {
        run_bios(regs, memory, t);
    } else {
        regs.carry = true;
        regs.a.set_h(kUnsupported);
    }
    if (!options_.trace) return;
    std::string line = pc::int15_event(before, regs, kind.wide);
    if (!sent) line += pc::kNotSent;
    options_.trace->event(t, std::move(line));
    if (!sent) trace_data(request_data(before, memory), t);
}

// "data 2000:0010 41 42 ...": what a held request would have handed the firmware.
void RealMachine::trace_data(const RequestData& data, uint64_t t) {
    if (data.bytes.empty()) return;
    char buf[16];
    std::snprintf(buf, sizeof buf, "data %04X:%04X", data.at.seg, data.at.off);
    std::string line = buf;
    for (uint8_t b : data.bytes) {
        std::snprintf(buf, sizeof buf, " %02x", b);
        line += buf;
    }
    options_.trace->event(t, std::move(line));
}

void RealMachine::run_bios(pc::Regs& regs, pc::Memory& memory, uint64_t t) {
    const BiosCallEnd end = bios_.call(kBiosServices, regs, memory);
    if (!options_.trace) return;
    switch (end.how) {
        case BiosCallEnd::How::returned: break;
        case BiosCallEnd::How::runaway:
            options_.trace->event(
                t, "int 15 stopped after " + std::to_string(end.instructions) + " instructions");
            break;
        case BiosCallEnd::How::smi_held:
            options_.trace->port_out(t, pc::ports::kSmiCommand, end.smi_value, false, false);
            break;
    }
}

}  // namespace hardware
