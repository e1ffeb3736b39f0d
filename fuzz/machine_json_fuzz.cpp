// The machine directory's machine.json loader over hostile text, then a board and a short
// run on whatever it accepted: every bad file is refused with BadInput, nothing else escapes.
// A text the store's own quick reader takes reads the same through the JSON parser. The
// machine is opened as a tool's run opens it, keeping its lock from one access to the next
// and letting it go at the end of each run.

#include "fuzz/harness.h"
#include "fuzz/quick_controller.h"
#include "kaldor/kaldor.h"
#include "tesskar/tesskar.h"
#include "vnotebook/board.h"
#include "vnotebook/machine_store.h"

namespace {

void check_quick_reader(const std::string& text) {
    const auto quick = vnotebook::read_plain_machine_settings(text);
    if (!quick) return;
    vnotebook::MachineSettings full;
    try {
        full = vnotebook::parse_machine_settings_json(text, "machine.json");
    } catch (const vnotebook::BadInput&) {
        fuzz::fail("the quick reader took a text the JSON parser refuses");
    }
    if (quick->profile != full.profile || quick->values.all() != full.values.all() ||
        quick->blobs != full.blobs)
        fuzz::fail("the quick reader and the JSON parser read different settings");
}

constexpr vnotebook::Area kAsWritten = [] {
    vnotebook::Area area{};
    area.fill('A');
    return area;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quick_controller_waits();
    const std::string text(fuzz::as_text(data, size));
    check_quick_reader(text);
    // With the empty lock file a machine directory keeps once a tool has used it: left for a
    // run to make, it would be made and removed again for every input.
    const std::string_view area(reinterpret_cast<const char*>(kAsWritten.data()),
                                kAsWritten.size());
    fuzz::exact_files({{"m/area.bin", area}, {"m/lock", ""}, {"m/machine.json", text}});
    try {
        static const std::string directory = fuzz::scratch_path("m");
        auto machine = vnotebook::MachineDirectory::open(directory, "default", true);
        (void)machine->properties();
        if (machine->area() != kAsWritten) fuzz::fail("opening the machine changed its area");
        { vnotebook::Board board(*machine); }
        machine->release();
        fuzz::run(*machine, tesskar::main, "tesskar", {{"/RD", "00", "00"}});
        machine->release();
        fuzz::run(*machine, kaldor::main, "kaldor", {{"read", "serial"}});
        machine->release();
    } catch (const vnotebook::BadInput&) {
    }
    return 0;
}
