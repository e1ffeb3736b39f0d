// A host decorator for a run that keeps the machine's lock between accesses: while the
// program waits for a key the lock is let go (what was written flushed first), so that no
// tool holds the machine while a person thinks.
#pragma once

#include <functional>
#include <utility>

#include "pc/forwarding_host.h"

namespace vnotebook {

class UnlockedWaits final : public pc::ForwardingHost {
  public:
    UnlockedWaits(pc::Host& host, std::function<void()> let_go)
        : ForwardingHost(host), let_go_(std::move(let_go)) {}

    std::optional<uint16_t> wait_key(const pc::Screen& screen) override {
        let_go_();
        return ForwardingHost::wait_key(screen);
    }

  private:
    std::function<void()> let_go_;
};

}  // namespace vnotebook
