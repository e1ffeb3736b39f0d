// The firmware behind INT 15h: a thin dispatcher over service modules. Each module is a table
// of functions (AX or AH value) and handlers; a request that no module claims sets carry.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pc/memory.h"
#include "pc/regs.h"
#include "pc/trace.h"
#include "vnotebook/machine.h"
#include "vnotebook/properties.h"

namespace vnotebook {

// What a service handler may touch. The fault plan is not in it: the dispatcher answers a
// planned failure before the handler runs.
struct ServiceContext {
    Machine& machine;
    pc::Memory& memory;
};

using ServiceHandler = void (*)(ServiceContext&, pc::Regs&);

// The firmware's answer convention: carry set with the error code in AH, or carry clear and
// AH zero.
inline void answer_failure(pc::Regs& r, uint8_t code) {
    r.carry = true;
    r.a.set_h(code);
}
inline void answer_success(pc::Regs& r) {
    r.carry = false;
    r.a.set_h(0x00);
}

// Registers a request passes in their 32-bit form, as the trace names them.
using pc::kWideDi;
using pc::kWideNone;
using pc::kWideSi;

// Where a function carries the selector of its requests, and how the fault property names
// it: fail.E845.1 from BL, fail.9610.0098 from BX in four digits.
enum class Selector : uint8_t { none, bl, bx, bx_word };

struct Service {
    uint16_t ax;  // the function as the caller puts it in AX
    ServiceHandler handler;
    uint8_t wide = kWideNone;  // kWideDi | kWideSi
    Selector selector = Selector::none;
};

// One module per firmware family; the dispatcher walks them in order. Each module also lists
// the properties it keeps, so `vnotebook get/set` knows them.
std::span<const Service> area_services();        // 5F01h, 5F04h
std::span<const Service> model_data_services();  // 9610h, 9611h
std::span<const Service> asset_services();       // E8xxh, D82xh, EA39h
std::span<const PropertyDeclaration> area_service_properties();
std::span<const PropertyDeclaration> model_data_properties();  // model.*
std::span<const PropertyDeclaration> asset_properties();       // asset.*, vpro.*

}  // namespace vnotebook
