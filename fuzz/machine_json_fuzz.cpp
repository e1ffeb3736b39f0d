// The machine directory's machine.json loader over hostile text, then a board and a short
// run on whatever it accepted: every bad file is refused with BadInput, nothing else escapes.
// A text the store's own quick reader takes reads the same through the JSON parser.
#include <filesystem>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quick_controller_waits();
    fuzz::fresh_directory();
    std::filesystem::create_directory(fuzz::scratch_path("m"));
    fuzz::put_file("m/area.bin", std::string(256, 'A'));
    const std::string text(fuzz::as_text(data, size));
    check_quick_reader(text);
    fuzz::put_file("m/machine.json", text);
    try {
        auto machine = vnotebook::Machine::open_directory(fuzz::scratch_path("m"));
        (void)machine->properties();
        vnotebook::Area as_written;
        as_written.fill('A');
        if (machine->area() != as_written) fuzz::fail("opening the machine changed its area");
        { vnotebook::Board board(*machine); }
        fuzz::run(*machine, tesskar::main, "tesskar", {{"/RD", "00", "00"}});
        fuzz::run(*machine, kaldor::main, "kaldor", {{"read", "serial"}});
    } catch (const vnotebook::BadInput&) {
    }
    return 0;
}
