// Register block handed to software interrupts, as a real-mode program sees it.
#pragma once

#include <cstdint>

namespace pc {

// One general register: 32-bit E form, 16-bit X form, and the two byte halves.
struct Reg {
    uint32_t e = 0;

    uint16_t x() const { return static_cast<uint16_t>(e); }
    uint8_t l() const { return static_cast<uint8_t>(e); }
    uint8_t h() const { return static_cast<uint8_t>(e >> 8); }
    void set_x(uint16_t v) { e = (e & 0xFFFF0000u) | v; }
    void set_l(uint8_t v) { e = (e & 0xFFFFFF00u) | v; }
    void set_h(uint8_t v) { e = (e & 0xFFFF00FFu) | (uint32_t{v} << 8); }
};

struct Regs {
    Reg a, b, c, d, si, di;
    uint16_t es = 0, ds = 0;
    bool carry = false;
    bool zero = false;  // ZF, for the keyboard status call
};

}  // namespace pc
