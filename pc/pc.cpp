#include "pc/pc.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/printf_format.h"

namespace pc {

namespace {

constexpr uint8_t kExtendedPrefix = 0xE0;  // character code of the separate cursor block keys
constexpr uint16_t kUnderlineShape = 0x0D0E;
constexpr uint16_t kBlockShape = 0x000E;
constexpr uint16_t kHiddenShape = 0x2000;
constexpr int kTabStop = 8;
constexpr int kNoMoreKeysStatus = 125;

uint8_t low(uint16_t key) {
    return static_cast<uint8_t>(key);
}
uint8_t high(uint16_t key) {
    return static_cast<uint8_t>(key >> 8);
}

bool is_cursor_block(uint16_t key) {
    return low(key) == kExtendedPrefix && high(key) != 0;
}

// The enhanced keyboard's keypad Enter and slash: scan code E0h, then the main keys' scan
// codes with the same characters.
struct KeypadTwin {
    uint8_t character, main_scan;
};
constexpr KeypadTwin kKeypadTwins[] = {{0x0D, 0x1C}, {0x0A, 0x1C}, {0x2F, 0x35}};

// The original keyboard read knows nothing of the keys the enhanced keyboard added: it reports
// the separate cursor block as the keypad's and the keypad's Enter and slash as the main keys.
uint16_t as_standard_key(uint16_t key) {
    if (is_cursor_block(key)) return key & 0xFF00;
    if (high(key) != kExtendedPrefix) return key;
    for (const KeypadTwin& k : kKeypadTwins)
        if (k.character == low(key)) return static_cast<uint16_t>(k.main_scan << 8 | k.character);
    return key;
}

// A byte that DOS console output puts in a cell as it is: not a tab nor one the teletype
// acts on.
bool fills_cell(uint8_t c) {
    return c != '\t' && Screen::fills_cell(c);
}

// The length of text's leading run of bytes that fill cells. Every byte that does not lies
// below 0Eh, so eight bytes at a time are passed over when none of them does: menus print
// kilobytes of plain text.
size_t cell_run(std::string_view text) {
    static_assert('\t' < 0x0E && !Screen::fills_cell(0x0D) && Screen::fills_cell(0x0E));
    constexpr uint64_t kOnes = 0x0101010101010101, kHighBits = 0x8080808080808080;
    size_t run = 0;
    for (uint64_t word; run + sizeof word <= text.size(); run += sizeof word) {
        std::memcpy(&word, text.data() + run, sizeof word);
        if (((word - kOnes * 0x0E) & ~word & kHighBits) != 0) break;  // a byte below 0Eh
    }
    while (run < text.size() && fills_cell(static_cast<uint8_t>(text[run]))) ++run;
    return run;
}

bool is_extended(uint16_t key) {
    return low(key) == 0 || is_cursor_block(key);
}

CursorShape shape_from_scan_lines(uint8_t start, uint8_t end) {
    if (start & 0x20) return CursorShape::hidden;
    start &= 0x1F;
    end &= 0x1F;
    const bool tall = end < start || end - start + 1 >= 4;
    return tall ? CursorShape::block : CursorShape::underline;
}

uint16_t scan_lines_of(CursorShape s) {
    switch (s) {
        case CursorShape::hidden: return kHiddenShape;
        case CursorShape::block: return kBlockShape;
        case CursorShape::underline: break;
    }
    return kUnderlineShape;
}

}  // namespace

Pc::Pc(Hardware& hardware, Host& host) : Pc(hardware, host, static_cast<Memory*>(nullptr)) {}

Pc::Pc(Hardware& hardware, Host& host, Memory& memory) : Pc(hardware, host, &memory) {}

Pc::Pc(Hardware& hardware, Host& host, Memory* borrowed)
    : hardware_(hardware),
      host_(host),
      own_memory_(borrowed ? nullptr : std::make_unique<Memory>()),
      memory_(borrowed ? *borrowed : *own_memory_),
      key_buffer_(host_.type_ahead()) {
    hardware_.attach(memory_);
}

uint8_t Pc::inb(uint16_t port) {
    return hardware_.in8(port);
}

void Pc::outb(uint16_t port, uint8_t v) {
    hardware_.out8(port, v);
}

void Pc::outb_repeated(uint16_t port, uint8_t v, uint32_t count) {
    hardware_.out8_repeated(port, v, count);
}

void Pc::await_count(uint16_t port, uint16_t at_most, uint32_t times) {
    hardware_.await_count(port, at_most, times);
}

uint32_t Pc::inl(uint16_t port) {
    return hardware_.in32(port);
}

void Pc::outl(uint16_t port, uint32_t v) {
    hardware_.out32(port, v);
}

void Pc::cli() {
    interrupts_ = false;
    hardware_.set_interrupt_flag(false);
}

void Pc::sti() {
    interrupts_ = true;
    hardware_.set_interrupt_flag(true);
}

void Pc::int86(uint8_t vector, Regs& regs) {
    switch (vector) {
        case 0x10: video(regs); break;
        case 0x15: hardware_.int15(regs, memory_); break;
        case 0x16: keyboard(regs); break;
        case 0x21: dos(regs); break;
        default: regs.carry = true; break;
    }
}

void Pc::video(Regs& r) {
    const Cell under = screen_.cell(screen_.cursor_row(), screen_.cursor_col());
    switch (r.a.h()) {
        case 0x00:
            if ((r.a.l() & 0x7F) != 0x03) {
                r.carry = true;
                return;
            }
            screen_.set_text_mode();
            enter_screen_mode();
            break;
        case 0x01: screen_.set_cursor_shape(shape_from_scan_lines(r.c.h(), r.c.l())); break;
        case 0x02:
            screen_.set_cursor(r.d.h(), r.d.l());
            enter_screen_mode();
            break;
        case 0x03:
            r.d.set_h(static_cast<uint8_t>(screen_.cursor_row()));
            r.d.set_l(static_cast<uint8_t>(screen_.cursor_col()));
            r.c.set_x(scan_lines_of(screen_.cursor_shape()));
            break;
        case 0x08:
            r.a.set_l(under.ch);
            r.a.set_h(under.attr);
            break;
        case 0x09:
        case 0x0A: {
            // Repeated cells run on along the rows from the cursor, which stays where it is.
            const bool with_attr = r.a.h() == 0x09;
            int at = screen_.cursor_row() * Screen::kCols + screen_.cursor_col();
            for (int n = r.c.x(); n > 0 && at < Screen::kRows * Screen::kCols; --n, ++at) {
                const int row = at / Screen::kCols, col = at % Screen::kCols;
                const uint8_t attr = with_attr ? r.b.l() : screen_.cell(row, col).attr;
                screen_.put(row, col, Cell{r.a.l(), attr});
            }
            break;
        }
        case 0x0E:
            if (screen_.teletype(r.a.l())) host_.bell();
            break;
        case 0x10:
            if (r.a.l() != 0x03) {
                r.carry = true;
                return;
            }
            screen_.set_blink(r.b.l() != 0);
            break;
        default: r.carry = true; break;
    }
}

void Pc::keyboard(Regs& r) {
    switch (r.a.h()) {
        case 0x00: r.a.set_x(as_standard_key(read_key())); break;
        case 0x10: r.a.set_x(read_key()); break;
        case 0x01:
        case 0x11:
            r.zero = !key_ready();
            if (!r.zero) {
                const uint16_t key = key_buffer_[next_buffered_];
                r.a.set_x(r.a.h() == 0x01 ? as_standard_key(key) : key);
            }
            break;
        default: r.carry = true; break;
    }
}

void Pc::dos(Regs& r) {
    switch (r.a.h()) {
        case 0x02:
            put_char(r.d.l());
            r.a.set_l(r.d.l());
            break;
        case 0x06:
            if (r.d.l() != 0xFF) {
                put_char(r.d.l());
                r.a.set_l(r.d.l());
                break;
            }
            r.zero = !input_ready();
            r.a.set_l(r.zero ? 0 : read_char());
            break;
        case 0x07:
        case 0x08: r.a.set_l(read_char()); break;
        case 0x0B: r.a.set_l(input_ready() ? 0xFF : 0x00); break;
        default: r.carry = true; break;
    }
}

// The bytes between the ones the console acts on go to the screen a run at a time.
void Pc::print(std::string_view text) {
    for (std::string_view rest = text; !rest.empty();) {
        const size_t run = cell_run(rest);
        screen_.teletype_cells(rest.substr(0, run));
        if (run == rest.size()) break;
        const char c = rest[run];
        if (c == '\n') dos_out('\r');
        dos_out(static_cast<uint8_t>(c));
        rest.remove_prefix(run + 1);
    }
    host_.console_text(text);
}

void Pc::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

// Formatted once, by the platform's own formatter where it takes the format. The text keeps
// any NUL a "%c" produced: it is a cell like any other.
void Pc::vprintf(const char* format, va_list args) {
    FormattedText text;
    if (format_printf(text, format, args)) {
        if (!text.view().empty()) print(text.view());
        return;
    }
    // A conversion the C library formats: into a line of stack, or, when the text is longer,
    // again into a string of its length.
    std::array<char, 256> line;
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(line.data(), line.size(), format, args);
    if (n > 0 && static_cast<size_t>(n) < line.size()) {
        print(std::string_view(line.data(), static_cast<size_t>(n)));
    } else if (n > 0) {
        std::string long_text(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(long_text.data(), long_text.size(), format, again);
        long_text.resize(static_cast<size_t>(n));
        print(long_text);
    }
    va_end(again);
}

void Pc::put_char(uint8_t c) {
    dos_out(c);
    const char text = static_cast<char>(c);
    host_.console_text(std::string_view(&text, 1));
}

void Pc::dos_out(uint8_t c) {
    if (c != '\t') {
        if (screen_.teletype(c)) host_.bell();
        return;
    }
    do {
        screen_.teletype(' ');
    } while (screen_.cursor_col() % kTabStop != 0);
}

uint8_t Pc::read_char() {
    if (pending_scan_ >= 0) {
        const auto scan = static_cast<uint8_t>(pending_scan_);
        pending_scan_ = -1;
        return scan;
    }
    const uint16_t key = next_key();
    if (!is_extended(key)) return low(key);
    pending_scan_ = high(key);
    return 0x00;
}

bool Pc::input_ready() {
    return pending_scan_ >= 0 || key_ready();
}

uint16_t Pc::read_key() {
    return next_key();
}

bool Pc::key_ready() {
    return !buffer_empty() || fill_from_host();
}

void Pc::clrscr() {
    screen_.fill(text_attr_);
    screen_.set_cursor(0, 0);
    enter_screen_mode();
}

// Coordinates outside the screen are ignored, as the screen library does.
void Pc::gotoxy(int x, int y) {
    enter_screen_mode();
    if (x < 1 || x > Screen::kCols || y < 1 || y > Screen::kRows) return;
    screen_.set_cursor(y - 1, x - 1);
}

void Pc::textcolor(int colour) {
    text_attr_ = static_cast<uint8_t>((text_attr_ & 0x70) | (colour & 0x8F));
}

void Pc::textbackground(int colour) {
    text_attr_ = static_cast<uint8_t>((text_attr_ & 0x8F) | ((colour & 0x07) << 4));
}

void Pc::exit(int status) {
    throw ProgramExit{status};
}

void Pc::enter_screen_mode() {
    if (screen_mode_) return;
    screen_mode_ = true;
    host_.screen_mode_entered();
}

uint16_t Pc::next_key() {
    if (!buffer_empty()) return take_buffered_key();
    const std::optional<uint16_t> key = host_.wait_key(screen_);
    if (!key) {
        host_.err() << "vnotebook: no more keys\n";
        exit(kNoMoreKeysStatus);
    }
    return *key;
}

uint16_t Pc::take_buffered_key() {
    const uint16_t key = key_buffer_[next_buffered_++];
    if (buffer_empty()) {
        key_buffer_.clear();
        next_buffered_ = 0;
    }
    return key;
}

bool Pc::fill_from_host() {
    const std::optional<uint16_t> key = host_.poll_key();
    if (key) key_buffer_.push_back(*key);
    return key.has_value();
}

int run_program(Pc& pc, ProgramEntry entry, int argc, char** argv) {
    int status = 0;
    try {
        status = entry(pc, argc, argv);
    } catch (const ProgramExit& e) {
        status = e.status;
    }
    pc.host().program_exit(pc.screen(), status);
    return status;
}

}  // namespace pc
