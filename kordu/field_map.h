// kordu's fields of the product data area, for maps of the area: the fields its menu pages
// edit, the option bytes of page 2 and the Playdeck install's two bytes, as this machine's
// menu offers them (the TV-format board has page 1 only, with the branding selector).
#pragma once

#include <vector>

#include "pc/field_span.h"
#include "pc/pc.h"

namespace kordu {

// Reads the host bridge's subsystem ID, as the menu does, to tell the TV-format board.
std::vector<pc::FieldSpan> field_map(pc::Pc& pc);

}  // namespace kordu
