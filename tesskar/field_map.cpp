#include "tesskar/field_map.h"

#include <algorithm>

#include "tesskar/data_sheet.h"
#include "tesskar/field_pages.h"
#include "tesskar/model_layout.h"

namespace tesskar {
namespace {

// The data sheet's name for the offsets no module uses.
constexpr std::string_view kUnused = "NoUse";
constexpr std::string_view kChangeFlag = "Change flag";

bool same_bytes(const pc::FieldSpan& a, uint8_t offset, int length) {
    return a.offset == offset && a.length == length;
}

bool covered(const std::vector<pc::FieldSpan>& spans, uint8_t offset) {
    return std::ranges::any_of(spans, [&](const pc::FieldSpan& s) {
        return offset >= s.offset && offset < s.offset + s.length;
    });
}

}  // namespace

std::vector<pc::FieldSpan> field_map(pc::Pc& pc) {
    const ModelLayout layout = detect_model_layout(pc);
    std::vector<pc::FieldSpan> spans;
    for (const FieldPage& page : field_pages()) {
        const bool model = page.flag == ChangeFlag::model;
        spans.push_back({pc::field_name(page.label), model ? layout.offset : page.offset,
                         model ? layout.length : page.bytes});
    }
    // A module holding the same bytes as a page is that page's field.
    const size_t pages = spans.size();
    for (const SheetModule& m : sheet_modules()) {
        const int length = m.end - m.start + 1;
        if (m.name == kUnused ||
            std::any_of(spans.begin(), spans.begin() + pages,
                        [&](const pc::FieldSpan& s) { return same_bytes(s, m.start, length); }))
            continue;
        spans.push_back({std::string(m.name), m.start, static_cast<uint16_t>(length)});
    }
    for (uint8_t flag : {change_flag_offset(pc), layout.change_flag})
        if (!covered(spans, flag)) spans.push_back({std::string(kChangeFlag), flag, 1});
    return spans;
}

}  // namespace tesskar
