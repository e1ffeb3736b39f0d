// kaldor's argument and generate files: the input's first byte picks a command and a type,
// the rest is the argument file ARG.TXT (or, for generate, the typed input). A run refused
// for its file must leave the store alone.
#include <array>

#include "fuzz/harness.h"
#include "kaldor/kaldor.h"

namespace {

constexpr std::array<const char*, 4> kCommands = {"write", "modify", "generate", "check"};
constexpr std::array<const char*, 8> kTypes = {"serial", "asset", "model",  "sku",
                                               "mbsn",   "id",    "chanid", "wallpaper"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view body = fuzz::as_text(data + 1, size - 1);
    const char* command = kCommands[data[0] % kCommands.size()];
    const char* type = kTypes[(data[0] / kCommands.size()) % kTypes.size()];
    fuzz::RunPlan plan{{command, type, "ARG.TXT"}};
    plan.properties = true;
    if (std::string_view(command) == "generate") {
        fuzz::exact_files({});
        plan.input = body;
    } else {
        fuzz::exact_files({{"ARG.TXT", body}});
    }
    auto machine = fuzz::machine();
    const auto o = fuzz::run(*machine, kaldor::main, "kaldor", plan);
    if (o.status != 0 && std::string_view(command) == "write" && o.properties_changed)
        fuzz::fail("a failed write changed the store");
    return 0;
}
