// kordu /Wf over a hostile list file: a file it refuses leaves the store as it was.
#include "fuzz/harness.h"
#include "kordu/kordu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::exact_files({{"LIST.TXT", fuzz::as_text(data, size)}});
    auto machine = fuzz::machine();
    const auto o = fuzz::run(*machine, kordu::main, "kordu", {{"/Wf", "LIST.TXT"}});
    if (o.status != 0 && o.after != o.before) fuzz::fail("a refused list file changed the store");
    return 0;
}
