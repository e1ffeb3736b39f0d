// Screen transcripts (VNOTEBOOK_SCREEN): one frame per key wait and one at exit, as text a
// test or a person can compare.
#pragma once

#include <string>

#include "pc/screen.h"

namespace vnotebook {

enum class FrameEvent { wait, exit };

// "--- screen N wait|exit cursor ROW,COL hidden|underline|block" (counted from 0), then the
// 25 rows in code page 437 shown as UTF-8, trailing blanks trimmed, each ending in '\n'.
std::string format_frame(const pc::Screen& screen, int number, FrameEvent event);

}  // namespace vnotebook
