// ESCD.DAT: the area as a plain 256-byte binary image in the current directory.
#pragma once

#include "dovel/session.h"

namespace dovel {

inline constexpr const char* kImageFileName = "ESCD.DAT";

// Both report on the console; on the command line a file not saved or loaded lets the
// switches go on and makes the run end with kFailureStatus.
void save_image_file(Session& s);
// Takes the first 256 bytes of the file; refuses a shorter file or one that cannot be read,
// changing neither image nor store.
void load_image_file(Session& s);
void report_open_failure(Session& s);

}  // namespace dovel
