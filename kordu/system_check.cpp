/*
 * Identifies the machine by its host bridge's subsystem ID and compares that with the IDs in
 * settings.
 */
#include "kordu/system_check.h"

#include <algorithm>

#include "kordu/settings.h"
#include "pc/pci_config.h"

namespace kordu {

uint32_t ReadconfigDword(pc::Pc& pc, uint32_t index) {
    return pc::pci_config_read(pc, index);
}

uint32_t read_SSID(pc::Pc& pc) {
    // The ID is the upper half: 30D21234h gives 30D2h.
    return ReadconfigDword(pc, kSubsystemIndex) >> 16;
}

bool CheckSupportID(uint32_t ulSSID) {
    return std::ranges::find(settings::kSupportedIds, ulSSID) != settings::kSupportedIds.end();
}

bool config(pc::Pc& pc) {
    return read_SSID(pc) == settings::kTvFormatBoardId;
}

}  // namespace kordu
