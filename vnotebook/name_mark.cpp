#include "vnotebook/name_mark.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

#include "pc/safe_file.h"
#include "vnotebook/durable_file.h"
#include "vnotebook/machine.h"

namespace vnotebook {
namespace {

namespace fs = std::filesystem;

constexpr char kClear = '0', kSet = '1';

// A file of the machine's folders, not through a link; one gone meanwhile needs nothing.
void flush_file(const std::string& path) {
    const Fd f(open_regular(path, O_RDONLY | O_NOFOLLOW));
    if (f.fd >= 0) sync_file(f.fd, path);
}

// The machine's folders, its own (however its path reaches it) and those two levels below it
// (snapshots/NAME), and what they hold, never through a symbolic link inside it: a change cut
// short may have left any of them in memory only. Files first, each folder after what it holds.
void flush_folders(const std::string& dir) {
    std::vector<std::string> folders;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it.depth() >= 2) it.disable_recursion_pending();
        if (it->is_symlink(ec)) continue;
        if (it->is_directory(ec))
            folders.push_back(it->path());
        else if (it->is_regular_file(ec))
            flush_file(it->path());
    }
    // The mark stays set for a folder that cannot be read through.
    if (ec) throw BadInput("cannot flush " + dir + ": " + ec.message());
    std::ranges::sort(folders, std::greater<>());  // deeper ones first
    folders.push_back(dir);
    for (const std::string& folder : folders) sync_directory(folder);
}

bool writable(int fd) {
    return (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
}

}  // namespace

void NameMark::taken(int fd, const std::string& dir) {
    fd_ = fd;
    dir_ = dir;
    in_order_.reset();
    set_ = false;
    unflushed_sets_ = 0;
    char mark = kClear;
    ssize_t n;
    do {
        n = fd < 0 ? 0 : ::pread(fd, &mark, 1, 0);
    } while (n < 0 && errno == EINTR);
    on_disk_ = fd >= 0 && n >= 0 && mark == kClear;
    // A machine on a medium no one can write keeps what it has on the disk.
    if (on_disk_ || fd < 0 || !writable(fd)) return;
    flush_folders(dir);
    put(kClear);
    durable_step("unmark", dir);
    on_disk_ = true;
}

bool NameMark::naming() {
    if (!in_order_) in_order_ = fd_ < 0 || pc::writes_out_in_order(fd_);
    if (*in_order_) return false;
    if (!set_) {
        put(kSet);
        durable_step("mark", dir_);
        set_ = true;
    }
    ++unflushed_sets_;
    return true;
}

void NameMark::letting_go() {
    if (set_ && unflushed_sets_ == 0) {
        put(kClear);
        durable_step("unmark", dir_);
    }
    set_ = false;
    unflushed_sets_ = 0;
    on_disk_ = false;
}

void NameMark::put(char mark) const {
    ssize_t n;
    do {
        n = ::pwrite(fd_, &mark, 1, 0);
    } while (n < 0 && errno == EINTR);
    if (n != 1) {
        if (n >= 0) errno = EIO;
        fail_io("cannot write", dir_ + "/lock");
    }
}

}  // namespace vnotebook
