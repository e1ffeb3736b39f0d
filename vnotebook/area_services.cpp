#include "vnotebook/area_services.h"

#include <array>
#include <optional>
#include <vector>

#include "vnotebook/firmware.h"

namespace vnotebook {

namespace {

// A real-mode buffer of size bytes at seg:offset32, if it lies wholly in the address space.
std::optional<uint32_t> buffer_at(uint16_t seg, uint32_t offset, uint32_t size) {
    if (offset > 0xFFFF) return std::nullopt;
    const uint32_t linear = uint32_t{seg} * 16 + offset;
    if (linear + size > pc::kMemorySize) return std::nullopt;
    return linear;
}

void read_byte(ServiceContext& ctx, pc::Regs& r) {
    if (!buffer_at(r.es, r.di.e, kAreaWorkBufferSize)) return answer_failure(r, kAreaBadBuffer);
    if (r.d.x() > 0xFF) return answer_failure(r, kAreaBadOffset);
    r.b.set_l(ctx.machine.area_byte(static_cast<uint8_t>(r.d.x())));
    answer_success(r);
}

// The image holds offset i at its byte i; only CH..CL reach the store, in one write.
void write_area(ServiceContext& ctx, pc::Regs& r) {
    const std::optional<uint32_t> image = buffer_at(r.b.x(), r.di.e, sizeof(Area));
    if (!image || !buffer_at(r.d.x(), r.si.e, kAreaWorkBufferSize))
        return answer_failure(r, kAreaBadBuffer);
    const uint8_t first = r.c.h(), last = r.c.l();
    if (first > last) return answer_failure(r, kAreaBadOffset);
    std::vector<uint8_t> bytes(size_t{last} - first + 1);
    ctx.memory.read(*image + first, bytes);
    ctx.machine.write_area(first, bytes);
    answer_success(r);
}

constexpr std::array kServices = {
    Service{.ax = kAreaReadByte, .handler = read_byte, .wide = kWideDi},
    Service{.ax = kAreaWrite, .handler = write_area, .wide = kWideDi | kWideSi},
};

}  // namespace

std::span<const Service> area_services() {
    return kServices;
}

// The area is the machine's own; its faults are the fail.5F01 and fail.5F04 properties.
std::span<const PropertyDeclaration> area_service_properties() {
    return {};
}

}  // namespace vnotebook
