// The PC platform a tool is written against: ports, memory, interrupts, the text screen,
// the keyboard, the DOS console, a conio-style screen library and program exit. A tool
// reaches the machine only through this class.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "pc/hardware.h"
#include "pc/memory.h"
#include "pc/regs.h"
#include "pc/screen.h"

namespace pc {

// Thrown by Pc::exit and caught at the tool's entry (run_program), so a program can end from
// any depth and still be run again in the same process.
struct ProgramExit {
    int status;
};

class Pc {
  public:
    Pc(Hardware& hardware, Host& host);
    // Over an address space the caller keeps between runs and resets before each.
    Pc(Hardware& hardware, Host& host, Memory& memory);

    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    Host& host() { return host_; }

    // I/O ports. Defined with the platform, not inline in the tools: in the fuzz build the
    // hardware's virtual call then stays in code the coverage leaves out.
    uint8_t inb(uint16_t port);
    void outb(uint16_t port, uint8_t v);
    // outb count times over (a delay loop).
    void outb_repeated(uint16_t port, uint8_t v, uint32_t count);
    // Reads port in pairs (low, then high byte) until times counts were at most at_most.
    void await_count(uint16_t port, uint16_t at_most, uint32_t times);
    uint32_t inl(uint16_t port);
    void outl(uint16_t port, uint32_t v);

    // Maskable interrupts.
    void cli();
    void sti();
    bool interrupts_enabled() const { return interrupts_; }

    // Software interrupts: 10h video, 15h system BIOS, 16h keyboard, 21h DOS console.
    // An unknown function sets carry.
    void int86(uint8_t vector, Regs& regs);

    // C runtime standard output: text-mode LF becomes CR LF, written through the DOS
    // console at the cursor and flushed before the call returns.
    void print(std::string_view text);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void vprintf(const char* format, va_list args);

    // DOS console (INT 21h 02h, 08h, 0Bh).
    void put_char(uint8_t c);
    uint8_t read_char();  // waits, no echo; an extended key gives 00h, then its scan code
    bool input_ready();

    // BIOS keyboard (INT 16h 10h, 11h).
    uint16_t read_key();
    bool key_ready();

    // conio: 1-based coordinates, attribute from textcolor/textbackground.
    void clrscr();
    void gotoxy(int x, int y);
    int wherex() const { return screen_.cursor_col() + 1; }
    int wherey() const { return screen_.cursor_row() + 1; }
    void textcolor(int colour);
    void textbackground(int colour);
    uint8_t text_attr() const { return text_attr_; }

    // Ends the program with this status (throws ProgramExit).
    [[noreturn]] void exit(int status);

  private:
    Pc(Hardware& hardware, Host& host, Memory* borrowed);  // owns one when none is lent
    void video(Regs& r);
    void keyboard(Regs& r);
    void dos(Regs& r);
    void dos_out(uint8_t c);  // DOS console output: tab expansion over the teletype
    void enter_screen_mode();
    uint16_t next_key();
    bool fill_from_host();
    bool buffer_empty() const { return next_buffered_ == key_buffer_.size(); }
    uint16_t take_buffered_key();

    Hardware& hardware_;
    Host& host_;
    std::unique_ptr<Memory> own_memory_;
    Memory& memory_;
    Screen screen_;
    // Keys typed and not read yet, from key_buffer_[next_buffered_] on; a vector emptied
    // whole once its last key is read (a deque costs two allocations a run, made or not).
    std::vector<uint16_t> key_buffer_;
    size_t next_buffered_ = 0;
    int pending_scan_ = -1;  // second half of an extended key read through DOS
    bool interrupts_ = true;
    bool screen_mode_ = false;
    uint8_t text_attr_ = Screen::kDefaultAttr;
};

using ProgramEntry = int (*)(Pc&, int argc, char** argv);

// Runs a tool's entry, turning ProgramExit into the status, and tells the host how it ended.
int run_program(Pc& pc, ProgramEntry entry, int argc, char** argv);

}  // namespace pc
