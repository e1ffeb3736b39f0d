#include "terminal/unfit_terminal.h"

#include <utility>

#include "pc/forwarding_host.h"
#include "pc/pc.h"

namespace terminal {

namespace {

class KeysRefused final : public pc::ForwardingHost {
  public:
    KeysRefused(std::unique_ptr<pc::Host> host, std::string why)
        : ForwardingHost(*host), host_(std::move(host)), why_(std::move(why)) {}

    std::optional<uint16_t> wait_key(const pc::Screen&) override {
        err() << "vnotebook: " << why_ << ": cannot show the 80x25 screen\n";
        throw pc::ProgramExit{kUnfitTerminalStatus};
    }

  private:
    std::unique_ptr<pc::Host> host_;  // the host forwarded to, owned
    std::string why_;
};

}  // namespace

std::unique_ptr<pc::Host> keys_refused(std::unique_ptr<pc::Host> host, std::string why) {
    return std::make_unique<KeysRefused>(std::move(host), std::move(why));
}

}  // namespace terminal
