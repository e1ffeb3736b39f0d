#include "kordu/keyboard.h"

namespace kordu {

uint16_t get_key(pc::Pc& pc) {
    pc::Regs r;
    r.a.set_h(0x00);  // read key, the original PC codes for the cursor block
    pc.int86(0x16, r);
    return r.a.x();
}

}  // namespace kordu
