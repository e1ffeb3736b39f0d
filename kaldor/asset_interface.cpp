#include "kaldor/asset_interface.h"

#include <algorithm>
#include <new>

#include "kaldor/settings.h"

namespace kaldor {

namespace {

// The whole 64 KiB that one segment register addresses.
constexpr size_t kSegmentBytes = 0x10000;
constexpr uint32_t kParagraph = 16;

}  // namespace

DataSegment::DataSegment(pc::Memory& memory) : memory_(memory) {
    pc::FarPtr base = memory.alloc(kSegmentBytes);
    if (base.is_null()) throw std::bad_alloc();
    segment_ = base.seg;
}

DataSegment::~DataSegment() {
    memory_.free({segment_, 0});
}

pc::FarPtr DataSegment::alloc(size_t bytes) {
    if (bytes > kSegmentBytes) throw std::bad_alloc();
    const auto size = static_cast<uint32_t>((bytes + kParagraph - 1) / kParagraph * kParagraph);
    // First fit between the blocks in use.
    uint32_t offset = 0;
    for (auto [at, used] : used_) {
        if (at - offset >= size) break;
        offset = at + used;
    }
    if (kSegmentBytes - offset < size) throw std::bad_alloc();
    used_.emplace(offset, size);
    return {segment_, static_cast<uint16_t>(offset)};
}

void DataSegment::free(pc::FarPtr block) {
    used_.erase(block.off);
}

Buffer::Buffer(DataSegment& data, size_t size)
    : data_(data), address_(data.alloc(size)), size_(size) {
    clear();
}

Buffer::~Buffer() {
    data_.free(address_);
}

std::string Buffer::text() const {
    auto b = bytes();
    auto end = std::find(b.begin(), b.end(), uint8_t{0});
    return std::string(b.begin(), end);
}

void Buffer::assign(std::string_view text) {
    clear();
    auto b = bytes();
    size_t n = std::min(text.size(), size_ - 1);
    std::copy_n(text.begin(), n, b.begin());
}

void Buffer::clear() {
    std::ranges::fill(bytes(), uint8_t{0});
}

void encode_record(std::string_view text, std::span<uint8_t> dest, Layout layout) {
    auto record = dest.first(layout.size);
    std::ranges::fill(record, uint8_t{0});
    size_t length = std::min(text.size(), layout.capacity);
    record[0] = static_cast<uint8_t>(length);
    uint8_t sum = record[0];
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (c >= 'a' && c <= 'z') c -= 0x20;
        record[1 + i] = c;
        sum = static_cast<uint8_t>(sum + c);
    }
    record[layout.checksum_at] = sum;
}

Status compare_records(std::span<const uint8_t> stored, std::span<const uint8_t> wanted,
                       Layout layout) {
    // The length byte and the characters only: the checksum byte is not compared, since a
    // read answers in the long layout, where it sits elsewhere than in a short record.
    for (size_t i = 0; i < 1 + layout.capacity; ++i) {
        if (stored[i] != wanted[i]) return stored[i] < wanted[i] ? -1 : 1;
        if (stored[i] == 0) break;
    }
    return 0;
}

pc::Regs AssetBios::request(uint16_t ax, bool segment_form) const {
    pc::Regs r;
    r.a.set_x(ax);
    if (!segment_form) r.ds = data_.segment();
    return r;
}

void AssetBios::interrupt(pc::Regs& regs) {
    regs.carry = false;
    pc_.int86(0x15, regs);
}

Status AssetBios::issue(pc::Regs& regs) {
    interrupt(regs);
    return regs.carry ? Status{regs.a.h()} : Status{0};
}

void AssetBios::point_at(pc::Regs& regs, const Buffer& buffer) {
    regs.si.set_x(buffer.address().off);
}

Status AssetBios::read_model(Buffer& dest) {
    pc::Regs r = request(fn::kReadModel, true);
    if (Status s = issue(r)) return s;
    // The firmware's string, cut to what the buffer holds.
    const pc::Memory& mem = pc_.memory();
    uint32_t from = pc::FarPtr{r.es, r.di.x()}.linear();
    std::string name;
    for (size_t i = 0; i < kMaxText; ++i) {
        uint8_t c = mem.read8((from + i) % pc::kMemorySize);
        if (c == 0) break;
        name.push_back(static_cast<char>(c));
    }
    dest.assign(name);
    return 0;
}

Status AssetBios::write_model(const Buffer& name) {
    pc::Regs r = request(fn::kWriteModel);
    point_at(r, name);
    return issue(r);
}

Status AssetBios::read_record(uint16_t ax, uint16_t bx, Buffer& dest, size_t clear_bytes) {
    std::ranges::fill(dest.bytes().first(clear_bytes), uint8_t{0});
    pc::Regs r = request(ax);
    r.b.set_x(bx);
    point_at(r, dest);
    return issue(r);
}

Status AssetBios::write_record(uint16_t ax, uint16_t bx, uint16_t di, const Buffer& record) {
    pc::Regs r = request(ax);
    r.b.set_x(bx);
    r.di.set_x(di);
    point_at(r, record);
    return issue(r);
}

Status AssetBios::read_option(uint8_t index, uint8_t& value) {
    pc::Regs r = request(fn::kOptionByte);
    r.c.set_l(index);
    if (Status s = issue(r)) return s;
    value = r.b.h();
    return 0;
}

Status AssetBios::write_option(uint8_t index, uint8_t value) {
    pc::Regs r = request(fn::kOptionByte);
    r.b.set_l(1);
    r.b.set_h(value);
    r.c.set_l(index);
    return issue(r);
}

Status AssetBios::read_system_id(uint16_t& id) {
    pc::Regs r = request(fn::kReadSystemId);
    if (Status s = issue(r)) return s;
    id = r.b.x();
    return 0;
}

Status AssetBios::read_tpm(bool& on) {
    pc::Regs r = request(fn::kTpm);
    r.d.set_x(settings::kTpmGuard);
    if (Status s = issue(r)) return s;
    on = r.b.l() == 1;
    return 0;
}

Status AssetBios::write_tpm(bool on) {
    pc::Regs r = request(fn::kTpm);
    r.b.set_l(1);
    r.b.set_h(on ? 1 : 0);
    r.d.set_x(settings::kTpmGuard);
    return issue(r);
}

VProAnswer AssetBios::vpro(uint8_t sub_function, uint8_t bh) {
    // The status read and the commit go through the segment-carrying form.
    const bool segment_form = sub_function == vpro_fn::kStatus || sub_function == vpro_fn::kCommit;
    pc::Regs r = request(fn::kVPro, segment_form);
    r.b.set_l(sub_function);
    r.b.set_h(bh);
    interrupt(r);
    return {r.carry, r.a.h(), r.b.h()};
}

}  // namespace kaldor
