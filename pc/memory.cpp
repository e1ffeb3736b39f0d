#include "pc/memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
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

// A run backs few of the 256 pages: those in memory are cleared in place, and every run of
// the others is given back whole, since a page swapped out still holds what was written to it
// though mincore does not count it. Pages that were written to ROM stay marked: load_rom
// copies them whole next time. The ROM range's zero-page mappings count as in memory: the
// first reset gives them pages of their own, which later runs reuse without a fault.
void Memory::reset() {
    std::array<unsigned char, kMemorySize / kPageSize> backed;
    if (::mincore(bytes_.get(), kMemorySize, backed.data()) != 0) backed.fill(1);
    for (size_t page = 0; page < backed.size();) {
        size_t end = page + 1;
        while (end < backed.size() && (backed[end] & 1) == (backed[page] & 1)) ++end;
        if (backed[page] & 1)
            std::memset(bytes_.get() + page * kPageSize, 0, (end - page) * kPageSize);
        else
            zero(static_cast<uint32_t>(page * kPageSize),
                 static_cast<uint32_t>((end - page) * kPageSize));
        page = end;
    }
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
        if (at < kRomBase)
            std::memcpy(bytes_.get() + at, in.data() + i, std::min<size_t>(n, kRomBase - at));
        i += n;
    }
}

std::span<uint8_t> Memory::view(FarPtr p, size_t n) {
    const uint32_t at = p.linear();
    if (n > kMemorySize - at) throw std::out_of_range("memory view wraps past 1 MiB");
    if (at + n > kRomBase) lay_out_rom();
    return {bytes_.get() + at, n};
}

std::span<const uint8_t> Memory::view(FarPtr p, size_t n) const {
    return const_cast<Memory*>(this)->view(p, n);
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
        if (rom_pages_[at / kPageSize] || std::memcmp(bytes.data() + i, kZeros, n) != 0) {
            std::memcpy(bytes_.get() + at, bytes.data() + i, n);
            rom_pages_[at / kPageSize] = true;
        }
        i += n;
    }
}

void Memory::run_rom_layout() {
    const RomLayout layout = std::exchange(rom_layout_, nullptr);
    layout(*this);
}

// A page never touched is the kernel's zero page and stays so: zero-filling it would fault in
// a page of its own.
void Memory::zero(uint32_t at, uint32_t n) {
    const uint32_t first_page = (at + kPageSize - 1) / kPageSize * kPageSize;
    const uint32_t end_page = (at + n) / kPageSize * kPageSize;
    if (first_page >= end_page) {
        std::memset(bytes_.get() + at, 0, n);
        return;
    }
    std::memset(bytes_.get() + at, 0, first_page - at);
    std::memset(bytes_.get() + end_page, 0, at + n - end_page);
    // A private anonymous page given back reads as zeros from then on.
    if (::madvise(bytes_.get() + first_page, end_page - first_page, MADV_DONTNEED) != 0)
        std::memset(bytes_.get() + first_page, 0, end_page - first_page);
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
