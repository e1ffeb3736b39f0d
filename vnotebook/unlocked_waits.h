// A host decorator for a run that keeps the machine's lock between accesses: while the
// program waits for a key the lock is let go (what was written flushed first), so that no
// tool holds the machine while a person thinks.
#pragma once

#include <functional>
#include <utility>

#include "pc/hardware.h"

namespace vnotebook {

class UnlockedWaits final : public pc::Host {
  public:
    UnlockedWaits(pc::Host& host, std::function<void()> let_go)
        : host_(host), let_go_(std::move(let_go)) {}

    std::vector<uint16_t> type_ahead() override { return host_.type_ahead(); }
    std::optional<uint16_t> poll_key() override { return host_.poll_key(); }
    std::optional<uint16_t> wait_key(const pc::Screen& screen) override {
        let_go_();
        return host_.wait_key(screen);
    }
    void screen_mode_entered() override { host_.screen_mode_entered(); }
    void console_text(std::string_view text) override { host_.console_text(text); }
    void bell() override { host_.bell(); }
    void program_exit(const pc::Screen& screen, int status) override {
        host_.program_exit(screen, status);
    }

    std::istream& in() override { return host_.in(); }
    std::ostream& out() override { return host_.out(); }
    std::ostream& err() override { return host_.err(); }

  private:
    pc::Host& host_;
    std::function<void()> let_go_;
};

}  // namespace vnotebook
