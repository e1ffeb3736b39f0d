#include "hardware/store_requests.h"

#include "pc/trace.h"

namespace hardware {

namespace {

// The register that tells a function's requests apart.
enum class Selector : uint8_t { none, bl, bx };

struct Request {
    uint16_t ax;
    Selector selector = Selector::none;
    uint16_t value = 0;
    bool writes = false;
    uint8_t wide = pc::kWideNone;
};

constexpr Request kRequests[] = {
    // the product data area: one byte read, the whole area written
    {.ax = 0x5F01, .wide = pc::kWideDi},
    {.ax = 0x5F04, .writes = true, .wide = pc::kWideDi | pc::kWideSi},
    // the ROM model data: size, read, update; the TV-format reset
    {.ax = 0x9610, .selector = Selector::bx, .value = 0x0098},
    {.ax = 0x9610, .selector = Selector::bx, .value = 0x0298},
    {.ax = 0x9610, .selector = Selector::bx, .value = 0x0198, .writes = true},
    {.ax = 0x9611, .writes = true},
    // asset values
    {.ax = 0xE800},
    {.ax = 0xE819},
    {.ax = 0xE81A, .writes = true},
    {.ax = 0xD820},
    {.ax = 0xD821, .writes = true},
    {.ax = 0xE830},
    {.ax = 0xE847, .writes = true},
    {.ax = 0xE845, .selector = Selector::bl, .value = 0},
    {.ax = 0xE845, .selector = Selector::bl, .value = 1, .writes = true},
    {.ax = 0xE852, .selector = Selector::bx, .value = 0},
    {.ax = 0xE852, .selector = Selector::bx, .value = 1, .writes = true},
    {.ax = 0xE853, .selector = Selector::bx, .value = 0},
    {.ax = 0xE853, .selector = Selector::bx, .value = 1, .writes = true},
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

}  // namespace

RequestKind classify_int15(const pc::Regs& regs) {
    for (const Request& q : kRequests)
        if (matches(q, regs)) return {q.writes, q.wide};
    return {true, pc::kWideNone};
}

}  // namespace hardware
