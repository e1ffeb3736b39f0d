// The files a run is told to write by the environment (trace, screen transcript): opened
// without blocking on a FIFO nobody reads and never through a symlink, since the name comes
// from outside and the run must neither hang nor overwrite what a link points at.
#pragma once

#include <ext/stdio_filebuf.h>
#include <memory>
#include <ostream>
#include <string>

namespace programs {

class OutputFile {
  public:
    enum class Mode { truncate, append };

    // Opens path as a stream; throws vnotebook::BadInput naming variable and path when it is a
    // symlink (other than /dev/stdout and /dev/stderr, which are meant), a FIFO with no
    // reader, a block device or anything else that cannot take the run's text.
    OutputFile(const char* variable, const char* path, Mode mode);

    std::ostream& stream() { return stream_; }

  private:
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> buffer_;
    std::ostream stream_;
};

}  // namespace programs
