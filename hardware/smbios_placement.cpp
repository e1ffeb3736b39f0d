#include "hardware/smbios_placement.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace hardware {

namespace {

constexpr std::string_view kAnchor = "_SM_";
constexpr std::string_view kIntermediateAnchor = "_DMI_";
constexpr uint32_t kLengthField = 0x05;
constexpr uint32_t kChecksumField = 0x04;
constexpr uint32_t kIntermediate = 0x10;
constexpr uint32_t kIntermediateLength = 0x0F;
constexpr uint32_t kIntermediateChecksumField = 0x15;
constexpr uint32_t kTableLengthField = 0x16;
constexpr uint32_t kTableAddressField = 0x18;
constexpr uint32_t kEntryPointMin = 0x1F;
constexpr uint32_t kParagraph = 16;

bool has(std::span<const uint8_t> bytes, uint32_t at, std::string_view text) {
    return at + text.size() <= bytes.size() &&
           std::equal(text.begin(), text.end(), bytes.begin() + at,
                      [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; });
}

uint8_t sum(std::span<const uint8_t> bytes, uint32_t at, uint32_t n) {
    return std::accumulate(bytes.begin() + at, bytes.begin() + at + n, uint8_t{0});
}

uint32_t read32(std::span<const uint8_t> b, uint32_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}

uint16_t read16(std::span<const uint8_t> b, uint32_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

bool valid_entry_point(std::span<const uint8_t> b, uint32_t at) {
    if (!has(b, at, kAnchor) || at + kEntryPointMax > b.size()) return false;
    const uint8_t length = b[at + kLengthField];
    return length >= kEntryPointMin && length <= kEntryPointMax && sum(b, at, length) == 0 &&
           has(b, at + kIntermediate, kIntermediateAnchor) &&
           sum(b, at + kIntermediate, kIntermediateLength) == 0;
}

// Makes the n bytes from at sum to zero through the byte at checksum_at.
void fix_checksum(std::span<uint8_t> b, uint32_t at, uint32_t n, uint32_t checksum_at) {
    b[checksum_at] = 0;
    b[checksum_at] = static_cast<uint8_t>(-sum(b, at, n));
}

}  // namespace

std::optional<uint32_t> find_entry_point(std::span<const uint8_t> low) {
    for (uint32_t at = pc::kRomBase; at + kEntryPointMax <= low.size(); at += kParagraph)
        if (valid_entry_point(low, at)) return at;
    return std::nullopt;
}

std::optional<uint32_t> place_smbios_table(LowMemory& low, std::span<const uint8_t> entry,
                                           std::span<const uint8_t> table) {
    const std::span<uint8_t> b(low.bytes);
    const auto at = find_entry_point(b);
    if (!at) return std::nullopt;
    const uint32_t address = read32(b, *at + kTableAddressField);
    const uint16_t length = read16(b, *at + kTableLengthField);
    const bool out_of_reach = address >= pc::kMemorySize || length > pc::kMemorySize - address;
    const bool same_table = entry.size() >= kEntryPointMin && entry.size() <= kEntryPointMax &&
                            has(entry, 0, kAnchor) &&
                            read32(entry, kTableAddressField) == address && table.size() == length;
    if (!out_of_reach || !same_table || length == 0) return std::nullopt;
    if (low.reserved < kLowestPlacement + length) return std::nullopt;
    const uint32_t place = (low.reserved - length) / kParagraph * kParagraph;
    std::copy(table.begin(), table.end(), b.begin() + place);
    for (uint32_t i = 0; i < 4; ++i)
        b[*at + kTableAddressField + i] = static_cast<uint8_t>(place >> (8 * i));
    fix_checksum(b, *at + kIntermediate, kIntermediateLength, *at + kIntermediateChecksumField);
    fix_checksum(b, *at, b[*at + kLengthField], *at + kChecksumField);
    low.reserved = place;
    return place;
}

}  // namespace hardware
