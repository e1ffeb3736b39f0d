// One run of a program on the virtual notebook: the board that answers the program's port
// accesses, interrupt flag and INT 15h requests over a machine, on a virtual clock, with an
// optional trace. The machine's settings (faults, devices, identity) are read once, when the
// board is made; a malformed one throws BadInput.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "pc/hardware.h"
#include "pc/trace.h"
#include "vnotebook/clock.h"
#include "vnotebook/embedded_controller.h"
#include "vnotebook/fault_plan.h"
#include "vnotebook/interval_timer.h"
#include "vnotebook/keyboard_controller.h"
#include "vnotebook/machine.h"
#include "vnotebook/pci_config.h"

namespace vnotebook {

class Board final : public pc::Hardware {
  public:
    static constexpr uint64_t kBusCycleUs = 1;  // every port access; port EDh is only this
    static constexpr uint64_t kInt15Us = 20;    // a firmware request

    explicit Board(Machine& machine, pc::Trace* trace = nullptr);
    // The same from the machine's properties as the caller already holds them (they must be
    // what machine.properties() answers now), for a caller that makes many boards.
    Board(Machine& machine, pc::Trace* trace, const std::map<std::string, std::string>& properties);
    // A tone still sounding when the run ends is traced then.
    ~Board() override;

    // How the person at the machine hears a beep (the host's bell).
    void set_bell(std::function<void()> bell) { bell_ = std::move(bell); }

    void attach(pc::Memory& memory) override;
    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;
    void out8_repeated(uint16_t port, uint8_t value, uint32_t count) override;
    void await_count(uint16_t port, uint16_t at_most, uint32_t times) override;
    uint32_t in32(uint16_t port) override;
    void out32(uint16_t port, uint32_t value) override;
    void set_interrupt_flag(bool enabled) override;
    void int15(pc::Regs& regs, pc::Memory& memory) override;

    uint64_t now() const { return clock_.now(); }
    bool interrupt_flag() const { return interrupts_; }
    const KeyboardController& keyboard_controller() const { return keyboard_; }

  private:
    Device* device_at(uint16_t port) const;
    // Every other read, and every traced one; out of line, so that a status poll needs no
    // stack frame.
    [[gnu::noinline]] uint8_t dispatch_in8(uint16_t port);
    void beep(uint64_t started, unsigned hz, unsigned ms);

    Machine& machine_;
    pc::Trace* trace_;
    std::function<void()> bell_;
    VirtualClock clock_;
    FaultPlan faults_;
    EmbeddedController ec_;
    KeyboardController keyboard_;
    PciConfig pci_;
    IntervalTimer timer_;
    const std::array<std::pair<uint16_t, Device*>, 8> ports_;
    // ports_ by port for the first 100h ports, where programs spend their busy waits.
    std::array<Device*, 0x100> low_ports_{};
    bool interrupts_ = true;
};

}  // namespace vnotebook
