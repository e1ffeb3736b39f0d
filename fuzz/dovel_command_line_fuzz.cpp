// The command lines of dovel and dovel14: line 1 of the input is a key script, every further
// line one argument (switches and the value words gathered behind them), run through both
// editions on the profile whose ROM signature the input's length picks. Every store of a
// command line is announced (".Done!", or the image file's success line): a command line that
// announces none, refused or not, leaves the store as it was.
#include <array>

#include "dovel/dovel.h"
#include "fuzz/harness.h"

namespace {

constexpr std::array<const char*, 3> kProfiles = {"default", "dovel-g1", "dovel-g3"};

bool announces_a_store(const std::string& console) {
    return console.find(".Done!") != std::string::npos ||
           console.find("from ESCD.DAT successfully") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::fresh_directory();
    const fuzz::RunPlan plan = fuzz::command_line_plan(fuzz::as_text(data, size), 12, 400);
    for (pc::ProgramEntry entry : {dovel::main, dovel::main14}) {
        auto machine = fuzz::machine(kProfiles[size % kProfiles.size()]);
        const auto o = fuzz::run(*machine, entry, "dovel", plan);
        // Without arguments the menu runs, and its pages store without a word.
        if (!plan.args.empty() && !announces_a_store(o.console) && o.after != o.before)
            fuzz::fail("a command line changed the store without announcing it");
    }
    return 0;
}
