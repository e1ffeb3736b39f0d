// What stands behind the platform: the machine (ports, interrupt flag, firmware services,
// ROM) and the person at it (keys in, console text out). The virtual notebook and the
// terminal implement these; a real-hardware backend would too.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/regs.h"
#include "pc/text_stream.h"

namespace pc {

class Memory;
class Screen;

// Reads a 16-bit count as pairs from read (low byte, then high byte) until `times` pairs were
// at most at_most: a program's busy wait on a timer.
template <typename Read>
void read_count_pairs(Read&& read, uint16_t at_most, uint32_t times) {
    for (uint32_t seen = 0; seen != times;) {
        const uint8_t low = read();
        const uint8_t high = read();
        if ((uint16_t{high} << 8 | low) <= at_most) ++seen;
    }
}

class Hardware {
  public:
    virtual ~Hardware() = default;

    // Lays out the BIOS ROM (SMBIOS, platform record, ...) before the program starts, or has
    // the memory lay it out when the program first reads there (Memory::defer_rom).
    virtual void attach(Memory& memory) = 0;

    virtual uint8_t in8(uint16_t port) = 0;
    virtual void out8(uint16_t port, uint8_t value) = 0;
    // The same byte written to a port count times over, as a delay loop writes it: each
    // write is an out8 (a backend may pass them faster, never differently).
    virtual void out8_repeated(uint16_t port, uint8_t value, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) out8(port, value);
    }
    // A busy wait on a 16-bit count that a port gives as two reads, low byte then high byte:
    // pairs are read until `times` of them were at most at_most. Each read is an in8 (a
    // backend may pass them faster, never differently).
    virtual void await_count(uint16_t port, uint16_t at_most, uint32_t times) {
        read_count_pairs([&] { return in8(port); }, at_most, times);
    }
    virtual uint32_t in32(uint16_t port) = 0;
    virtual void out32(uint16_t port, uint32_t value) = 0;

    virtual void set_interrupt_flag(bool enabled) = 0;

    // INT 15h system-BIOS services; buffers are reached through memory by seg:off.
    virtual void int15(Regs& regs, Memory& memory) = 0;
};

class Host {
  public:
    virtual ~Host() = default;

    // Keys already in the keyboard buffer when the program starts (type-ahead).
    virtual std::vector<uint16_t> type_ahead() = 0;
    // A key that is already there without waiting, if the host has one (a terminal may).
    virtual std::optional<uint16_t> poll_key() = 0;
    // Blocks until a key comes (BIOS key code, scan code high); nullopt: none will come.
    virtual std::optional<uint16_t> wait_key(const Screen& screen) = 0;

    // The program first prepared or cleared the screen or placed the cursor.
    virtual void screen_mode_entered() = 0;
    // Text written through the console, as plain text with LF line ends.
    virtual void console_text(std::string_view text) = 0;
    // The console bell (07h).
    virtual void bell() = 0;
    // The program ended with this status; screen is its last picture.
    virtual void program_exit(const Screen& screen, int status) = 0;

    // Standard input, standard output and the unit-buffered standard error of the process.
    virtual TextIn& in() = 0;
    virtual TextOut& out() = 0;
    virtual TextOut& err() = 0;
};

}  // namespace pc
