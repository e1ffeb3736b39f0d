// The INT 15h requests the tools make, as the real machine's firmware is asked them: which
// only read and which change the store or the firmware's state, which registers they pass
// in 32-bit form (for the trace), and where a write's data lies in memory (so a dry run can
// show it). A request not in the table is taken as a change: on real hardware nothing unknown
// is sent unless writes are allowed.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/memory.h"
#include "pc/regs.h"

namespace hardware {

struct RequestKind {
    bool writes;
    uint8_t wide;  // pc::kWideDi | pc::kWideSi
};

RequestKind classify_int15(const pc::Regs& regs);

// The data a write request hands the firmware through memory: the whole area for 5F04h, the
// working buffer (header and model data) for the model-data update, the text record or the
// NUL-terminated name for the asset writes. Empty where a request carries its value in
// registers.
struct RequestData {
    pc::FarPtr at;
    std::vector<uint8_t> bytes;
};
RequestData request_data(const pc::Regs& regs, const pc::Memory& memory);

}  // namespace hardware
