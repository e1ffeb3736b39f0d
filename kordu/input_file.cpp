/*
 * Opens first and then checks the open stream with fstat, closing it unless it is a regular file.
 */
#include "kordu/input_file.h"

#include <sys/stat.h>

namespace kordu {

std::FILE* open_input_file(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) return f;
    std::fclose(f);
    return nullptr;
}

}  // namespace kordu
