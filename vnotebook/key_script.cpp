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

// Reads a script into keys, or stops at the first token that is not a key and says why. A
// refusal is an answer, not an exception: a caller that runs a refused script with no keys
// (the fuzz targets, on every other input) has no use for the unwinding or the message.
class Parser {
  public:
    explicit Parser(std::string_view script) : script_(script) {}

    bool parse(KeyScript& result) {
        size_t pos = 0;
        while (pos < script_.size()) {
            if (blank(script_[pos])) {
                ++pos;
                continue;
            }
            const bool ahead =
                script_[pos] == '+' && pos + 1 < script_.size() && !blank(script_[pos + 1]);
            if (ahead) ++pos;
            std::vector<uint16_t>& out = ahead ? result.type_ahead : result.keys;
            if (script_[pos] == '"') {
                if (!read_string(pos, out)) return false;
                continue;
            }
            const size_t end = word_end(pos);
            const auto key = word_key(script_.substr(pos, end - pos));
            if (!key) return false;
            out.push_back(*key);
            pos = end;
        }
        return true;
    }

    std::string refusal() const {
        return "VNOTEBOOK_KEYS: " + std::string(why_) + " \"" + std::string(token_) + "\"";
    }

  private:
    // Where the token at pos ends: the next blank, or the script's end.
    size_t word_end(size_t pos) const {
        while (pos < script_.size() && !blank(script_[pos])) ++pos;
        return pos;
    }

    std::nullopt_t refuse(std::string_view token, const char* why) {
        token_ = token;
        why_ = why;
        return std::nullopt;
    }

    // A character the script may type: printable ASCII (the blank only inside a string).
    std::optional<uint16_t> char_key(char c, std::string_view token) {
        auto code = c >= 0x20 && c <= 0x7E ? pc::keys::code_for_char(c) : std::nullopt;
        if (!code) return refuse(token, "no key types the character in");
        return code;
    }

    // The string starting at pos (the opening quote); moves pos past it.
    bool read_string(size_t& pos, std::vector<uint16_t>& out) {
        const size_t start = pos++;
        while (pos < script_.size() && script_[pos] != '"') {
            if (script_[pos] == '\\' && pos + 1 < script_.size() &&
                (script_[pos + 1] == '"' || script_[pos + 1] == '\\'))
                ++pos;
            const auto key = char_key(script_[pos], script_.substr(start, pos + 1 - start));
            if (!key) return false;
            out.push_back(*key);
            ++pos;
        }
        if (pos == script_.size()) {
            refuse(script_.substr(start), "unterminated string");
            return false;
        }
        ++pos;
        if (pos < script_.size() && !blank(script_[pos])) {
            refuse(script_.substr(start, word_end(pos) - start), "text after the closing quote of");
            return false;
        }
        return true;
    }

    std::optional<uint16_t> word_key(std::string_view token) {
        if (token.size() == 1) return char_key(token[0], token);
        if (token.starts_with("0x") || token.starts_with("0X")) {
            auto code = token.size() <= 6 ? parse_hex(token, 0xFFFF) : std::nullopt;
            if (!code) return refuse(token, "bad key code");
            return static_cast<uint16_t>(*code);
        }
        if (auto code = pc::keys::code_for_name(token)) return code;
        return refuse(token, "unknown key");
    }

    std::string_view script_;
    std::string_view token_;
    const char* why_ = "";
};

}  // namespace

KeyScript parse_key_script(std::string_view script) {
    KeyScript result;
    Parser parser(script);
    if (!parser.parse(result)) throw BadInput(parser.refusal());
    return result;
}

std::optional<KeyScript> parse_valid_key_script(std::string_view script) {
    KeyScript result;
    if (!Parser(script).parse(result)) return std::nullopt;
    return result;
}

}  // namespace vnotebook
