// The process entry of every program: opens the backend the environment names (PC_BACKEND:
// the virtual notebook of VNOTEBOOK, or the real machine, dry run unless PC_ALLOW_WRITES=yes)
// with VNOTEBOOK_KEYS, VNOTEBOOK_SCREEN and VNOTEBOOK_TRACE, picks the host (the terminal, or
// the key script), runs the program and returns its exit status.
#pragma once

#include "pc/pc.h"

namespace programs {

int launch(int argc, char** argv, pc::ProgramEntry entry);

}  // namespace programs
