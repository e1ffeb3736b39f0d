// A shared library opened when a run first needs it rather than by the loader at every start:
// a run that never uses it does not pay for finding, mapping and relocating it.
#pragma once

#include <string>

namespace pc {

class SharedLibrary {
  public:
    // soname nullptr: the program itself, for what it links in.
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Empty when the library is there; else why it is not usable ("libX.so.1: cannot open...").
    const std::string& error() const { return error_; }

    // Points pointer at the library's symbol name; a missing one makes error() say so.
    template <class T>
    void bind(T& pointer, const char* name) {
        pointer = reinterpret_cast<T>(symbol(name));
    }

  private:
    void* symbol(const char* name);

    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace pc
