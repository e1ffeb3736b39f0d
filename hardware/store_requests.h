// The INT 15h requests the tools make, as the real machine's firmware is asked them: which
// only read and which change the store or the firmware's state, and which registers they pass
// in 32-bit form (for the trace). A request not in the table is taken as a change: on real
// hardware nothing unknown is sent unless writes are allowed.
#pragma once

#include <cstdint>

#include "pc/regs.h"

namespace hardware {

struct RequestKind {
    bool writes;
    uint8_t wide;  // pc::kWideDi | pc::kWideSi
};

RequestKind classify_int15(const pc::Regs& regs);

}  // namespace hardware
