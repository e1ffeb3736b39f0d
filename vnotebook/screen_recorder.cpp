/*
 * Key waits and program exit each write out a screen frame, numbered from one shared counter,
 * before the wrapped host acts.
 */
#include "vnotebook/screen_recorder.h"

#include "vnotebook/transcript.h"

namespace vnotebook {

std::optional<uint16_t> ScreenRecorder::wait_key(const pc::Screen& screen) {
    // Flushed first, since the forwarded wait may block for long.
    frames_ << format_frame(screen, ++frame_, FrameEvent::wait) << pc::flush;
    return ForwardingHost::wait_key(screen);
}

void ScreenRecorder::program_exit(const pc::Screen& screen, int status) {
    // Continues the waits' numbering: after two waits this is frame 3.
    frames_ << format_frame(screen, ++frame_, FrameEvent::exit) << pc::flush;
    ForwardingHost::program_exit(screen, status);
}

}  // namespace vnotebook
