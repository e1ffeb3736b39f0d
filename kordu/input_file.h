// Opening a file kordu reads (a list file, a settings backup).
#pragma once

#include <cstdio>

namespace kordu {

// The file opened for reading in binary, or nullptr. A directory or a device opens on some
// hosts but is no file to read: it counts as a file that could not be opened.
std::FILE* open_input_file(const char* path);

}  // namespace kordu
