#include "vnotebook/firmware.h"

namespace vnotebook {

std::span<const Service> asset_services() { return {}; }
std::span<const PropertySpec> asset_properties() { return {}; }

}  // namespace vnotebook
