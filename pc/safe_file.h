// The tools' own files, treated as hostile: an input is read only when it is a regular file,
// without blocking on a FIFO and never past what its format can hold; an output replaces
// the old file by a finished temporary beside it, so a failed write leaves the old one whole,
// and never writes through a symlink or into a device.
//
// A replacement costs one journal commit: the temporary's bytes are written out before the
// rename, and the file is flushed after it, which commits the rename with everything before it
// (its directory is flushed too where the file system keeps no such order). A crash before
// that commit leaves the old file, one after it the new one whole, because a journal commits
// metadata in order and the bytes were on the disk before the rename was made.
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

// Has the disk take an open file's bytes now: written out and their blocks allocated (in the
// journal's running or an earlier transaction), with no commit waited for, so that a rename
// made afterwards can reach the disk only with those bytes there. Where the file system
// cannot promise that (see writes_out_in_order), the file is flushed instead. False (errno
// set) when the bytes could not be written. start_write_out only starts the writes, so that
// several files go out at once.
[[nodiscard]] bool write_out(int fd);
// The same for a caller that asked writes_out_in_order already.
[[nodiscard]] bool write_out(int fd, bool in_order);
// The directory that names path: what comes before its last '/', "." without one.
std::string directory_of(const std::string& path);

// Whether the file's file system writes its own pages on sync_file_range and brings its
// metadata to the disk in order, after the data written before it: ext4 with its journal,
// XFS and tmpfs.
// Elsewhere a file must be flushed, and the directory that names it too, before a rename
// may count on it.
bool writes_out_in_order(int fd);
void start_write_out(int fd);

// A file written whole or not at all.
class FileReplacement {
  public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Starts the temporary beside path. False when path is a symlink, anything but a regular
    // file or a new name, a file this user may not write, or the directory takes no new file;
    // errno is then the system's reason, or 0 when path is there and no regular file (or ends
    // in no file name).
    [[nodiscard]] bool open(const char* path);
    [[nodiscard]] bool write(std::string_view bytes);
    [[nodiscard]] bool write(std::span<const uint8_t> bytes);
    // Writes the temporary out, renames it over path and flushes it there; false (errno set)
    // when a write before failed or this does. The old file is intact unless the rename was
    // made: a flush that fails after it leaves the new file, not known to be on disk.
    [[nodiscard]] bool commit();

  private:
    void discard();
    int fd_ = -1;
    bool failed_ = false;
    std::string path_, temp_;
};

// Replaces path with bytes: cannot_open as FileReplacement::open refuses, write_failed when a
// write, the rename or the flush fails (errno set by either).
enum class ReplaceStatus { ok, cannot_open, write_failed };
ReplaceStatus replace_file(const char* path, std::string_view bytes);

}  // namespace pc
