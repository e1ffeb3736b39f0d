// Opens the real machine this process runs on (PC_BACKEND=hardware): raises the I/O
// privilege level, reads the low 1 MiB from /dev/mem, brings an SMBIOS table that lies above
// 1 MiB within reach from /sys/firmware/dmi/tables, and allows writes only with
// PC_ALLOW_WRITES=yes. Throws HardwareDenied naming the cause when the machine cannot be
// reached (no root, kernel lockdown).
#pragma once

#include <memory>
#include <string>

#include "hardware/firmware_files.h"
#include "hardware/low_memory.h"
#include "hardware/real_machine.h"
#include "pc/trace.h"

namespace hardware {

struct FirmwarePaths {
    std::string memory = "/dev/mem";
    std::string smbios_entry = "/sys/firmware/dmi/tables/smbios_entry_point";
    std::string smbios_table = "/sys/firmware/dmi/tables/DMI";
};

// The low memory with the SMBIOS table placed where the tools look for it. Missing or
// unreadable SMBIOS files leave the table where the firmware put it.
LowMemory read_firmware(const FirmwarePaths& paths);

// PC_ALLOW_WRITES=yes, exactly.
bool writes_allowed_by_environment();

std::unique_ptr<RealMachine> open_real_machine(pc::Trace* trace, const FirmwarePaths& paths = {});

}  // namespace hardware
