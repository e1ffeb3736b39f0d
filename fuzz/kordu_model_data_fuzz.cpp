// kordu's signature scan and area placement over hostile model data. The input's first three
// bytes are the model data's size (little-endian, its low 17 bits), the next three the offset of
// the firmware's own signature (FFFFFFh: none); the rest is the model data content, "A!KA" copies
// and all. Then a read of the whole area and a write near its end, checked against the scan's rule:
// the first "A!KA" within the scan's reach counts, and only when the area 100h bytes behind it lies
// wholly inside the model data.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "fuzz/harness.h"
#include "kordu/kordu.h"
#include "vnotebook/model_data_services.h"

namespace {

constexpr std::array<uint8_t, 4> kSignature = {0x41, 0x21, 0x4B, 0x41};
constexpr uint32_t kHeaderSize = 16;       // the working buffer's model data begins behind it
constexpr uint32_t kLastScanned = 0x7FFF;  // working-buffer offset
constexpr uint32_t kSignatureToArea = 0x100, kAreaSize = 0x100;

uint32_t le24(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16;
}

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
}

// Where kordu must find area offset 00h in the model data, if anywhere.
std::optional<uint32_t> expected_area(const std::vector<uint8_t>& model) {
    const size_t scanned = std::min<size_t>(model.size(), kLastScanned - kHeaderSize + 4);
    // memmem rather than a loop here: the loop's own comparisons would be traced for coverage
    // once per byte of kilobytes.
    const void* hit = scanned < kSignature.size()
                          ? nullptr
                          : ::memmem(model.data(), scanned, kSignature.data(), kSignature.size());
    if (!hit) return std::nullopt;
    const auto at = static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - model.data());
    if (at + kSignatureToArea + kAreaSize > model.size()) return std::nullopt;
    return at + kSignatureToArea;
}

// The model data given, the image before the runs and one after: kept from input to input and
// each written whole for every input, since the model data is up to 128 KiB and a new buffer
// of that size is new pages to fault in at every look.
struct Buffers {
    std::vector<uint8_t> content, model, image;
};

Buffers& buffers() {
    static Buffers kept;
    return kept;
}

bool contains(const std::string& text, const char* what) {
    return text.find(what) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    fuzz::fresh_directory();
    // Up to twice the one segment kordu's buffer must fit in, so the allocation can fail too,
    // and no larger: every size past the segment fails alike, and each check below copies the
    // whole model data.
    const uint32_t model_size = le24(data) & 0x1FFFF, signature = le24(data + 3);
    auto machine = fuzz::machine();
    try {
        machine->set("model.size", hex(model_size));
        machine->set("model.signature", signature == 0xFFFFFF ? "none" : hex(signature));
    } catch (const vnotebook::BadInput&) {
        return 0;  // a geometry the machine itself refuses
    }
    Buffers& kept = buffers();
    std::vector<uint8_t>& content = kept.content;
    std::vector<uint8_t>& model = kept.model;
    std::vector<uint8_t>& image = kept.image;
    content.assign(model_size, 0);
    std::copy_n(data + 6, std::min<size_t>(size - 6, model_size), content.begin());
    machine->set_blob("model", content);
    vnotebook::model_data_image(*machine, model);
    const std::optional<uint32_t> area = expected_area(model);
    const auto unchanged = [&] {
        vnotebook::model_data_image(*machine, image);
        return image == model;
    };

    const auto read = fuzz::run(*machine, kordu::main, "kordu", {{"/Rh", "00", "100"}});
    if (!unchanged()) fuzz::fail("a read changed the model data");
    const bool no_memory = contains(read.console, "Memory allocation fail");
    const bool not_found = contains(read.console, "Can not find \"A!KA\"");
    if (!no_memory && not_found == area.has_value())
        fuzz::fail("the signature was taken or refused against the scan's rule");
    if (read.status == 0 && !area) fuzz::fail("an area was read without a signature to hold it");

    const auto write = fuzz::run(*machine, kordu::main, "kordu", {{"/Wh", "FE", "4142"}});
    if (write.status != 0) {
        if (!unchanged()) fuzz::fail("a failed write changed the model data");
        return 0;
    }
    if (!area) fuzz::fail("a write without a signature to hold the area");
    std::vector<uint8_t>& want = model;  // model itself: it is not needed again
    want[*area + 0xFE] = 0x41;
    want[*area + 0xFF] = 0x42;
    // The firmware keeps its own signatures whatever it is handed.
    vnotebook::model_data_image(*machine, image);
    const std::vector<uint8_t>& stored = image;
    for (uint32_t s : vnotebook::model_geometry(*machine).signatures)
        for (uint32_t k = 0; k < kSignature.size() && s + k < want.size(); ++k)
            want[s + k] = stored[s + k];
    if (stored != want) fuzz::fail("the write did not change exactly area bytes FEh-FFh");
    return 0;
}
