/*
 * Prints the command summary and lets one key decide between leaving the program and going on.
 * Helpmsg writes the fixed lines in order, then either exits or makes sure the model data are
 * loaded before it returns.
 */
#include "kordu/usage.h"

#include <array>
#include <string_view>

#include "kordu/exit_codes.h"
#include "kordu/keyboard.h"

namespace kordu {

namespace {

constexpr std::array<std::string_view, 9> kUsageLines = {
    "  KORDU /Rh [Reg] [length]   ---> Read HexCodes from Model Data",
    "  KORDU /Wh [Reg] [HexCodes] ---> Write HexCodes to Model Data",
    "  KORDU /Rs [Reg] [length]   ---> Read a String from Model Data",
    "  KORDU /Ws [Reg] [String]   ---> Write a String to Model Data",
    "  KORDU /D                   ---> Dump 256 Bytes From Model Data",
    "  KORDU /Wf [File Name]      ---> Write all Model Data list from [File Name]",
    "  KORDU /Rf [File Name]      ---> Read all Model Data list to [File Name]",
    "  KORDU /ZZ                  ---> Write Zero to Model Data from 0x00 to OxFF",
    "  KORDU /FF                  ---> Write 0xFF to Model Data from 0x00 to OxFF",
};

}  // namespace

void Helpmsg(Session& s) {
    Show_confidential(s.pc);
    s.pc.print(" Model Extention Data Read/Write Utility ");
    s.pc.print("\n Usage:\n");
    for (auto line : kUsageLines) {
        s.pc.print(line);
        s.pc.print("\n");
    }
    s.pc.print("\n Exit ...... <ESC>");
    s.pc.print("\n Main menu.. <Press any key> ");
    if (get_char(s.pc) == kCharEsc) s.pc.exit(kExitFailure);
    // Loading waits until after the ESC test, so leaving from this screen doesn't start it. The
    // loaded test keeps a call from the menu from loading a second time.
    if (!s.rom.loaded()) s.rom.initial_action();
}

}  // namespace kordu
