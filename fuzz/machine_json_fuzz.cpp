// The machine directory's machine.json loader over hostile text, then a board and a short
// run on whatever it accepted: every bad file is refused with BadInput, nothing else escapes.
#include <filesystem>

#include "fuzz/harness.h"
#include "fuzz/quick_controller.h"
#include "kaldor/kaldor.h"
#include "tesskar/tesskar.h"
#include "vnotebook/board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quick_controller_waits();
    fuzz::fresh_directory();
    std::filesystem::create_directory(fuzz::scratch_path("m"));
    fuzz::put_file("m/area.bin", std::string(256, 'A'));
    fuzz::put_file("m/machine.json", fuzz::as_text(data, size));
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
