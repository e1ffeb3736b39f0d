/*
 * Builds the contents of a new machine from a table of named profiles. The table is made once, on
 * first use, and both the listing and the image builder read it. An image starts with the shared
 * area bytes, then takes the changes of the first row, then those of the requested row, so a later
 * value replaces an earlier one for the same property. The first row must therefore stay
 * `default`, and the other rows need to name only what differs from it.
 */
#include "vnotebook/profiles.h"

#include <array>
#include <utility>

#include "dovel/settings.h"
#include "kaldor/settings.h"
#include "kordu/settings.h"
#include "tesskar/settings.h"
#include "vnotebook/pci_config.h"
#include "vnotebook/properties.h"

namespace vnotebook {
namespace {

using Changes = std::vector<std::pair<std::string, std::string>>;

struct Row {
    std::string name;
    std::string description;
    Changes changes;  // on top of `default` (for `default` itself: on top of the property defaults)
};

// The area every profile starts with: recognisable values at the offsets the tools share.
struct AreaRow {
    uint8_t offset;
    // The literals become views by their terminating NUL, so a 00h byte inside one would cut the
    // row short there.
    std::string_view bytes;
};
constexpr std::string_view kModel = "Lumara 3100                       ";  // 34 bytes
static_assert(kModel.size() == 34);
// The rows must neither overlap nor pass the end of the area: the UUID fills A0h to AFh just
// before the asset tag at B0h, and the 34-byte model runs from C5h to E6h.
constexpr AreaRow kAreaRows[] = {
    {0x00, "SN00000001"},
    {0x98, "\x10\x32\x54\x76\x98\xBA\xDC\xFE"},                                  // GUID
    {0xA0, "\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10"},  // UUID
    {0xB0, "                    "},  // asset tag: 20 blanks
    {0xC5, kModel},
};

constexpr uint16_t kHostVendor = 0x1A2B;
constexpr std::string_view kHostBridge = "pci.00:00.0";
constexpr std::string_view kHostSubsystem = "pci.00:00.0.subsystem";

std::string subsystem(uint16_t id) {
    // The vendor comes first, as in the property's text: id 0001h gives "1A2B:0001".
    return PciIds{kHostVendor, id}.format();
}

std::vector<Row> make_rows() {
    const std::string nv = "10DE:0407";
    std::vector<Row> rows = {
        {"default",
         "admitted by every tool; ROM signature of dovel's sixth group",
         {{"smbios.maker", "OSTREL"},
          {"smbios.board", std::string(tesskar::settings::kSupportedBoards[0]) + " Mainboard"},
          {"rom.signature", std::string(dovel::settings::kGroup6[0])},
          {std::string(kHostBridge), "8086:2A00"},
          // kordu admits it; neither the TV-format board nor tesskar's layout pin.
          {std::string(kHostSubsystem), subsystem(kordu::settings::kSupportedIds[3])},
          // The words kaldor's guarded writes carry.
          {"asset.write_guard", format_hex(kaldor::settings::kTagWriteGuard, 4)},
          {"asset.tpm_guard", format_hex(kaldor::settings::kTpmGuard, 4)}}},
        {"unsupported",
         "matches no board, signature or subsystem list",
         {{"smbios.board", "XX00 Board"},
          {"rom.signature", "ZZZ"},
          {std::string(kHostSubsystem), subsystem(0x0001)}}},
    };
    const std::array<std::string_view, 6> group_first = {
        dovel::settings::kGroup1[0], dovel::settings::kGroup2[0], dovel::settings::kGroup3[0],
        dovel::settings::kGroup4[0], dovel::settings::kGroup5[0], dovel::settings::kGroup6[0]};
    // Each row overrides only the signature. Since `default` already uses the first signature of
    // group 6, dovel-g6 yields the same image as `default`.
    for (size_t g = 0; g < group_first.size(); ++g) {
        std::string n = std::to_string(g + 1);
        rows.push_back({"dovel-g" + n,
                        "as default, ROM signature of dovel's group " + n,
                        {{"rom.signature", std::string(group_first[g])}}});
    }
    rows.push_back({"kordu-tv",
                    "as default, host bridge of kordu's TV-format board",
                    {{std::string(kHostSubsystem), subsystem(kordu::settings::kTvFormatBoardId)}}});
    rows.push_back({"layout-nv",
                    "as default, NVIDIA device at 01:00.0 (32-byte model layout)",
                    {{"pci.01:00.0", nv}}});
    rows.push_back({"layout-ati",
                    "as default, ATI device at 01:05.0 (30-byte model layout)",
                    {{"pci.01:05.0", "1002:5A62"}}});
    rows.push_back({"layout-ati5955",
                    "as default, ATI 5955h device at 01:05.0 (34-byte model layout)",
                    {{"pci.01:05.0", "1002:5955"}}});
    // Only the subsystem of the host bridge changes. The bridge's own IDs come from `default`, and
    // without them PciConfig would drop the function together with its subsystem.
    rows.push_back(
        {"layout-bridge",
         "as layout-nv, host bridge with the subsystem that keeps the default model layout",
         {{"pci.01:00.0", nv},
          {std::string(kHostSubsystem), subsystem(tesskar::settings::kHostBridgeSubsystemId)}}});
    return rows;
}

const std::vector<Row>& rows() {
    // The table stays in place for the life of the program, so profile_image() can keep a pointer
    // to a row.
    static const std::vector<Row> table = make_rows();
    return table;
}

void apply(MachineImage& image, const Changes& changes) {
    // set() checks each key and value and throws BadInput for a bad one, so a mistake in a row
    // shows when its profile is built. A value equal to the property's default removes the stored
    // entry instead of adding one.
    for (const auto& [key, value] : changes) image.properties.set(key, value);
}

}  // namespace

const std::vector<ProfileInfo>& profiles() {
    static const std::vector<ProfileInfo> list = [] {
        std::vector<ProfileInfo> out;
        for (const Row& r : rows()) out.push_back({r.name, r.description});
        return out;
    }();
    return list;
}

MachineImage profile_image(std::string_view name) {
    const Row* found = nullptr;
    std::string names;
    // The loop runs on after a match because it also collects the names for the error message.
    for (const Row& r : rows()) {
        if (r.name == name) found = &r;
        names += (names.empty() ? "" : ", ") + r.name;
    }
    if (!found)
        throw BadInput("unknown profile \"" + std::string(name) + "\" (valid: " + names + ")");

    MachineImage image;
    for (const AreaRow& a : kAreaRows)
        for (size_t i = 0; i < a.bytes.size(); ++i)
            image.area[a.offset + i] = static_cast<uint8_t>(a.bytes[i]);
    apply(image, rows().front().changes);
    // For `default` itself the changes are already in, so they are not applied twice.
    if (found != &rows().front()) apply(image, found->changes);
    return image;
}

}  // namespace vnotebook
