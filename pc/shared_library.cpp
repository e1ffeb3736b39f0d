/*
 * Opens a library at construction and looks up symbols in it, keeping the loader's first error
 * text from either step.
 */
#include "pc/shared_library.h"

#include <dlfcn.h>

namespace pc {

SharedLibrary::SharedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) error_ = dlerror();
}

void* SharedLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    void* found = dlsym(handle_, name);
    if (!found && error_.empty()) error_ = dlerror();
    return found;
}

}  // namespace pc
