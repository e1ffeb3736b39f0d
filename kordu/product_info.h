// The two read-only product information pages: every field of the area at once.
#pragma once

#include "kordu/session.h"

namespace kordu {

// Shows the pages until ESC; Q ends the program.
void Read_Product_Info(Session& s);

}  // namespace kordu
