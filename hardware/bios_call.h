// Runs a real BIOS's interrupt service over the program's own memory with libx86emu: the
// registers go in, the handler the interrupt table names runs from the ROM image read at
// start-up, and its port accesses go to the bus (8-, 16- and 32-bit). The program's memory is
// the firmware's memory, so buffers passed by seg:off are the program's. Memory beyond 1 MiB
// reads as FFh and takes no writes.
//
// Two things end a call early with carry set and AH = 86h (function not supported): more
// instructions than the cap (a handler that waits for something that never comes), and a
// write to the SMI command port B2h, which is never sent: system-management code would take
// this process's registers and memory for the caller's.
#pragma once

#include <cstdint>
#include <string>

#include "hardware/port_bus.h"
#include "pc/memory.h"
#include "pc/regs.h"

namespace hardware {

inline constexpr uint8_t kUnsupported = 0x86;

struct BiosCallEnd {
    enum class How : uint8_t { returned, runaway, smi_held };
    How how = How::returned;
    uint64_t instructions = 0;
    uint8_t smi_value = 0;  // the byte the firmware would have written to B2h
};

class BiosCall {
  public:
    static constexpr uint64_t kDefaultCap = 50'000'000;
    // Where the call starts (INT n; HLT) and its stack, in the program's unused low memory
    // above the BIOS data area.
    static constexpr uint16_t kStubOffset = 0x0600;
    static constexpr uint16_t kStackTop = 0xFFF0;

    BiosCall(PortBus& bus, uint64_t instruction_cap = kDefaultCap)
        : bus_(bus), cap_(instruction_cap) {}

    BiosCallEnd call(uint8_t vector, pc::Regs& regs, pc::Memory& memory);

    // libx86emu is opened when a machine is first opened on the hardware, not at every start:
    // empty when it can be used, else why not.
    static std::string emulator_missing();

  private:
    PortBus& bus_;
    uint64_t cap_;
};

}  // namespace hardware
