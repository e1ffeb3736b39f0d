// tesskar's command line and menu keys: line 1 of the input is a key script, every further
// line one argument (switches, offset words, hex and character strings).
#include "fuzz/harness.h"
#include "fuzz/quick_controller.h"
#include "tesskar/tesskar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quick_controller_waits();
    fuzz::fresh_directory();
    const fuzz::RunPlan plan = fuzz::command_line_plan(fuzz::as_text(data, size), 6, 600);
    auto machine = fuzz::machine();
    const auto o = fuzz::run(*machine, tesskar::main, "tesskar", plan);
    // The usage page comes instead of a command with a bad operand: nothing is written then.
    const bool usage = o.console.find("Usage: TESSKAR") != std::string::npos;
    const bool range_write =
        !plan.args.empty() && (plan.args[0] == "/WH" || plan.args[0] == "/wh" ||
                               plan.args[0] == "/WC" || plan.args[0] == "/wc");
    if (usage && range_write && o.after != o.before)
        fuzz::fail("a range write refused with the usage page changed the store");
    return 0;
}
