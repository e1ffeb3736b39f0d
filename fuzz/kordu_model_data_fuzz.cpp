// kordu's signature scan and area placement over hostile model data. The input's first three
// bytes are the model data's size (little-endian), the next three the offset of the
// firmware's own signature (FFFFFFh: none); the rest is the model data content, "A!KA"
// copies and all. Then a read and a write near the end of the area.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "fuzz/harness.h"
#include "kordu/kordu.h"

namespace {

uint32_t le24(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16;
}

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    fuzz::fresh_directory();
    // Up to 1 MiB: past what conventional memory can hold, so the allocation can fail too.
    const uint32_t model_size = le24(data) & 0xFFFFF, signature = le24(data + 3);
    auto machine = vnotebook::Machine::in_memory();
    try {
        machine->set("model.size", hex(model_size));
        machine->set("model.signature", signature == 0xFFFFFF ? "none" : hex(signature));
    } catch (const vnotebook::BadInput&) {
        return 0;  // a geometry the machine itself refuses
    }
    std::vector<uint8_t> content(data + 6, data + size);
    content.resize(model_size, 0);
    machine->set_blob("model", content);
    fuzz::run(*machine, kordu::main, "kordu", {{"/Rh", "00", "100"}});
    fuzz::run(*machine, kordu::main, "kordu", {{"/Wh", "FE", "4142"}});
    return 0;
}
