#include "vnotebook/script_host.h"

#include <utility>

#include "pc/cp437.h"

namespace vnotebook {

ScriptHost::ScriptHost(KeyScript script, HostStreams streams, pc::TextOut* console,
                       ConsoleForm form)
    : type_ahead_(std::move(script.type_ahead)),
      keys_(std::move(script.keys)),
      streams_(streams),
      console_(console),
      form_(form) {}

std::vector<uint16_t> ScriptHost::type_ahead() {
    return std::exchange(type_ahead_, {});
}

std::optional<uint16_t> ScriptHost::wait_key(const pc::Screen&) {
    if (next_key_ == keys_.size()) return std::nullopt;
    return keys_[next_key_++];
}

// The screen's text is UTF-8, as a screen transcript is, so a captured listing is text to
// every tool that reads it.
void ScriptHost::console_text(std::string_view text) {
    if (!console_) return;
    if (form_ == ConsoleForm::screen_text && pc::cp437::stream_run(text) < text.size()) {
        shown_.clear();
        pc::cp437::append_stream_text(shown_, text, true);
        text = shown_;
    }
    console_->write(text);
}

void ScriptHost::program_exit(const pc::Screen&, int) {
    if (console_) console_->flush();
    streams_.out.flush();
}

}  // namespace vnotebook
