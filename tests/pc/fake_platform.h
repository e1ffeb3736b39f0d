// A machine and a person for platform tests: the hardware records what the platform asks of
// it, the host hands out keys from three queues and records everything it is told.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/text_stream.h"

namespace pctest {

struct FakeHardware : pc::Hardware {
    int attached = 0;
    std::vector<bool> interrupt_flags;
    std::vector<pc::Regs> int15_calls;

    void attach(pc::Memory& memory) override {
        ++attached;
        const uint8_t rom[] = {'R', 'O', 'M'};
        memory.load_rom(0xFFFC0, rom);
    }
    uint8_t in8(uint16_t) override { return 0xFF; }
    void out8(uint16_t, uint8_t) override {}
    uint32_t in32(uint16_t) override { return 0xFFFFFFFF; }
    void out32(uint16_t, uint32_t) override {}
    void set_interrupt_flag(bool enabled) override { interrupt_flags.push_back(enabled); }
    // Answers with the byte found at ES:DI in BL, so a test can see memory was handed over.
    void int15(pc::Regs& regs, pc::Memory& memory) override {
        int15_calls.push_back(regs);
        regs.b.set_l(memory.read8(pc::FarPtr{regs.es, regs.di.x()}.linear()));
    }
};

struct FakeHost : pc::Host {
    std::vector<uint16_t> ahead;  // type-ahead at start
    std::deque<uint16_t> polled;  // keys already there for a status check
    std::deque<uint16_t> waited;  // keys that come only when the program waits
    int waits = 0;
    int screen_entries = 0;
    int bells = 0;
    std::string console;
    std::vector<int> exits;
    pc::StringIn input;
    pc::StringOut output, errors;

    std::vector<uint16_t> type_ahead() override { return ahead; }
    std::optional<uint16_t> poll_key() override { return take(polled); }
    std::optional<uint16_t> wait_key(const pc::Screen&) override {
        ++waits;
        return take(waited);
    }
    void screen_mode_entered() override { ++screen_entries; }
    void console_text(std::string_view text) override { console += text; }
    void bell() override { ++bells; }
    void program_exit(const pc::Screen&, int status) override { exits.push_back(status); }
    pc::TextIn& in() override { return input; }
    pc::TextOut& out() override { return output; }
    pc::TextOut& err() override { return errors; }

  private:
    static std::optional<uint16_t> take(std::deque<uint16_t>& q) {
        if (q.empty()) return std::nullopt;
        const uint16_t k = q.front();
        q.pop_front();
        return k;
    }
};

// The text of row r from column c, n cells.
inline std::string cells(const pc::Screen& s, int r, int c, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += static_cast<char>(s.cell(r, c + i).ch);
    return t;
}

}  // namespace pctest
