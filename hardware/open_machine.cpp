#include "hardware/open_machine.h"

#include <cstdlib>
#include <string_view>

#include "hardware/bios_call.h"
#include "hardware/linux_ports.h"
#include "hardware/smbios_placement.h"

namespace hardware {

LowMemory read_firmware(const FirmwarePaths& paths) {
    LowMemory low = load_low_memory(paths.memory);
    try {
        const auto entry = read_whole(paths.smbios_entry, kEntryPointMax);
        const auto table = read_whole(paths.smbios_table, kTableMax);
        place_smbios_table(low, entry, table);
    } catch (const HardwareDenied&) {
        // No kernel copy to take: the tools see SMBIOS as the firmware left it.
    }
    return low;
}

bool writes_allowed_by_environment() {
    const char* v = std::getenv("PC_ALLOW_WRITES");
    return v && std::string_view(v) == "yes";
}

std::unique_ptr<RealMachine> open_real_machine(pc::Trace* trace, const FirmwarePaths& paths) {
    LowMemory low = read_firmware(paths);
    if (const auto why = LinuxPorts::gain_access()) throw HardwareDenied(*why);
    if (const std::string why = BiosCall::emulator_missing(); !why.empty())
        throw HardwareDenied(why);
    MachineOptions options;
    options.allow_writes = writes_allowed_by_environment();
    options.trace = trace;
    return std::make_unique<RealMachine>(std::make_unique<LinuxPorts>(), std::move(low),
                                         std::move(options));
}

}  // namespace hardware
