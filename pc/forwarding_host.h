// The base of a host decorator: every call is handed on to the host it wraps, so that a
// decorator overrides only the calls it changes.
#pragma once

#include "pc/hardware.h"

namespace pc {

class ForwardingHost : public Host {
  public:
    explicit ForwardingHost(Host& host) : host_(host) {}

    std::vector<uint16_t> type_ahead() override { return host_.type_ahead(); }
    std::optional<uint16_t> poll_key() override { return host_.poll_key(); }
    std::optional<uint16_t> wait_key(const Screen& screen) override {
        return host_.wait_key(screen);
    }
    void screen_mode_entered() override { host_.screen_mode_entered(); }
    void console_text(std::string_view text) override { host_.console_text(text); }
    void bell() override { host_.bell(); }
    void program_exit(const Screen& screen, int status) override {
        host_.program_exit(screen, status);
    }

    TextIn& in() override { return host_.in(); }
    TextOut& out() override { return host_.out(); }
    TextOut& err() override { return host_.err(); }

  private:
    Host& host_;
};

}  // namespace pc
