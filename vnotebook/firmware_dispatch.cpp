#include "vnotebook/firmware_dispatch.h"

#include <span>

namespace vnotebook {

namespace {

using ModuleTable = std::span<const Service> (*)();
constexpr ModuleTable kModules[] = {area_services, model_data_services, asset_services};

bool matches(const Service& s, const pc::Regs& regs) {
    return s.match_ah ? (s.ax >> 8) == regs.a.h() : s.ax == regs.a.x();
}

}  // namespace

const Service* dispatch_int15(ServiceContext& ctx, pc::Regs& regs) {
    for (ModuleTable module : kModules) {
        for (const Service& s : module()) {
            if (!matches(s, regs)) continue;
            regs.carry = false;  // a service sets carry only when it fails
            s.handler(ctx, regs);
            return &s;
        }
    }
    answer_failure(regs, kUnknownFunction);
    return nullptr;
}

}  // namespace vnotebook
