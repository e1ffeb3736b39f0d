// The profiles checked against the tools' own settings: each admits or refuses what it is
// meant to, so a change to a settings header that breaks a profile shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "dovel/settings.h"
#include "kaldor/settings.h"
#include "kordu/settings.h"
#include "tesskar/settings.h"
#include "vnotebook/profiles.h"
#include "vnotebook/properties.h"

namespace vnotebook {
namespace {

// The cast matters where char is signed: toupper is undefined for a negative value other than EOF,
// which a UTF-8 byte would be.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Matches on the first four characters of the board string, whatever their case: "TS20 Board" is
// cut to "TS20", which must equal a whole entry of the list. A shorter string is compared as it
// is.
bool tesskar_admits(const PropertyValues& p) {
    std::string board = upper(p.get("smbios.board").substr(0, 4));
    return p.get("smbios.present") == "true" &&
           std::ranges::any_of(tesskar::settings::kSupportedBoards,
                               [&](std::string_view b) { return upper(std::string(b)) == board; });
}

// The dovel group (1-6) of the ROM signature, 0 for none.
int dovel_group(const PropertyValues& p) {
    std::string sig = p.get("rom.signature");
    // The whole string must match, padding included: a two-letter signature is stored with a
    // trailing space, as in "KR ", so a group has to list it with that space.
    auto in = [&](const auto& group) { return std::ranges::find(group, sig) != group.end(); };
    using namespace dovel::settings;
    if (in(kGroup1)) return 1;
    if (in(kGroup2)) return 2;
    if (in(kGroup3)) return 3;
    if (in(kGroup4)) return 4;
    if (in(kGroup5)) return 5;
    if (in(kGroup6)) return 6;
    return 0;
}

uint32_t host_subsystem_id(const PropertyValues& p) {
    std::string v = p.get("pci.00:00.0.subsystem");
    // The value is two halves of four hex digits, so 5 skips the first half and its colon:
    // "1A2B:30B4" gives "30B4", then 0x30B4. With fewer than five characters substr throws
    // out_of_range.
    return static_cast<uint32_t>(std::stoul(v.substr(5), nullptr, 16));
}

bool kordu_admits(const PropertyValues& p) {
    return std::ranges::find(kordu::settings::kSupportedIds, host_subsystem_id(p)) !=
           kordu::settings::kSupportedIds.end();
}

// One profile and what it should yield. The rows below fill the fields by position, so a field
// added or moved here has to be matched in each row.
struct Expect {
    std::string profile;
    bool tesskar, kordu;
    int dovel_group;
    uint32_t subsystem;
    std::string device_01_00, device_01_05;
    friend std::ostream& operator<<(std::ostream& o, const Expect& e) { return o << e.profile; }
};

class ProfileSelfcheck : public testing::TestWithParam<Expect> {};

TEST_P(ProfileSelfcheck, AdmitsWhatItIsMeantTo) {
    const Expect& e = GetParam();
    PropertyValues p = profile_image(e.profile).properties;
    EXPECT_EQ(tesskar_admits(p), e.tesskar);
    EXPECT_EQ(kordu_admits(p), e.kordu);
    EXPECT_EQ(dovel_group(p), e.dovel_group);
    EXPECT_EQ(host_subsystem_id(p), e.subsystem);
    EXPECT_EQ(p.get("pci.00:00.0"), "8086:2A00");
    EXPECT_EQ(p.get("pci.01:00.0"), e.device_01_00);
    EXPECT_EQ(p.get("pci.01:05.0"), e.device_01_05);
}

// Taken by position: an id inserted before index 3 changes what the rows with kDefaultId expect,
// and the default profile must then carry that id.
constexpr uint32_t kDefaultId = kordu::settings::kSupportedIds[3];
constexpr uint32_t kTvId = kordu::settings::kTvFormatBoardId;
constexpr uint32_t kPinId = tesskar::settings::kHostBridgeSubsystemId;

// Only the unsupported row expects refusal, from the three checks together. The other rows differ
// from default in at most one checked value, except layout-bridge, which differs in two: the
// subsystem id and the device at 01:00.0.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ProfileSelfcheck,
    testing::Values(Expect{"default", true, true, 6, kDefaultId, "none", "none"},
                    Expect{"unsupported", false, false, 0, 0x0001, "none", "none"},
                    Expect{"dovel-g1", true, true, 1, kDefaultId, "none", "none"},
                    Expect{"dovel-g2", true, true, 2, kDefaultId, "none", "none"},
                    Expect{"dovel-g3", true, true, 3, kDefaultId, "none", "none"},
                    Expect{"dovel-g4", true, true, 4, kDefaultId, "none", "none"},
                    Expect{"dovel-g5", true, true, 5, kDefaultId, "none", "none"},
                    Expect{"dovel-g6", true, true, 6, kDefaultId, "none", "none"},
                    Expect{"kordu-tv", true, true, 6, kTvId, "none", "none"},
                    Expect{"layout-nv", true, true, 6, kDefaultId, "10DE:0407", "none"},
                    Expect{"layout-ati", true, true, 6, kDefaultId, "none", "1002:5A62"},
                    Expect{"layout-ati5955", true, true, 6, kDefaultId, "none", "1002:5955"},
                    Expect{"layout-bridge", true, true, 6, kPinId, "10DE:0407", "none"}),
    [](const auto& info) {
        // gtest takes only letters, digits and underscores in a parameter name, so "dovel-g1"
        // becomes "dovel_g1"; the results still have to be unique.
        std::string n = info.param.profile;
        std::ranges::replace(n, '-', '_');
        return n;
    });

// If two of these ids were equal, the rows for kordu-tv or layout-bridge could pass without
// showing that the profile changed the subsystem.
TEST(Profiles, DefaultSubsystemIsNeitherTvBoardNorLayoutPin) {
    EXPECT_NE(kDefaultId, kTvId);
    EXPECT_NE(kDefaultId, kPinId);
    EXPECT_NE(kPinId, kTvId);
}

TEST(Profiles, TableListsEachProfileOnceDefaultFirstAndEachBuilds) {
    std::set<std::string> names;
    ASSERT_FALSE(profiles().empty());
    EXPECT_EQ(profiles().front().name, "default");
    for (const ProfileInfo& p : profiles()) {
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        EXPECT_FALSE(p.description.empty()) << p.name;
        EXPECT_NO_THROW(profile_image(p.name)) << p.name;
    }
    // The parameter table above is kept by hand and has 13 rows as well: a new profile needs a row
    // there besides this number.
    EXPECT_EQ(names.size(), 13u);  // the profiles the design names
}

TEST(Profiles, DefaultIdentityComesFromTheSettings) {
    PropertyValues p = profile_image("default").properties;
    EXPECT_EQ(p.get("smbios.maker"), "OSTREL");
    EXPECT_EQ(p.get("smbios.board"),
              std::string(tesskar::settings::kSupportedBoards[0]) + " Mainboard");
    EXPECT_EQ(p.get("rom.signature"), std::string(dovel::settings::kGroup6[0]));
    EXPECT_EQ(p.get("smbios.present"), "true");
    EXPECT_EQ(p.get("ec.fault"), "none");
    EXPECT_EQ(parse_hex(p.get("asset.write_guard")), kaldor::settings::kTagWriteGuard);
    EXPECT_EQ(parse_hex(p.get("asset.tpm_guard")), kaldor::settings::kTpmGuard);
    // Everything else is a profile's own change on top of default.
    EXPECT_EQ(profile_image("dovel-g3").properties.get("smbios.board"), p.get("smbios.board"));
}

TEST(Profiles, EveryAreaStartsWithTheSameRecognisableContent) {
    std::string model = "Lumara 3100";
    // Pads the 11 characters with 23 spaces, so the field fills 0xC5 to 0xE6.
    model.resize(34, ' ');
    const struct {
        int offset;
        std::string bytes;
    } fields[] = {
        {0x00, "SN00000001"},
        {0x98, "\x10\x32\x54\x76\x98\xBA\xDC\xFE"},
        {0xA0, "\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10"},
        {0xB0, std::string(20, ' ')},
        {0xC5, model},
    };
    for (const ProfileInfo& p : profiles()) {
        // Zero-filled first, so the comparison also demands zero in the bytes no field covers,
        // such as 0xC4: the 20 spaces from 0xB0 end at 0xC3.
        Area expected{};
        for (const auto& f : fields) std::ranges::copy(f.bytes, expected.begin() + f.offset);
        EXPECT_EQ(profile_image(p.name).area, expected) << p.name;
    }
}

TEST(Profiles, UnknownNameListsTheValidOnes) {
    try {
        // Differs from a real name in its capital alone, so the lookup has to heed case.
        profile_image("Default");
        FAIL();
    } catch (const BadInput& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("\"Default\""), std::string::npos);
        EXPECT_NE(msg.find("layout-ati5955"), std::string::npos);
    }
}

}  // namespace
}  // namespace vnotebook
