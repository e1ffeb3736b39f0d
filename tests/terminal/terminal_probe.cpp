// A small interactive program on the platform, for driving the terminal front end the way a
// tool's menu does: it streams a line, then (unless told "stream") shows a screen, reads keys
// and redraws until Esc. Told "blue", it shows rows of coloured blanks until a key. Told
// "lose", it shows the screen, takes the machine's area.bin away and stores a byte through the
// controller, so the machine fails under it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/pc.h"
#include "programs/launch.h"

namespace {

constexpr uint16_t kEsc = 0x011B;

void bios(pc::Pc& pc, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Regs r;
    r.a.set_x(ax);
    r.b.set_x(bx);
    r.c.set_x(cx);
    r.d.set_x(dx);
    pc.int86(0x10, r);
}

void draw_menu(pc::Pc& pc, int count, uint16_t key) {
    bios(pc, 0x0003);
    pc.print("PROBE MENU\n\n1) count\nEsc) quit\n\n");
    pc.printf("count %d\nkey %04X\n\n", count, key);
    pc.print("\xC9\xCD\xCD\xBB \xB3\xDB\xB0\n");
    bios(pc, 0x0200, 0, 0, 0x0900);  // row 9
    bios(pc, 0x0943, 0x001F, 10);    // ten bright-white-on-blue cells
    bios(pc, 0x0200, 0, 0, 0x0C05);  // row 12, column 5
    bios(pc, 0x0100, 0, 0x000E);     // block cursor
}

// Three rows of blanks in white on blue, an X in the middle one.
void draw_blue_rows(pc::Pc& pc) {
    bios(pc, 0x0003);
    pc.print("BLUE ROWS\n");
    bios(pc, 0x0200, 0, 0, 0x0E00);  // row 14
    bios(pc, 0x0920, 0x0017, 3 * 80);
    bios(pc, 0x0200, 0, 0, 0x0F28);  // row 15, column 40
    bios(pc, 0x0958, 0x0017, 1);
    bios(pc, 0x0200, 0, 0, 0x1800);  // row 24
}

int lose_machine(pc::Pc& pc) {
    draw_menu(pc, 0, 0);
    std::remove((std::string(std::getenv("VNOTEBOOK")) + "/area.bin").c_str());
    pc.outb(0x66, 0x4D);  // write byte
    pc.outb(0x62, 0x00);  // at offset 00h
    pc.outb(0x62, 0x41);
    return pc.inb(0x62);
}

int probe(pc::Pc& pc, int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "menu";
    pc.print("streamed line\n");
    if (mode == "stream") return 0;
    if (mode == "lose") return lose_machine(pc);
    if (mode == "blue") {
        draw_blue_rows(pc);
        return pc.read_key() == kEsc ? 7 : 0;
    }
    if (mode == "wait") {
        pc.print("press a key: ");
        pc.printf("got %04X\n", pc.read_key());
        return 0;
    }
    int count = 0;
    uint16_t key = 0;
    for (;;) {
        draw_menu(pc, count, key);
        key = pc.read_key();
        if (key == kEsc) return 7;
        if ((key & 0xFF) == '1') ++count;
    }
}

}  // namespace

int main(int argc, char** argv) {
    return programs::launch(argc, argv, probe);
}
