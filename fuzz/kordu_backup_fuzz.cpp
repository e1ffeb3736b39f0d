// kordu's settings restore (menu page 3) over a hostile backup file; the input's length picks
// the answer to the foreign-unit question. Nothing may reach the store unless the restore
// reports success.
#include <string>

#include "fuzz/harness.h"
#include "kordu/kordu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::fresh_directory();
    fuzz::put_file("F.BIN", fuzz::as_text(data, size));
    auto machine = fuzz::machine();
    const std::string answer = size % 2 ? "Y" : "n";
    const auto o = fuzz::run(*machine, kordu::main, "kordu",
                             {{}, "Enter Enter r \"F.BIN\" Enter " + answer + " x Esc q"});
    const bool restored = o.console.find("Write Succeed!") != std::string::npos;
    if (!restored && o.after != o.before) fuzz::fail("a refused restore changed the store");
    return 0;
}
