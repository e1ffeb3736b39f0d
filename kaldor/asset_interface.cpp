#include "kaldor/asset_interface.h"

#include <algorithm>
#include <new>

#include "kaldor/settings.h"

namespace kaldor {

Buffer::Buffer(pc::Memory& memory, size_t size)
    : memory_(memory), address_(memory.alloc(size)), size_(size) {
    if (address_.is_null()) throw std::bad_alloc();
    clear();
}

Buffer::~Buffer() {
    memory_.free(address_);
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
    for (size_t i = 0; i < layout.size; ++i) {
        if (stored[i] != wanted[i]) return stored[i] < wanted[i] ? -1 : 1;
        if (stored[i] == 0) break;
    }
    return 0;
}

Status AssetBios::issue(pc::Regs& regs) {
    regs.carry = false;
    pc_.int86(0x15, regs);
    return regs.carry ? Status{regs.a.h()} : Status{0};
}

void AssetBios::point_at(pc::Regs& regs, const Buffer& buffer) {
    regs.ds = buffer.address().seg;
    regs.si.set_x(buffer.address().off);
}

Status AssetBios::read_model(Buffer& dest) {
    pc::Regs r;  // segment-carrying form: ES = DS = 0 on entry
    r.a.set_x(fn::kReadModel);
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
    pc::Regs r;
    r.a.set_x(fn::kWriteModel);
    point_at(r, name);
    return issue(r);
}

Status AssetBios::read_record(uint16_t ax, uint16_t bx, Buffer& dest, size_t clear_bytes) {
    std::ranges::fill(dest.bytes().first(clear_bytes), uint8_t{0});
    pc::Regs r;
    r.a.set_x(ax);
    r.b.set_x(bx);
    point_at(r, dest);
    return issue(r);
}

Status AssetBios::write_record(uint16_t ax, uint16_t bx, uint16_t di, const Buffer& record) {
    pc::Regs r;
    r.a.set_x(ax);
    r.b.set_x(bx);
    r.di.set_x(di);
    point_at(r, record);
    return issue(r);
}

Status AssetBios::read_option(uint8_t index, uint8_t& value) {
    pc::Regs r;
    r.a.set_x(fn::kOptionByte);
    r.c.set_l(index);
    if (Status s = issue(r)) return s;
    value = r.b.h();
    return 0;
}

Status AssetBios::write_option(uint8_t index, uint8_t value) {
    pc::Regs r;
    r.a.set_x(fn::kOptionByte);
    r.b.set_l(1);
    r.b.set_h(value);
    r.c.set_l(index);
    return issue(r);
}

Status AssetBios::read_system_id(uint16_t& id) {
    pc::Regs r;
    r.a.set_x(fn::kReadSystemId);
    if (Status s = issue(r)) return s;
    id = r.b.x();
    return 0;
}

Status AssetBios::read_tpm(bool& on) {
    pc::Regs r;
    r.a.set_x(fn::kTpm);
    r.d.set_x(settings::kTpmGuard);
    if (Status s = issue(r)) return s;
    on = r.b.l() == 1;
    return 0;
}

Status AssetBios::write_tpm(bool on) {
    pc::Regs r;
    r.a.set_x(fn::kTpm);
    r.b.set_l(1);
    r.b.set_h(on ? 1 : 0);
    r.d.set_x(settings::kTpmGuard);
    return issue(r);
}

Status AssetBios::vpro(uint8_t sub_function, uint8_t bh, uint8_t* status_bits) {
    pc::Regs r;  // ES = DS = 0 on entry, as the status read and the commit require
    r.a.set_x(fn::kVPro);
    r.b.set_l(sub_function);
    r.b.set_h(bh);
    if (Status s = issue(r)) return s;
    if (status_bits) *status_bits = r.b.h();
    return 0;
}

}  // namespace kaldor
