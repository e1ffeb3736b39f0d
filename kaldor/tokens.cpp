#include "kaldor/tokens.h"

#include <array>
#include <string>

namespace kaldor {

namespace {

constexpr std::array<TokenRecord, 6> kCommands = {{
    {"READ", kRead},
    {"WRITE", kWrite},
    {"CHECK", kCheck},
    {"MODIFY", kModify},
    {"GENERATE", kGenerate},
    {"REBOOT", kReboot},
}};

constexpr std::array<TokenRecord, 10> kTypes = {{
    {"SERIAL", kSerial},
    {"ASSET", kAsset},
    {"MODEL", kModel},
    {"ID", kId},
    {"SKU", kSku},
    {"MBSN", kMbsn},
    {"TPM", kTpm},
    {"VPRO", kVPro},
    {"CHANID", kChanId},
    {"WALLPAPER", kWallpaper},
}};

constexpr std::array<TokenRecord, 1> kUnits = {{
    {"SYSTEM", 0},
}};

char fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

}  // namespace

bool same_token(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

std::string_view command_token(uint16_t command) {
    for (const auto& r : kCommands) {
        if (r.usValue == command) return r.sToken;
    }
    return {};
}

TokenParser::TokenParser(Buffer& text)
    : commands_{kCommands, 0, nullptr, &types_},
      types_{kTypes, 0, nullptr, &units_},
      units_{kUnits, 0, nullptr, &text_},
      text_{{}, 0, &text, nullptr},
      head_(&commands_) {}

int TokenParser::parse(int argc, char** argv) {
    if (argc < 2) return 1;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        for (TokenNode* node = head_; node; node = node->next) {
            if (node->text) {
                node->text->assign(argument);
                break;
            }
            const TokenRecord* match = nullptr;
            for (const auto& r : node->records) {
                if (same_token(argument, r.sToken)) {
                    match = &r;
                    break;
                }
            }
            if (match) {
                node->usSelected = match->usValue;
                break;
            }
        }
    }
    return 0;
}

}  // namespace kaldor
