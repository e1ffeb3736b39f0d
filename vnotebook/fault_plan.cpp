#include "vnotebook/fault_plan.h"

#include "vnotebook/firmware.h"
#include "vnotebook/properties.h"

namespace vnotebook {

namespace {

constexpr std::string_view kPrefix = "fail.";

}  // namespace

FaultPlan::FaultPlan(const Machine& machine) {
    for (const auto& [key, value] : machine.properties()) {
        if (!key.starts_with(kPrefix) || value.empty() || value == "none") continue;
        const std::string_view v = value;
        const size_t slash = v.find('/');
        const auto ah = parse_hex(v.substr(0, slash), 0xFF);
        std::optional<uint32_t> left;
        if (slash != std::string_view::npos) left = parse_hex(v.substr(slash + 1), 0xFFFFFFFFu);
        if (!ah || (slash != std::string_view::npos && !left))
            throw BadInput(key + ": bad value '" + value + "' (AH or AH/N)");
        rules_[key.substr(kPrefix.size())] = {static_cast<uint8_t>(*ah), left};
    }
}

std::optional<uint8_t> FaultPlan::take(std::string_view request) {
    auto it = rules_.find(request);
    if (it == rules_.end()) return std::nullopt;
    Rule& rule = it->second;
    if (rule.left) {
        if (*rule.left == 0) return std::nullopt;
        --*rule.left;
    }
    return rule.ah;
}

}  // namespace vnotebook
