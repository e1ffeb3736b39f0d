// The key-script parser: any text either parses or is refused with BadInput, and the parse
// without a message takes the same texts and gives the same keys.
#include "fuzz/harness.h"
#include "vnotebook/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto valid = vnotebook::parse_valid_key_script(text);
    try {
        const vnotebook::KeyScript script = vnotebook::parse_key_script(text);
        if (!valid || valid->keys != script.keys || valid->type_ahead != script.type_ahead)
            fuzz::fail("the parse without a message read a script otherwise");
    } catch (const vnotebook::BadInput&) {
        if (valid) fuzz::fail("the parse without a message took a script refused");
    }
    return 0;
}
