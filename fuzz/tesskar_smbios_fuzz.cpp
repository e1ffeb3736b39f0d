// tesskar's platform check over a hostile BIOS ROM: the input replaces the ROM from the SMBIOS
// entry point's usual place up to the platform record (the rest of the ROM is zero), so the
// anchor search, the table address and the structure walk all read outside data.
#include <algorithm>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/quick_controller.h"
#include "tesskar/tesskar.h"
#include "vnotebook/bios_rom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quick_controller_waits();
    fuzz::fresh_directory();
    constexpr uint32_t kWindow = vnotebook::kPlatformRecord - vnotebook::kSmbiosEntry;
    std::vector<uint8_t> rom(vnotebook::kRomSize, 0);
    std::copy_n(data, std::min<size_t>(size, kWindow),
                rom.begin() + (vnotebook::kSmbiosEntry - pc::kRomBase));
    fuzz::RunPlan plan{{"/RD", "00", "00"}};
    plan.prepare_memory = [&rom](pc::Memory& memory) { memory.load_rom(pc::kRomBase, rom); };
    auto machine = fuzz::machine();
    const auto o = fuzz::run(*machine, tesskar::main, "tesskar", plan);
    const bool refused = o.console == "This utility is not used on this platform!";
    if (refused != (o.status == 1)) fuzz::fail("the board check and its exit status disagree");
    if (o.after != o.before) fuzz::fail("a read changed the store");
    return 0;
}
