// dovel: six model families from the ROM signature, the full field set, option pages and
// the ESCD.DAT image file.
#include <string>

#include "dovel/edition.h"
#include "dovel/fields.h"
#include "dovel/option_rows.h"
#include "dovel/settings.h"

namespace dovel {

namespace {

using namespace rows;
using namespace bytes;
using fields::kAssetTag, fields::kSerialNumber, fields::kNotebookModel, fields::kGuid,
    fields::kUuid, fields::kMacAddress, fields::kSkuNumber, fields::kLocalizationCode;

Choice set_both(char key, uint8_t first, uint8_t second, std::string confirmation) {
    return {key, {{kPlaydeck1, 0x00, first}, {kPlaydeck2, 0x00, second}}, std::move(confirmation)};
}

// Design 00h is the default; 01h-0Ah carry the names of the settings, keyed 1-9 and A.
OptionPage wallpaper_page() {
    OptionPage page;
    ChoiceSet set;
    set.lines.push_back("    Selection:\n");
    for (size_t design = 0; design <= settings::kWallpaperDesigns.size(); ++design) {
        const std::string name =
            design == 0 ? "Default" : std::string(settings::kWallpaperDesigns[design - 1]);
        const char key = static_cast<char>(design < 10 ? '0' + design : 'A' + design - 10);
        const auto value = static_cast<uint8_t>(design);
        page.current.push_back(when(kWallpaper, value, "System Wall Paper is " + name + "\n\n"));
        set.lines.push_back(std::string("          [") + key + "] Set Wall Paper to " + name +
                            "\n");
        set.choices.push_back(
            set_to(key, kWallpaper, value, "\n\nSet Wall Paper to " + name + "\n"));
    }
    page.current.push_back(otherwise("No definition for this system\n\n"));
    set.lines.push_back("Set System Wall Paper:[0-A] ");
    page.choice_sets.push_back(std::move(set));
    return page;
}

constexpr unsigned kGroupFlags[] = {
    show_region_block,
    show_region_only,
    show_region_block | use_install_page | show_project_code,
    show_region_block | use_install_page | v2_install_only | show_tv_reset,
    show_region_block | use_install_page,
    use_install_page | v2_install_only | show_extended_block,
};

OptionPage panel_type() {
    return {
        {when(kPanelOrPlatform, 0x80, "Current setting is 15 XGA\n\n"),
         when(kPanelOrPlatform, 0x01, "Current setting is 14.1 WXGA\n\n"),
         otherwise("Unknonw setting\n\n")},
        {{{},
          {},
          {"Set 14.1 WXGA/15 XGA:[0/1]\n", "(0:14.1 WXGA, 1:15 XGA) ?"},
          {set_to('0', kPanelOrPlatform, 0x01, "\n\nSet to 14.1 WXGA\n"),
           set_to('1', kPanelOrPlatform, 0x80, "\n\nSet to 15 XGA\n")}}},
    };
}

OptionPage region_page() {
    return {
        {when(kKeyboardRegion, 0x01, "Current keyboard region is UK\n\n"),
         when(kKeyboardRegion, 0x02, "Current keyboard region is JP\n\n"),
         otherwise("Current keyboard region is US\n\n")},
        {{{},
          {},
          {"Set keyboard region:[0/1/2]\n", "(0:US, 1:UK, 2:JP) ?"},
          {set_to('0', kKeyboardRegion, 0x00, "\n\nSet keyboard region to US\n"),
           set_to('1', kKeyboardRegion, 0x01, "\n\nSet keyboard region to UK\n"),
           set_to('2', kKeyboardRegion, 0x02, "\n\nSet keyboard region to JP\n")}}},
    };
}

OptionPage region_for_skus() {
    return {
        {when(kKeyboardRegion, 0x00,
              "Current keyboard region is for 15 inches LCD with US or UK keyboard\n\n"),
         when(kKeyboardRegion, 0x02,
              "Current keyboard region is for 15 inches LCD with JP keyboard\n\n"),
         when(kKeyboardRegion, 0x04,
              "Current keyboard region is for 17 inches LCD with US or UK keyboard\n\n"),
         otherwise("Current keyboard region is for 17 inches LCD with JP keyboard\n\n")},
        {{{},
          {},
          {"   Selections:\n", "         [0] For 15 inches LCD with US or UK keyboard\n",
           "         [1] For 15 inches LCD with JP keyboard\n",
           "         [2] For 17 inches LCD with US or UK keyboard\n",
           "         [3] For 17 inches LCD with JP keyboard\n",
           "Set keyboard region for SKUs:[0/1/2/3]\n"},
          {set_to('0', kKeyboardRegion, 0x00,
                  "\n\nSet keyboard region for 15 inches LCD with US or UK keyboard\n"),
           set_to('1', kKeyboardRegion, 0x02,
                  "\n\nSet keyboard region for 15 inches LCD with JP keyboard\n"),
           set_to('2', kKeyboardRegion, 0x04,
                  "\n\nSet keyboard region for 17 inches LCD with US or UK keyboard\n"),
           set_to('3', kKeyboardRegion, 0x06,
                  "\n\nSet keyboard region for 17 inches LCD with JP keyboard\n")}}},
    };
}

OptionPage tv_reset_page() {
    return {
        {when(kTvReset, 0x01, "'Reset TV format under Playdeck' flag is set\n\n"),
         when(kTvReset, 0x00, "'Reset TV format under Playdeck' flag is clear\n\n"),
         otherwise("'Reset TV format under Playdeck' flag is undefined\n\n")},
        {{{},
          {},
          {"Set the flag:[0/1]\n",
           "(0 : The TV format will be kept as current setting in next booting\n",
           "(1 : The TV format will be set as default in next booting\n"},
          {set_to('0', kTvReset, 0x00, "\n\n Clear the 'Reset TV format under Playdeck' flag\n"),
           set_to('1', kTvReset, 0x01, "\n\nSet the 'Reset TV format under Playdeck' flag\n")}}},
    };
}

OptionPage playdeck_on_off() {
    return {
        {when(kPlaydeck1, 0x01, "Playdeck is enabled\n\n"),
         when(kPlaydeck1, 0x00, "Playdeck is disabled\n\n"),
         otherwise("Playdeck is undefined\n\n")},
        {{{},
          {},
          {"Set Playdeck:[0/1]\n", "(0:Disabled, 1:Enabled) ?"},
          {set_to('0', kPlaydeck1, 0x00, "\n\nSet Playdeck to disabled\n"),
           set_to('1', kPlaydeck1, 0x01, "\n\nSet Playdeck to enabled\n")}}},
    };
}

Choice install_dvdk() {
    return set_both('0', 0x00, 0x00, "\n\nSet Playdeck to install DVDK\n");
}

Choice install_v2() {
    return set_both('1', 0x01, 0x01, "\n\nSet Playdeck to install PDD2.x, PD4W\n");
}

std::vector<std::string> v2_lines() {
    return {"   Selections:\n", "         [0] Install DVDK\n",
            "         [1] Install PDD2.x, PD4W\n\n", "Set Playdeck Mode:[0/1] "};
}

// The install form offers its second choice by model, or else by the platform byte.
OptionPage playdeck_install() {
    return {
        {when_both(is(kPlaydeck1, 0x00), is(kPlaydeck2, 0x00),
                   "Current Playdeck Install is DVDK\n\n"),
         when(kPlaydeck1, 0x00, "Current Playdeck Install is undefined\n\n"),
         when(kPlaydeck2, 0x00, "Current Playdeck Install is PD1.x, DVDK\n\n"),
         otherwise("Current Playdeck Install is PDD2.x, PD4W\n\n")},
        {{{v2_install_only}, {}, v2_lines(), {install_dvdk(), install_v2()}},
         {{},
          is(kPanelOrPlatform, 0x00),
          {"   Selections:\n", "         [0] Install DVDK\n", "         [1] Install PD1.x\n",
           "Set Playdeck Mode:[0/1] "},
          {install_dvdk(), set_both('1', 0x01, 0x00, "\n\nSet Playdeck to install PD1.x, DVDK\n")}},
         {{}, is(kPanelOrPlatform, 0x01), v2_lines(), {install_dvdk(), install_v2()}},
         {{}, {}, {}, {install_dvdk()}}},
    };
}

OptionPage playdeck3() {
    return {
        {when_both(is(kPlaydeck1, 0x00), is(kPlaydeck2, 0x00),
                   "Current Playdeck Install is None\n\n"),
         when(kPlaydeck1, 0x00, "Current Playdeck Install is undefined\n\n"),
         when(kPlaydeck2, 0x00, "Current Playdeck Install is DVDK\n\n"),
         otherwise("Current Playdeck Install is PD4W and DVDK\n\n")},
        {{{},
          {},
          {"   Selections:\n", "         [0] Install DVDK\n",
           "         [1] Install DVDK and PD4W\n\n", "Set Playdeck Mode:[0/1] "},
          {install_dvdk(),
           set_both('1', 0x01, 0x01, "\n\nSet Playdeck to install DVDK and PD4W\n")}}},
    };
}

OptionPage project_code() {
    return {
        {when_both(is(kPanelOrPlatform, 0x00, 0x01), {},
                   "The current setting is Morvath/Quellin 2.0\n\n"),
         otherwise("The current setting is Morvath/Quellin 2.1\n\n")},
        {{{},
          {},
          {"    Selection:\n", "          [0] Set project code to Morvath 2.0\n",
           "          [1] Set project code to Quellin 2.0\n",
           "          [2] Set project code to Morvath 2.1\n",
           "          [3] Set project code to Quellin 2.1\n\n",
           "Set Morvath/Quellin 2.x project code:[0/1/2/3] "},
          {set_to('0', kPanelOrPlatform, 0x00, "\n\nSet project code to Morvath 2.0\n"),
           set_to('1', kPanelOrPlatform, 0x80, "\n\nSet project code to Quellin 2.0\n"),
           set_to('2', kPanelOrPlatform, 0x01, "\n\nSet project code to Morvath 2.1\n"),
           set_to('3', kPanelOrPlatform, 0x81, "\n\nSet project code to Quellin 2.1\n")}}},
    };
}

OptionPage channel_page() {
    return {
        {when(kChannel, 0x00, "System is Generic BTO/CTO\n\n"),
         when(kChannel, 0x01, "System is Ostrel CTO\n\n"),
         when(kChannel, 0x02, "System is QRV\n\n"), when(kChannel, 0x03, "System is Dansett\n\n"),
         when(kChannel, 0x04, "System is Youth Special Edition\n\n"),
         otherwise("No definition for this system\n\n")},
        {{{},
          {},
          {"    Selection:\n", "          [0] Set System to Generic BTO/CTO\n",
           "          [1] Set System to Ostrel CTO\n", "          [2] Set System to QRV\n",
           "          [3] Set System to Dansett\n",
           "          [4] Set System to Youth Special Edition\n",
           "Set System BTO/CTO configuration:[0/1/2/3/4] "},
          {set_to('0', kChannel, 0x00, "\n\nSet System to Generic BTO/CTO\n"),
           set_to('1', kChannel, 0x01, "\n\nSet System to Ostrel CTO\n"),
           set_to('2', kChannel, 0x02, "\n\nSet System to QRV\n"),
           set_to('3', kChannel, 0x03, "\n\nSet System to Dansett\n"),
           set_to('4', kChannel, 0x04, "\n\nSet System to Youth Special Edition\n")}}},
    };
}

OptionPage os_sku_page() {
    return {
        {when(kOsSku, 0x00, "System is shipped with non-Vista OS\n\n"),
         when(kOsSku, 0x01, "System is shipped with Vista OS\n\n"),
         otherwise("No definition for this system\n\n")},
        {{{},
          {},
          {"    Selection:\n", "          [0] Set System to ship with non-Vista OS\n",
           "          [1] Set System to ship with Vista OS\n",
           "Set System OS SKU configuration:[0/1] "},
          {set_to('0', kOsSku, 0x00, "\n\nSet System to ship with non-Vista OS\n"),
           set_to('1', kOsSku, 0x01, "\n\nSet System to ship with Vista OS\n")}}},
    };
}

Edition make_edition() {
    Edition e;
    e.detection = {
        {settings::kGroup1, kGroupFlags[0]}, {settings::kGroup2, kGroupFlags[1]},
        {settings::kGroup3, kGroupFlags[2]}, {settings::kGroup4, kGroupFlags[3]},
        {settings::kGroup5, kGroupFlags[4]}, {settings::kGroup6, kGroupFlags[5]},
    };
    e.switches = {
        {"--displayall", SwitchAction::show_all},
        {"--wassettag", SwitchAction::field_write, &kAssetTag},
        {"--wserialnum", SwitchAction::field_write, &kSerialNumber},
        {"--wmodel", SwitchAction::field_write, &kNotebookModel},
        {"--wskunum", SwitchAction::field_write, &kSkuNumber},
        {"--wctolocal", SwitchAction::field_write, &kLocalizationCode},
        {"--wguid", SwitchAction::field_write, &kGuid},
        {"--wmacid", SwitchAction::field_write, &kMacAddress},
        {"--wuuid", SwitchAction::field_write, &kUuid},
        {"--wqpflag", SwitchAction::playdeck_flag},
        {"--savetofile", SwitchAction::save_file},
        {"--loadfromfile", SwitchAction::load_file},
        {"/?", SwitchAction::help},
        {"--help", SwitchAction::help},
        {"-help", SwitchAction::help},
        {"--HELP", SwitchAction::help},
        {"-HELP", SwitchAction::help},
    };
    const FlagTest extended{show_extended_block};
    e.menu = {
        {"*************************  OSTREL CONFIDENTIAL **************************\n"},
        {"======                     EEPROM Utility  Ver1.8.9 2007/10/25 ======\n"},
        {"<0>  : Help\n"},
        {"<1>  : Read product information from EEPROM.\n"},
        {"<2>  : Read/write Asset Tag from/to EEPROM.      (Max.=20 characters)\n"},
        {"<3>  : Read/write Serial Number from/to EEPROM.  (Max.=10 characters)\n"},
        {"<4>  : Read/write Notebook Model from/to EEPROM. (Max.=34 characters)\n"},
        {"<5>  : Read/write GUID from/to EEPROM.           (Max.=16 hex digits)\n"},
        {"<6>  : Read/write UUID from/to EEPROM.           (Max.=32 hex digits)\n"},
        {"<7>  : Read/write MAC address from/to EEPROM.    (Max.=6 hex digits)\n", extended},
        {"<D>  : Set Keyboard Region for SKUs.\n", extended},
        {"<E>  : Set System BTO/CTO configuration.\n", extended},
        {"<F>  : Set SKU Number.                           (Max.=14 characters)\n", extended},
        {"<G>  : Set OS SKU.\n", extended},
        {"<H>  : Set Playdeck 3.0 Mode.\n", extended},
        {"<I>  : Set Wall Paper Mode.\n", extended},
        {"<J>  : Set CTO Localization Code.                (Max.=3 characters)\n", extended},
        {"<L>  : Save EEPROM to file-ESCD.DAT\n", extended},
        {"<M>  : Program EEPROM from file-ESCD.DAT\n", extended},
        {"<8>  : Set Panel Type.          \n", {show_region_block, use_install_page}},
        {"<9>  : Set Keyboard Region.\n", {show_region_block}},
        {"<A>  : Set Playdeck Mode. \n", {show_region_block | use_install_page}},
        {"<C>  : Set Morvath/Quellin 2.x project code. \n",
         {show_region_block | show_project_code}},
        {"<B>  : Reset TV format under Playdeck. \n", {show_tv_reset}},
        {"<9>  : Set Keyboard Region.\n", {show_region_only}},
        {"<ESC>: EXIT\n"},
        {"\n"},
        {"Please Enter Your Choice:"},
    };
    // Every key opens its page on every machine, listed in the menu or not.
    e.keys = {
        {'\x1B', Action::leave},
        {'0', Action::key_help},
        {'1', Action::show_all},
        {'2', Action::field_page, &kAssetTag},
        {'3', Action::field_page, &kSerialNumber},
        {'4', Action::field_page, &kNotebookModel},
        {'5', Action::field_page, &kGuid},
        {'6', Action::field_page, &kUuid},
        {'7', Action::field_page, &kMacAddress},
        {'8', Action::option_page, nullptr, made_page<panel_type>},
        {'9', Action::option_page, nullptr, made_page<region_page>},
        {'A', Action::option_page, nullptr, made_page<playdeck_on_off>, {0, use_install_page}},
        {'A', Action::option_page, nullptr, made_page<playdeck_install>, {use_install_page}},
        {'B', Action::option_page, nullptr, made_page<tv_reset_page>},
        {'C', Action::option_page, nullptr, made_page<project_code>},
        {'D', Action::option_page, nullptr, made_page<region_for_skus>},
        {'E', Action::option_page, nullptr, made_page<channel_page>},
        {'F', Action::field_page, &kSkuNumber},
        {'G', Action::option_page, nullptr, made_page<os_sku_page>},
        {'H', Action::option_page, nullptr, made_page<playdeck3>},
        {'I', Action::option_page, nullptr, made_page<wallpaper_page>},
        {'J', Action::field_page, &kLocalizationCode},
        {'L', Action::save_file},
        {'M', Action::load_file},
    };
    e.display_header =
        "Type                    EEPROM data                           Offset Length  \n";
    e.display_rule = 77;
    using enum FieldKind;
    e.display = {
        {"Notebook Model        : [", 0xD2, 34, text, "]  D2h    34 bytes\n"},
        {"SKU Number            : [", 0xC4, 14, text, "]                      C4h    14 bytes \n"},
        {"CTO Localization Code : [", 0x94, 3, text,
         "]                                 94h    03 bytes \n"},
        {"Serial Number         : [", 0x00, 10, text,
         "]                          00h    10 bytes \n"},
        {"Asset Tag             : [", 0xB0, 20, text, "]                B0h    20 bytes \n"},
        {"MotherBoard#          : [", 0x40, 16, text, "]                    40h    16 bytes \n"},
        {"H/W Config.#          : [", 0x50, 16, text, "]                    50h    16 bytes \n"},
        {"GUID Number           : [", 0x98, 8, hex, "]                    98h    08 bytes \n"},
        {"UUID Number           : [", 0xA0, 16, hex, "]    A0h    16 bytes \n"},
        {"MAC Address#          : [", 0x20, 6, hex, "]                        20h    06 bytes \n"},
    };
    e.help_switches = {
        {"\n--wskunum string   : Write SKU number to EEPROM"},
        {"\n--wguid number     : Write GUID to EEPROM"},
        {"\n--wuuid number     : Write UUID to EEPROM"},
        {"\n--wmacid number    : Write MAC address to EEPROM"},
        {"\n--wqpflag          : Enable Playdeck flag"},
        {"\n--wctolocal string : Write CTO Localization Code to EEprom"},
        {"\n--savetofile       : Save EEPROM to file-ESCD.DAT"},
        {"\n--loadfromfile     : Program EEPROM from file-ESCD.DAT"},
    };
    return e;
}

}  // namespace

const Edition& dovel_edition() {
    static const Edition edition = make_edition();
    return edition;
}

}  // namespace dovel
