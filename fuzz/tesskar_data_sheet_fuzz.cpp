// tesskar /load over a hostile eeprom.txt: the parse must end, and a sheet it refuses must
// leave the store exactly as it was.
#include "fuzz/harness.h"
#include "fuzz/quick_controller.h"
#include "tesskar/tesskar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quick_controller_waits();
    fuzz::exact_files({{"eeprom.txt", fuzz::as_text(data, size)}});
    auto machine = fuzz::machine();
    const auto o = fuzz::run(*machine, tesskar::main, "tesskar", {{"/load"}, "Enter"});
    const bool refused = o.console.find("Module format is") != std::string::npos;
    if (refused && o.after != o.before) fuzz::fail("a refused sheet changed the store");
    if (!refused && o.console.find("Write successfully!") == std::string::npos)
        fuzz::fail("a load ended with neither its success nor a format message");
    return 0;
}
