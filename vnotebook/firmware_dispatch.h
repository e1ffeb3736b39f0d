// INT 15h: hands a request to the first service, in module order, whose function matches.
#pragma once

#include "pc/regs.h"
#include "vnotebook/fault_plan.h"
#include "vnotebook/firmware.h"

namespace vnotebook {

inline constexpr uint8_t kUnknownFunction = 0x86;

// Runs the request, or answers the failure the run's plan has for it; returns the service
// that took it, or nullptr when none did (then carry is set and AH is 86h).
const Service* dispatch_int15(ServiceContext& ctx, FaultPlan& faults, pc::Regs& regs);

}  // namespace vnotebook
