/*
 * Reads bytes from firmware images, memory devices and attribute files, either an exact range or a
 * whole file up to a cap. Both readers go through File, which checks what was opened and gathers
 * partial reads, and every failure they detect is thrown as HardwareDenied with the path in front.
 */
#include "hardware/firmware_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hardware {

namespace {

[[noreturn]] void deny(const std::string& path, const std::string& why) {
    throw HardwareDenied(path + ": " + why);
}

[[noreturn]] void deny_errno(const std::string& path) {
    // Saved first, since the string work below may change errno.
    const int e = errno;
    std::string why = std::strerror(e);
    if (e == EPERM || e == EACCES) why += " (run as root, and not under kernel lockdown)";
    deny(path, why);
}

// An open file descriptor that closes itself.
class File {
  public:
    File(const std::string& path, FileKind kind) : path_(path) {
        // O_NONBLOCK keeps the open from waiting on a FIFO before its type can be checked.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) deny_errno(path);
        struct stat st {};
        if (::fstat(fd_, &st) != 0) deny_errno(path);
        // The check is made on the open descriptor, so it judges the very file that will be read.
        // A character device passes only as FileKind::memory.
        const bool fits = S_ISREG(st.st_mode) || (kind == FileKind::memory && S_ISCHR(st.st_mode));
        if (!fits)
            deny(path,
                 kind == FileKind::memory ? "not a memory device or image" : "not a regular file");
    }
    ~File() { ::close(fd_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Up to n bytes at offset; fewer only at the end of the file.
    size_t read_at(uint8_t* into, size_t n, uint64_t offset) {
        size_t got = 0;
        while (got < n) {
            // pread may return less than asked, so the loop continues from offset + got until n
            // bytes or the end.
            const ssize_t r = ::pread(fd_, into + got, n - got, static_cast<off_t>(offset + got));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) deny_errno(path_);
            if (r == 0) break;
            got += static_cast<size_t>(r);
        }
        return got;
    }

  private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace

std::vector<uint8_t> read_range(const std::string& path, FileKind kind, uint64_t offset, size_t n) {
    File file(path, kind);
    std::vector<uint8_t> bytes(n);
    if (file.read_at(bytes.data(), n, offset) != n) deny(path, "ends before the bytes wanted");
    return bytes;
}

std::vector<uint8_t> read_whole(const std::string& path, size_t cap) {
    File file(path, FileKind::attribute);
    // The extra byte tells a file of exactly cap bytes from a larger one, without relying on the
    // size the file system reports.
    std::vector<uint8_t> bytes(cap + 1);
    const size_t got = file.read_at(bytes.data(), bytes.size(), 0);
    if (got > cap) deny(path, "larger than " + std::to_string(cap) + " bytes");
    bytes.resize(got);
    return bytes;
}

}  // namespace hardware
