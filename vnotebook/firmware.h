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

namespace vnotebook {

class FaultPlan;

// What a service handler may touch.
struct ServiceContext {
    Machine& machine;
    pc::Memory& memory;
    FaultPlan& faults;

    // The fault property `fail.REQ=AH[/N]` for this request, counted per run: when it fires,
    // carry is set, AH holds the code and the handler must return at once.
    bool inject_failure(std::string_view request, pc::Regs& regs);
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

struct Service {
    uint16_t ax;    // the function as the caller puts it in AX (or AH<<8 with match_ah)
    bool match_ah;  // true: only AH is compared
    ServiceHandler handler;
    uint8_t wide = kWideNone;  // kWideDi | kWideSi
};

// A machine property a module keeps (see `vnotebook help`). A name ending in '*' is a
// family (fail.*). valid == nullptr accepts any text.
struct PropertySpec {
    std::string_view name;
    std::string_view default_value;
    std::string_view help;
    bool (*valid)(std::string_view value);
};

// One module per firmware family; the dispatcher walks them in order. Each module also lists
// the properties it keeps, so `vnotebook get/set` knows them.
std::span<const Service> area_services();        // 5F01h, 5F04h
std::span<const Service> model_data_services();  // 9610h, 9611h
std::span<const Service> asset_services();       // E8xxh, D82xh, EA39h
std::span<const PropertySpec> area_service_properties();
std::span<const PropertySpec> model_data_properties();  // model.*
std::span<const PropertySpec> asset_properties();       // asset.*, vpro.*

}  // namespace vnotebook
