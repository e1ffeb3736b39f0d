// kordu's settings restore (menu page 3) over a hostile backup file; the input's length picks
// the answer to the foreign-unit question. Nothing may reach the store unless the restore
// reports success.
#include <array>
#include <string>

#include "fuzz/harness.h"
#include "kordu/kordu.h"

namespace {

// The key script for each answer, parsed once: it is the same for every input of its parity.
const vnotebook::KeyScript& restore_keys(bool yes) {
    static const std::array<vnotebook::KeyScript, 2> scripts = [] {
        const auto keys = [](const char* answer) {
            return vnotebook::parse_key_script(std::string("Enter Enter r \"F.BIN\" Enter ") +
                                               answer + " x Esc q");
        };
        return std::array{keys("n"), keys("Y")};
    }();
    return scripts[yes];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::exact_files({{"F.BIN", fuzz::as_text(data, size)}});
    auto machine = fuzz::machine();
    fuzz::RunPlan plan;
    plan.script = &restore_keys(size % 2);
    const auto o = fuzz::run(*machine, kordu::main, "kordu", plan);
    const bool restored = o.console.find("Write Succeed!") != std::string::npos;
    if (!restored && o.after != o.before) fuzz::fail("a refused restore changed the store");
    return 0;
}
