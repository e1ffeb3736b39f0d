// The 1 MiB real-mode address space: conventional memory for the program's buffers and the
// BIOS ROM at F0000h-FFFFFh.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace pc {

constexpr uint32_t kMemorySize = 0x100000;
constexpr uint32_t kRomBase = 0xF0000;

// A segment:offset address as a real-mode program passes it around.
struct FarPtr {
    uint16_t seg = 0;
    uint16_t off = 0;

    uint32_t linear() const { return (uint32_t{seg} * 16 + off) % kMemorySize; }
    bool is_null() const { return seg == 0 && off == 0; }
    FarPtr operator+(uint16_t n) const { return {seg, static_cast<uint16_t>(off + n)}; }
    friend bool operator==(FarPtr, FarPtr) = default;
};

// The address space is mapped from zeroed pages the kernel gives on first touch, so a run
// pays only for the pages it uses. Every way of writing marks the pages it reaches, so that a
// reset or a new block clears only pages written since they were last cleared.
class Memory {
  public:
    // What lays the ROM out with load_rom when a program first looks into the ROM range.
    using RomLayout = std::function<void(Memory&)>;

    Memory();

    // Back to the state of a new Memory (all zeros, the heap empty), for a caller that runs
    // many programs one after another and maps the address space once.
    void reset();

    // Inline: programs scan memory a byte at a time (the SMBIOS anchor search, string reads).
    uint8_t read8(uint32_t linear) const {
        const uint32_t at = linear % kMemorySize;
        if (at >= kRomBase) lay_out_rom();
        return bytes_.get()[at];
    }
    uint16_t read16(uint32_t linear) const;
    uint32_t read32(uint32_t linear) const;
    // Writes into the ROM range are ignored, as on a machine whose ROM is not shadowed.
    void write8(uint32_t linear, uint8_t v) {
        const uint32_t at = linear % kMemorySize;
        if (at >= kRomBase) return;
        bytes_.get()[at] = v;
        written_[at / kPageSize] = true;
    }
    void write16(uint32_t linear, uint16_t v);
    void write32(uint32_t linear, uint32_t v);

    void read(uint32_t linear, std::span<uint8_t> out) const;
    void write(uint32_t linear, std::span<const uint8_t> in);

    // Direct view of n bytes from a far pointer; the range must not wrap past 1 MiB. The
    // writable view counts as a write of all its pages.
    std::span<uint8_t> view(FarPtr p, size_t n);
    std::span<const uint8_t> view(FarPtr p, size_t n) const;

    // The firmware's way of laying out the ROM (the program cannot write there).
    void load_rom(uint32_t linear, std::span<const uint8_t> bytes);
    // The ROM laid out by layout on the first read of, or load into, F0000h-FFFFFh: most runs
    // never look there and skip building it. Replaces a layout still to come.
    void defer_rom(RomLayout layout) { rom_layout_ = std::move(layout); }

    // Conventional-memory allocator: paragraph-aligned blocks between 10000h and A0000h,
    // handed out as seg:0000. Returns a null pointer when no block of that size is free.
    FarPtr alloc(size_t bytes);
    void free(FarPtr p);
    // Ends the heap below linear (rounded down to a paragraph), where the machine keeps data of
    // its own (a real BIOS's extended data area); blocks already handed out stay.
    void limit_heap(uint32_t linear);

  private:
    struct Block {
        uint32_t base;
        uint32_t size;
    };
    struct Unmap {
        void operator()(uint8_t* p) const;
    };
    static constexpr uint32_t kPageSize = 4096;
    static constexpr uint32_t kPages = kMemorySize / kPageSize;
    // Runs the deferred layout once, from a read too: it writes only what the ROM already
    // holds as far as a program can tell.
    void lay_out_rom() const {
        if (rom_layout_) const_cast<Memory*>(this)->run_rom_layout();
    }
    void run_rom_layout();
    void mark_written(uint32_t at, size_t n);
    // Zeroes the written pages' part of [at, at + n); the others hold zeros already.
    void zero(uint32_t at, uint32_t n);

    std::unique_ptr<uint8_t, Unmap> bytes_;
    RomLayout rom_layout_;
    std::bitset<kPages> written_;  // pages written since they were last zeroed
    std::vector<Block> used_;
    uint32_t heap_end_;
};

}  // namespace pc
