// dovel --loadfromfile over a hostile ESCD.DAT: only a file that holds a whole image (its
// first 256 bytes; a longer file's tail is not the area's) may reach the store, and then byte
// for byte.
#include <algorithm>

#include "dovel/dovel.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::exact_files({{"ESCD.DAT", fuzz::as_text(data, size)}});
    auto machine = fuzz::machine();
    const auto o = fuzz::run(*machine, dovel::main, "dovel", {{"--loadfromfile"}, "Enter"});
    const bool stored = o.console.find("from ESCD.DAT successfully") != std::string::npos;
    if (stored != (size >= 256)) fuzz::fail("an image was taken or refused by the wrong rule");
    if (stored && !std::equal(o.after.begin(), o.after.end(), data))
        fuzz::fail("the stored area is not the image");
    if (!stored && o.after != o.before) fuzz::fail("a refused image changed the store");
    return 0;
}
