#include "vnotebook/board.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/ports.h"
#include "vnotebook/bios_rom.h"
#include "vnotebook/firmware_dispatch.h"
#include "vnotebook/properties.h"

namespace vnotebook {

namespace {

// The ROMs of the last few identities laid out: the runs of a process (tests, fuzz targets)
// are on machines of few identities, and a layout writes 8 KiB.
const std::vector<uint8_t>& bios_rom(const RomIdentity& id) {
    constexpr size_t kKept = 4;
    thread_local std::vector<std::pair<RomIdentity, std::vector<uint8_t>>> laid_out;
    for (const auto& [known, image] : laid_out)
        if (known == id) return image;
    std::vector<uint8_t> image = build_bios_rom(id);
    if (laid_out.size() == kKept) laid_out.erase(laid_out.begin());
    return laid_out.emplace_back(id, std::move(image)).second;
}

}  // namespace

Board::Board(Machine& machine, pc::Trace* trace) : Board(machine, trace, machine.properties()) {}

Board::Board(Machine& machine, pc::Trace* trace,
             const std::map<std::string, std::string>& properties)
    : machine_(machine),
      trace_(trace),
      faults_(properties),
      ec_(machine, property_value<EcFault>(properties, "ec.fault"),
          property_value<HexNumber>(properties, "ec.latency").value),
      pci_(properties),
      timer_(clock_, [this](uint64_t started, unsigned hz, unsigned ms) { beep(started, hz, ms); }),
      ports_{{{pc::ports::kEcCommand, &ec_},
              {pc::ports::kEcData, &ec_},
              {pc::ports::kKeyboardCommand, &keyboard_},
              {pc::ports::kTimerChannel2, &timer_},
              {pc::ports::kTimerControl, &timer_},
              {pc::ports::kSystemControl, &timer_},
              {pc::ports::kPciAddress, &pci_},
              {pc::ports::kPciData, &pci_}}} {
    for (const auto& [p, device] : ports_)
        if (p < low_ports_.size()) low_ports_[p] = device;
}

Board::~Board() {
    // The host that rings the bell may already be gone; the trace outlives the board.
    bell_ = nullptr;
    timer_.end();
}

// The identity is read now, while the run holds the machine; the image is built only when the
// program first looks into the ROM.
void Board::attach(pc::Memory& memory) {
    memory.defer_rom(
        [id = rom_identity(machine_)](pc::Memory& m) { m.load_rom(kRomImageBase, bios_rom(id)); });
}

// Port EDh and every other unclaimed port fall through here: they cost the bus cycle only.
Device* Board::device_at(uint16_t port) const {
    if (port < low_ports_.size()) return low_ports_[port];
    for (const auto& [p, device] : ports_)
        if (p == port) return device;
    return nullptr;
}

// The controllers' status polls are most of a run's accesses: untraced, one reaches its
// controller by a direct call and touches nothing else.
uint8_t Board::in8(uint16_t port) {
    if (trace_) return dispatch_in8(port);
    uint8_t v;
    if (ec_.claims(port))
        v = ec_.read8(port);
    else if (keyboard_.claims(port))
        v = keyboard_.read8(port);
    else
        return dispatch_in8(port);
    clock_.advance(kBusCycleUs);
    return v;
}

uint8_t Board::dispatch_in8(uint16_t port) {
    const uint64_t t = clock_.now();
    Device* d = device_at(port);
    const uint8_t v = d ? d->read8(port) : Device::kFloating8;
    clock_.advance(kBusCycleUs);
    if (trace_) trace_->port_in(t, port, v, false);
    return v;
}

// A write is traced before the device acts on it, so what it causes (a beep) follows it.
// The controllers' commands and data reach them by a direct call.
void Board::out8(uint16_t port, uint8_t value) {
    if (trace_) trace_->port_out(clock_.now(), port, value, false);
    if (ec_.claims(port))
        ec_.write8(port, value);
    else if (keyboard_.claims(port))
        keyboard_.write8(port, value);
    else if (Device* d = device_at(port))
        d->write8(port, value);
    clock_.advance(kBusCycleUs);
}

// Untraced writes that no device claims only pass time: a delay loop costs one step.
void Board::out8_repeated(uint16_t port, uint8_t value, uint32_t count) {
    if (trace_ || device_at(port)) return Hardware::out8_repeated(port, value, count);
    clock_.advance(count * kBusCycleUs);
}

// Untraced, the timer answers a wait on its count itself: the reads it makes are the ones
// in8 would make, one bus cycle apart, without a trip through the board for each.
void Board::await_count(uint16_t port, uint16_t at_most, uint32_t times) {
    if (trace_ || device_at(port) != &timer_) return Hardware::await_count(port, at_most, times);
    clock_.advance(timer_.await_count(port, at_most, times, kBusCycleUs));
}

uint32_t Board::in32(uint16_t port) {
    const uint64_t t = clock_.now();
    Device* d = device_at(port);
    const uint32_t v = d ? d->read32(port) : Device::kFloating32;
    clock_.advance(kBusCycleUs);
    if (trace_) trace_->port_in(t, port, v, true);
    return v;
}

void Board::out32(uint16_t port, uint32_t value) {
    if (trace_) trace_->port_out(clock_.now(), port, value, true);
    if (Device* d = device_at(port)) d->write32(port, value);
    clock_.advance(kBusCycleUs);
}

void Board::set_interrupt_flag(bool enabled) {
    interrupts_ = enabled;
    if (trace_) trace_->event(clock_.now(), enabled ? "sti" : "cli");
}

void Board::int15(pc::Regs& regs, pc::Memory& memory) {
    ServiceContext ctx{machine_, memory};
    const uint64_t t = clock_.now();
    std::optional<pc::Regs> before;  // kept only for the trace line
    if (trace_) before = regs;
    const Service* service = dispatch_int15(ctx, faults_, regs);
    clock_.advance(kInt15Us);
    if (trace_)
        trace_->event(t, pc::int15_event(*before, regs, service ? service->wide : kWideNone));
}

void Board::beep(uint64_t started, unsigned hz, unsigned ms) {
    if (trace_) trace_->event(started, "beep " + std::to_string(hz) + " " + std::to_string(ms));
    if (bell_) bell_();
}

}  // namespace vnotebook
