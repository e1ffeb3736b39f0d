#include "cli/area_changes.h"

#include <algorithm>
#include <array>

#include "pc/hex_text.h"

namespace cli {

namespace {

constexpr int kAreaSize = 256;

// Each byte's fields, "tesskar: Serial number, dovel: Serial Number", in table order: each
// field adds itself to its bytes, rather than each byte looking through every table.
std::array<std::string, kAreaSize> owners_of(std::span<const ToolFields> maps) {
    std::array<std::string, kAreaSize> owners;
    for (const ToolFields& t : maps)
        for (const pc::FieldSpan& f : t.fields)
            for (int i = f.offset; i < std::min(f.offset + f.length, kAreaSize); ++i)
                owners[i]
                    .append(owners[i].empty() ? "" : ", ")
                    .append(t.tool)
                    .append(": ")
                    .append(f.name);
    return owners;
}

size_t text_length(std::span<const uint8_t> bytes) {
    size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == 0x00) --end;
    return end;
}

bool reads_as_text(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2) return false;  // a byte of its own is a number
    return std::all_of(bytes.begin(), bytes.begin() + static_cast<long>(text_length(bytes)),
                       [](uint8_t b) { return b >= 0x20 && b < 0x7F; });
}

std::string value_text(std::span<const uint8_t> bytes, bool as_text) {
    std::string out;
    if (as_text) {
        out = "\"";
        for (uint8_t b : bytes.first(text_length(bytes))) {
            if (b == '"' || b == '\\') out += '\\';
            out += static_cast<char>(b);
        }
        return out + "\"";
    }
    for (uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        pc::append_hex_byte(out, b);
    }
    return out;
}

}  // namespace

std::vector<FieldChange> changes_by_field(std::span<const vnotebook::ByteChange> changes,
                                          const vnotebook::Area& after,
                                          std::span<const ToolFields> maps) {
    const std::array<std::string, kAreaSize> owners = owners_of(maps);
    std::array<bool, kAreaSize> changed{};
    vnotebook::Area before = after;
    for (const vnotebook::ByteChange& c : changes) {
        changed[c.offset] = true;
        before[c.offset] = c.before;
    }
    // A run of a field: the bytes with the same owners; of no field: the changed bytes.
    auto same_run = [&](int a, int b) {
        return owners[a] == owners[b] && (!owners[a].empty() || (changed[a] && changed[b]));
    };
    std::vector<FieldChange> out;
    for (int first = 0; first < kAreaSize;) {
        int last = first;
        bool any = changed[first];
        while (last + 1 < kAreaSize && same_run(last, last + 1)) {
            ++last;
            any = any || changed[last];
        }
        if (any) {
            const auto old_bytes = std::span(before).subspan(first, last - first + 1);
            const auto new_bytes = std::span(after).subspan(first, last - first + 1);
            const bool as_text =
                !owners[first].empty() && reads_as_text(old_bytes) && reads_as_text(new_bytes);
            out.push_back({static_cast<uint8_t>(first), static_cast<uint8_t>(last), owners[first],
                           value_text(old_bytes, as_text), value_text(new_bytes, as_text)});
        }
        first = last + 1;
    }
    return out;
}

}  // namespace cli
