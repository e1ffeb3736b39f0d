// Patching a BIOS image file: the area goes to the image's model data area at 10100h.
#pragma once

#include "kordu/session.h"

namespace kordu {

// The file must exist; nothing but the 256 bytes at 10100h changes. Reports an unopenable
// file and lets the program end normally; a failed write ends it with a failure.
void From_Buffer_To_BIOS(Session& s, const char* filename);

}  // namespace kordu
