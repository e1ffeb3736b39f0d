/*
 * Reads PCI configuration space through the board's ports, as a program would: a dword naming bus,
 * device, function and register goes to the address port, then the data port gives the register.
 * The address helper packs that dword and config_read makes the two accesses in their required
 * order. The expected values come from the board's profile or from properties that override it,
 * and all ones stand for a device that is not there.
 */
#include "vnotebook/pci_config.h"

#include <gtest/gtest.h>

#include "kordu/settings.h"
#include "pc/ports.h"
#include "tests/vnotebook/board_rig.h"

namespace {

using board_test::Board;
using PCI = vnotebook::PciConfig;

// The fields are not masked, so a device above 31 or a function above 7 would spill into its
// neighbour. FFh, 1Fh, 7 and 2Ch give 00FFFF2Ch plus the enable bit.
uint32_t address(uint32_t bus, uint32_t dev, uint32_t fn, uint32_t reg) {
    return PCI::kEnable | bus << 16 | dev << 11 | fn << 8 | reg;
}

uint32_t config_read(Board& b, uint32_t addr) {
    b.board->out32(pc::ports::kPciAddress, addr);
    return b.board->in32(pc::ports::kPciData);
}

struct Row {
    const char* profile;
    uint32_t addr;
    uint32_t value;
};

TEST(PciConfig, ReadsTheProfilesDevicesAndFloatsForAbsentOnes) {
    const uint32_t host_subsystem = uint32_t{kordu::settings::kSupportedIds[3]} << 16 | 0x1A2B;
    for (const Row& r : {
             Row{"default", address(0, 0, 0, 0x00), 0x2A008086},
             Row{"default", address(0, 0, 0, 0x2C), host_subsystem},
             Row{"default", address(0, 0, 0, 0x2E), host_subsystem},  // dword-aligned
             Row{"default", address(0, 0, 0, 0x08), 0x00000000},      // present, unmodelled
             Row{"default", address(1, 0, 0, 0x00), 0xFFFFFFFF},
             Row{"default", address(1, 5, 0, 0x00), 0xFFFFFFFF},
             Row{"default", address(0, 0, 1, 0x00), 0xFFFFFFFF},
             Row{"default", address(0, 0, 0, 0x00) & ~PCI::kEnable, 0xFFFFFFFF},
             Row{"layout-nv", address(1, 0, 0, 0x00), 0x040710DE},
             Row{"layout-ati", address(1, 5, 0, 0x00), 0x5A621002},
             Row{"layout-ati5955", address(1, 5, 0, 0x00), 0x59551002},
             Row{"unsupported", address(0, 0, 0, 0x2C), 0x00011A2B},
         }) {
        Board b(r.profile);
        EXPECT_EQ(config_read(b, r.addr), r.value) << r.profile << " " << std::hex << r.addr;
    }
}

TEST(PciConfig, AnyBusDeviceFunctionCanBeFittedOrRemoved) {
    Board b("default", {{"pci.FF:1F.7", "1234:5678"},
                        {"pci.FF:1F.7.subsystem", "9ABC:DEF0"},
                        {"pci.00:00.0", "none"}});
    // The identifier written first sits in the low half of the dword, so "1234:5678" reads as
    // 56781234h. The subsystem pair is ordered the same way.
    EXPECT_EQ(config_read(b, address(0xFF, 0x1F, 7, 0x00)), 0x56781234u);
    EXPECT_EQ(config_read(b, address(0xFF, 0x1F, 7, 0x2C)), 0xDEF09ABCu);
    EXPECT_EQ(config_read(b, address(0, 0, 0, 0x00)), 0xFFFFFFFFu);
}

TEST(PciConfig, AddressRegisterReadsBackAndByteAccessFloats) {
    Board b;
    b.board->out32(pc::ports::kPciAddress, 0x8000012C);
    EXPECT_EQ(b.board->in32(pc::ports::kPciAddress), 0x8000012Cu);
    EXPECT_EQ(b.in(pc::ports::kPciData), 0xFF);
}

}  // namespace
