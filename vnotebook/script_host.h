// The host of a run that nobody watches: keys come from a key script, console text goes to
// a stream, and the process's (or a test's) standard streams stand in for the person.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/hardware.h"
#include "vnotebook/key_script.h"

namespace vnotebook {

struct HostStreams {
    pc::TextIn& in;
    pc::TextOut& out;
    pc::TextOut& err;
};

// How console text reaches its stream: the bytes the program wrote (what a test asserts on),
// or the text the screen shows (what a person or a script reads from a redirected run).
enum class ConsoleForm { bytes, screen_text };

class ScriptHost final : public pc::Host {
  public:
    // console: where the console text goes (nullptr: nowhere).
    ScriptHost(KeyScript script, HostStreams streams, pc::TextOut* console,
               ConsoleForm form = ConsoleForm::bytes);

    std::vector<uint16_t> type_ahead() override;
    // A scripted key is handed over only when the program waits for one.
    std::optional<uint16_t> poll_key() override { return std::nullopt; }
    std::optional<uint16_t> wait_key(const pc::Screen& screen) override;
    void screen_mode_entered() override {}
    void console_text(std::string_view text) override;
    void bell() override {}
    void program_exit(const pc::Screen& screen, int status) override;

    pc::TextIn& in() override { return streams_.in; }
    pc::TextOut& out() override { return streams_.out; }
    pc::TextOut& err() override { return streams_.err; }

  private:
    std::vector<uint16_t> type_ahead_;
    std::vector<uint16_t> keys_;  // handed over from the front, next_key_ the next one
    size_t next_key_ = 0;
    HostStreams streams_;
    pc::TextOut* console_;
    ConsoleForm form_;
    std::string shown_;  // the screen's text of one console write, its storage kept
};

}  // namespace vnotebook
