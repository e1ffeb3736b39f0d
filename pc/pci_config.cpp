/*
 * Reads one PCI configuration dword; the field overload only composes the address, so 0:31.0
 * register 0 selects 8000F800h.
 */
#include "pc/pci_config.h"

#include "pc/ports.h"

namespace pc {

uint32_t pci_config_read(Pc& pc, uint32_t address) {
    pc.outl(ports::kPciAddress, address);
    return pc.inl(ports::kPciData);
}

uint32_t pci_config_read(Pc& pc, uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) {
    return pci_config_read(pc, pci_config_address(bus, device, function, reg));
}

}  // namespace pc
