// Whole-file reads and writes that survive a crash: a file is replaced by renaming a finished,
// flushed temporary file over it, and a file read is a regular file of bounded size, opened so
// that a FIFO or a device never blocks. Failures throw BadInput naming the path and the
// system's reason.
//
// Every step that makes data durable (a file flushed, a rename, a directory flushed, a lock
// released) is reported to the step observer, if one is set, so that tests can check their
// order without a crash.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// "fsync PATH", "fdatasync PATH", "rename FROM TO", "fsync-dir DIR", "unlock DIR": one call per
// step, in order.
using StepObserver = std::function<void(const std::string& step)>;
// Sets the observer (nullptr: none) and returns the one it replaces.
StepObserver observe_durable_steps(StepObserver observer);
void durable_step(std::string_view kind, const std::string& path);

// Opens path to read without blocking on a FIFO; BadInput unless it is a regular file.
// Returns -1 when it does not exist.
int open_regular(const std::string& path, int flags);

// The whole file, or nullopt when it does not exist; BadInput when it is not a regular file
// or holds more than max_bytes.
std::optional<std::string> read_file(const std::string& path, size_t max_bytes);

// Flushes an open file to disk.
void sync_file(int fd, const std::string& path);
// Flushes an open file's bytes, and its size only when that changed: for bytes overwritten in
// place, which need no journal commit for the file's times.
void sync_file_data(int fd, const std::string& path);

// Files written together and flushed together. The disk is asked to take every file's bytes
// before the first flush is waited on, so the flushes share one journal commit instead of
// one each. A file not flushed when the set ends is closed and left where it is.
class NewFiles {
  public:
    NewFiles() = default;
    NewFiles(NewFiles&&) = default;
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;
    ~NewFiles();

    // Creates path (which must not exist) with data.
    void write(const std::string& path, std::string_view data);
    // A new temporary file beside dir/name with data; returns its path.
    std::string write_temporary(const std::string& dir, std::string_view name,
                                std::string_view data);
    // A file the caller keeps open and wrote itself, flushed with the set.
    void include(int fd, const std::string& path);
    // Every file written so far on disk, in the order written; an empty set afterwards.
    void flush();

  private:
    std::vector<std::pair<std::string, int>> files_;
    std::vector<std::unique_ptr<Fd>> owned_;
};

// Creates path (which must not exist) with data, flushed to disk.
void write_new_file(const std::string& path, std::string_view data);

// Replaces dir/name whole: a temporary file beside it, flushed, renamed over it, and the
// directory flushed so the rename itself survives a crash.
void replace_file(const std::string& dir, std::string_view name, std::string_view data);
// The same without flushing the directory: the caller does that (sync_directory) before
// anyone else may look, and may rename several files first.
void replace_file_unsynced(const std::string& dir, std::string_view name, std::string_view data);
// Replaces several files of dir, each whole: every temporary is written and flushed first,
// then they are renamed in the order given. The directory is not flushed. Files already in
// the batch are flushed with the temporaries.
using NamedData = std::pair<std::string, std::string_view>;
void replace_files_unsynced(const std::string& dir, const std::vector<NamedData>& files,
                            NewFiles batch = {});

// Renames from over to; BadInput on failure.
void rename_file(const std::string& from, const std::string& to);

// Flushes a directory's entries (after creating, renaming or removing in it).
void sync_directory(const std::string& dir);

// Makes dir, which must not exist yet.
void make_new_directory(const std::string& dir);

}  // namespace vnotebook
