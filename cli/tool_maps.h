// The field tables of the tools that address the area by offset, each as the tool itself
// lists it, for the machine at hand (tesskar places the notebook model by the machine's PCI
// devices and kordu's menu follows the host bridge, as they do when they run).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/area_map.h"
#include "vnotebook/machine.h"

namespace cli {

// Every tool's table, in a fixed order; or only the table of the tool named (as
// mapped_tools() names it), when one is, as the others cost as much to build.
std::vector<ToolFields> tool_maps(vnotebook::Machine& machine, std::string_view only = {});
// The names tool_maps() gives, in its order.
std::vector<std::string> mapped_tools();

}  // namespace cli
