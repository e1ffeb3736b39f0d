// kaldor's argument classification and dispatch: line 1 of the input is standard input (the
// word a generate prompt reads), every further line one argument. The report must tell the
// exit status ("done." only for 0, a failure report with the status it exits with), and a run
// without a command that changes a value (WRITE, MODIFY, GENERATE, REBOOT) changes nothing.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "kaldor/kaldor.h"
#include "pc/text.h"

namespace {

constexpr std::array<std::string_view, 4> kChangingCommands = {"WRITE", "MODIFY", "GENERATE",
                                                               "REBOOT"};

// The program sees an argument up to its first NUL byte, as any C string.
bool is_changing_command(const std::string& word) {
    const std::string_view seen(word.c_str());
    return std::ranges::any_of(kChangingCommands, [&](std::string_view token) {
        return pc::equal_ignoring_case(seen, token);
    });
}

// The status in the failure report "CMD failed.  ErrorCode=0xHHHH", if there is one.
std::optional<unsigned long> reported_status(const std::string& err) {
    constexpr std::string_view kReport = " failed.  ErrorCode=0x";
    const size_t at = err.find(kReport);
    if (at == std::string::npos) return std::nullopt;
    return std::stoul(err.substr(at + kReport.size()), nullptr, 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::fresh_directory();
    auto words = fuzz::lines(fuzz::as_text(data, size), 8, 2000);
    fuzz::RunPlan plan;
    if (!words.empty()) {
        plan.input = words.front();
        words.erase(words.begin());
    }
    plan.args = words;
    plan.properties = true;
    auto machine = fuzz::machine();
    const auto o = fuzz::run(*machine, kaldor::main, "kaldor", plan);

    if (plan.args.empty() &&
        (o.status != 1 || o.out.find("\nUsage: KALDOR.EXE") == std::string::npos))
        fuzz::fail("no arguments did not give the usage text and status 1");
    const bool done = o.out.find("done.\n") != std::string::npos;
    const auto reported = reported_status(o.err);
    if (done && (o.status != 0 || reported)) fuzz::fail("\"done.\" with a failure");
    if (reported && (*reported == 0 || (*reported & 0xFF) != static_cast<unsigned>(o.status)))
        fuzz::fail("a failure report whose code is not the exit status");
    if (std::ranges::none_of(plan.args, is_changing_command) &&
        (o.after != o.before || o.properties_changed))
        fuzz::fail("a read or check changed the machine");
    return 0;
}
