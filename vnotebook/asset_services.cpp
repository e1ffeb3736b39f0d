/*
 * Answers the firmware requests that read and write asset data, with each value held as a text
 * property of the machine. A request finds its handler in kServices; the handler checks guard word
 * and sub-function where it has them, then moves the value between the property and a register or
 * the caller's buffer at DS:SI. Texts other than the model name travel as records that encode
 * builds and decode checks. A refused request leaves the properties as they were. VPro changes
 * take two steps: they wait in vpro.pending until a commit moves them into vpro.status.
 */
#include "vnotebook/asset_services.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "vnotebook/firmware.h"
#include "vnotebook/firmware_dispatch.h"
#include "vnotebook/properties.h"

namespace vnotebook {

namespace {

// A record layout the firmware accepts or answers in.
struct RecordLayout {
    // Byte 0 is the text length, the text starts at byte 1 and the checksum is the last byte, so
    // size is capacity + 2 and checksum_at is capacity + 1.
    uint32_t size;
    uint32_t capacity;
    uint32_t checksum_at;
};
constexpr RecordLayout kLong{.size = 34, .capacity = 32, .checksum_at = 33};
constexpr RecordLayout kShort{.size = 18, .capacity = 16, .checksum_at = 17};

// One byte of the 640 stays free for the terminating NUL that read_model appends and write_model
// looks for.
constexpr uint32_t kMaxModel = kModelNameSize - 1;
constexpr uint8_t kChannelIndex = 0x9E;
constexpr uint8_t kWallpaperIndex = 0x9F;

// --- property values ----------------------------------------------------------------------

bool printable(std::string_view v) {
    // An empty text passes, so a record of length 0 with checksum 0 is valid and empties the
    // property.
    for (char c : v)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    return true;
}

// N has to stay within the capacity of the record the property is answered in, since encode does
// not check the length.
template <uint32_t N>
bool text_up_to(std::string_view v) {
    return v.size() <= N && printable(v);
}

bool hex_byte(std::string_view v) {
    return parse_hex(v, 0xFF).has_value();
}
bool hex_word(std::string_view v) {
    return parse_hex(v, 0xFFFF).has_value();
}
bool on_off(std::string_view v) {
    return v == "on" || v == "off";
}
bool flag(std::string_view v) {
    return v == "true" || v == "false";
}
bool layout_name(std::string_view v) {
    return v == "long" || v == "short";
}
bool pending_value(std::string_view v) {
    return v == "none" || hex_byte(v);
}

constexpr std::array kProperties = {
    PropertyDeclaration{"asset.model", "Lumara 3100",
                        "model name (E830h read, E847h write): up to 639 characters",
                        as_given<text_up_to<kMaxModel>>},
    PropertyDeclaration{"asset.serial", "SN00000001",
                        "serial number (E819h read, E81Ah write): up to 32 characters",
                        as_given<text_up_to<32>>},
    PropertyDeclaration{
        "asset.serial_layout", "long",
        "record layout the serial-number write accepts: long (34 bytes, checksum at "
        "33) or short (18 bytes, checksum at 17)",
        as_given<layout_name>},
    PropertyDeclaration{"asset.tag", "", "asset tag (D820h read, D821h write): up to 32 characters",
                        as_given<text_up_to<32>>},
    PropertyDeclaration{"asset.sku", "", "SKU number (E853h): up to 16 characters",
                        as_given<text_up_to<16>>},
    PropertyDeclaration{"asset.mbsn", "", "motherboard serial number (E852h): up to 16 characters",
                        as_given<text_up_to<16>>},
    PropertyDeclaration{"asset.channel", "00", "channel ID option byte (E845h, index 9Eh)",
                        as_given<hex_byte>},
    PropertyDeclaration{"asset.wallpaper", "00", "wallpaper option byte (E845h, index 9Fh)",
                        as_given<hex_byte>},
    PropertyDeclaration{"asset.system_id", "30A", "system ID (E800h, in BX)", as_given<hex_word>},
    PropertyDeclaration{"asset.tpm", "off", "TPM switch (EA39h): on or off", as_given<on_off>},
    PropertyDeclaration{
        "asset.write_guard", "4F54",
        "word the serial-number and asset-tag writes (E81Ah, D821h) must carry in DI",
        as_given<hex_word>},
    PropertyDeclaration{"asset.tpm_guard", "5450",
                        "word both TPM requests (EA39h) must carry in DX", as_given<hex_word>},
    PropertyDeclaration{"vpro.supported", "true", "the VPro request (E854h) exists: true or false",
                        as_given<flag>},
    PropertyDeclaration{"vpro.status", "01",
                        "VPro status byte: bits 0-1 state (0 disabled, 1 enabled, 3 uncommitted), "
                        "20h flash protection override, 40h management engine disabled, 80h "
                        "descriptor locked",
                        as_given<hex_byte>},
    PropertyDeclaration{"vpro.pending", "none",
                        "status byte the next VPro commit (E854h BL=4) installs, or none",
                        as_given<pending_value>},
};

// Text that does not parse counts as 0, which is why vpro looks for "none" before it asks for the
// pending status.
uint32_t number(const Machine& m, std::string_view key) {
    return parse_hex(m.get(key)).value_or(0);
}

// --- records in the caller's memory ---------------------------------------------------------

uint32_t caller_buffer(const pc::Regs& r) {
    return pc::FarPtr{r.ds, r.si.x()}.linear();
}

std::vector<uint8_t> read_bytes(const pc::Memory& mem, uint32_t at, uint32_t n) {
    std::vector<uint8_t> out(n);
    // Addresses wrap at the end of memory: a buffer that starts in the last byte goes on at
    // address 0.
    for (uint32_t i = 0; i < n; ++i) out[i] = mem.read8((at + i) % pc::kMemorySize);
    return out;
}

void write_bytes(pc::Memory& mem, uint32_t at, const std::vector<uint8_t>& bytes) {
    for (uint32_t i = 0; i < bytes.size(); ++i) mem.write8((at + i) % pc::kMemorySize, bytes[i]);
}

// The text must fit layout.capacity. "AB" in the long layout gives 02h 41h 42h, zeros up to byte
// 32, and 85h (02h + 41h + 42h) at byte 33.
std::vector<uint8_t> encode(std::string_view text, RecordLayout layout) {
    std::vector<uint8_t> rec(layout.size, 0);
    rec[0] = static_cast<uint8_t>(text.size());
    uint8_t sum = rec[0];
    for (size_t i = 0; i < text.size(); ++i) {
        rec[1 + i] = static_cast<uint8_t>(text[i]);
        sum = static_cast<uint8_t>(sum + rec[1 + i]);
    }
    rec[layout.checksum_at] = sum;
    return rec;
}

// The text of a record, when its length, characters and checksum hold together.
std::optional<std::string> decode(const std::vector<uint8_t>& rec, RecordLayout layout) {
    uint8_t length = rec[0];
    // This comes before the text is copied: a length above the capacity would take in the checksum
    // byte or run past the record.
    if (length > layout.capacity) return std::nullopt;
    std::string text(rec.begin() + 1, rec.begin() + 1 + length);
    if (!printable(text)) return std::nullopt;
    uint8_t sum = length;
    for (char c : text) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    // The sum covers the length and the text, modulo 256; bytes between the text's end and the
    // checksum are ignored.
    if (rec[layout.checksum_at] != sum) return std::nullopt;
    return text;
}

// Answers a record read from the property, always in the long layout.
void answer_record(ServiceContext& ctx, pc::Regs& r, std::string_view key) {
    // The caller needs room for 34 bytes even for the SKU and motherboard serial numbers, whose
    // writes take only 18.
    write_bytes(ctx.memory, caller_buffer(r), encode(ctx.machine.get(key), kLong));
}

// Takes a record write into the property.
void take_record(ServiceContext& ctx, pc::Regs& r, std::string_view key, RecordLayout layout) {
    auto text = decode(read_bytes(ctx.memory, caller_buffer(r), layout.size), layout);
    if (!text) return answer_failure(r, kAssetBadRecord);
    ctx.machine.set(key, *text);
}

// The guard words are the machine's (asset.write_guard, asset.tpm_guard): the profiles set
// them to what the tool that writes these values sends.
bool guarded(ServiceContext& ctx, pc::Regs& r, uint16_t word, std::string_view key) {
    // On a mismatch the failure is already answered here, so a caller has only to return.
    if (word == number(ctx.machine, key)) return true;
    answer_failure(r, kAssetBadGuard);
    return false;
}

// --- the services -------------------------------------------------------------------------

void read_system_id(ServiceContext& ctx, pc::Regs& r) {
    r.b.set_x(static_cast<uint16_t>(number(ctx.machine, "asset.system_id")));
}

void read_serial(ServiceContext& ctx, pc::Regs& r) {
    answer_record(ctx, r, "asset.serial");
}

void write_serial(ServiceContext& ctx, pc::Regs& r) {
    if (!guarded(ctx, r, r.di.x(), "asset.write_guard")) return;
    // With the short layout 18 bytes are read, and a length of 17 or more is refused although the
    // property itself could hold 32 characters.
    bool short_only = ctx.machine.get("asset.serial_layout") == "short";
    take_record(ctx, r, "asset.serial", short_only ? kShort : kLong);
}

void read_asset_tag(ServiceContext& ctx, pc::Regs& r) {
    answer_record(ctx, r, "asset.tag");
}

void write_asset_tag(ServiceContext& ctx, pc::Regs& r) {
    if (!guarded(ctx, r, r.di.x(), "asset.write_guard")) return;
    take_record(ctx, r, "asset.tag", kLong);
}

void read_model(ServiceContext& ctx, pc::Regs& r) {
    std::string name = ctx.machine.get("asset.model");
    std::vector<uint8_t> block(name.begin(), name.end());
    block.push_back(0);
    ctx.memory.load_rom(kModelNameBlock, block);
    // Block F8000h splits into segment F800h and offset 0, the far pointer answered in ES:DI.
    r.es = static_cast<uint16_t>(kModelNameBlock >> 4);
    r.di.set_x(static_cast<uint16_t>(kModelNameBlock & 0xF));
}

void write_model(ServiceContext& ctx, pc::Regs& r) {
    // All 640 bytes are read before the NUL is sought; without one among them the name is refused
    // rather than cut.
    auto bytes = read_bytes(ctx.memory, caller_buffer(r), kModelNameSize);
    auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    std::string name(bytes.begin(), end);
    if (end == bytes.end() || !printable(name)) return answer_failure(r, kAssetBadRecord);
    ctx.machine.set("asset.model", name);
}

void option_byte(ServiceContext& ctx, pc::Regs& r) {
    uint8_t sub = r.b.l();
    std::string_view key;
    // The whole of CX is compared, so 019Eh is not taken for index 9Eh.
    if (r.c.x() == kChannelIndex) key = "asset.channel";
    if (r.c.x() == kWallpaperIndex) key = "asset.wallpaper";
    if (key.empty() || sub > 1) return answer_failure(r, kUnknownFunction);
    // BL 0 reads the option into BH; BL 1 stores BH as two hex digits, 05h as "05".
    if (sub == 0) return r.b.set_h(static_cast<uint8_t>(number(ctx.machine, key)));
    ctx.machine.set(key, format_hex(r.b.h(), 2));
}

// SKU number and MBSN: BX 0 reads, BX 1 writes the short record.
void short_record(ServiceContext& ctx, pc::Regs& r, std::string_view key) {
    // The sub-function is all of BX here, so a stray value in BH makes the request unknown.
    uint16_t sub = r.b.x();
    if (sub == 0) return answer_record(ctx, r, key);
    if (sub == 1) return take_record(ctx, r, key, kShort);
    answer_failure(r, kUnknownFunction);
}

void mbsn(ServiceContext& ctx, pc::Regs& r) {
    short_record(ctx, r, "asset.mbsn");
}
void sku(ServiceContext& ctx, pc::Regs& r) {
    short_record(ctx, r, "asset.sku");
}

void tpm(ServiceContext& ctx, pc::Regs& r) {
    uint8_t sub = r.b.l();
    // The guard comes first, for reading as well as switching: a wrong word in DX answers
    // kAssetBadGuard whatever BL holds.
    if (!guarded(ctx, r, r.d.x(), "asset.tpm_guard")) return;
    if (sub == 0) return r.b.set_l(ctx.machine.get("asset.tpm") == "on" ? 1 : 0);
    if (sub != 1 || r.b.h() > 1) return answer_failure(r, kUnknownFunction);
    ctx.machine.set("asset.tpm", r.b.h() == 1 ? "on" : "off");
}

// VPro: a set, a reset or a lock is pending (a set or a reset shows the uncommitted state)
// until the commit installs it.
void vpro(ServiceContext& ctx, pc::Regs& r) {
    uint8_t sub = r.b.l();
    Machine& m = ctx.machine;
    if (m.get("vpro.supported") != "true") return answer_failure(r, kUnknownFunction);
    uint8_t status = static_cast<uint8_t>(number(m, "vpro.status"));
    std::string pending = m.get("vpro.pending");
    // The status as the next commit would leave it. Set and lock build on it, so a lock followed
    // by a set keeps both: from 01h the lock makes pending 81h, and a set to 0 then makes it 80h.
    uint8_t effective =
        pending == "none" ? status : static_cast<uint8_t>(number(m, "vpro.pending"));
    // Taken from the installed status, so a lock that is still pending refuses nothing until it is
    // committed.
    const bool locked = status & kVProDescriptorLocked;
    // Status and pending change go together, so a killed run never leaves one without the other.
    auto install = [&](uint8_t new_status, std::optional<uint8_t> new_pending) {
        m.set_all({{"vpro.status", format_hex(new_status, 2)},
                   {"vpro.pending", new_pending ? format_hex(*new_pending, 2) : "none"}});
    };
    switch (sub) {
        // The installed status is answered, not the pending one; while a set or reset waits its
        // state bits read 3.
        case 0: return r.b.set_h(status);
        case 1: {
            if (r.b.h() > 1) return answer_failure(r, kUnknownFunction);
            if (locked) return answer_failure(r, kVProLocked);
            // Compared with the pending state where there is one: after a set to 0 from 01h, a
            // second set to 0 is refused but a set back to 1 is taken.
            if ((effective & kVProStateMask) == r.b.h()) return answer_failure(r, kVProAlreadySet);
            return install(status | kVProUncommitted,
                           static_cast<uint8_t>((effective & ~kVProStateMask) | r.b.h()));
        }
        case 2:
            // A waiting set or reset has put the state at 3, so a lock must be requested before it
            // or after its commit.
            if (locked || (status & kVProStateMask) > kVProEnabled)
                return answer_failure(r, kVProLockFailed);
            // The status stays as it is, so a pending lock does not show as uncommitted and does
            // not block a later set.
            return install(status, static_cast<uint8_t>(effective | kVProDescriptorLocked));
        case 3:
            // The reset drops any pending change; the commit installs the disabled state.
            if (locked) return answer_failure(r, kVProLocked);
            // Built on status instead of effective, which is what drops a pending lock or set.
            // From 41h the status becomes 43h and the pending value 40h: the other bits survive.
            return install(status | kVProUncommitted,
                           static_cast<uint8_t>(status & ~kVProStateMask));
        case 4:
            // The commit installs the pending status at once; the machine does not restart.
            if (pending == "none") return;
            // Pending 81h becomes the status and pending goes back to "none"; from then on the
            // lock bit refuses set, lock and reset. A commit with nothing pending changes nothing
            // and is no failure.
            return install(effective, std::nullopt);
        default: return answer_failure(r, kUnknownFunction);
    }
}

// Each selector agrees with the register its handler takes the sub-function from, BL or BX; keep
// the two in step when a handler changes.
constexpr std::array kServices = {
    Service{.ax = 0xE800, .handler = read_system_id},
    Service{.ax = 0xE819, .handler = read_serial},
    Service{.ax = 0xE81A, .handler = write_serial},
    Service{.ax = 0xD820, .handler = read_asset_tag},
    Service{.ax = 0xD821, .handler = write_asset_tag},
    Service{.ax = 0xE830, .handler = read_model},
    Service{.ax = 0xE845, .handler = option_byte, .selector = Selector::bl},
    Service{.ax = 0xE847, .handler = write_model},
    Service{.ax = 0xE852, .handler = mbsn, .selector = Selector::bx},
    Service{.ax = 0xE853, .handler = sku, .selector = Selector::bx},
    Service{.ax = 0xE854, .handler = vpro, .selector = Selector::bl},
    Service{.ax = 0xEA39, .handler = tpm, .selector = Selector::bl},
};

}  // namespace

// The span points into a constant array of static lifetime, so callers may keep it.
std::span<const Service> asset_services() {
    return kServices;
}
std::span<const PropertyDeclaration> asset_properties() {
    return kProperties;
}

}  // namespace vnotebook
