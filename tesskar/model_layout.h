// Where the notebook model lies on the running platform, decided from PCI configuration
// space, and the change flag that goes with it.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace tesskar {

struct ModelLayout {
    uint8_t offset;
    uint8_t length;
    uint8_t change_flag;
    friend bool operator==(const ModelLayout&, const ModelLayout&) = default;
};

inline constexpr ModelLayout kDefaultModelLayout = {0xC5, 34, 0xFC};

ModelLayout detect_model_layout(pc::Pc& pc);

// FEh when bus 1 device 0 is an NVIDIA part, FCh otherwise (one configuration read a call).
uint8_t change_flag_offset(pc::Pc& pc);

}  // namespace tesskar
