// The real machine behind the platform: the program's port accesses go to the bus, its
// memory starts as the machine's low 1 MiB, and its INT 15h requests run the machine's own
// BIOS (bios_call.h). Unless writes are allowed it is a dry run: a request that changes the
// store or the firmware (store_requests.h) and the controller's write exchange
// (ec_write_gate.h) are traced "not sent" and answered as a refusal, so the program reports a
// failure and the trace shows what it would have written (a held request's data in memory
// follows it as a "data SEG:OFF xx xx ..." line). cli and sti do nothing for a Linux
// process and are traced so. The trace's time is real time, in microseconds since the
// machine was opened.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "hardware/bios_call.h"
#include "hardware/ec_write_gate.h"
#include "hardware/low_memory.h"
#include "hardware/port_bus.h"
#include "hardware/store_requests.h"
#include "pc/hardware.h"
#include "pc/trace.h"

namespace hardware {

struct MachineOptions {
    bool allow_writes = false;
    pc::Trace* trace = nullptr;
    uint64_t instruction_cap = BiosCall::kDefaultCap;
    std::function<uint64_t()> clock;  // microseconds; real time since opening when empty
};

class RealMachine final : public pc::Hardware {
  public:
    RealMachine(std::unique_ptr<PortBus> bus, LowMemory low, MachineOptions options);

    void attach(pc::Memory& memory) override;
    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;
    uint32_t in32(uint16_t port) override;
    void out32(uint16_t port, uint32_t value) override;
    void set_interrupt_flag(bool enabled) override;
    void int15(pc::Regs& regs, pc::Memory& memory) override;

  private:
    uint64_t now() const { return options_.clock(); }
    void run_bios(pc::Regs& regs, pc::Memory& memory, uint64_t t);
    void trace_data(const RequestData& data, uint64_t t);

    std::unique_ptr<PortBus> bus_;
    LowMemory low_;
    MachineOptions options_;
    BiosCall bios_;
    EcWriteGate ec_gate_;
};

}  // namespace hardware
