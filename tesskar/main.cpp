// Start-up: the board check, then one command-line command or the main menu.
//
// Exit status, decided here only:
//   0  a command completed (the usage page asked for with /? included)
//   1  the board is not supported, or the menu was left with ESC
//   2  the command line was not understood: the usage page was shown instead
//   3  a byte of the store did not read back as written
//   4  the data sheet could not be created, found or understood
#include <array>
#include <string_view>

#include "tesskar/command_result.h"
#include "tesskar/data_sheet.h"
#include "tesskar/ec_eeprom.h"
#include "tesskar/menu.h"
#include "tesskar/platform_check.h"
#include "tesskar/product_info.h"
#include "tesskar/raw_commands.h"
#include "tesskar/tesskar.h"

namespace tesskar {
namespace {

constexpr int kExitDone = 0;
constexpr int kExitMenuLeft = 1;
constexpr int kExitBadArguments = 2;
constexpr int kExitWriteFailed = 3;
constexpr int kExitFileFailed = 4;

using Command = CommandResult (*)(pc::Pc&, char** args);

struct Switch {
    std::string_view lower, upper;
    int further;  // -1: any number, ignored
    Command run;
};

CommandResult usage(pc::Pc& pc, char**) {
    show_usage(pc);
    return CommandResult::done;
}

CommandResult product_info(pc::Pc& pc, char**) {
    show_product_info(pc);
    return CommandResult::done;
}

constexpr std::array<Switch, 9> kSwitches = {{
    {"/?", "/?", -1, usage},
    {"/re", "/RE", -1, product_info},
    {"/wf", "/WF", -1, [](pc::Pc& pc, char**) { return fill_store(pc, 0xFF); }},
    {"/wz", "/WZ", -1, [](pc::Pc& pc, char**) { return fill_store(pc, 0x00); }},
    {"/wc", "/WC", 3, [](pc::Pc& pc, char** a) { return write_char_range(pc, a[0], a[1], a[2]); }},
    {"/rd", "/RD", 2, [](pc::Pc& pc, char** a) { return read_range(pc, a[0], a[1]); }},
    {"/wh", "/WH", 3, [](pc::Pc& pc, char** a) { return write_hex_range(pc, a[0], a[1], a[2]); }},
    {"/dmp", "/DMP", -1,
     [](pc::Pc& pc, char**) { return dump_data_sheet(pc, Started::command_line); }},
    {"/load", "/LOAD", -1,
     [](pc::Pc& pc, char**) { return load_data_sheet(pc, Started::command_line); }},
}};

int exit_status(CommandResult result) {
    switch (result) {
        case CommandResult::done: return kExitDone;
        case CommandResult::write_failed: return kExitWriteFailed;
        case CommandResult::file_failed: return kExitFileFailed;
        case CommandResult::bad_arguments: return kExitBadArguments;
    }
    return kExitDone;
}

int run_command(pc::Pc& pc, int argc, char** argv) {
    const std::string_view first = argv[1];
    const int further = argc - 2;
    for (const Switch& s : kSwitches) {
        if (first != s.lower && first != s.upper) continue;
        if (s.further >= 0 && further != s.further) break;
        return exit_status(s.run(pc, argv + 2));
    }
    show_usage(pc);
    return kExitBadArguments;
}

}  // namespace

int main(pc::Pc& pc, int argc, char** argv) {
    reset_controller_presence();
    check_platform(pc);
    if (argc <= 1) {
        run_menu(pc);
        return kExitMenuLeft;
    }
    return run_command(pc, argc, argv);
}

}  // namespace tesskar
