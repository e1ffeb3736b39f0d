#include "cli/capture.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kaldor/settings.h"
#include "pc/memory.h"
#include "pc/regs.h"
#include "vnotebook/asset_services.h"
#include "vnotebook/machine.h"
#include "vnotebook/properties.h"

namespace cli {
namespace {

using vnotebook::Area;
using vnotebook::format_hex;
using vnotebook::MachineImage;

// Text as a property keeps it: printable ASCII, at most max bytes. Anything else a ROM holds
// becomes a blank, which no tool's list matches, as the original bytes would not have.
std::string printable(std::string_view bytes, size_t max) {
    std::string out(bytes.substr(0, max));
    for (char& c : out)
        if (c < 0x20 || c > 0x7E) c = ' ';
    return out;
}

// --- the ROM ------------------------------------------------------------------------------

constexpr uint32_t kSignatureAt = 0xFFFC0;
constexpr size_t kSignatureSize = 3;
constexpr size_t kMaxSmbiosText = 64;
constexpr uint8_t kBaseBoard = 2;
constexpr uint8_t kEndOfTable = 127;

std::string string_at(const pc::Memory& m, uint32_t& at) {
    std::string s;
    while (at < pc::kMemorySize && m.read8(at) != 0) s += static_cast<char>(m.read8(at++));
    ++at;
    return s;
}

// The base board's first two strings, found as tesskar finds them: the "_SM_" anchor at any
// byte of segment F000h, then the structures from the table address at anchor + 18h.
void capture_smbios(const pc::Memory& m, MachineImage& image) {
    std::optional<uint32_t> anchor;
    for (uint32_t at = pc::kRomBase; at + 0x1C <= pc::kMemorySize && !anchor; ++at)
        if (m.read32(at) == 0x5F4D535F) anchor = at;  // "_SM_"
    if (!anchor) return image.properties.set("smbios.present", "false");
    image.properties.set("smbios.present", "true");
    // A table without a base board leaves no strings, never the profile's.
    image.properties.set("smbios.maker", "");
    image.properties.set("smbios.board", "");
    // The high word times 1000h is the segment: the address is linear, and below 1 MiB.
    uint32_t at = m.read32(*anchor + 0x18) % pc::kMemorySize;
    while (at + 2 <= pc::kMemorySize) {
        const uint8_t type = m.read8(at), length = m.read8(at + 1);
        if (type == kEndOfTable || length < 4) return;
        at += length;
        if (type == kBaseBoard) {
            image.properties.set("smbios.maker", printable(string_at(m, at), kMaxSmbiosText));
            image.properties.set("smbios.board", printable(string_at(m, at), kMaxSmbiosText));
            return;
        }
        while (at + 1 < pc::kMemorySize && (m.read8(at) != 0 || m.read8(at + 1) != 0)) ++at;
        at += 2;
    }
}

void capture_signature(const pc::Memory& m, MachineImage& image) {
    std::string s;
    for (size_t i = 0; i < kSignatureSize; ++i) s += static_cast<char>(m.read8(kSignatureAt + i));
    image.properties.set("rom.signature", printable(s, kSignatureSize));
}

// --- PCI ----------------------------------------------------------------------------------

struct PciAddress {
    uint8_t bus, device, function;
};

// The devices the tools look at: the host bridge (tesskar's layout override, kordu's
// machine check), the display device on bus 1 and the one behind the bridge at 01:05.0.
constexpr std::array<PciAddress, 3> kProbedDevices = {{{0, 0, 0}, {1, 0, 0}, {1, 5, 0}}};

uint32_t pci_read(pc::Hardware& hw, PciAddress a, uint8_t reg) {
    hw.out32(0xCF8, 0x80000000u | a.bus << 16 | a.device << 11 | a.function << 8 | reg);
    return hw.in32(0xCFC);
}

void capture_pci(pc::Hardware& hw, MachineImage& image) {
    for (PciAddress a : kProbedDevices) {
        const std::string key = "pci." + format_hex(a.bus, 2) + ":" + format_hex(a.device, 2) +
                                "." + format_hex(a.function, 1);
        const uint32_t id = pci_read(hw, a, 0x00);
        if ((id & 0xFFFF) == 0xFFFF) {
            image.properties.set(key, "none");
            continue;
        }
        const uint32_t subsystem = pci_read(hw, a, 0x2C);
        image.properties.set(key, format_hex(id & 0xFFFF, 4) + ":" + format_hex(id >> 16, 4));
        image.properties.set(key + ".subsystem", format_hex(subsystem & 0xFFFF, 4) + ":" +
                                                     format_hex(subsystem >> 16, 4));
    }
}

// --- the embedded controller ----------------------------------------------------------------

constexpr uint16_t kEcCommand = 0x66;
constexpr uint16_t kEcData = 0x62;
constexpr uint8_t kOutputFull = 0x01;
constexpr uint8_t kInputFull = 0x02;
constexpr uint8_t kReadByte = 0x4E;
constexpr int kPolls = 100000;  // ~0.1 s of port reads: far past any controller's answer

bool input_empty(pc::Hardware& hw) {
    for (int i = 0; i < kPolls; ++i)
        if (!(hw.in8(kEcCommand) & kInputFull)) return true;
    return false;
}

bool output_full(pc::Hardware& hw) {
    for (int i = 0; i < kPolls; ++i)
        if (hw.in8(kEcCommand) & kOutputFull) return true;
    return false;
}

// The controller's read exchange (4Eh, offset, then the answer on the data port); nullopt
// when it does not take the command or never answers.
std::optional<uint8_t> ec_read(pc::Hardware& hw, uint8_t offset) {
    if (hw.in8(kEcCommand) & kOutputFull) hw.in8(kEcData);  // a stale answer
    if (!input_empty(hw)) return std::nullopt;
    hw.out8(kEcCommand, kReadByte);
    if (!input_empty(hw)) return std::nullopt;
    hw.out8(kEcData, offset);
    if (!output_full(hw)) return std::nullopt;
    return hw.in8(kEcData);
}

std::optional<Area> capture_controller(pc::Hardware& hw) {
    Area area{};
    for (size_t i = 0; i < area.size(); ++i) {
        auto b = ec_read(hw, static_cast<uint8_t>(i));
        if (!b) return std::nullopt;
        area[i] = *b;
    }
    return area;
}

// --- the firmware -------------------------------------------------------------------------

// A refused request becomes fail.REQ=AH, so the captured machine refuses it alike.
bool answered(const pc::Regs& r, std::string_view request, MachineImage& image) {
    if (!r.carry) return true;
    image.properties.set("fail." + std::string(request), format_hex(r.a.h(), 2));
    return false;
}

std::optional<Area> capture_area_reads(pc::Hardware& hw, pc::Memory& m, MachineImage& image) {
    const pc::FarPtr buffer = m.alloc(0x200);  // the work buffer the byte read wants at ES:DI
    Area area{};
    for (size_t i = 0; i < area.size(); ++i) {
        pc::Regs r;
        r.a.set_x(0x5F01);
        r.d.set_x(static_cast<uint16_t>(i));
        r.es = buffer.seg;
        r.di.set_x(buffer.off);
        hw.int15(r, m);
        if (!answered(r, "5F01", image)) return std::nullopt;
        area[i] = r.b.l();
    }
    return area;
}

constexpr std::array<uint8_t, 4> kModelSignature = {0x41, 0x21, 0x4B, 0x41};  // "A!KA"
constexpr uint32_t kModelHeader = 16;

pc::Regs model_request(pc::FarPtr block, uint16_t selector) {
    pc::Regs r;
    r.a.set_x(0x9610);
    r.b.set_x(selector);
    r.c.set_x(block.seg);
    r.d.set_x(block.off);
    return r;
}

// The model data as the read request returns it: its size, the offsets of its signatures and
// the bytes themselves (kept whole; the area behind the first signature is the area's).
void capture_model_data(pc::Hardware& hw, pc::Memory& m, MachineImage& image,
                        vnotebook::MachineFiles& files) {
    pc::FarPtr header = m.alloc(kModelHeader);
    m.write(header.linear(), kModelSignature);
    pc::Regs r = model_request(header, 0x0098);
    hw.int15(r, m);
    if (!answered(r, "9610.0098", image)) return;
    const uint32_t size = m.read32(header.linear() + 8) & 0xFFFFFF;
    pc::FarPtr block = m.alloc(kModelHeader + size);
    if (block.is_null()) return image.properties.set("model.size", format_hex(0, 1));
    m.write(block.linear(), kModelSignature);
    r = model_request(block, 0x0298);
    hw.int15(r, m);
    image.properties.set("model.size", format_hex(size, 1));
    if (!answered(r, "9610.0298", image)) return;
    std::vector<uint8_t> data(size);
    m.read(block.linear() + kModelHeader, data);
    std::string offsets;
    for (uint32_t i = 0; i + kModelSignature.size() <= size; ++i)
        if (std::equal(kModelSignature.begin(), kModelSignature.end(), data.begin() + i)) {
            if (!offsets.empty()) offsets += ',';
            offsets += format_hex(i, 1);
        }
    image.properties.set("model.signature", offsets.empty() ? "none" : offsets);
    files["model.bin"] = std::string(data.begin(), data.end());
}

// One asset read: the request (and its selector where one function has several), the
// registers it takes and where its answer is.
enum class Answer { bx, bh, bl, model_name, record };

struct AssetRead {
    std::string_view request;  // as fail.REQ names it
    std::string_view property;
    uint16_t ax, bx, cx, dx;
    Answer answer;
};

constexpr AssetRead kAssetReads[] = {
    {"E800", "asset.system_id", 0xE800, 0, 0, 0, Answer::bx},
    {"E819", "asset.serial", 0xE819, 0, 0, 0, Answer::record},
    {"D820", "asset.tag", 0xD820, 0, 0, 0, Answer::record},
    {"E830", "asset.model", 0xE830, 0, 0, 0, Answer::model_name},
    {"E845.0", "asset.channel", 0xE845, 0, 0x9E, 0, Answer::bh},
    {"E845.0", "asset.wallpaper", 0xE845, 0, 0x9F, 0, Answer::bh},
    {"E852.0", "asset.mbsn", 0xE852, 0, 0, 0, Answer::record},
    {"E853.0", "asset.sku", 0xE853, 0, 0, 0, Answer::record},
    {"E854.0", "vpro.status", 0xE854, 0, 0, 0, Answer::bh},
    {"EA39.0", "asset.tpm", 0xEA39, 0, 0, kaldor::settings::kTpmGuard, Answer::bl},
};

constexpr uint32_t kRecordSize = 34;  // length, up to 32 characters, checksum

std::string asset_value(const AssetRead& a, const pc::Regs& r, const pc::Memory& m,
                        uint32_t record) {
    switch (a.answer) {
        case Answer::bx: return format_hex(r.b.x(), 1);
        case Answer::bh: return format_hex(r.b.h(), 2);
        case Answer::bl: return r.b.l() == 1 ? "on" : "off";
        case Answer::model_name: {
            uint32_t at = pc::FarPtr{r.es, r.di.x()}.linear();
            return printable(string_at(m, at), vnotebook::kModelNameSize - 1);
        }
        case Answer::record: {
            std::string text;
            const uint8_t length = std::min<uint8_t>(m.read8(record), kRecordSize - 2);
            for (uint32_t i = 0; i < length; ++i)
                text += static_cast<char>(m.read8(record + 1 + i));
            return printable(text, kRecordSize - 2);
        }
    }
    return {};
}

void capture_assets(pc::Hardware& hw, pc::Memory& m, MachineImage& image) {
    const pc::FarPtr record = m.alloc(kRecordSize);
    for (const AssetRead& a : kAssetReads) {
        pc::Regs r;
        r.a.set_x(a.ax);
        r.b.set_x(a.bx);
        r.c.set_x(a.cx);
        r.d.set_x(a.dx);
        r.ds = record.seg;
        r.si.set_x(record.off);
        for (uint32_t i = 0; i < kRecordSize; ++i) m.write8(record.linear() + i, 0);
        hw.int15(r, m);
        if (!answered(r, a.request, image)) continue;
        try {
            image.properties.set(a.property, asset_value(a, r, m, record.linear()));
        } catch (const vnotebook::BadInput&) {
            // An answer the machine's property cannot hold is left at the profile's value.
        }
    }
}

bool is_machine_or_empty(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(dir, ec))) return true;
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return false;
    return fs::is_empty(dir, ec) ||
           fs::is_regular_file(fs::symlink_status(fs::path(dir) / vnotebook::kSettingsFile, ec));
}

}  // namespace

