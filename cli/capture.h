// A machine taken from the machine in front of us: what its ROM, PCI devices, embedded
// controller and firmware answer to the tools' read requests, as a machine a tool can run
// on. Only reads are sent: the controller's read command, the firmware's read functions and
// PCI configuration reads.
#pragma once

#include <string>
#include <string_view>

#include "pc/hardware.h"
#include "pc/text_stream.h"
#include "vnotebook/machine_store.h"

namespace cli {

// The profile's machine with what the hardware answers in its place: the SMBIOS base-board
// strings (or no SMBIOS where the ROM has no "_SM_" anchor), the ROM's platform signature,
// the PCI identities the tools probe, the area (from the controller, else from the
// firmware's byte read), the model data, the asset values, and every silent controller or
// refused read as the machine's fault property. The model data travels as the blob "model".
vnotebook::MachineFiles capture_machine(pc::Hardware& hardware, std::string_view profile);

// `vnotebook capture`: the captured machine made the machine directory dir, which must be
// missing, empty or a machine directory already (BadInput otherwise).
void capture(const std::string& dir, pc::Hardware& hardware, const std::string& profile,
             pc::TextOut& out);

}  // namespace cli
