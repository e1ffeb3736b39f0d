// tesskar's fields of the product data area, for maps of the area: the field pages (the
// notebook model where this machine's layout puts it), the other modules of the data sheet,
// and the change flag the pages set.
#pragma once

#include <vector>

#include "pc/field_span.h"
#include "pc/pc.h"

namespace tesskar {

// Reads the PCI configuration space, as the pages do, to place the model and the flag.
std::vector<pc::FieldSpan> field_map(pc::Pc& pc);

}  // namespace tesskar
