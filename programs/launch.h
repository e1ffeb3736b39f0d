// The process entry of every tool: opens the virtual notebook named by the environment
// (VNOTEBOOK, VNOTEBOOK_KEYS, VNOTEBOOK_SCREEN, VNOTEBOOK_TRACE), picks the host (the
// terminal, or the key script), runs the tool and returns its exit status.
#pragma once

#include "pc/pc.h"

namespace vnotebook {

int launch(int argc, char** argv, pc::ProgramEntry entry);

}  // namespace vnotebook
