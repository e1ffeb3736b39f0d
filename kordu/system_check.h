// The supported-system check: kordu knows a notebook by the PCI subsystem ID of its host
// bridge (bus 0, device 0, function 0).
#pragma once

#include <cstdint>

#include "pc/pc.h"
#include "pc/pci_config.h"

namespace kordu {

// Configuration address of the host bridge's subsystem dword (vendor low, ID high).
inline constexpr uint32_t kSubsystemIndex = pc::pci_config_address(0, 0, 0, 0x2C);

// One configuration dword through mechanism 1 (CF8h address, CFCh data).
uint32_t ReadconfigDword(pc::Pc& pc, uint32_t index);
// The subsystem ID of this machine.
uint32_t read_SSID(pc::Pc& pc);
// Whether kordu runs on a machine with this subsystem ID.
bool CheckSupportID(uint32_t ulSSID);
// Whether this machine is the TV-format board; asks the hardware anew on every call.
bool config(pc::Pc& pc);

}  // namespace kordu
