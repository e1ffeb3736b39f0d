/*
 * Checks how a machine's named properties are set, read back, listed and refused, and how hex text
 * is parsed. The two parameterised tests each start from a fresh in-memory machine and push one
 * key and value through set(): an accepted pair must come back in canonical form from get() and
 * properties(), a refused one must throw BadInput and leave the listing as it was. The plain tests
 * then cover the defaults, what the listing holds, and the registry of properties behind it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "tests/support/case_name.h"
#include "vnotebook/machine.h"
#include "vnotebook/properties.h"

namespace vnotebook {
namespace {

struct Accepted {
    std::string key, value;
    std::string stored_key, stored_value;  // canonical forms get() and properties() give
    friend std::ostream& operator<<(std::ostream& o, const Accepted& c) {
        return o << c.key << "=" << c.value;
    }
};

class PropertiesAccept : public testing::TestWithParam<Accepted> {};

TEST_P(PropertiesAccept, StoreTheCanonicalForm) {
    auto m = Machine::in_memory();
    const Accepted& c = GetParam();
    m->set(c.key, c.value);
    EXPECT_EQ(m->get(c.stored_key), c.stored_value);
    // The key as typed must work for reading too, so get() has to bring keys to canonical form
    // just as set() does: "pci.1f:1f.7" finds "pci.1F:1F.7".
    EXPECT_EQ(m->get(c.key), c.stored_value);
    // A family member back at its default drops out of the listing.
    auto all = m->properties();
    auto it = all.find(c.stored_key);
    // For a member missing from the listing, its default must be the value stored, as for
    // "fail.E845.1" set to "none".
    EXPECT_EQ(it == all.end() ? property_default(c.stored_key) : it->second, c.stored_value);
}

// Padding differs by property: "1:2" becomes "0001:0002" and status=e becomes 0E, while late=0x20
// only loses its prefix. In the fail values the part before the slash keeps two digits and the
// part after it drops leading zeros: "86/0010" becomes "86/10". The 64-byte board and the latency
// ffffffff sit on their upper limits; the refused rows hold the values just past them.
INSTANTIATE_TEST_SUITE_P(
    Values, PropertiesAccept,
    testing::Values(
        Accepted{"smbios.present", "FALSE", "smbios.present", "false"},
        Accepted{"smbios.present", "true", "smbios.present", "true"},
        Accepted{"smbios.board", "TS21 Board", "smbios.board", "TS21 Board"},
        Accepted{"smbios.maker", "", "smbios.maker", ""},
        Accepted{"smbios.maker", "Öst 测 \xF0\x9F\x98\x80", "smbios.maker",
                 "Öst 测 \xF0\x9F\x98\x80"},
        // the longest base-board strings the ROM's table takes
        Accepted{"smbios.board", std::string(64, 'B'), "smbios.board", std::string(64, 'B')},
        Accepted{"rom.signature", "KR", "rom.signature", "KR "},
        Accepted{"rom.signature", "", "rom.signature", "   "},
        Accepted{"pci.01:00.0", "0x10de:0407", "pci.01:00.0", "10DE:0407"},
        Accepted{"pci.1f:1f.7", "1:2", "pci.1F:1F.7", "0001:0002"},
        Accepted{"pci.00:00.0", "NONE", "pci.00:00.0", "none"},
        Accepted{"pci.00:02.0.subsystem", "1a2b:30b4", "pci.00:02.0.subsystem", "1A2B:30B4"},
        Accepted{"ec.fault", "No-Answer", "ec.fault", "no-answer"},
        Accepted{"ec.fault", "late=0x20", "ec.fault", "late=20"},
        Accepted{"ec.fault", "resend=3", "ec.fault", "resend=3"},
        Accepted{"ec.fault", "status=e", "ec.fault", "status=0E"},
        Accepted{"ec.fault", "STICK=b0", "ec.fault", "stick=B0"},
        Accepted{"ec.latency", "0x0", "ec.latency", "0"},
        Accepted{"ec.latency", "ffffffff", "ec.latency", "FFFFFFFF"},
        Accepted{"ec.fault", "late=10000", "ec.fault", "late=10000"},
        Accepted{"fail.5f01", "86", "fail.5F01", "86"},
        Accepted{"fail.9610.0098", "0x1/2", "fail.9610.0098", "01/2"},
        Accepted{"fail.E81A", "86/0010", "fail.E81A", "86/10"},
        Accepted{"fail.E845.1", "none", "fail.E845.1", "none"}),
    [](const auto& info) {
        // Keys repeat across the rows, so the index is what keeps the test names unique, as gtest
        // demands.
        return rig::case_name(info.param.key) + "_" + std::to_string(info.index);
    });

struct Refused {
    std::string key, value;
    std::string named;  // quoted in the message
    friend std::ostream& operator<<(std::ostream& o, const Refused& c) {
        return o << c.key << "=" << c.value;
    }
};

class PropertiesRefuse : public testing::TestWithParam<Refused> {};

TEST_P(PropertiesRefuse, WithOneLineNamingTheFault) {
    auto m = Machine::in_memory();
    const Refused& c = GetParam();
    // The whole listing is kept, so a refused set() that changed some other property would show as
    // well.
    auto before = m->properties();
    try {
        m->set(c.key, c.value);
        FAIL() << c.key << "=" << c.value << " accepted";
    } catch (const BadInput& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find(c.named), std::string::npos) << msg;
        EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    }
    EXPECT_EQ(m->properties(), before);
}

// The bad byte strings fail in different ways: a sequence cut short (E9, C3), an overlong form (C0
// AF), a surrogate (ED A0 80, U+D800) and a code point past U+10FFFF (F4 90 80 80). In pci keys
// the device ends at 1F and the function at 7, so 20 and 8 are refused. "86/0" is refused although
// "86/1" is a valid value, so the number after the slash cannot be zero.
INSTANTIATE_TEST_SUITE_P(
    Values, PropertiesRefuse,
    testing::Values(
        Refused{"smbios.present", "yes", "\"yes\""},
        Refused{"smbios.board", "A\tB", "smbios.board"},
        // every value must be well-formed UTF-8, since machine.json holds it
        Refused{"smbios.board", "TS20 \xE9", "smbios.board"},
        Refused{"smbios.maker", "\xC3", "smbios.maker"},
        Refused{"smbios.maker", "\xC0\xAF", "smbios.maker"},
        Refused{"smbios.maker", "\xED\xA0\x80", "smbios.maker"},
        Refused{"smbios.maker", "\xF4\x90\x80\x80", "smbios.maker"},
        // longer strings would run the table into the platform record
        Refused{"smbios.board", std::string(65, 'A'), "up to 64 bytes"},
        Refused{"smbios.maker", std::string(70000, 'A'), "smbios.maker"},
        Refused{"rom.signature", "OS10", "\"OS10\""}, Refused{"pci.01:00.0", "10DE", "\"10DE\""},
        Refused{"pci.01:00.0", "10000:0001", "\"10000:0001\""},
        Refused{"pci.01:00.0.subsystem", "none", "\"none\""},
        Refused{"ec.fault", "late", "\"late\""},
        Refused{"ec.fault", "late=100000000", "\"late=100000000\""},
        Refused{"ec.fault", "status=100", "\"status=100\""},
        Refused{"ec.fault", "stick=", "\"stick=\""}, Refused{"ec.fault", "slow=3", "\"slow=3\""},
        Refused{"ec.latency", "-1", "\"-1\""}, Refused{"ec.latency", "100000000", "\"100000000\""},
        Refused{"fail.5F01", "100", "\"100\""}, Refused{"fail.5F01", "86/0", "\"86/0\""},
        Refused{"fail.5F01", "86/", "\"86/\""},
        // keys: unknown names list the valid ones; families check their pattern
        Refused{"smbios.colour", "x", "\"smbios.colour\""},
        Refused{"smbios.colour", "x", "smbios.present, smbios.maker"},
        Refused{"pci.01:20.0", "1:2", "\"pci.01:20.0\""},
        Refused{"pci.01:00.8", "1:2", "\"pci.01:00.8\""},
        Refused{"pci.1:00.0", "1:2", "\"pci.1:00.0\""},
        Refused{"pci.01:00.0.sub", "1:2", "pci.BB:DD.F.subsystem"},
        Refused{"fail.", "86", "\"fail.\""}, Refused{"fail.5F0X", "86", "\"fail.5F0X\""}),
    [](const auto& info) {
        return rig::case_name(info.param.key) + "_" + std::to_string(info.index);
    });

TEST(Properties, UnsetValuesAreTheirDefaults) {
    auto m = Machine::in_memory();
    EXPECT_EQ(m->get("ec.fault"), "none");
    EXPECT_EQ(m->get("ec.latency"), "2");
    EXPECT_EQ(m->get("fail.E800"), "none");
    EXPECT_EQ(m->get("pci.05:00.0"), "none");
    EXPECT_EQ(m->get("pci.05:00.0.subsystem"), "0000:0000");
    EXPECT_THROW(m->get("nothing"), BadInput);
}

TEST(Properties, ListingHasEverySinglePropertyAndTheSetFamilyMembers) {
    auto m = Machine::in_memory();
    m->set("fail.5F01", "86/1");
    m->set("ec.latency", "2");  // back to the default: not a change
    auto all = m->properties();
    // A family's registry entry stands for many keys, so its own name is absent here; its members
    // are listed once they differ from their default.
    for (const Property& p : all_properties())
        EXPECT_EQ(all.count(p.name), p.family ? 0u : 1u) << p.name;
    EXPECT_EQ(all.at("fail.5F01"), "86/1");
    // Present without a set(): a fresh machine already has this device, which differs from the
    // family's default of "none".
    EXPECT_EQ(all.at("pci.00:00.0"), "8086:2A00");
    EXPECT_EQ(all.count("fail.5F04"), 0u);
}

TEST(Properties, RegistryNamesAreUniqueAndDefaultsValid) {
    std::set<std::string> names;
    for (const Property& p : all_properties()) {
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        EXPECT_FALSE(p.help.empty()) << p.name;
        if (p.family) continue;
        // A default must pass its own check unchanged; otherwise setting a property to its default
        // text would store something other than what an unset one reads as.
        auto [k, v] = check_property(p.name, p.default_value);
        EXPECT_EQ(k, p.name);
        EXPECT_EQ(v, p.default_value) << p.name << ": default not in canonical form";
    }
}

// The limit is on the value and not on the length: 18 digits that come to 1 pass, while "100" is
// 256 and exceeds 0xFF. "100000000" is 2 to the 32nd and must be refused, not wrapped to 0. A sign
// is refused too, though strtoul would take one.
TEST(ParseHex, TakesDigitsWithOrWithoutPrefixUpToMax) {
    const struct {
        const char* text;
        uint32_t max;
        std::optional<uint32_t> value;
    } cases[] = {
        {"0", 0xFF, 0},
        {"ff", 0xFF, 0xFF},
        {"0x1A", 0xFF, 0x1A},
        {"0X00ff", 0xFF, 0xFF},
        {"100", 0xFF, std::nullopt},
        {"", 0xFF, std::nullopt},
        {"0x", 0xFF, std::nullopt},
        {"1g", 0xFF, std::nullopt},
        {"+1", 0xFF, std::nullopt},
        {"ffffffff", 0xFFFFFFFF, 0xFFFFFFFF},
        {"100000000", 0xFFFFFFFF, std::nullopt},
        {"000000000000000001", 0xFF, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_hex(c.text, c.max), c.value) << c.text;
}

}  // namespace
}  // namespace vnotebook
