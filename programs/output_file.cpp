/*
 * Opens the path given for an environment variable and wraps it as a text stream. The descriptor
 * is opened without blocking, checked for its type, set back to blocking and then handed to stdio.
 * A failure to open, a wrong type or a failed fdopen throws BadInput, with any descriptor already
 * open closed first.
 */
#include "programs/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "vnotebook/machine.h"

namespace programs {

namespace {

// Names that stand for the run's own streams: a link is what the user means there.
bool names_own_stream(std::string_view path) {
    return path == "/dev/stdout" || path == "/dev/stderr";
}

std::string refusal(int error) {
    switch (error) {
        // O_NOFOLLOW makes open fail with ELOOP on a link, and O_NONBLOCK with O_WRONLY makes it
        // fail with ENXIO on a FIFO without a reader instead of waiting for one.
        case ELOOP: return "a symbolic link (name the file itself)";
        case ENXIO: return "a FIFO that nobody reads";
        default: return std::strerror(error);
    }
}

int open_output_fd(const char* variable, const char* path, OutputFile::Mode mode) {
    int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC;
    flags |= mode == OutputFile::Mode::append ? O_APPEND : O_TRUNC;
    if (!names_own_stream(path)) flags |= O_NOFOLLOW;
    const int fd = ::open(path, flags, 0644);
    const auto refuse = [&](const std::string& why) {
        return vnotebook::BadInput(std::string(variable) + ": cannot write " + path + ": " + why);
    };
    if (fd < 0) throw refuse(refusal(errno));
    struct stat st {};
    // Asks the open descriptor rather than the path, so the answer is about the very file that
    // will be written.
    if (::fstat(fd, &st) != 0 ||
        !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
        ::close(fd);
        throw refuse("not a file, FIFO or character device");
    }
    // Blocking again from here: a slow reader of a FIFO holds the run up but loses nothing.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::FILE* open_stream(const char* variable, const char* path, OutputFile::Mode mode) {
    const int fd = open_output_fd(variable, path, mode);
    std::FILE* file = ::fdopen(fd, mode == OutputFile::Mode::append ? "a" : "w");
    if (!file) {
        // Saved before close, which may change errno.
        const int error = errno;
        ::close(fd);
        throw vnotebook::BadInput(std::string(variable) + ": cannot write " + path + ": " +
                                  std::strerror(error));
    }
    return file;
}

}  // namespace

// The stream borrows the FILE that file_ owns, so file_ has to stay declared before text_.
OutputFile::OutputFile(const char* variable, const char* path, Mode mode)
    : file_(open_stream(variable, path, mode)), text_(file_.get()) {}

}  // namespace programs
