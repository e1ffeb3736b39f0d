#include "terminal/unfit_terminal.h"

#include <utility>

#include "pc/pc.h"

namespace terminal {

namespace {

class KeysRefused final : public pc::Host {
  public:
    KeysRefused(std::unique_ptr<pc::Host> host, std::string why)
        : host_(std::move(host)), why_(std::move(why)) {}

    std::vector<uint16_t> type_ahead() override { return host_->type_ahead(); }
    std::optional<uint16_t> poll_key() override { return host_->poll_key(); }
    std::optional<uint16_t> wait_key(const pc::Screen&) override {
        host_->err() << "vnotebook: " << why_ << ": cannot show the 80x25 screen\n";
        throw pc::ProgramExit{kUnfitTerminalStatus};
    }
    void screen_mode_entered() override { host_->screen_mode_entered(); }
    void console_text(std::string_view text) override { host_->console_text(text); }
    void bell() override { host_->bell(); }
    void program_exit(const pc::Screen& screen, int status) override {
        host_->program_exit(screen, status);
    }

    std::istream& in() override { return host_->in(); }
    std::ostream& out() override { return host_->out(); }
    std::ostream& err() override { return host_->err(); }

  private:
    std::unique_ptr<pc::Host> host_;
    std::string why_;
};

}  // namespace

std::unique_ptr<pc::Host> keys_refused(std::unique_ptr<pc::Host> host, std::string why) {
    return std::make_unique<KeysRefused>(std::move(host), std::move(why));
}

}  // namespace terminal
