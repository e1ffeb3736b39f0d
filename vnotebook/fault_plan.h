// The firmware faults of one run, from the machine's `fail.REQ` properties: request REQ
// answers with carry set and AH, every time ("AH") or only the first N times ("AH/N").
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vnotebook/machine.h"
#include "vnotebook/properties.h"

namespace vnotebook {

// The value of one fail.REQ property: "none", "AH" or "AH/N" (N at least 1), hexadecimal.
struct Failure {
    std::optional<uint8_t> ah;      // nullopt: none
    std::optional<uint32_t> times;  // nullopt: every time

    static std::optional<Failure> parse(std::string_view text);
    std::string format() const;
};

// The fail.* family.
std::span<const PropertyDeclaration> fault_plan_properties();

class FaultPlan {
  public:
    FaultPlan() = default;
    // Reads every fail.* property; throws BadInput for a malformed value.
    explicit FaultPlan(const Machine& machine) : FaultPlan(machine.properties()) {}
    // The same from the machine's properties already read, by name.
    explicit FaultPlan(const std::map<std::string, std::string>& properties);

    // The code request fails with this time, if it fails; counts the failure.
    std::optional<uint8_t> take(std::string_view request);
    // No request fails in this run.
    bool empty() const { return rules_.empty(); }

  private:
    struct Rule {
        uint8_t ah;
        std::optional<uint32_t> left;  // nullopt: every time
    };
    std::map<std::string, Rule, std::less<>> rules_;
};

}  // namespace vnotebook