vnotebook::MachineFiles capture_machine(pc::Hardware& hardware, std::string_view profile) {
    MachineImage image = vnotebook::profile_image(profile);
    pc::Memory memory;
    hardware.attach(memory);
    capture_smbios(memory, image);
    capture_signature(memory, image);
    capture_pci(hardware, image);
    std::optional<Area> from_controller = capture_controller(hardware);
    image.properties.set("ec.fault", from_controller ? "none" : "no-answer");
    std::optional<Area> from_firmware = capture_area_reads(hardware, memory, image);
    if (from_controller)
        image.area = *from_controller;
    else if (from_firmware)
        image.area = *from_firmware;
    vnotebook::MachineFiles files;
    capture_model_data(hardware, memory, image, files);
    capture_assets(hardware, memory, image);
    files.merge(vnotebook::image_files(profile, image));
    return files;
}

void capture(const std::string& dir, pc::Hardware& hardware, const std::string& profile,
             pc::TextOut& out) {
    if (!is_machine_or_empty(dir))
        throw vnotebook::BadInput(dir + ": not empty and not a machine directory");
    vnotebook::MachineDirectory::create(dir, capture_machine(hardware, profile));
    out << dir << ": captured from this machine (profile " << profile << " for the rest)\n";
}

}  // namespace cli
