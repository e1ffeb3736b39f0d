// kaldor: the command-line asset utility. One run classifies its arguments into a command,
// a type and a text, performs that one operation on the type's asset item through the
// firmware's asset functions, and ends with the operation's status as the exit code.
#pragma once

#include "pc/pc.h"

namespace kaldor {

int main(pc::Pc& pc, int argc, char** argv);

}  // namespace kaldor
