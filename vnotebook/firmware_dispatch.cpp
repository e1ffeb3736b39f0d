#include "vnotebook/firmware_dispatch.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vnotebook/fault_plan.h"
#include "vnotebook/properties.h"

namespace vnotebook {

namespace {

using ModuleTable = std::span<const Service> (*)();
constexpr ModuleTable kModules[] = {area_services, model_data_services, asset_services};

// Every module's services in module order, gathered once: a run makes hundreds of requests,
// and each then walks one array instead of asking every module for its table.
const std::vector<Service>& services_in_order() {
    static const std::vector<Service> services = [] {
        std::vector<Service> all;
        for (ModuleTable module : kModules) all.insert(all.end(), module().begin(), module().end());
        return all;
    }();
    return services;
}

// The selector of this request as its fault property writes it, if the function has one.
std::optional<std::string> selector_text(Selector selector, const pc::Regs& regs) {
    switch (selector) {
        case Selector::none: return std::nullopt;
        case Selector::bl: return format_hex(regs.b.l());
        case Selector::bx: return format_hex(regs.b.x());
        case Selector::bx_word: return format_hex(regs.b.x(), 4);
    }
    return std::nullopt;
}

// A planned failure of the whole function (fail.E845) comes before one of its request
// (fail.E845.1); only the one that fires is counted.
std::optional<uint8_t> planned_failure(FaultPlan& faults, const Service& s, const pc::Regs& regs) {
    if (faults.empty()) return std::nullopt;  // a run without faults names no request
    const std::string function = format_hex(s.ax, 4);
    if (const auto ah = faults.take(function)) return ah;
    if (const auto selector = selector_text(s.selector, regs))
        return faults.take(function + "." + *selector);
    return std::nullopt;
}

}  // namespace

const Service* dispatch_int15(ServiceContext& ctx, FaultPlan& faults, pc::Regs& regs) {
    const uint16_t function = regs.a.x();
    for (const Service& s : services_in_order()) {
        if (s.ax != function) continue;
        regs.carry = false;  // a service sets carry only when it fails
        if (const auto ah = planned_failure(faults, s, regs))
            answer_failure(regs, *ah);
        else
            s.handler(ctx, regs);
        return &s;
    }
    answer_failure(regs, kUnknownFunction);
    return nullptr;
}

}  // namespace vnotebook
