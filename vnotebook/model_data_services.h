// The firmware's ROM model data as kordu's BIOS services see it: a block of `model.size`
// bytes holding "A!KA" at the `model.signature` offsets, with the machine's product data
// area 256 bytes behind the first (lowest) signature.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vnotebook/machine.h"

namespace vnotebook {

// Error codes the model-data services answer in AH (besides injected faults).
inline constexpr uint8_t kModelBadHeader = 0x01;    // the block does not begin with "A!KA"
inline constexpr uint8_t kModelOutOfMemory = 0x02;  // the block runs past the end of memory
inline constexpr uint8_t kModelBadSelector = 0x86;  // BX names no request of the function

struct ModelGeometry {
    uint32_t size = 0;
    std::vector<uint32_t> signatures;  // ascending offsets into the model data
    // Offset of area byte 00h in the model data, when there is a signature.
    std::optional<uint32_t> area_offset() const;
};

ModelGeometry model_geometry(const Machine& machine);

// The model data as a read delivers it: the stored or generated content, the signatures,
// and as much of the area as lies inside the model data.
std::vector<uint8_t> model_data_image(const Machine& machine);
// The same into image, whose storage is reused where the machine can: for a caller that looks
// at the model data again and again.
void model_data_image(const Machine& machine, std::vector<uint8_t>& image);

// Takes an update of the machine's geometry g: the area part goes to the machine's area, the
// rest is kept as the blob "model" (without signatures and area, so a later change of geometry
// starts clean). The data is the caller's to give up: its area and signatures are blanked in
// place, as the model data is kilobytes.
void store_model_data(Machine& machine, const ModelGeometry& g, std::vector<uint8_t> data);

}  // namespace vnotebook
