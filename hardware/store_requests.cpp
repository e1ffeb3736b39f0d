#include "hardware/store_requests.h"

#include <algorithm>

#include "pc/trace.h"

namespace hardware {

namespace {

// The register that tells a function's requests apart.
enum class Selector : uint8_t { none, bl, bx };

// Where a write request's data lies: the registers that hold its segment and offset, and how
// long it is.
enum class Address : uint8_t { none, bx_di, cx_dx, ds_si };
enum class Length : uint8_t { fixed, model_data, text };

struct Data {
    Address address = Address::none;
    Length length = Length::fixed;
    uint16_t bytes = 0;  // fixed: the length; otherwise the most there can be
};

constexpr uint16_t kArea = 256;
constexpr uint16_t kLongRecord = 34;
constexpr uint16_t kShortRecord = 18;
constexpr uint16_t kValueBuffer = 640;
constexpr uint16_t kModelDataMax = 0xFFFF;  // the working buffer lies in one segment
constexpr uint32_t kModelSizeField = 8;     // 24-bit size of the model data in the header
constexpr uint32_t kModelBufferExtra = 32;  // header and slack around the model data

struct Request {
    uint16_t ax;
    Selector selector = Selector::none;
    uint16_t value = 0;
    bool writes = false;
    uint8_t wide = pc::kWideNone;
    Data data = {};
};

constexpr Request kRequests[] = {
    // the product data area: one byte read, the whole area written
    {.ax = 0x5F01, .wide = pc::kWideDi},
    {.ax = 0x5F04,
     .writes = true,
     .wide = pc::kWideDi | pc::kWideSi,
     .data = {.address = Address::bx_di, .bytes = kArea}},
    // the ROM model data: size, read, update; the TV-format reset
    {.ax = 0x9610, .selector = Selector::bx, .value = 0x0098},
    {.ax = 0x9610, .selector = Selector::bx, .value = 0x0298},
    {.ax = 0x9610,
     .selector = Selector::bx,
     .value = 0x0198,
     .writes = true,
     .data = {.address = Address::cx_dx, .length = Length::model_data, .bytes = kModelDataMax}},
    {.ax = 0x9611, .writes = true},
    // asset values
    {.ax = 0xE800},
    {.ax = 0xE819},
    {.ax = 0xE81A, .writes = true, .data = {.address = Address::ds_si, .bytes = kLongRecord}},
    {.ax = 0xD820},
    {.ax = 0xD821, .writes = true, .data = {.address = Address::ds_si, .bytes = kLongRecord}},
    {.ax = 0xE830},
    {.ax = 0xE847,
     .writes = true,
     .data = {.address = Address::ds_si, .length = Length::text, .bytes = kValueBuffer}},
    {.ax = 0xE845, .selector = Selector::bl, .value = 0},
    {.ax = 0xE845, .selector = Selector::bl, .value = 1, .writes = true},
    {.ax = 0xE852, .selector = Selector::bx, .value = 0},
    {.ax = 0xE852,
     .selector = Selector::bx,
     .value = 1,
     .writes = true,
     .data = {.address = Address::ds_si, .bytes = kShortRecord}},
    {.ax = 0xE853, .selector = Selector::bx, .value = 0},
    {.ax = 0xE853,
     .selector = Selector::bx,
     .value = 1,
     .writes = true,
     .data = {.address = Address::ds_si, .bytes = kShortRecord}},
    {.ax = 0xEA39, .selector = Selector::bl, .value = 0},
    {.ax = 0xEA39, .selector = Selector::bl, .value = 1, .writes = true},
    // VPro: status read; set, lock, reset and commit change the firmware's state
    {.ax = 0xE854, .selector = Selector::bl, .value = 0},
    {.ax = 0xE854, .selector = Selector::bl, .value = 1, .writes = true},
    {.ax = 0xE854, .selector = Selector::bl, .value = 2, .writes = true},
    {.ax = 0xE854, .selector = Selector::bl, .value = 3, .writes = true},
    {.ax = 0xE854, .selector = Selector::bl, .value = 4, .writes = true},
};

bool matches(const Request& q, const pc::Regs& r) {
    if (q.ax != r.a.x()) return false;
    switch (q.selector) {
        case Selector::none: return true;
        case Selector::bl: return q.value == r.b.l();
        case Selector::bx: return q.value == r.b.x();
    }
    return false;
}

const Request* find(const pc::Regs& regs) {
    for (const Request& q : kRequests)
        if (matches(q, regs)) return &q;
    return nullptr;
}

pc::FarPtr address_of(Address a, const pc::Regs& r) {
    switch (a) {
        case Address::bx_di: return {r.b.x(), r.di.x()};
        case Address::cx_dx: return {r.c.x(), r.d.x()};
        case Address::ds_si: return {r.ds, r.si.x()};
        case Address::none: break;
    }
    return {};
}

// How many bytes of the data to show, never past the end of its segment.
size_t length_of(const Data& d, pc::FarPtr at, const pc::Memory& m) {
    size_t n = d.bytes;
    if (d.length == Length::model_data) {
        const uint32_t size = m.read32(at.linear() + kModelSizeField) & 0xFFFFFF;
        n = std::min<size_t>(size + kModelBufferExtra, d.bytes);
    }
    n = std::min<size_t>(n, 0x10000 - at.off);
    if (d.length == Length::text) {
        for (size_t i = 0; i < n; ++i)
            if (m.read8((at + static_cast<uint16_t>(i)).linear()) == 0) return i + 1;
    }
    return n;
}

}  // namespace

RequestKind classify_int15(const pc::Regs& regs) {
    const Request* q = find(regs);
    return q ? RequestKind{q->writes, q->wide} : RequestKind{true, pc::kWideNone};
}

RequestData request_data(const pc::Regs& regs, const pc::Memory& memory) {
    const Request* q = find(regs);
    if (!q || q->data.address == Address::none) return {};
    RequestData data{address_of(q->data.address, regs), {}};
    data.bytes.resize(length_of(q->data, data.at, memory));
    for (size_t i = 0; i < data.bytes.size(); ++i)
        data.bytes[i] = memory.read8((data.at + static_cast<uint16_t>(i)).linear());
    return data;
}

}  // namespace hardware
