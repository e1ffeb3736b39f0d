// kordu's command line: line 1 of the input is a key script, every further line one argument
// (switches, Reg and length words, strings and hex codes, file names).
#include "fuzz/harness.h"
#include "kordu/kordu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::fresh_directory();
    const fuzz::RunPlan plan = fuzz::command_line_plan(fuzz::as_text(data, size), 5, 600);
    auto machine = fuzz::machine();
    const auto o = fuzz::run(*machine, kordu::main, "kordu", plan);
    if (o.status != 0 && o.status != 1 && o.status != 125) fuzz::fail("an unknown exit status");
    return 0;
}
