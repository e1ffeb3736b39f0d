#include "kordu/system_check.h"

#include <algorithm>

#include "kordu/settings.h"

namespace kordu {

namespace {

constexpr uint16_t kConfigAddressPort = 0xCF8;
constexpr uint16_t kConfigDataPort = 0xCFC;

}  // namespace

uint32_t ReadconfigDword(pc::Pc& pc, uint32_t index) {
    pc.outl(kConfigAddressPort, index);
    return pc.inl(kConfigDataPort);
}

uint32_t read_SSID(pc::Pc& pc) {
    return ReadconfigDword(pc, kSubsystemIndex) >> 16;
}

bool CheckSupportID(uint32_t ulSSID) {
    return std::ranges::find(settings::kSupportedIds, ulSSID) != settings::kSupportedIds.end();
}

bool config(pc::Pc& pc) {
    return read_SSID(pc) == settings::kTvFormatBoardId;
}

}  // namespace kordu
