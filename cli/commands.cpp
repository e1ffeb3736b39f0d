/*
 * Carries out vnotebook's commands on a machine directory, one function per command. Those that
 * read go through open_to_read(), those that change something through open_to_change(). The words
 * of set, peek and poke are parsed and checked before the directory is opened, so input refused at
 * that stage touches no machine. Refusals are thrown as BadInput for the caller to report, and
 * results go to the pc::TextOut passed in, as text or as a JSON document with a format number.
 */
#include "cli/commands.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

#include "pc/hex_text.h"
#include "vnotebook/machine_store.h"
#include "vnotebook/profiles.h"
#include "vnotebook/properties.h"

namespace cli {
namespace {

using vnotebook::BadInput;

// Taken from the type, so the range checks and the dump follow the area's size. The two-digit
// offsets and the casts to uint8_t below need it to be at most 256.
constexpr size_t kAreaSize = vnotebook::Area().size();

// Rows of 16: offset, the bytes in hex, the bytes as ASCII. Each row is laid out in place in
// a line of blanks (appending a byte at a time cost a third of a peek).
void dump(const vnotebook::Area& area, size_t offset, size_t count, pc::TextOut& out) {
    constexpr size_t kPerRow = 16;
    constexpr size_t kText = 3 + 3 * kPerRow + 2;  // where the ASCII column starts
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string text;
    // Rows are rounded up: 256 bytes take 16 rows of 53 + 16 + 1 = 70 characters, 1120 in all, so
    // text need not grow while it is filled.
    text.reserve((count + kPerRow - 1) / kPerRow * (kText + kPerRow + 1));
    // Rows start at offset and not at a multiple of 16: a dump from 18h has a first row marked 18.
    // Callers must make sure that offset + count stays within the area, as nothing here checks it.
    for (size_t row = offset; row < offset + count; row += kPerRow) {
        const size_t n = std::min(kPerRow, offset + count - row);
        char line[kText + kPerRow + 1];
        std::fill_n(line, kText, ' ');
        line[0] = kDigits[row >> 4 & 0x0F];
        line[1] = kDigits[row & 0x0F];
        for (size_t i = 0; i < n; ++i) {
            const uint8_t b = area[row + i];
            // Byte 15 has its digits at 49 and 50, clear of the text at 53. In a short last row
            // the unused cells stay blank, which keeps the text column in line.
            line[4 + 3 * i] = kDigits[b >> 4];
            line[5 + 3 * i] = kDigits[b & 0x0F];
            line[kText + i] = b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
        }
        line[kText + n] = '\n';
        text.append(line, kText + n + 1);
    }
    out << text;
}

// The callers rely on the result being at most max for their sums and their casts to uint8_t; what
// names the number in the message.
uint32_t number(const std::string& text, uint32_t max, const std::string& what) {
    auto v = vnotebook::parse_hex(text, max);
    if (!v)
        throw BadInput("bad " + what + " \"" + text + "\" (hexadecimal, at most " +
                       vnotebook::format_hex(max, 2) + ")");
    return *v;
}

// Where a stream would end a word.
bool blank(char c) {
    // '\t' to '\r' are tab, line feed, vertical tab, form feed and carriage return; the answer
    // does not depend on the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Help text in lines of at most 96 columns under a 6-blank indent, appended to out.
void wrap(std::string_view text, std::string& out) {
    constexpr size_t kIndent = 6, kWidth = 96;
    size_t line = 0;  // the width of the line so far, its indent left out
    for (size_t at = 0; at < text.size();) {
        if (blank(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !blank(text[end])) ++end;
        const size_t width = end - at;
        // The 1 is the blank before the word. With 80 columns used, a word of 9 fits (6 + 80 + 1 +
        // 9 = 96) and one of 10 starts a new line. A word too long for any line stands alone on
        // its own, uncut.
        if (line != 0 && kIndent + line + 1 + width > kWidth) {
            out += '\n';
            line = 0;
        }
        if (line == 0) {
            out.append(kIndent, ' ');
        } else {
            out += ' ';
            ++line;
        }
        out.append(text.substr(at, width));
        line += width;
        at = end;
    }
    // Ends the last line; a text that is empty or all blanks adds nothing, not even a line feed.
    if (line != 0) out += '\n';
}

}  // namespace

std::unique_ptr<vnotebook::MachineDirectory> open_to_read(const std::string& dir) {
    auto m = vnotebook::MachineDirectory::open(dir, "default", true);
    m->release();  // what a first use made is on disk, or this fails, before anything is read
    return m;
}

std::unique_ptr<vnotebook::MachineDirectory> open_to_change(const std::string& dir) {
    return vnotebook::MachineDirectory::open_to_change(dir);
}

void init(const std::string& dir, const std::string& profile, pc::TextOut& out) {
    vnotebook::MachineDirectory::create(dir, profile);
    // Reached only when create() has returned, so a creation that throws prints no success line.
    out << dir << ": made from profile " << profile << "\n";
}

void list_profiles(bool json, pc::TextOut& out) {
    if (json) {
        // nlohmann::json makes an object of a braced list whose items are all pairs starting with
        // a string, so each row below is an object inside this array.
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& p : vnotebook::profiles())
            rows.push_back({{"name", p.name}, {"description", p.description}});
        out << nlohmann::json{{"format", 1}, {"profiles", rows}}.dump(2) << "\n";
        return;
    }
    size_t width = 0;
    for (const auto& p : vnotebook::profiles()) width = std::max(width, p.name.size());
    // The longest name is followed by two blanks and shorter ones by more, which puts the
    // descriptions in one column.
    for (const auto& p : vnotebook::profiles())
        out << p.name << std::string(width + 2 - p.name.size(), ' ') << p.description << "\n";
}

void show(const std::string& dir, pc::TextOut& out) {
    auto m = open_to_read(dir);
    std::string text = "machine  " + m->path() + "\nprofile  " + m->profile() + "\n\n";
    for (const auto& [k, v] : m->properties()) text.append(k).append("=").append(v).append("\n");
    out << text << "\narea\n";
    dump(m->area(), 0, kAreaSize, out);
}

void show_json(const std::string& dir, pc::TextOut& out) {
    auto m = open_to_read(dir);
    // Blob bytes can have any value, while dump() throws on a string that is not UTF-8, so they
    // are written as hex digits.
    auto hex = [](const std::string& bytes) {
        return pc::hex_text({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    };
    // The settings the open read are those of the files inspect() gives: the shared lock is
    // held from the open to the end.
    nlohmann::json j = {{"format", 1},
                        {"machine", m->path()},
                        {"profile", m->profile()},
                        {"properties", m->properties()}};
    m->inspect([&](const vnotebook::MachineFiles& files) {
        nlohmann::json blobs = nlohmann::json::object();
        // The area gets a member of its own and the settings are already in properties, so both
        // are passed over. A blob is listed under its file name up to the last dot, or the whole
        // name when there is no dot, as rfind() then gives npos.
        for (const auto& [name, data] : files)
            if (name != vnotebook::kAreaFile && name != vnotebook::kSettingsFile)
                blobs[name.substr(0, name.rfind('.'))] = hex(data);
        j["area"] = hex(files.at(std::string(vnotebook::kAreaFile)));
        j["blobs"] = blobs;
    });
    out << j.dump(2) << "\n";
}

void get(const std::string& dir, const std::vector<std::string>& keys, bool json,
         pc::TextOut& out) {
    auto m = open_to_read(dir);
    std::vector<std::pair<std::string, std::string>> values;
    // With keys, the text output keeps the order asked for, repeats included, and prints the
    // values without "KEY=". The JSON object holds each key once.
    if (keys.empty()) {
        const auto all = m->properties();
        values.assign(all.begin(), all.end());
    } else {
        for (const std::string& k : keys) values.emplace_back(k, m->get(k));  // all checked first
    }
    if (json) {
        nlohmann::json properties = nlohmann::json::object();
        for (const auto& [k, v] : values) properties[k] = v;
        out << nlohmann::json{{"format", 1}, {"properties", properties}}.dump(2) << "\n";
        return;
    }
    for (const auto& [k, v] : values) out << (keys.empty() ? k + "=" : "") << v << "\n";
}

void set(const std::string& dir, const std::vector<std::string>& assignments) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& a : assignments) {
        // Only the first '=' splits: "a=b=c" is key a with value "b=c", and "a=" is key a with an
        // empty value.
        size_t eq = a.find('=');
        if (eq == std::string::npos) throw BadInput("expected KEY=VALUE, got \"" + a + "\"");
        pairs.emplace_back(a.substr(0, eq), a.substr(eq + 1));
    }
    auto m = open_to_change(dir);
    // All pairs go over in one call, so that they can be checked together; one call per pair would
    // leave the earlier ones changed when a later one is refused.
    m->set_all(pairs);
    m->release();
}

void peek(const std::string& dir, const std::vector<std::string>& range, bool json,
          pc::TextOut& out) {
    if (range.size() > 2) throw BadInput("peek takes at most OFFSET and COUNT");
    size_t offset = range.empty() ? 0 : number(range[0], kAreaSize - 1, "offset");
    // No words mean the whole area and one word a single byte; with two, the 0 is replaced below.
    size_t count = range.empty() ? kAreaSize : range.size() == 1 ? 1 : 0;
    if (range.size() == 2) {
        count = number(range[1], kAreaSize, "count");
        // Both numbers are bounded, so the sum cannot overflow. `peek F0 10` ends at 240 + 16 =
        // 256 and fits; `peek F0 11` gives 257 and is refused.
        if (count == 0 || offset + count > kAreaSize)
            throw BadInput("peek " + range[0] + " " + range[1] + " is outside the area (00-FF)");
    }
    // Held by value because the directory object is a temporary, gone at the end of this
    // statement; a reference into it would dangle.
    const vnotebook::Area area = open_to_read(dir)->area();
    if (!json) return dump(area, offset, count, out);
    out << nlohmann::json{{"format", 1},
                          {"offset", pc::hex_byte(static_cast<uint8_t>(offset))},
                          {"bytes", pc::hex_text(std::span(area).subspan(offset, count))}}
               .dump(2)
        << "\n";
}

void poke(const std::string& dir, const std::string& offset_text, const std::string& hex) {
    size_t offset = number(offset_text, kAreaSize - 1, "offset");
    std::string digits = hex.starts_with("0x") || hex.starts_with("0X") ? hex.substr(2) : hex;
    // An odd length is refused here, so each substr below has two characters: "414243" gives the
    // bytes 41, 42 and 43.
    if (digits.empty() || digits.size() % 2 != 0)
        throw BadInput("bad bytes \"" + hex + "\" (pairs of hexadecimal digits)");
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
        auto b = vnotebook::parse_hex(digits.substr(i, 2), 0xFF);
        if (!b) throw BadInput("bad bytes \"" + hex + "\" (pairs of hexadecimal digits)");
        bytes.push_back(static_cast<uint8_t>(*b));
    }
    // The sum is one past the last byte stored, so 256 is still allowed: one byte at FF fits (255
    // + 1), two give 257 and are refused.
    if (offset + bytes.size() > kAreaSize)
        throw BadInput(std::to_string(bytes.size()) + " bytes at " +
                       pc::hex_byte(static_cast<uint8_t>(offset)) +
                       "h run past the end of the area (FFh)");
    // Opened only after the offset, the digits and the end have been checked, so a refused poke
    // changes nothing.
    auto m = open_to_change(dir);
    m->write_area(static_cast<uint8_t>(offset), bytes);
    m->release();
}

void help(pc::TextOut& out) {
    // A raw string: its blanks and line breaks are printed as they stand. The commands are listed
    // by hand and must be kept in step with what the program accepts.
    std::string text = R"(usage: vnotebook COMMAND [ARGS...]
       vnotebook help [COMMAND]    this text, or one command's own (as COMMAND --help)
       vnotebook --version         the package's version

Creates, inspects and changes a virtual notebook: the machine directory $VNOTEBOOK, else
${XDG_STATE_HOME:-$HOME/.local/state}/vnotebook/default, made from the profile `default` on
first use. Numbers (offsets, counts, bytes, IDs) are hexadecimal, with or without 0x.
--json gives the output as a JSON document (its shapes are in vnotebook(1)).

commands:
  init [--profile NAME]  make the machine anew from a profile (default: default)
  capture [--profile NAME]
                         make the machine from the real machine this runs on (as root, under
                         Linux): its ROM identity, the PCI devices the tools probe, the area,
                         the model data and asset values as the read requests return them, a
                         silent controller or a refused function as fault properties; the rest
                         from the profile. Only reads are sent.
  profiles [--json]      list the built-in profiles
  show [--json]          the machine's identity, every property and the area as a hex dump
  get [KEY...] [--json]  the values of the keys, one a line; without keys every KEY=VALUE
  set KEY=VALUE...       change properties: all are checked before any is changed
  peek [OFFSET [COUNT]] [--json]
                         area bytes as a hex dump: all, the byte at OFFSET, or COUNT bytes
  poke OFFSET HEXBYTES   store bytes in the area (poke 10 414243 puts ABC at 10h)
  snapshot NAME          save the whole machine (area, properties, blobs) as NAME
  restore NAME           put snapshot NAME back, all files or none
  snapshots [--json]     list the snapshots; origin is the state the machine was made in
  diff [NAME] [--json] [--exit-code]
                         what changed since snapshot NAME (default: origin): the area field
                         by field (old and new value, as text where both are), with the
                         fields of each tool that hold the bytes, and value by value;
                         --exit-code: status 1 when something changed
  map [--tool NAME] [--color=auto|always|never] [--svg FILE] [--json]
                         the area as a 16x16 grid of fields: one tool's table (tesskar,
                         dovel, dovel14, kordu, in any case), or where the tables overlap;
                         --svg writes a picture
  help [COMMAND]         this text, or the help of one command

Bad input is reported in one line with exit status 2, and nothing is changed.

properties (default in brackets):
)";
    // Taken from the property table, so a new property appears here without a change to the text
    // above. Names are indented by 2 and wrap() puts their help under them at 6.
    for (const vnotebook::Property& p : vnotebook::all_properties()) {
        text.append("  ").append(p.name).append(" [").append(p.default_value).append("]\n");
        wrap(p.help, text);
    }
    out << text;
}

}  // namespace cli
