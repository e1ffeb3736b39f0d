#include "vnotebook/board.h"

#include <string>

#include "vnotebook/bios_rom.h"
#include "vnotebook/firmware_dispatch.h"
#include "vnotebook/properties.h"

namespace vnotebook {

namespace {

unsigned ec_latency(const Machine& machine) {
    const std::string text = machine.get("ec.latency");
    const auto v = parse_hex(text);
    if (!v) throw BadInput("ec.latency: bad value '" + text + "' (a hex count)");
    return *v;
}

}  // namespace

Session::Session(Machine& machine, Trace* trace)
    : machine_(machine),
      trace_(trace),
      faults_(machine),
      ec_(machine, EcFault::parse(machine.get("ec.fault")), ec_latency(machine)),
      pci_(machine),
      timer_(clock_, [this](uint64_t started, unsigned hz, unsigned ms) { beep(started, hz, ms); }),
      ports_{{{EmbeddedController::kCommandPort, &ec_},
              {EmbeddedController::kDataPort, &ec_},
              {KeyboardController::kCommandPort, &keyboard_},
              {IntervalTimer::kChannel2Port, &timer_},
              {IntervalTimer::kControlPort, &timer_},
              {IntervalTimer::kSystemControlPort, &timer_},
              {PciConfig::kAddressPort, &pci_},
              {PciConfig::kDataPort, &pci_}}} {}

Session::~Session() {
    // The host that rings the bell may already be gone; the trace outlives the session.
    bell_ = nullptr;
    timer_.end();
}

void Session::attach(pc::Memory& memory) {
    memory.load_rom(pc::kRomBase, build_bios_rom(rom_identity(machine_)));
}

// Port EDh and every other unclaimed port fall through here: they cost the bus cycle only.
Device* Session::device_at(uint16_t port) const {
    for (const auto& [p, device] : ports_)
        if (p == port) return device;
    return nullptr;
}

uint8_t Session::in8(uint16_t port) {
    const uint64_t t = clock_.now();
    Device* d = device_at(port);
    const uint8_t v = d ? d->read8(port) : Device::kFloating8;
    clock_.advance(kBusCycleUs);
    if (trace_) trace_->port_in(t, port, v, false);
    return v;
}

// A write is traced before the device acts on it, so what it causes (a beep) follows it.
void Session::out8(uint16_t port, uint8_t value) {
    if (trace_) trace_->port_out(clock_.now(), port, value, false);
    if (Device* d = device_at(port)) d->write8(port, value);
    clock_.advance(kBusCycleUs);
}

uint32_t Session::in32(uint16_t port) {
    const uint64_t t = clock_.now();
    Device* d = device_at(port);
    const uint32_t v = d ? d->read32(port) : Device::kFloating32;
    clock_.advance(kBusCycleUs);
    if (trace_) trace_->port_in(t, port, v, true);
    return v;
}

void Session::out32(uint16_t port, uint32_t value) {
    if (trace_) trace_->port_out(clock_.now(), port, value, true);
    if (Device* d = device_at(port)) d->write32(port, value);
    clock_.advance(kBusCycleUs);
}

void Session::set_interrupt_flag(bool enabled) {
    interrupts_ = enabled;
    if (trace_) trace_->event(clock_.now(), enabled ? "sti" : "cli");
}

void Session::int15(pc::Regs& regs, pc::Memory& memory) {
    const uint64_t t = clock_.now();
    const pc::Regs before = regs;
    ServiceContext ctx{machine_, memory, faults_};
    const Service* service = dispatch_int15(ctx, regs);
    clock_.advance(kInt15Us);
    if (!trace_) return;
    trace_->event(t, int15_event(before, regs, service ? service->wide : kWideNone));
}

void Session::beep(uint64_t started, unsigned hz, unsigned ms) {
    if (trace_) trace_->event(started, "beep " + std::to_string(hz) + " " + std::to_string(ms));
    if (bell_) bell_();
}

}  // namespace vnotebook
