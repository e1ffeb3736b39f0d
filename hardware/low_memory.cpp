#include "hardware/low_memory.h"

#include <algorithm>
#include <span>

#include "hardware/firmware_files.h"

namespace hardware {

namespace {

constexpr uint32_t kEbdaSegmentField = 0x40E;
constexpr uint32_t kBaseMemoryField = 0x413;
// An EBDA is at most a few tens of KiB below A0000h; anything lower than this is not one.
constexpr uint32_t kLowestEbda = 0x80000;

uint16_t word_at(const std::vector<uint8_t>& bytes, uint32_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t ebda_start(const std::vector<uint8_t>& bytes) {
    const uint32_t candidates[] = {uint32_t{word_at(bytes, kEbdaSegmentField)} * 16,
                                   uint32_t{word_at(bytes, kBaseMemoryField)} * 1024};
    uint32_t start = kConventionalEnd;
    for (uint32_t c : candidates)
        if (c >= kLowestEbda && c < start) start = c;
    return start;
}

void copy_region(const std::string& path, std::vector<uint8_t>& into, uint32_t from, uint32_t to) {
    const std::vector<uint8_t> region = read_range(path, FileKind::memory, from, to - from);
    std::copy(region.begin(), region.end(), into.begin() + from);
}

}  // namespace

LowMemory load_low_memory(const std::string& path) {
    LowMemory low{std::vector<uint8_t>(pc::kMemorySize, 0)};
    copy_region(path, low.bytes, 0, kBiosDataEnd);
    low.reserved = ebda_start(low.bytes);
    copy_region(path, low.bytes, low.reserved, kConventionalEnd);
    copy_region(path, low.bytes, kOptionRomBase, pc::kMemorySize);
    return low;
}

void LowMemory::install(pc::Memory& memory) const {
    const std::span<const uint8_t> all(bytes);
    memory.load_rom(0, all.subspan(0, kBiosDataEnd));
    memory.load_rom(reserved, all.subspan(reserved, kConventionalEnd - reserved));
    memory.load_rom(kOptionRomBase, all.subspan(kOptionRomBase));
    memory.limit_heap(reserved);
}

}  // namespace hardware
