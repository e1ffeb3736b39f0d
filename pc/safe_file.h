// The tools' own files, treated as hostile: an input is read only when it is a regular file,
// without blocking on a FIFO and never past what its format can hold; an output replaces
// the old file by a finished temporary beside it, so a failed write leaves the old one whole,
// and never writes through a symlink or into a device.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace pc {

struct InputFile {
    enum class Status { ok, cannot_open, read_failed, too_long };
    Status status = Status::cannot_open;
    std::string bytes;  // at most the cap
    off_t size = 0;     // the file's length as the file system gives it
};

// Reads path whole when it holds at most cap bytes. A file that is not a regular one (a
// directory, a FIFO, a device, a link to one) is cannot_open; a longer one is too_long with
// its first cap bytes.
InputFile read_input_file(const char* path, size_t cap);

// The same file as a binary stream, for a format read piece by piece whose reader bounds
// every read itself; nullptr when it is no regular file.
std::FILE* open_input_stream(const char* path);

// A file written whole or not at all.
class FileReplacement {
  public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Starts the temporary beside path. False when path is a symlink, anything but a regular
    // file or a new name, a file this user may not write, or the directory takes no new file.
    [[nodiscard]] bool open(const char* path);
    [[nodiscard]] bool write(std::string_view bytes);
    [[nodiscard]] bool write(std::span<const uint8_t> bytes);
    // Flushes the temporary and renames it over path; false (old file intact) when a write
    // before failed or this does.
    [[nodiscard]] bool commit();

  private:
    void discard();
    int fd_ = -1;
    bool failed_ = false;
    std::string path_, temp_;
};

// Replaces path with bytes: cannot_open as FileReplacement::open refuses, write_failed (the
// old file intact) when a write or the rename fails.
enum class ReplaceStatus { ok, cannot_open, write_failed };
ReplaceStatus replace_file(const char* path, std::string_view bytes);

}  // namespace pc
