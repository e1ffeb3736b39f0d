// The virtual clock of one run: microseconds since the program started. Every bus cycle
// advances it, so the timer and the controller's latency are measured on it and runs are
// deterministic.
#pragma once

#include <cstdint>

namespace vnotebook {

class VirtualClock {
  public:
    uint64_t now() const { return us_; }
    void advance(uint64_t us) { us_ += us; }

  private:
    uint64_t us_ = 0;
};

}  // namespace vnotebook
