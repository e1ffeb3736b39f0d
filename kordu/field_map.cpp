#include "kordu/field_map.h"

#include "kordu/menu.h"
#include "kordu/option_selectors.h"
#include "kordu/system_check.h"

namespace kordu {
namespace {

void add_editors(std::vector<pc::FieldSpan>& spans, int page) {
    for (const FieldEditor& f : field_editors())
        if (f.page == page)
            spans.push_back({pc::field_name(f.title), f.offset, static_cast<uint16_t>(f.bytes)});
}

}  // namespace

// In menu order: page 1's editors and its Playdeck selector, then the branding on the
// TV-format board or page 2's editors and options elsewhere.
std::vector<pc::FieldSpan> field_map(pc::Pc& pc) {
    std::vector<pc::FieldSpan> spans;
    add_editors(spans, 1);
    spans.push_back({pc::field_name(kPlaydeckTitle), kPlaydeckFlag,
                     static_cast<uint16_t>(kPlaydeckRest - kPlaydeckFlag + 1)});
    if (config(pc)) {
        spans.push_back({pc::field_name(kBrandingTitle), kBrandingOffset, 1});
        return spans;
    }
    add_editors(spans, 2);
    for (const Option& o : options()) spans.push_back({pc::field_name(o.title), o.offset, 1});
    return spans;
}

}  // namespace kordu
