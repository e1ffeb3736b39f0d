// kaldor's argument classification and dispatch: line 1 of the input is standard input (the
// word a generate prompt reads), every further line one argument.
#include "fuzz/harness.h"
#include "kaldor/kaldor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::fresh_directory();
    auto words = fuzz::lines(fuzz::as_text(data, size), 8, 2000);
    fuzz::RunPlan plan;
    if (!words.empty()) {
        plan.input = words.front();
        words.erase(words.begin());
    }
    plan.args = words;
    auto machine = vnotebook::Machine::in_memory();
    const auto o = fuzz::run(*machine, kaldor::main, "kaldor", plan);
    if (o.status < 0 || o.status > 255) fuzz::fail("an exit status outside 0-255");
    return 0;
}
