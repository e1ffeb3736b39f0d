// Whole-file reads and writes that survive a crash: a file is replaced by renaming a finished
// temporary file over it, written out first and flushed after (DurableSet), and a file read is
// a regular file of bounded size, opened so that a FIFO or a device never blocks. Failures
// throw BadInput naming the path and the system's reason.
//
// Every step that makes data durable (a file written out, a rename, a file or a directory
// flushed, a lock released) is reported to the step observer, if one is set, so that tests
// can check their order without a crash.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vnotebook/name_mark.h"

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

// "write-out PATH", "rename FROM TO", "fsync PATH", "fdatasync PATH", "fsync-dir DIR",
// "unlock DIR": one call per step, in order.
using StepObserver = std::function<void(const std::string& step)>;
// Sets the observer (nullptr: none) and returns the one it replaces.
StepObserver observe_durable_steps(StepObserver observer);
void durable_step(std::string_view kind, const std::string& path);

// Flush fd (fsync) or the directory dir, each a durable step; BadInput naming the path when
// they cannot.
void sync_file(int fd, const std::string& path);
void sync_directory(const std::string& dir);

// Opens path to read without blocking on a FIFO; BadInput unless it is a regular file.
// Returns -1 when it does not exist.
int open_regular(const std::string& path, int flags);

// The whole file, or nullopt when it does not exist; BadInput when it is not a regular file
// or holds more than max_bytes.
std::optional<std::string> read_file(const std::string& path, size_t max_bytes);

// Writes data at offset of fd in one write, or throws BadInput naming path: a killed process
// leaves all of it or none when it lies within one page.
void write_at(int fd, std::string_view data, off_t offset, const std::string& path);

// Whether the file system of dir keeps the order of its writes (pc::writes_out_in_order): a
// journal that commits metadata in order, with data written before a later flush kept.
bool keeps_order(const std::string& dir);

// Whether path is a regular file, and not a symbolic link, holding exactly data: read no
// further than one byte past data's size. False for anything that cannot be read.
bool holds_bytes(const std::string& path, std::string_view data);

// Files made durable together, in one journal commit. Each is written whole, then written
// out (its bytes on the disk and its blocks allocated, with no commit waited for), and only
// then renamed into place; sync() flushes each file where it now is, then each directory
// named. The first flush commits everything up to and including the renames, and the later
// ones find their changes committed. A crash before that commit leaves the old names (the new
// bytes perhaps on the disk, unnamed), and one after it everything new: a journal commits
// metadata in order, and the bytes were written before any rename was made. Where the file
// system keeps no such order (pc::writes_out_in_order), each file is flushed when it is
// written out instead, and directories as name_before_moving says; a set of a machine sets its
// mark (NameMark) before its first new name, and its files that were there before add their
// directories only where the mark cannot vouch for their names. Files the set still holds when
// it ends are closed and left where they are.
class DurableSet {
  public:
    explicit DurableSet(NameMark* mark = nullptr) : mark_(mark) {}
    DurableSet(DurableSet&&) = default;
    DurableSet& operator=(DurableSet&&) = default;
    DurableSet(const DurableSet&) = delete;
    DurableSet& operator=(const DurableSet&) = delete;
    ~DurableSet();

    // Creates path (which must not exist) with data.
    void write(const std::string& path, std::string_view data);
    // A new temporary file beside dir/name with data; returns its path.
    std::string write_temporary(const std::string& dir, std::string_view name,
                                std::string_view data);
    // Writes data over path in place, in one write, when path is a regular file of exactly
    // that size, neither a symbolic link nor named twice (a hard link elsewhere would change
    // with it): flushed by fdatasync, as its size and place do not change. A process killed
    // at any moment leaves the old bytes or the new. False, with nothing written, otherwise.
    bool overwrite(const std::string& path, std::string_view data);
    // A file that is there already, written out and flushed with the set (once, however often
    // it is added); false when it is missing.
    bool add_existing(const std::string& path);
    // A file the caller overwrote in place and keeps open until the set is synced or leaves it
    // (exclude): flushed by fdatasync, as its size and place do not change.
    void include(int fd, const std::string& path);
    void exclude(int fd);
    // A file written out that needs no flush (it is removed once the set is in place).
    void leave(const std::string& path);

    // Writes out every file not written out since it was written or included.
    void write_out();
    // Renames from over to, once from (a file of the set, or a directory holding some) is
    // written out; the set's files are then flushed where they now are, and one of the set
    // that was at to is left out. exchange swaps the two atomically instead (RENAME_EXCHANGE):
    // false, errno set and nothing moved, where the file system cannot.
    void rename(const std::string& from, const std::string& to);
    [[nodiscard]] bool exchange(const std::string& from, const std::string& to);
    // A directory whose entries changed: flushed by sync(), after the files.
    void directory(const std::string& dir);
    // A name is about to be made outside the set (a folder), to be flushed with it.
    void naming();
    // Whether the names of files that were there before the set are on the disk (NameMark).
    bool names_on_disk() const { return mark_ && mark_->names_on_disk(naming_); }
    // Flushes each file and then each directory; an empty set afterwards.
    void sync();

  private:
    // Written out since it was last written; where the file system keeps no order, that was a
    // flush, and the file needs no other.
    enum class Out { no, written, flushed };
    struct File {
        std::string path;
        int fd;
        std::unique_ptr<Fd> owned;  // empty for a file the caller keeps open
        bool in_place = false;      // overwritten where it is: its data alone is flushed
        bool made = false;          // made by the set, under a name new to its directory
        Out out = Out::no;
    };
    void name_before_moving(const std::string& from, const std::string& to);
    void moved(const std::string& from, const std::string& to);

    std::vector<File> files_;
    std::vector<std::string> directories_;
    std::vector<std::string> unnamed_;  // see name_before_moving
    bool unordered_ = false;            // a file was flushed where order is not kept
    NameMark* mark_ = nullptr;
    bool naming_ = false;  // the set made names the mark counts
};

// Replaces several files of dir in set, each whole: every temporary is written, then written
// out with the rest of the set, then they are renamed in the order given, and dir is named
// for the set's flush. Temporaries not renamed are removed when this fails.
using NamedData = std::pair<std::string, std::string_view>;
void replace_files(DurableSet& set, const std::string& dir, const std::vector<NamedData>& files);

// Makes dir, which must not exist yet.
void make_new_directory(const std::string& dir);

}  // namespace vnotebook
