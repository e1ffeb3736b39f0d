#include "terminal/watched_script.h"

#include <string>

#include "pc/cp437.h"
#include "pc/forwarding_host.h"
#include "pc/text_stream.h"
#include "terminal/screen_text.h"
#include "terminal/text_on_terminal.h"

namespace terminal {

namespace {

// Straight to the terminal: the person watches the run as it goes.
void to_terminal(std::string_view text) {
    pc::standard_output() << text;
    pc::standard_output().flush();
}

class WatchedScript final : public pc::ForwardingHost {
  public:
    WatchedScript(std::unique_ptr<pc::Host> scripted, bool utf8)
        : ForwardingHost(*scripted), scripted_(std::move(scripted)), utf8_(utf8) {}

    void screen_mode_entered() override {
        screen_used_ = true;
        ForwardingHost::screen_mode_entered();
    }
    void console_text(std::string_view text) override;
    void bell() override { to_terminal("\a"); }
    void program_exit(const pc::Screen& screen, int status) override;

    // Held while the picture is not yet on the terminal, so a message is not left above it.
    pc::TextOut& err() override { return screen_used_ ? held_err_ : ForwardingHost::err(); }

  private:
    std::unique_ptr<pc::Host> scripted_;  // the host forwarded to, owned
    bool utf8_;
    bool screen_used_ = false;
    bool line_open_ = false;  // the streamed text ended inside a line
    pc::StringOut held_err_;
};

void WatchedScript::console_text(std::string_view text) {
    if (screen_used_) return;  // the picture left at exit shows it
    const std::string shown = pc::cp437::stream_text(text, utf8_);
    if (shown.empty()) return;
    to_terminal(shown);
    line_open_ = shown.back() != '\n';
}

void WatchedScript::program_exit(const pc::Screen& screen, int status) {
    ForwardingHost::program_exit(screen, status);
    if (!screen_used_) return;
    std::string picture = line_open_ ? "\n" : "";
    picture += screen_text(screen, utf8_);
    to_terminal(picture);
    ForwardingHost::err() << held_err_.str() << pc::flush;
}

}  // namespace

std::unique_ptr<pc::Host> watched_on_terminal(std::unique_ptr<pc::Host> scripted) {
    return std::make_unique<WatchedScript>(std::move(scripted), locale_is_utf8());
}

}  // namespace terminal
