#include "vnotebook/firmware.h"

namespace vnotebook {

std::span<const Service> area_services() { return {}; }
std::span<const PropertySpec> area_service_properties() { return {}; }

}  // namespace vnotebook
