// Classification of the command line: every argument is looked up in a chain of token
// tables (command, type, unit); one that matches none becomes the text.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "kaldor/asset_interface.h"

namespace kaldor {

struct TokenRecord {
    char sToken[kBufferSize];  // NUL-padded
    uint16_t usValue;
};
static_assert(sizeof(TokenRecord) == 642);

struct TokenNode {
    std::span<const TokenRecord> records;
    uint16_t usSelected = 0;
    Buffer* text = nullptr;  // only the last node, which has no tokens
    TokenNode* next = nullptr;
};

enum Command : uint16_t { kRead, kWrite, kCheck, kModify, kGenerate, kReboot };
enum Type : uint16_t {
    kSerial,
    kAsset,
    kModel,
    kId,
    kSku,
    kMbsn,
    kTpm,
    kVPro,
    kChanId,
    kWallpaper,
};

// Whole-word comparison, folding ASCII letters only.
bool same_token(std::string_view a, std::string_view b);
// The command's token as the table spells it; empty for a value outside the table.
std::string_view command_token(uint16_t command);

class TokenParser {
  public:
    explicit TokenParser(Buffer& text);

    // 1 when there is no argument at all, else 0 with the selections and the text filled.
    [[nodiscard]] int parse(int argc, char** argv);

    uint16_t command() const { return commands_.usSelected; }
    uint16_t type() const { return types_.usSelected; }
    uint16_t unit() const { return units_.usSelected; }

  private:
    TokenNode commands_;
    TokenNode types_;
    TokenNode units_;
    TokenNode text_;
    TokenNode* head_;
};

}  // namespace kaldor
