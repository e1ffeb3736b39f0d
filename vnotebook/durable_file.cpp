#include "vnotebook/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vnotebook/machine.h"

namespace vnotebook {
namespace {

// False (errno set) unless every byte was written and flushed.
bool write_all(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
}

}  // namespace

Fd::~Fd() {
    if (fd >= 0) ::close(fd);
}

void fail_io(const std::string& what, const std::string& path) {
    throw BadInput(what + " " + path + ": " + std::strerror(errno));
}

std::optional<std::string> read_file(const std::string& path) {
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        fail_io("cannot open", path);
    }
    std::string data;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail_io("cannot read", path);
        if (n == 0) return data;
        data.append(buf, static_cast<size_t>(n));
    }
}

void write_new_file(const std::string& path, std::string_view data) {
    Fd f(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (f.fd < 0 || !write_all(f.fd, data)) fail_io("cannot write", path);
}

void replace_file(const std::string& dir, std::string_view name, std::string_view data) {
    std::string path = dir + "/" + std::string(name);
    std::string tmp = dir + "/." + std::string(name) + ".XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) fail_io("cannot write", path);
    bool ok;
    {
        Fd f(fd);
        ok = write_all(fd, data);
    }
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        fail_io("cannot write", path);
    }
    sync_directory(dir);
}

void sync_directory(const std::string& dir) {
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd < 0 || ::fsync(d.fd) != 0) fail_io("cannot flush", dir);
}

void make_new_directory(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0755) != 0) fail_io("cannot make", dir);
}

}  // namespace vnotebook
