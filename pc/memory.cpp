#include "pc/memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace pc {

namespace {

constexpr uint32_t kHeapBase = 0x10000;  // above the program image and its stack
constexpr uint32_t kHeapEnd = 0xA0000;   // video memory starts here
constexpr uint32_t kParagraph = 16;

uint32_t paragraphs_for(size_t bytes) {
    const size_t rounded = std::max<size_t>(bytes, 1) + kParagraph - 1;
    return static_cast<uint32_t>(rounded / kParagraph * kParagraph);
}

uint8_t* zeroed_pages() {
    void* p = ::mmap(nullptr, kMemorySize, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
}

// Programs scan the whole ROM range (the SMBIOS anchor search walks F0000h-FFFFFh) though
// the layout writes only a few of its pages: the others are mapped to the kernel's zero page
// in one call, so a scan takes no page fault per page. A kernel without MADV_POPULATE_READ
// (before Linux 5.14) maps them on first read, one fault each, as before.
void map_to_zero_page(uint8_t* at, size_t n) {
#ifdef MADV_POPULATE_READ
    ::madvise(at, n, MADV_POPULATE_READ);
#endif
}

}  // namespace

void Memory::Unmap::operator()(uint8_t* p) const {
    ::munmap(p, kMemorySize);
}

Memory::Memory() : bytes_(zeroed_pages()), heap_end_(kHeapEnd) {
    map_to_zero_page(bytes_.get() + kRomBase, kMemorySize - kRomBase);
}

// A run writes few of the 256 pages: only those are cleared, in place, and keep their pages
// for the next run (giving them back would cost a fault each time they are written again).
void Memory::reset() {
    zero(0, kMemorySize);
    rom_layout_ = nullptr;
    used_.clear();
    heap_end_ = kHeapEnd;
}

uint16_t Memory::read16(uint32_t linear) const {
    return static_cast<uint16_t>(read8(linear) | read8(linear + 1) << 8);
}

uint32_t Memory::read32(uint32_t linear) const {
    return uint32_t{read16(linear)} | uint32_t{read16(linear + 2)} << 16;
}

void Memory::write16(uint32_t linear, uint16_t v) {
    write8(linear, static_cast<uint8_t>(v));
    write8(linear + 1, static_cast<uint8_t>(v >> 8));
}

void Memory::write32(uint32_t linear, uint32_t v) {
    write16(linear, static_cast<uint16_t>(v));
    write16(linear + 2, static_cast<uint16_t>(v >> 16));
}

// A range is copied in pieces that end where the address space wraps round to 0.
void Memory::read(uint32_t linear, std::span<uint8_t> out) const {
    for (size_t i = 0; i < out.size();) {
        const uint32_t at = (linear + static_cast<uint32_t>(i)) % kMemorySize;
        const size_t n = std::min<size_t>(out.size() - i, kMemorySize - at);
        if (at + n > kRomBase) lay_out_rom();
        std::memcpy(out.data() + i, bytes_.get() + at, n);
        i += n;
    }
}

void Memory::write(uint32_t linear, std::span<const uint8_t> in) {
    for (size_t i = 0; i < in.size();) {
        const uint32_t at = (linear + static_cast<uint32_t>(i)) % kMemorySize;
        const size_t n = std::min<size_t>(in.size() - i, kMemorySize - at);
        if (at < kRomBase) {
            const size_t below_rom = std::min<size_t>(n, kRomBase - at);
            std::memcpy(bytes_.get() + at, in.data() + i, below_rom);
            mark_written(at, below_rom);
        }
        i += n;
    }
}

std::span<uint8_t> Memory::view(FarPtr p, size_t n) {
    const std::span<const uint8_t> bytes = std::as_const(*this).view(p, n);
    mark_written(p.linear(), n);
    return {const_cast<uint8_t*>(bytes.data()), n};
}

std::span<const uint8_t> Memory::view(FarPtr p, size_t n) const {
    const uint32_t at = p.linear();
    if (n > kMemorySize - at) throw std::out_of_range("memory view wraps past 1 MiB");
    if (at + n > kRomBase) lay_out_rom();
    return {bytes_.get() + at, n};
}

void Memory::load_rom(uint32_t linear, std::span<const uint8_t> bytes) {
    if (linear >= kMemorySize || bytes.size() > kMemorySize - linear)
        throw std::out_of_range("ROM image outside the address space");
    if (linear + bytes.size() > kRomBase) lay_out_rom();  // what is loaded now goes over it
    // A page of zeros over a page never written stays the kernel's zero page.
    static constexpr uint8_t kZeros[kPageSize] = {};
    for (size_t i = 0; i < bytes.size();) {
        const uint32_t at = linear + static_cast<uint32_t>(i);
        const size_t n = std::min<size_t>(bytes.size() - i, kPageSize - at % kPageSize);
        if (written_[at / kPageSize] || std::memcmp(bytes.data() + i, kZeros, n) != 0) {
            std::memcpy(bytes_.get() + at, bytes.data() + i, n);
            written_[at / kPageSize] = true;
        }
        i += n;
    }
}

void Memory::run_rom_layout() {
    const RomLayout layout = std::exchange(rom_layout_, nullptr);
    layout(*this);
}

void Memory::mark_written(uint32_t at, size_t n) {
    if (n == 0) return;
    const size_t last = (at + n - 1) / kPageSize;
    for (size_t page = at / kPageSize; page <= last; ++page) written_[page] = true;
}

// A page never written is the kernel's zero page, or one cleared already, and stays so: only
// written pages are filled, and those filled whole count as clear again.
void Memory::zero(uint32_t at, uint32_t n) {
    const uint32_t end = at + n;
    for (uint32_t page = at / kPageSize; page * kPageSize < end; ++page) {
        if (!written_[page]) continue;
        const uint32_t from = std::max(at, page * kPageSize);
        const uint32_t to = std::min(end, (page + 1) * kPageSize);
        std::memset(bytes_.get() + from, 0, to - from);
        if (to - from == kPageSize) written_[page] = false;
    }
}

// First fit over the blocks in use, which are kept in address order.
FarPtr Memory::alloc(size_t bytes) {
    if (heap_end_ < kHeapBase || bytes > heap_end_ - kHeapBase) return {};
    const uint32_t size = paragraphs_for(bytes);
    uint32_t base = kHeapBase;
    auto next = used_.begin();
    for (; next != used_.end(); ++next) {
        if (next->base - base >= size) break;
        base = next->base + next->size;
    }
    if (next == used_.end() && (base > heap_end_ || heap_end_ - base < size)) return {};
    used_.insert(next, Block{base, size});
    zero(base, size);
    return {static_cast<uint16_t>(base / kParagraph), 0};
}

void Memory::limit_heap(uint32_t linear) {
    heap_end_ = std::min(heap_end_, linear / kParagraph * kParagraph);
}

void Memory::free(FarPtr p) {
    if (p.is_null()) return;
    const auto block = std::find_if(used_.begin(), used_.end(), [&](const Block& b) {
        return p.off == 0 && b.base == p.linear();
    });
    if (block == used_.end()) throw std::invalid_argument("free of a block never allocated");
    used_.erase(block);
}

}  // namespace pc
