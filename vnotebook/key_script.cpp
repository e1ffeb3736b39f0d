#include "vnotebook/key_script.h"

#include <string>

#include "pc/key_codes.h"
#include "vnotebook/machine.h"
#include "vnotebook/properties.h"

namespace vnotebook {
namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

[[noreturn]] void bad_token(std::string_view token, std::string_view why) {
    throw BadInput("VNOTEBOOK_KEYS: " + std::string(why) + " \"" + std::string(token) + "\"");
}

// A character the script may type: printable ASCII (the blank only inside a string).
uint16_t char_key(char c, std::string_view token) {
    auto code = c >= 0x20 && c <= 0x7E ? pc::keys::code_for_char(c) : std::nullopt;
    if (!code) bad_token(token, "no key types the character in");
    return *code;
}

// The string starting at script[pos] (the opening quote); returns the position after it.
size_t read_string(std::string_view script, size_t pos, std::vector<uint16_t>& out) {
    size_t start = pos++;
    while (pos < script.size() && script[pos] != '"') {
        if (script[pos] == '\\' && pos + 1 < script.size() &&
            (script[pos + 1] == '"' || script[pos + 1] == '\\'))
            ++pos;
        out.push_back(char_key(script[pos], script.substr(start, pos + 1 - start)));
        ++pos;
    }
    if (pos == script.size()) bad_token(script.substr(start), "unterminated string");
    ++pos;
    if (pos < script.size() && !blank(script[pos])) {
        size_t end = pos;
        while (end < script.size() && !blank(script[end])) ++end;
        bad_token(script.substr(start, end - start), "text after the closing quote of");
    }
    return pos;
}

uint16_t word_key(std::string_view token) {
    if (token.size() == 1) return char_key(token[0], token);
    if (token.starts_with("0x") || token.starts_with("0X")) {
        auto code = token.size() <= 6 ? parse_hex(token, 0xFFFF) : std::nullopt;
        if (!code) bad_token(token, "bad key code");
        return static_cast<uint16_t>(*code);
    }
    if (auto code = pc::keys::code_for_name(token)) return *code;
    bad_token(token, "unknown key");
}

}  // namespace

KeyScript parse_key_script(std::string_view script) {
    KeyScript result;
    size_t pos = 0;
    while (pos < script.size()) {
        if (blank(script[pos])) {
            ++pos;
            continue;
        }
        bool ahead = script[pos] == '+' && pos + 1 < script.size() && !blank(script[pos + 1]);
        if (ahead) ++pos;
        std::vector<uint16_t>& out = ahead ? result.type_ahead : result.keys;
        if (script[pos] == '"') {
            pos = read_string(script, pos, out);
            continue;
        }
        size_t end = pos;
        while (end < script.size() && !blank(script[end])) ++end;
        out.push_back(word_key(script.substr(pos, end - pos)));
        pos = end;
    }
    return result;
}

}  // namespace vnotebook
