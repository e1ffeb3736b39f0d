// The command line: switches compared in the edition's order, values gathered from the words
// that follow, and the text, hex and option writes they drive.
#pragma once

#include "dovel/session.h"

namespace dovel {

// An argument word holds 49 characters and its terminating zero; the joined value fits the
// edit buffer with its terminating zero. Longer input is cut to that.
inline constexpr size_t kArgWordSize = 50;
inline constexpr size_t kArgValueMax = kEditBufferSize - 1;

void run_command_line(Session& s, int argc, char** argv);

}  // namespace dovel
