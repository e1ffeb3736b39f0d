/*
 * Emulates one firmware interrupt call at a time in a fresh libx86emu instance: call() plants a
 * three-byte stub in the program's memory, loads the registers and runs until the handler comes
 * back to the stub. During the run memio carries memory and port accesses to pc::Memory and the
 * PortBus, which it finds through a Context hung on the emulator. A write that reaches the SMI
 * port marks the shared BiosCallEnd, and call() reads that after the run to decide which registers
 * the caller gets. The library's functions are reached through a table filled once, on first use.
 */
#include "hardware/bios_call.h"

#include <x86emu.h>

#include <memory>
#include <new>

#include "pc/ports.h"
#include "pc/shared_library.h"

namespace hardware {

namespace {

constexpr uint8_t kIntOpcode = 0xCD;
constexpr uint8_t kHltOpcode = 0xF4;
constexpr uint32_t kCarryFlag = 0x0001;
constexpr uint32_t kZeroFlag = 0x0040;
constexpr uint32_t kInterruptFlag = 0x0200;
constexpr uint32_t kReservedFlag = 0x0002;
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

// clang-format off
#define HARDWARE_EMULATOR_FUNCTIONS(X)                                                         \
    X(x86emu_new) X(x86emu_done) X(x86emu_run) X(x86emu_stop) X(x86emu_set_code_handler)      \
    X(x86emu_set_memio_handler) X(x86emu_set_seg_register)
// clang-format on

struct Emulator {
// Each listed name becomes a pointer of the type x86emu.h declares. The same list drives the
// binding, so a function added to it gets both.
#define HARDWARE_EMULATOR_MEMBER(name) decltype(&::name) name = nullptr;
    HARDWARE_EMULATOR_FUNCTIONS(HARDWARE_EMULATOR_MEMBER)
#undef HARDWARE_EMULATOR_MEMBER
};

#if VNB_LIBRARIES_LINKED
// The static build names libx86emu to the loader, as the library it could not link in.
constexpr const char* kEmulatorSoname = nullptr;
#define HARDWARE_EMULATOR_BIND(name) api.name = &::name;
#else
constexpr const char* kEmulatorSoname = "libx86emu.so.3";
#define HARDWARE_EMULATOR_BIND(name) library.bind(api.name, #name);
#endif

struct LoadedEmulator {
    pc::SharedLibrary library{kEmulatorSoname};
    Emulator api;

