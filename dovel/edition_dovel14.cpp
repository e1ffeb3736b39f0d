// dovel14: the earlier edition for the older platform family. A smaller field set with the
// warranty text, a platform-ID byte on machines of the first signature group, no image file.
#include "dovel/edition.h"
#include "dovel/fields.h"
#include "dovel/option_rows.h"
#include "dovel/settings.h"

namespace dovel {

namespace {

using namespace rows;
using bytes::kPanelOrPlatform;
using fields::kAssetTag, fields::kSerialNumber, fields::kNotebookModel, fields::kGuid,
    fields::kUuid, fields::kWarrantyInfo;

constexpr uint8_t kPlatformBit = 0x80;
constexpr uint8_t kRevisionBit = 0x01;
constexpr uint8_t kKeepOnChange = 0x0E;  // bits 1-3 stay, bits 4-6 clear

Choice set_platform(char key, uint8_t bits, std::string confirmation) {
    return {key, {{kPanelOrPlatform, kKeepOnChange, bits}}, std::move(confirmation)};
}

OptionPage platform_id() {
    return {
        {when_both(is(kPanelOrPlatform, kPlatformBit, kPlatformBit), {},
                   "Current setting is Quellin\n\n"),
         when_both(is(kPanelOrPlatform, kRevisionBit, kRevisionBit), {},
                   "Current setting is Morvath 1.1\n\n"),
         otherwise("Current setting is Morvath 1.0\n\n")},
        {{{},
          {},
          {"Set Morvath 1.0/Morvath1.1/Quellin:[0/1/2]\n",
           "(0:Morvath1.0, 1:Morvath1.1, 2:Quellin) ?"},
          {set_platform('0', 0x00, "\n\nSet system to Morvath 1.0\n"),
           set_platform('1', kRevisionBit, "\n\nSet system to Morvath 1.1\n"),
           set_platform('2', kPlatformBit, "\n\nSet system to Quellin\n")}}},
    };
}

Edition make_edition() {
    Edition e;
    e.detection = {{settings::kGroup1, show_platform_id}};
    e.switches = {
        {"--displayall", SwitchAction::show_all},
        {"--wassettag", SwitchAction::field_write, &kAssetTag},
        {"--wserialnum", SwitchAction::field_write, &kSerialNumber},
        {"--wmodel", SwitchAction::field_write, &kNotebookModel},
        {"--wwarranty", SwitchAction::field_write, &kWarrantyInfo},
        {"--wguid", SwitchAction::field_write, &kGuid},
        {"--wuuid", SwitchAction::field_write, &kUuid},
        {"--wmorvathpid", SwitchAction::platform_id, nullptr, show_platform_id},
        {"/?", SwitchAction::help},
        {"--help", SwitchAction::help},
        {"-help", SwitchAction::help},
        {"--HELP", SwitchAction::help},
        {"-HELP", SwitchAction::help},
    };
    e.menu = {
        {"======= Morvath/Dresk/Pallo EEPROM Utility Ver1.4.2 2004/10/27 =======\n"},
        {"<0>  : Help\n"},
        {"<1>  : Read product information from EEPROM.\n"},
        {"<2>  : Read/write Asset Tag from/to EEPROM.      (Max.=20 characters)\n"},
        {"<3>  : Read/write Serial Number from/to EEPROM.  (Max.=10 characters)\n"},
        {"<4>  : Read/write Notebook Model from/to EEPROM. (Max.=34 characters)\n"},
        {"<5>  : Read/write Warranty Info from/to EEPROM.  (Max.=20 characters)\n"},
        {"<6>  : Read/write GUID from/to EEPROM.           (Max.=16 hex digits)\n"},
        {"<7>  : Read/write UUID from/to EEPROM.           (Max.=32 hex digits)\n"},
        {"<8>  : Set Morvath/Quellin platform ID.          (Max.=02 hex digits)\n",
         {show_platform_id}},
        {"<ESC>: EXIT\n"},
        {"\n"},
        {"Please Enter Your Choice:"},
    };
    e.keys = {
        {'\x1B', Action::leave},
        {'0', Action::key_help},
        {'1', Action::show_all},
        {'2', Action::field_page, &kAssetTag},
        {'3', Action::field_page, &kSerialNumber},
        {'4', Action::field_page, &kNotebookModel},
        {'5', Action::field_page, &kWarrantyInfo},
        {'6', Action::field_page, &kGuid},
        {'7', Action::field_page, &kUuid},
        {'8', Action::option_page, nullptr, made_page<platform_id>, {show_platform_id}},
    };
    e.display_header = "Type           EEPROM data                            Offset   Length  \n";
    e.display_rule = 73;
    using enum FieldKind;
    const FlagTest with_pid{show_platform_id};
    e.display = {
        {"Notebook Model: [", 0xD2, 34, text, "]   D2h       34 bytes\n"},
        {"Serial Number : [", 0x00, 10, text, "]                           00h       10 bytes \n"},
        {"Asset Tag     : [", 0xB0, 20, text, "]                 B0h       20 bytes \n"},
        {"Waranty Info  : [", 0x40, 20, text, "]                 40h       20 bytes \n"},
        {"GUID Number   : [", 0x98, 8, hex, "]                     98h       08 bytes \n"},
        {"UUID Number   : [", 0xA0, 16, hex, "]     A0h       16 bytes \n"},
        {"Quellin PID   : [", kPanelOrPlatform, 1, hex,
         "]                                   F4h       01 bytes \n", with_pid,
         is(kPanelOrPlatform, kPlatformBit, kPlatformBit)},
        {"Morvath PID   : [", kPanelOrPlatform, 1, hex,
         "]                                   F4h       01 bytes \n", with_pid,
         is(kPanelOrPlatform, 0x00, kPlatformBit)},
    };
    e.help_switches = {
        {"\n--wwarranty string : Write Warranty info to EEPROM"},
        {"\n--wguid number     : Write GUID to EEPROM"},
        {"\n--wuuid number     : Write UUID to EEPROM"},
        {"\n--wmorvathpid 00   : Write Morvath PlatformID to EEPROM", with_pid},
        {"\n--wmorvathpid 80   : Write Quellin PlatformID to EEPROM", with_pid},
    };
    return e;
}

}  // namespace

const Edition& dovel14_edition() {
    static const Edition edition = make_edition();
    return edition;
}

}  // namespace dovel
