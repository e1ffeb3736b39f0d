// The read-only page of the seven identity fields with their offsets and lengths.
#pragma once

#include "pc/pc.h"

namespace tesskar {

// Draws the page, waits for one key and returns; writes nothing.
void show_product_info(pc::Pc& pc);

}  // namespace tesskar
