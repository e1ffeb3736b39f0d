// The built-in machine profiles: what a new machine holds before anyone changes it. Each
// profile is the `default` machine with a few properties changed; the values come from the
// tools' settings headers, so a profile cannot drift from the tool it serves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vnotebook/machine.h"
#include "vnotebook/properties.h"

namespace vnotebook {

struct ProfileInfo {
    std::string name;
    std::string description;
};

// Every profile, `default` first.
const std::vector<ProfileInfo>& profiles();

// A new machine's contents: the area and the property values.
struct MachineImage {
    Area area{};
    PropertyValues properties;
};

// Throws BadInput naming the profile and listing the valid ones.
MachineImage profile_image(std::string_view name);

}  // namespace vnotebook
