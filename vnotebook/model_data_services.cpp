#include "vnotebook/firmware.h"

namespace vnotebook {

std::span<const Service> model_data_services() { return {}; }
std::span<const PropertySpec> model_data_properties() { return {}; }

}  // namespace vnotebook
