// The keyboard controller's command port: the commands that switch the keyboard and the
// auxiliary-device interfaces off and on. It is always ready for a command.
#pragma once

#include <cstdint>

#include "pc/ports.h"
#include "vnotebook/device.h"

namespace vnotebook {

class KeyboardController final : public Device {
  public:
    static constexpr uint8_t kDisableKeyboard = 0xAD;
    static constexpr uint8_t kEnableKeyboard = 0xAE;
    static constexpr uint8_t kDisableAux = 0xA7;
    static constexpr uint8_t kEnableAux = 0xA8;
    static constexpr uint8_t kSystemFlag = 0x04;  // status: self test passed; IBF, OBF clear

    explicit KeyboardController(uint16_t command_port = pc::ports::kKeyboardCommand)
        : port_(command_port) {}

    bool claims(uint16_t port) const { return port == port_; }
    uint8_t read8(uint16_t port) override { return port == port_ ? kSystemFlag : kFloating8; }
    void write8(uint16_t port, uint8_t value) override;

    bool keyboard_enabled() const { return s_.keyboard; }
    bool aux_enabled() const { return s_.aux; }

  private:
    struct State {
        bool keyboard = true;
        bool aux = true;
    };

    const uint16_t port_;
    State s_;
};

}  // namespace vnotebook
