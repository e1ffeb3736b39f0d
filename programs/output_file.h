// The files a run is told to write by the environment (trace, screen transcript): opened
// without blocking on a FIFO nobody reads and never through a symlink, since the name comes
// from outside and the run must neither hang nor overwrite what a link points at.
#pragma once

#include <cstdio>
#include <memory>

#include "pc/text_stream.h"

namespace programs {

class OutputFile {
  public:
    enum class Mode { truncate, append };

    // Opens path as a stream; throws vnotebook::BadInput naming variable and path when it is a
    // symlink (other than /dev/stdout and /dev/stderr, which are meant), a FIFO with no
    // reader, a block device or anything else that cannot take the run's text.
    OutputFile(const char* variable, const char* path, Mode mode);

    pc::TextOut& stream() { return text_; }

  private:
    struct Close {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Close> file_;
    pc::FileOut text_;
};

}  // namespace programs
