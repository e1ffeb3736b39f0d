// A host decorator for VNOTEBOOK_SCREEN: appends a frame of the screen at every key wait and
// at exit, then hands the call on to the host it wraps.
#pragma once

#include <ostream>

#include "pc/hardware.h"

namespace vnotebook {

class ScreenRecorder final : public pc::Host {
  public:
    ScreenRecorder(pc::Host& host, std::ostream& frames) : host_(host), frames_(frames) {}

    std::vector<uint16_t> type_ahead() override { return host_.type_ahead(); }
    std::optional<uint16_t> poll_key() override { return host_.poll_key(); }
    std::optional<uint16_t> wait_key(const pc::Screen& screen) override;
    void screen_mode_entered() override { host_.screen_mode_entered(); }
    void console_text(std::string_view text) override { host_.console_text(text); }
    void bell() override { host_.bell(); }
    void program_exit(const pc::Screen& screen, int status) override;

    std::istream& in() override { return host_.in(); }
    std::ostream& out() override { return host_.out(); }
    std::ostream& err() override { return host_.err(); }

  private:
    pc::Host& host_;
    std::ostream& frames_;
    int frame_ = 0;
};

}  // namespace vnotebook
