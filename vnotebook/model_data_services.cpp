// INT 15h 9610h (model data: size query, read, update) and 9611h (TV-format reset). The
// caller's block is addressed by CX:DX and begins with the 16-byte request header; the model
// data itself follows the header.
#include "vnotebook/model_data_services.h"

#include <algorithm>
#include <array>
#include <string>

#include "vnotebook/firmware.h"
#include "vnotebook/properties.h"

namespace vnotebook {

namespace {

constexpr std::array<uint8_t, 4> kSignature = {0x41, 0x21, 0x4B, 0x41};  // "A!KA"
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kSizeField = 8;  // 24-bit little-endian size in the header
constexpr uint32_t kAreaDistance = 0x100;
constexpr uint32_t kAreaSize = 0x100;
constexpr uint32_t kMaxModelSize = 0xFFFFFF;
constexpr uint16_t kTvResetSelector = 0x0133;
constexpr std::string_view kBlobName = "model";
constexpr std::string_view kTvResets = "model.tv_resets";

std::optional<std::vector<uint32_t>> parse_offsets(std::string_view text) {
    std::vector<uint32_t> offsets;
    if (text == "none") return offsets;
    while (true) {
        size_t comma = text.find(',');
        auto offset = parse_hex(text.substr(0, comma), kMaxModelSize);
        if (!offset) return {};
        offsets.push_back(*offset);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

bool valid_size(std::string_view v) {
    return parse_hex(v, kMaxModelSize).has_value();
}
bool valid_offsets(std::string_view v) {
    return parse_offsets(v).has_value();
}

// The content of model data that was never stored: a rising pattern, which can never hold
// the signature by accident.
uint8_t pattern_byte(uint32_t i) {
    return static_cast<uint8_t>(i * 7 + 3);
}

// The pattern repeats every 256 bytes: one period is made, the rest copied from it.
void fill_pattern(std::vector<uint8_t>& data, uint32_t size) {
    data.resize(size);
    const uint32_t period = std::min<uint32_t>(size, 256);
    for (uint32_t i = 0; i < period; ++i) data[i] = pattern_byte(i);
    for (uint32_t i = period; i < size; i += period)
        std::copy_n(data.begin(), std::min(period, size - i), data.begin() + i);
}

// The caller's block at CX:DX as a linear address, when `length` bytes fit in memory and
// the block begins with the request header's signature.
std::optional<uint32_t> caller_block(ServiceContext& ctx, pc::Regs& r, uint32_t length) {
    uint32_t base = pc::FarPtr{r.c.x(), r.d.x()}.linear();
    if (base + length > pc::kMemorySize) {
        answer_failure(r, kModelOutOfMemory);
        return {};
    }
    std::array<uint8_t, 4> head{};
    ctx.memory.read(base, head);
    if (head != kSignature) {
        answer_failure(r, kModelBadHeader);
        return {};
    }
    return base;
}

void size_query(ServiceContext& ctx, pc::Regs& r) {
    auto base = caller_block(ctx, r, kHeaderSize);
    if (!base) return;
    uint32_t size = model_geometry(ctx.machine).size;
    for (uint32_t i = 0; i < 3; ++i) ctx.memory.write8(*base + kSizeField + i, size >> (8 * i));
    answer_success(r);
}

void read_model_data(ServiceContext& ctx, pc::Regs& r) {
    auto image = model_data_image(ctx.machine);
    auto base = caller_block(ctx, r, kHeaderSize + image.size());
    if (!base) return;
    ctx.memory.write(*base + kHeaderSize, image);
    answer_success(r);
}

void update_model_data(ServiceContext& ctx, pc::Regs& r) {
    const ModelGeometry geometry = model_geometry(ctx.machine);
    auto base = caller_block(ctx, r, kHeaderSize + geometry.size);
    if (!base) return;
    std::vector<uint8_t> data(geometry.size);
    ctx.memory.read(*base + kHeaderSize, data);
    store_model_data(ctx.machine, geometry, std::move(data));
    answer_success(r);
}

struct Request {
    uint16_t bx;
    void (*handler)(ServiceContext&, pc::Regs&);
};

constexpr std::array<Request, 3> kModelDataRequests = {{
    {0x0098, size_query},
    {0x0298, read_model_data},
    {0x0198, update_model_data},
}};

void model_data(ServiceContext& ctx, pc::Regs& r) {
    for (const auto& s : kModelDataRequests) {
        if (s.bx == r.b.x()) return s.handler(ctx, r);
    }
    answer_failure(r, kModelBadSelector);
}

// The reset works on the model data whose block the preceding call named, so CX:DX must
// still point at it.
void tv_format_reset(ServiceContext& ctx, pc::Regs& r) {
    if (r.b.x() != kTvResetSelector) return answer_failure(r, kModelBadSelector);
    if (!caller_block(ctx, r, kHeaderSize)) return;
    uint32_t count = parse_hex(ctx.machine.get(kTvResets), kMaxModelSize).value_or(0);
    // The counter stops at the largest value its property holds: a reset never fails for it.
    ctx.machine.set(kTvResets, format_hex(std::min(count + 1, kMaxModelSize)));
    answer_success(r);
}

constexpr std::array kServices = {
    Service{.ax = 0x9610, .handler = model_data, .selector = Selector::bx_word},
    Service{.ax = 0x9611, .handler = tv_format_reset},
};

constexpr std::array<PropertyDeclaration, 3> kProperties = {{
    {"model.size", "2000",
     "size of the ROM model data in bytes (hex, up to FFFFFF); its requests fail on demand as "
     "fail.9610.0098 (size query), fail.9610.0298 (read) and fail.9610.0198 (update)",
     as_given<valid_size>},
    {"model.signature", "400",
     "offset or comma-separated offsets of \"A!KA\" in the model data (hex), or none; the "
     "area lies 100h bytes behind the lowest",
     as_given<valid_offsets>},
    {"model.tv_resets", "0",
     "number of TV-format resets (9611h) the firmware has done (hex); fails on demand as "
     "fail.9611",
     as_given<valid_size>},
}};

}  // namespace

std::optional<uint32_t> ModelGeometry::area_offset() const {
    if (signatures.empty()) return {};
    return signatures.front() + kAreaDistance;
}

ModelGeometry model_geometry(const Machine& machine) {
    return {parse_hex(machine.get("model.size"), kMaxModelSize).value_or(0),
            parse_offsets(machine.get("model.signature")).value_or(std::vector<uint32_t>{})};
}

std::vector<uint8_t> model_data_image(const Machine& machine) {
    std::vector<uint8_t> image;
    model_data_image(machine, image);
    return image;
}

void model_data_image(const Machine& machine, std::vector<uint8_t>& data) {
    ModelGeometry g = model_geometry(machine);
    machine.read_blob(kBlobName, data);
    if (data.size() != g.size) fill_pattern(data, g.size);
    for (uint32_t s : g.signatures) {
        for (uint32_t k = 0; k < kSignature.size() && s + k < g.size; ++k) {
            data[s + k] = kSignature[k];
        }
    }
    if (auto at = g.area_offset()) {
        Area area = machine.area();
        for (uint32_t k = 0; k < kAreaSize && *at + k < g.size; ++k) data[*at + k] = area[k];
    }
}

void store_model_data(Machine& machine, const ModelGeometry& g, std::vector<uint8_t> data) {
    if (auto at = g.area_offset(); at && *at < data.size()) {
        size_t n = std::min<size_t>(kAreaSize, data.size() - *at);
        machine.write_area(0, std::span(data).subspan(*at, n));
        for (size_t k = 0; k < n; ++k) data[*at + k] = pattern_byte(*at + k);
    }
    for (uint32_t s : g.signatures) {
        for (uint32_t k = 0; k < kSignature.size() && s + k < data.size(); ++k) {
            data[s + k] = pattern_byte(s + k);
        }
    }
    machine.set_blob(kBlobName, data);
}

std::span<const Service> model_data_services() {
    return kServices;
}
std::span<const PropertyDeclaration> model_data_properties() {
    return kProperties;
}

}  // namespace vnotebook
