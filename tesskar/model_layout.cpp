#include "tesskar/model_layout.h"

#include "pc/pci_config.h"
#include "tesskar/settings.h"

namespace tesskar {
namespace {

constexpr uint8_t kIdRegister = 0x00;
constexpr uint8_t kSubsystemRegister = 0x2C;
constexpr uint16_t kNvidiaVendor = 0x10DE;
constexpr uint16_t kAtiVendor = 0x1002;
constexpr uint16_t kAtiFullLengthDevice = 0x5955;

constexpr ModelLayout kNvidiaLayout = {0xD2, 32, 0xFE};
constexpr ModelLayout kAtiLayout = {0xD2, 30, 0xFC};

uint16_t low_word(uint32_t v) {
    return static_cast<uint16_t>(v);
}
uint16_t high_word(uint32_t v) {
    return static_cast<uint16_t>(v >> 16);
}

}  // namespace

ModelLayout detect_model_layout(pc::Pc& pc) {
    if (high_word(pc::pci_config_read(pc, 0, 0, 0, kSubsystemRegister)) ==
        settings::kHostBridgeSubsystemId) {
        return kDefaultModelLayout;
    }
    if (low_word(pc::pci_config_read(pc, 1, 0, 0, kIdRegister)) == kNvidiaVendor) {
        return kNvidiaLayout;
    }
    const uint32_t ati = pc::pci_config_read(pc, 1, 5, 0, kIdRegister);
    if (low_word(ati) == kAtiVendor) {
        return high_word(ati) == kAtiFullLengthDevice ? kDefaultModelLayout : kAtiLayout;
    }
    return kDefaultModelLayout;
}

uint8_t change_flag_offset(pc::Pc& pc) {
    return low_word(pc::pci_config_read(pc, 1, 0, 0, kIdRegister)) == kNvidiaVendor ? 0xFE : 0xFC;
}

}  // namespace tesskar
