// A host decorator for VNOTEBOOK_SCREEN: appends a frame of the screen at every key wait and
// at exit, then hands the call on to the host it wraps.
#pragma once

#include "pc/forwarding_host.h"

namespace vnotebook {

class ScreenRecorder final : public pc::ForwardingHost {
  public:
    ScreenRecorder(pc::Host& host, pc::TextOut& frames) : ForwardingHost(host), frames_(frames) {}

    std::optional<uint16_t> wait_key(const pc::Screen& screen) override;
    void program_exit(const pc::Screen& screen, int status) override;

  private:
    pc::TextOut& frames_;
    int frame_ = 0;
};

}  // namespace vnotebook
