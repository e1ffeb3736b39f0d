#include "kordu/option_selectors.h"

#include <array>
#include <span>
#include <string_view>

#include "kordu/display.h"
#include "kordu/input_dialog.h"
#include "kordu/keyboard.h"
#include "kordu/settings.h"

namespace kordu {

// The names of an option's values: named[v] for the first values, other for the rest.
struct Labels {
    std::span<const std::string_view> named;
    std::string_view other;
};

namespace {

using Lines = std::span<const std::string_view>;

constexpr std::array<std::string_view, 2> kKeyboardNames = {" All except Japan keyboard ",
                                                            " Japan keyboard "};
constexpr std::array<std::string_view, 2> kOsNames = {" Machine is shipped with non-Vista OS. ",
                                                      " Machine is shipped with Vista OS"};
constexpr std::array<std::string_view, 5> kChannelNames = {
    " Generic image(current BTO/CTO image) ", " Reserve for Ostrel CTO ",
    " Unit is Quorvel Customer Model ", " Unit is Dansett Customer Model ",
    " Youth special edition "};
constexpr std::array<std::string_view, 2> kLogoNames = {" Corvane Logo is before (project) 1.2 . ",
                                                        " Corvane Logo is after (project) 1.3 ."};
constexpr auto kWallpaperNames = [] {
    std::array<std::string_view, 1 + settings::kWallpaperNames.size()> names{" NA"};
    for (size_t v = 0; v < settings::kWallpaperNames.size(); ++v) {
        names[v + 1] = settings::kWallpaperNames[v];
    }
    return names;
}();
constexpr std::array<std::string_view, 2> kProjectNames = {
    " Soltra 1.0/1.1/1.2 & Miravel 1.0/1.1/1.2 ", " Soltra 1.3 & Miravel 1.3 ."};
constexpr std::array<std::string_view, 8> kPlaydeckNames = {" Install (DVDK, PD3.0)",
                                                            " Install (PD1.x, DVDK)",
                                                            " Reserve",
                                                            " Install (PDD2.x, PD3.0, PD4W)",
                                                            " Reserve",
                                                            " Reserve",
                                                            " Reserve",
                                                            " Reserve"};

constexpr Labels kKeyboardLabels{kKeyboardNames, " Reserve"};
constexpr Labels kOsLabels{kOsNames, " Reserve"};
constexpr Labels kChannelLabels{kChannelNames, " Reserve"};
constexpr Labels kLogoLabels{kLogoNames, " Reserve"};
constexpr Labels kWallpaperLabels{kWallpaperNames, "TBD"};
constexpr Labels kProjectLabels{kProjectNames, " Reserve"};
constexpr Labels kPlaydeckLabels{kPlaydeckNames, ""};

constexpr std::array<std::string_view, 8> kKeyboardList = {"         [0] All except Japan keyboard",
                                                           "         [1] Japan keyboard",
                                                           "         [2] Reserve",
                                                           "         [3] Reserve",
                                                           "         [4] Reserve",
                                                           "         [5] Reserve",
                                                           "         [6] Reserve",
                                                           "         [7] Reserve"};
constexpr std::array<std::string_view, 2> kOsList = {
    "         [0] Machine is shipped with non-Vista OS.",
    "         [1] Machine is shipped with Vista OS."};
constexpr std::array<std::string_view, 6> kChannelList = {
    "         [0] Generic image(current BTO/CTO image.",
    "         [1] Reserve for Ostrel CTO. ",
    "         [2] Unit is Quorvel Customer Model ",
    "         [3] Unit is Dansett Customer Model ",
    "         [4] Youth special edition",
    "         [5~FF] Reserve"};
constexpr std::array<std::string_view, 3> kLogoList = {
    "         [0] Corvane Logo is before (project) 1.2 .",
    "         [1] Corvane Logo is after (project) 1.3 . ", "         [2~FF] Reserve"};
// The design names go between these two lines.
constexpr std::array<std::string_view, 2> kWallpaperList = {"         [00] NA",
                                                            "      [0B~0F] TBD"};
constexpr std::array<std::string_view, 3> kProjectList = {
    "         [0] Soltra1.0/1.1/1.2 & Miravel 1.0/1.1/1.2 ",
    "         [1] Soltra1.3 & Miravel 1.3 ", "         [2~FF] Reserve"};
constexpr std::array<std::string_view, 8> kPlaydeckList = {
    "         [0] Install (DVDK, PD3.0)",
    "         [1] Install (PD1.x, DVDK)",
    "         [2] Reserve",
    "         [3] Install (PDD2.x, PD3.0, PD4W)",
    "         [4] Reserve",
    "         [5] Reserve",
    "         [6] Reserve",
    "         [7] Reserve"};

constexpr uint8_t kKeyboardOffset = 0xC6;
constexpr uint8_t kKeyboardMisread = 2;
constexpr int kPlaydeckMax = 7;
constexpr uint8_t kBrandingMax = 1;

constexpr std::array<Option, 6> kOptions = {{
    {'K', kKeyboardOffset, 0x01, " Keyborad Type : [", &kKeyboardLabels, kKeyboardList, false},
    {'O', 0xC7, 0x01, " OS SKU : [", &kOsLabels, kOsList, false},
    {'C', 0xC8, 0x04, " Channel ID : [", &kChannelLabels, kChannelList, false},
    {'L', 0xC9, 0x01, " Corvane Logo : [", &kLogoLabels, kLogoList, false},
    {'W', 0xCA, 0x0A, " Wallpaper Selection : [", &kWallpaperLabels, kWallpaperList, true},
    {'J', 0xCE, 0x01, " Project Type : [", &kProjectLabels, kProjectList, false},
}};

void print_label(pc::Pc& pc, const Labels& labels, int select) {
    bool named = select >= 0 && static_cast<size_t>(select) < labels.named.size();
    pc.print(named ? labels.named[select] : labels.other);
}

void print_list(pc::Pc& pc, const Option& o) {
    for (size_t i = 0; i < o.list.size(); ++i) {
        pc.print(o.list[i]);
        pc.print("\n");
        if (o.designs && i == 0) {
            for (size_t v = 0; v < settings::kWallpaperNames.size(); ++v) {
                pc.printf("         [%02zX]", v + 1);
                pc.print(settings::kWallpaperNames[v]);
                pc.print("\n");
            }
        }
    }
    pc.print("\n");
}

void print_lines(pc::Pc& pc, Lines lines) {
    for (auto line : lines) {
        pc.print(line);
        pc.print("\n");
    }
    pc.print("\n");
}

constexpr int kCancelled = -1;
constexpr int kRefused = -2;

// The one-byte hex dialog over tmpbuf. Returns the value when it is 00h-max; reports a
// cancel (kCancelled) or an out-of-range value (kRefused, after a key).
int ask_choice(Session& s, uint8_t initial, int max) {
    s.tmpbuf.fill(0);
    s.tmpbuf[0] = initial;
    if (!inputdiag(s.pc, kHexField, 1, s.tmpbuf)) {
        s.pc.print("Write Failed!\n");
        return kCancelled;
    }
    if (s.tmpbuf[0] <= max) return s.tmpbuf[0];
    s.pc.print("\n\n\nYour input is unvailable!!\n");
    s.pc.print("                   ");
    s.pc.print("\nPress any key......");
    get_key(s.pc);
    return kRefused;
}

void run_option(Session& s, const Option& o) {
    int value;
    do {
        if (o.offset == kKeyboardOffset) correct_keyboard_type(s);
        s.pc.print(o.title);
        int IDtmp = read_hex_data(s, o.offset);
        s.pc.print("]");
        print_label(s.pc, *o.labels, IDtmp);
        s.pc.print("\n\n   Selections:\n");
        print_list(s.pc, o);
        s.pc.print("   Write:");
        value = ask_choice(s, s.rom.at(o.offset), o.max);
    } while (value == kRefused);
    if (value == kCancelled) return;
    s.rom.put(o.offset, static_cast<uint8_t>(value));
    s.rom.write_rom_data();
    s.pc.print("\nWrite Succeed!\n");
    s.pc.print("Press any key return to main menu...");
    get_key(s.pc);
}

}  // namespace

std::span<const Option> options() {
    return kOptions;
}

void Keyboard_Type(pc::Pc& pc, int select) {
    print_label(pc, kKeyboardLabels, select);
}
void OS_Sku(pc::Pc& pc, int select) {
    print_label(pc, kOsLabels, select);
}
void Channel_ID(pc::Pc& pc, int select) {
    print_label(pc, kChannelLabels, select);
}
void CvnLogo(pc::Pc& pc, int select) {
    print_label(pc, kLogoLabels, select);
}
void CvnSystem_Enclosure(pc::Pc& pc, int select) {
    print_label(pc, kWallpaperLabels, select);
}
void Project_Type(pc::Pc& pc, int select) {
    print_label(pc, kProjectLabels, select);
}
void PDselection(pc::Pc& pc, int select) {
    print_label(pc, kPlaydeckLabels, select);
}

void correct_keyboard_type(Session& s) {
    if (s.rom.at(kKeyboardOffset) == kKeyboardMisread) s.rom.put(kKeyboardOffset, 0);
}

int playdeck_install(Session& s) {
    int PDFlag = read_PDhex_data(s, kPlaydeckFlag);
    int PDV01 = read_PDhex_data(s, kPlaydeckRest);
    return 2 * PDV01 + PDFlag;
}

bool select_option(Session& s, uint8_t key) {
    for (const Option& o : kOptions) {
        if (o.key == key || o.key + ('a' - 'A') == key) {
            run_option(s, o);
            return true;
        }
    }
    return false;
}

void select_playdeck(Session& s) {
    int value;
    do {
        int PDinstall = playdeck_install(s);
        s.pc.print(kPlaydeckTitle);
        s.pc.printf("%02X]", PDinstall);
        PDselection(s.pc, PDinstall);
        s.pc.print("\n\n   Selections:\n");
        print_lines(s.pc, kPlaydeckList);
        s.pc.print("   Write:");
        value = ask_choice(s, static_cast<uint8_t>(PDinstall), kPlaydeckMax);
    } while (value == kRefused);
    if (value == kCancelled) return;
    // Two stores: between them the ROM holds the new C4h beside the old C5h.
    s.rom.put(kPlaydeckFlag, static_cast<uint8_t>(value % 2));
    s.rom.write_rom_data();
    s.rom.put(kPlaydeckRest, static_cast<uint8_t>(value / 2));
    s.rom.write_rom_data();
    s.pc.print("\nWrite Succeed!");
    get_key(s.pc);
}

void select_branding(Session& s) {
    int value;
    do {
        s.pc.print(kBrandingTitle);
        read_hex_data(s, kBrandingOffset);
        s.pc.print("]\n");
        s.pc.print(settings::kBrandingLines[0]);
        s.pc.print("\n");
        s.pc.print(settings::kBrandingLines[1]);
        s.pc.print("\n\n");
        s.pc.print("\n Please input [00] or [01]\n");
        s.pc.print(" Write:");
        value = ask_choice(s, s.rom.at(kBrandingOffset), kBrandingMax);
    } while (value == kRefused);
    if (value == kCancelled) return;
    s.rom.put(kBrandingOffset, static_cast<uint8_t>(value));
    s.rom.write_rom_data();
    s.pc.print("\nWrite Succeed!");
    get_key(s.pc);
}

void reset_tv_format(Session& s) {
    s.rom.Reset_TV_Format();
    s.pc.print("Reset TV Format Succeed!");
    get_key(s.pc);
}

}  // namespace kordu
