// Whole-file reads and writes that survive a crash: what is written is flushed to disk, and a
// file is replaced by renaming a finished temporary file over it. Failures throw BadInput
// naming the path and the system's reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vnotebook {

// Closes on every path out.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
};

[[noreturn]] void fail_io(const std::string& what, const std::string& path);

// The whole file, or nullopt when it does not exist.
std::optional<std::string> read_file(const std::string& path);

// Creates path (which must not exist) with data, flushed to disk.
void write_new_file(const std::string& path, std::string_view data);

// Replaces dir/name whole: a temporary file beside it, flushed, renamed over it, and the
// directory flushed so the rename itself survives a crash.
void replace_file(const std::string& dir, std::string_view name, std::string_view data);

// Flushes a directory's entries (after creating, renaming or removing in it).
void sync_directory(const std::string& dir);

// Makes dir, which must not exist yet.
void make_new_directory(const std::string& dir);

}  // namespace vnotebook
