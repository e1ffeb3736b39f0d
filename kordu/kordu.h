// kordu: the model-data utility. Edits the product data area that lies behind "A!KA" in the
// BIOS ROM's model data, from the command line or an interactive menu.
#pragma once

#include "pc/pc.h"

namespace kordu {

int main(pc::Pc& pc, int argc, char** argv);

}  // namespace kordu
