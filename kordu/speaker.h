// The PC speaker, for the input dialog's refusal beep.
#pragma once

#include "pc/pc.h"

namespace kordu {

// 500 Hz for 100 ms through timer channel 2, then silence.
void beep(pc::Pc& pc);

}  // namespace kordu
