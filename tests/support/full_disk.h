// A disk with no room left, for this process while in scope: every write into a regular file
// fails as it would with ENOSPC (RLIMIT_FSIZE of 0 gives EFBIG; SIGXFSZ is ignored meanwhile
// so the write returns instead of ending the process). Reads and devices are not affected.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace rig {

class FullDisk {
  public:
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = previous_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }

  private:
    rlimit previous_{};
    void (*previous_handler_)(int) = nullptr;
};

}  // namespace rig
