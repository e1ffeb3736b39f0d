/*
 * Checks how a PCI configuration address is packed and which port accesses a configuration read
 * makes. The fake hardware logs each 32-bit access as text, so a single comparison covers ports,
 * values and their order. Both forms of the read, by fields and by ready-made address, run against
 * the same log.
 */
#include "pc/pci_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace {

// Records the 32-bit accesses in order and answers a read with a value of its own.
struct ConfigSpace : pctest::FakeHardware {
    std::vector<std::string> accesses;

    uint32_t in32(uint16_t port) override {
        accesses.push_back("in " + hex(port));
        return 0x2A008086;
    }
    void out32(uint16_t port, uint32_t value) override {
        accesses.push_back("out " + hex(port) + " " + hex(value));
    }
    static std::string hex(uint32_t v) {
        // Eight hex digits and the terminator: room for the largest 32-bit value.
        char buf[9];
        std::snprintf(buf, sizeof buf, "%X", v);
        return buf;
    }
};

struct Address {
    uint8_t bus, device, function, reg;
    uint32_t address;
};

TEST(PciConfig, AddressesPutBusDeviceFunctionAndRegisterInTheirFields) {
    // The bus starts at bit 16, the device at bit 11, the function at bit 8, with bit 31 set
    // throughout. Bus 1, device 5 gives 10000h + 2800h, so 80012800h.
    const Address cases[] = {
        {0, 0, 0, 0x00, 0x80000000}, {0, 0, 0, 0x2C, 0x8000002C},  {1, 0, 0, 0x00, 0x80010000},
        {1, 5, 0, 0x00, 0x80012800}, {0, 31, 7, 0xFC, 0x8000FFFC}, {255, 31, 7, 0xFC, 0x80FFFFFC},
    };
    for (const Address& c : cases) {
        EXPECT_EQ(pc::pci_config_address(c.bus, c.device, c.function, c.reg), c.address)
            << int(c.bus) << ':' << int(c.device) << '.' << int(c.function) << " reg "
            << int(c.reg);
    }
}

TEST(PciConfig, ReadIsOneAddressWriteThenOneDataRead) {
    ConfigSpace hw;
    pctest::FakeHost host;
    pc::Pc pc(hw, host);
    EXPECT_EQ(pc::pci_config_read(pc, 1, 5, 0, 0x2C), 0x2A008086u);
    EXPECT_EQ(pc::pci_config_read(pc, 0x8000002Cu), 0x2A008086u);
    EXPECT_EQ(hw.accesses, (std::vector<std::string>{"out CF8 8001282C", "in CFC",
                                                     "out CF8 8000002C", "in CFC"}));
    EXPECT_TRUE(hw.interrupt_flags.empty());  // no masking around the pair
}

}  // namespace
