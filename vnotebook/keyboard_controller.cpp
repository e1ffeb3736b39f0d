#include "vnotebook/keyboard_controller.h"

namespace vnotebook {

void KeyboardController::write8(uint16_t port, uint8_t value) {
    if (port != port_) return;
    switch (value) {
        case kDisableKeyboard: s_.keyboard = false; break;
        case kEnableKeyboard: s_.keyboard = true; break;
        case kDisableAux: s_.aux = false; break;
        case kEnableAux: s_.aux = true; break;
        default: break;  // the rest of the command set has no part here
    }
}

}  // namespace vnotebook
