#include "pc/safe_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace pc {
namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// The rename is only durable once the directory's entries are on disk too; a directory that
// cannot be flushed has still taken the rename, so this is best effort.
void sync_directory(const std::string& dir) {
    Descriptor d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.get() >= 0) ::fsync(d.get());
}

// O_NONBLOCK: opening a FIFO must not wait for a writer that never comes.
int open_regular(const char* path, struct stat& st) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    ::close(fd);
    return -1;
}

// ext4 keeps its order in its journal; one made without a journal (ext2 mounted as ext4
// too) writes an inode or a folder back whenever write-back comes to it. The journal's thread
// is named in the file system's sysfs folder, which is named for its block device: "<none>"
// there, or no such file, counts as no journal.
bool journal_named(dev_t dev) {
    char link[48];
    std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major(dev), minor(dev));
    char device[256];
    const ssize_t n = ::readlink(link, device, sizeof device - 1);
    if (n <= 0) return false;
    device[n] = '\0';
    const char* slash = std::strrchr(device, '/');
    const std::string task =
        std::string("/sys/fs/ext4/") + (slash ? slash + 1 : device) + "/journal_task";
    Descriptor d(::open(task.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    char first = '<';
    return d.get() >= 0 && ::read(d.get(), &first, 1) == 1 && first != '<';
}

// Asked once for the device a run writes to: the answer costs a walk through sysfs.
bool has_journal(dev_t dev) {
    static thread_local std::optional<std::pair<dev_t, bool>> known;
    if (!known || known->first != dev) known.emplace(dev, journal_named(dev));
    return known->second;
}

}  // namespace

std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An overlay's pages are its lower file's, a network file system's written bytes are not yet
// the server's disk, and btrfs records a written file's extents only after its write-back
// ends: those are flushed instead.
bool writes_out_in_order(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    struct stat st {};
    switch (fs.f_type) {
        case EXT4_SUPER_MAGIC: return ::fstat(fd, &st) == 0 && has_journal(st.st_dev);
        case XFS_SUPER_MAGIC:
        case TMPFS_MAGIC: return true;
        default: return false;
    }
}

InputFile read_input_file(const char* path, size_t cap) {
    InputFile in;
    struct stat st {};
    Descriptor fd(open_regular(path, st));
    if (fd.get() < 0) return in;
    in.size = st.st_size;
    // One byte past the cap tells a file that holds more than its format can. The buffer
    // grows with what is read, so a large cap costs nothing for a small file.
    const size_t wanted = cap + 1;
    std::string bytes;
    char chunk[64 * 1024];
    while (bytes.size() < wanted) {
        const ssize_t n = ::read(fd.get(), chunk, std::min(sizeof chunk, wanted - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            in.status = InputFile::Status::read_failed;
            return in;
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    const bool too_long = bytes.size() > cap;
    if (too_long) bytes.resize(cap);
    in.status = too_long ? InputFile::Status::too_long : InputFile::Status::ok;
    in.bytes = std::move(bytes);
    return in;
}

bool write_out(int fd) {
    return write_out(fd, writes_out_in_order(fd));
}

bool write_out(int fd, bool in_order) {
    constexpr unsigned kWaitForAll =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    if (!in_order) return ::fdatasync(fd) == 0;
    if (::sync_file_range(fd, 0, 0, kWaitForAll) == 0) return true;
    // The error a write-back met is reported once: a flush now would not see it again.
    if (errno == EIO || errno == ENOSPC) return false;
    return ::fdatasync(fd) == 0;
}

void start_write_out(int fd) {
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);  // only a head start: errors come later
}

std::FILE* open_input_stream(const char* path) {
    struct stat st {};
    const int fd = open_regular(path, st);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) ::close(fd);
    return f;
}

FileReplacement::~FileReplacement() {
    discard();
}

bool FileReplacement::open(const char* path) {
    discard();
    struct stat st {};
    const bool exists = ::lstat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        errno = 0;
        return false;
    }
    if (!exists && errno != ENOENT) return false;
    // A file the user may not write is not replaced behind the permission's back.
    if (exists && ::access(path, W_OK) != 0) return false;
    path_ = path;
    const std::string dir = directory_of(path_);
    const std::string base = path_.substr(path_.rfind('/') + 1);
    if (base.empty()) {
        errno = 0;
        return false;
    }
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = dir + "/." + base + "." + std::to_string(::getpid()) + "." +
                std::to_string(attempt) + ".new";
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temp_.clear();
        return false;
    }
    // The replacement keeps the permissions of the file it replaces.
    if (exists) ::fchmod(fd_, st.st_mode & 07777);
    failed_ = false;
    return true;
}

bool FileReplacement::write(std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            failed_ = true;
        else
            bytes.remove_prefix(static_cast<size_t>(n));
    }
    return !failed_;
}

bool FileReplacement::write(std::span<const uint8_t> bytes) {
    return write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool FileReplacement::commit() {
    if (fd_ < 0) return false;
    // Where the file system keeps order, the bytes are written out before the rename and the
    // file's flush after it commits both, so the directory needs no flush of its own. Elsewhere
    // the file is flushed whole (its kept permissions too) before its rename, and the
    // directory that names it after.
    const bool in_order = writes_out_in_order(fd_);
    const auto out = [&] { return in_order ? write_out(fd_, true) : ::fsync(fd_) == 0; };
    if (failed_ || !out() || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        discard();
        return false;
    }
    temp_.clear();
    int reason = !in_order || ::fsync(fd_) == 0 ? 0 : errno;
    if (::close(fd_) != 0 && reason == 0) reason = errno;
    fd_ = -1;
    if (!in_order) sync_directory(directory_of(path_));
    errno = reason;
    return reason == 0;
}

void FileReplacement::discard() {
    const int saved = errno;  // the reason a caller is told
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    errno = saved;
}

ReplaceStatus replace_file(const char* path, std::string_view bytes) {
    FileReplacement file;
    if (!file.open(path)) return ReplaceStatus::cannot_open;
    return file.write(bytes) && file.commit() ? ReplaceStatus::ok : ReplaceStatus::write_failed;
}

}  // namespace pc
