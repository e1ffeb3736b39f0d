/*
 * Turns fail.* properties into a table of planned failures, keyed by request name without the
 * prefix. The constructor parses each value and keeps a rule where there is a code; take() then
 * looks a request up and uses up one of its counted failures. Keys and values also have a
 * canonical form, which settles their spelling.
 */
#include "vnotebook/fault_plan.h"

#include <cctype>

namespace vnotebook {

namespace {

constexpr std::string_view kPrefix = "fail.";

// fail.REQ: the function in hex, then its selector after a dot where it has several.
Canonical failure_key(std::string_view key) {
    if (!key.starts_with(kPrefix) || key.size() == kPrefix.size()) return std::nullopt;
    std::string out(kPrefix);
    for (char c : key.substr(kPrefix.size())) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.') return std::nullopt;
        // take() compares names exactly, so case is settled here: fail.e845.1 becomes fail.E845.1.
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

constexpr PropertyDeclaration kProperties[] = {
    {"fail.*", "none",
     "fail.REQ=AH or AH/N: request REQ (5F01, 9610.0098, E845.1, ...) answers with carry set "
     "and AH (only the first N times in a run); none: no failure",
     canonical<Failure>, failure_key},
};

}  // namespace

std::optional<Failure> Failure::parse(std::string_view text) {
    if (equal_ignoring_case(text, "none")) return Failure{};
    const size_t slash = text.find('/');
    const auto ah = parse_hex(text.substr(0, slash), 0xFF);
    if (!ah) return std::nullopt;
    if (slash == std::string_view::npos) return Failure{static_cast<uint8_t>(*ah), std::nullopt};
    const auto times = parse_hex(text.substr(slash + 1));
    // The count is hexadecimal, so "86/10" fails sixteen times; zero is refused, and "none" asks
    // for no failure.
    if (!times || *times == 0) return std::nullopt;
    return Failure{static_cast<uint8_t>(*ah), *times};
}

std::string Failure::format() const {
    if (!ah) return "none";
    if (!times) return format_hex(*ah, 2);
    return format_hex(*ah, 2) + "/" + format_hex(*times);
}

std::span<const PropertyDeclaration> fault_plan_properties() {
    return kProperties;
}

FaultPlan::FaultPlan(const std::map<std::string, std::string>& properties) {
    for (const auto& [key, value] : with_prefix(properties, kPrefix)) {
        const auto failure = Failure::parse(value);
        if (!failure) throw BadInput(key + ": bad value '" + value + "' (AH or AH/N)");
        // A value of "none" leaves no rule, so a plan of only such values stays empty().
        if (failure->ah) rules_[key.substr(kPrefix.size())] = {*failure->ah, failure->times};
    }
}

std::optional<uint8_t> FaultPlan::take(std::string_view request) {
    auto it = rules_.find(request);
    if (it == rules_.end()) return std::nullopt;
    Rule& rule = it->second;
    if (rule.left) {
        // A spent rule stays in the map at zero: with "86/2" the third call finds it and reports
        // no failure.
        if (*rule.left == 0) return std::nullopt;
        --*rule.left;
    }
    return rule.ah;
}

}  // namespace vnotebook
