// The key-script parser: any text either parses or is refused with BadInput.
#include "fuzz/harness.h"
#include "vnotebook/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)vnotebook::parse_key_script(fuzz::as_text(data, size));
    } catch (const vnotebook::BadInput&) {
    }
    return 0;
}