    LoadedEmulator() { HARDWARE_EMULATOR_FUNCTIONS(HARDWARE_EMULATOR_BIND) }
};

// The first caller opens the library and the rest share the result. BiosCall::call uses the
// pointers unchecked, so emulator_missing() must have come back empty before it.
const LoadedEmulator& loaded_emulator() {
    static const LoadedEmulator emulator;
    return emulator;
}

const Emulator& emulator() {
    return loaded_emulator().api;
}

// What the emulator's callbacks reach.
struct Context {
    // These refer to objects of the running call(), so a Context is good only until that call
    // returns.
    pc::Memory& memory;
    PortBus& bus;
    BiosCallEnd& end;
};

Context& context_of(x86emu_t* emu) {
    return *static_cast<Context*>(emu->_private);
}

unsigned size_bits(unsigned type) {
    switch (type & 0xFF) {
        case X86EMU_MEMIO_16: return 16;
        case X86EMU_MEMIO_32: return 32;
        default: return 8;
    }
}

uint32_t memory_read(const pc::Memory& m, uint32_t addr, unsigned bits) {
    // The address is tested first so that the subtraction cannot wrap, as addr + 4 would for
    // FFFFFFFEh. An access that straddles the end reads as all ones in full: FFh, FFFFh or
    // FFFFFFFFh by width.
    if (addr >= pc::kMemorySize || bits / 8 > pc::kMemorySize - addr)
        return kAllOnes >> (32 - bits);
    switch (bits) {
        case 16: return m.read16(addr);
        case 32: return m.read32(addr);
        default: return m.read8(addr);
    }
}

void memory_write(pc::Memory& m, uint32_t addr, uint32_t v, unsigned bits) {
    if (addr >= pc::kMemorySize || bits / 8 > pc::kMemorySize - addr) return;
    switch (bits) {
        case 16: m.write16(addr, static_cast<uint16_t>(v)); break;
        case 32: m.write32(addr, v); break;
        default: m.write8(addr, static_cast<uint8_t>(v)); break;
    }
}

uint32_t port_in(PortBus& bus, uint16_t port, unsigned bits) {
    switch (bits) {
        case 16: return bus.in16(port);
        case 32: return bus.in32(port);
        default: return bus.in8(port);
    }
}

bool covers_smi_port(uint32_t port, unsigned bits) {
    // A wide write can start below the port and still reach it: 16 bits at B1h cover B1h and B2h.
    return port <= pc::ports::kSmiCommand && pc::ports::kSmiCommand < port + bits / 8;
}

void port_out(x86emu_t* emu, Context& c, uint16_t port, uint32_t v, unsigned bits) {
    if (covers_smi_port(port, bits)) {
        c.end.how = BiosCallEnd::How::smi_held;
        // Little-endian order puts the byte for B2h higher up when the write starts lower: for a
        // 16-bit write of 1234h at B1h the shift is 8 and the value 12h. The whole write is held,
        // its bytes for neighbouring ports included.
        c.end.smi_value = static_cast<uint8_t>(v >> (8 * (pc::ports::kSmiCommand - port)));
        emulator().x86emu_stop(emu);
        return;
    }
    switch (bits) {
        case 16: c.bus.out16(port, static_cast<uint16_t>(v)); break;
        case 32: c.bus.out32(port, v); break;
        default: c.bus.out8(port, static_cast<uint8_t>(v)); break;
    }
}

unsigned memio(x86emu_t* emu, u32 addr, u32* val, unsigned type) {
    Context& c = context_of(emu);
    const unsigned bits = size_bits(type);
    // The low byte of type is the width, which size_bits reads; the bits above it are the kind of
    // access.
    switch (type & ~0xFFu) {
        case X86EMU_MEMIO_R:
        case X86EMU_MEMIO_X: *val = memory_read(c.memory, addr, bits); break;
        case X86EMU_MEMIO_W: memory_write(c.memory, addr, *val, bits); break;
        case X86EMU_MEMIO_I: *val = port_in(c.bus, static_cast<uint16_t>(addr), bits); break;
        case X86EMU_MEMIO_O: port_out(emu, c, static_cast<uint16_t>(addr), *val, bits); break;
        default: break;
    }
    return 0;
}

// The call is over when the handler returns to the HLT behind the INT.
int returned_to_stub(x86emu_t* emu) {
    // INT takes two bytes, so its return address is 0602h, the HLT. A nonzero answer stops the
    // emulator there; at the start EIP is 0600h and the run goes on.
    return emu->x86.R_CS == 0 && emu->x86.R_EIP == BiosCall::kStubOffset + 2u;
}

struct EmulatorDone {
    void operator()(x86emu_t* emu) const { emulator().x86emu_done(emu); }
};

void load_registers(x86emu_t* emu, const pc::Regs& r) {
    emu->x86.R_EAX = r.a.e;
    emu->x86.R_EBX = r.b.e;
    emu->x86.R_ECX = r.c.e;
    emu->x86.R_EDX = r.d.e;
    emu->x86.R_ESI = r.si.e;
    emu->x86.R_EDI = r.di.e;
    // Carry and zero start clear whatever the caller's Regs hold; interrupts are enabled, as a
    // program's normally are.
    emu->x86.R_EFLG = kReservedFlag | kInterruptFlag;
    // The setter is used because a segment register also has a cached base, which assigning the
    // selector alone would leave stale.
    emulator().x86emu_set_seg_register(emu, emu->x86.R_DS_SEL, r.ds);
    emulator().x86emu_set_seg_register(emu, emu->x86.R_ES_SEL, r.es);
    emulator().x86emu_set_seg_register(emu, emu->x86.R_SS_SEL, 0);
    emulator().x86emu_set_seg_register(emu, emu->x86.R_CS_SEL, 0);
    emu->x86.R_ESP = BiosCall::kStackTop;
    emu->x86.R_EIP = BiosCall::kStubOffset;
}

void store_registers(const x86emu_t* emu, pc::Regs& r) {
    r.a.e = emu->x86.R_EAX;
    r.b.e = emu->x86.R_EBX;
    r.c.e = emu->x86.R_ECX;
    r.d.e = emu->x86.R_EDX;
    r.si.e = emu->x86.R_ESI;
    r.di.e = emu->x86.R_EDI;
    r.ds = emu->x86.R_DS;
    r.es = emu->x86.R_ES;
    r.carry = (emu->x86.R_EFLG & kCarryFlag) != 0;
    r.zero = (emu->x86.R_EFLG & kZeroFlag) != 0;
}

}  // namespace

BiosCallEnd BiosCall::call(uint8_t vector, pc::Regs& regs, pc::Memory& memory) {
    const uint8_t stub[] = {kIntOpcode, vector, kHltOpcode};
    // These three bytes of the program's memory are overwritten at each call and not put back.
    memory.write(kStubOffset, stub);

    BiosCallEnd end;
    Context context{memory, bus_, end};
    const std::unique_ptr<x86emu_t, EmulatorDone> emu(
        emulator().x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW));
    if (!emu) throw std::bad_alloc();
    emu->_private = &context;
    emulator().x86emu_set_memio_handler(emu.get(), memio);
    emulator().x86emu_set_code_handler(emu.get(), returned_to_stub);
    load_registers(emu.get(), regs);
    emu->max_instr = cap_;
    emulator().x86emu_run(emu.get(), X86EMU_RUN_MAX_INSTR | X86EMU_RUN_LOOP);
    end.instructions = emu->x86.R_TSC;

    // Still marked as returned but not standing at the stub means the run stopped for another
    // reason, such as the cap. A held SMI write keeps its own mark.
    if (end.how == BiosCallEnd::How::returned && !returned_to_stub(emu.get()))
        end.how = BiosCallEnd::How::runaway;
    if (end.how != BiosCallEnd::How::returned) {
        // The other registers keep the values the caller passed in, though whatever the handler
        // already wrote to memory or ports stays done.
        regs.carry = true;
        regs.a.set_h(kUnsupported);
        return end;
    }
    store_registers(emu.get(), regs);
    return end;
}

std::string BiosCall::emulator_missing() {
    return loaded_emulator().library.error();
}

}  // namespace hardware
