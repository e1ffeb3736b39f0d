// ESCD.DAT: the area as a plain 256-byte binary image in the current directory.
#pragma once

#include "dovel/session.h"

namespace dovel {

inline constexpr const char* kImageFileName = "ESCD.DAT";

void save_image_file(Session& s);
// Refuses a file that is not exactly one area long or cannot be read, changing nothing.
void load_image_file(Session& s);
void report_open_failure(Session& s);

}  // namespace dovel
