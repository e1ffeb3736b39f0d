#include "dovel/field_map.h"

#include <algorithm>
#include <set>
#include <string>

namespace dovel {
namespace {

// Rows for the same field (one page under two keys, two display lines) give it once.
void add(std::vector<pc::FieldSpan>& spans, pc::FieldSpan span) {
    if (std::ranges::find(spans, span) == spans.end()) spans.push_back(std::move(span));
}

// "<9>  : Set Keyboard Region.\n" names the page of key 9 "Set Keyboard Region".
std::string page_name(const Edition& edition, char key) {
    const std::string tag = std::string("<") + key + ">";
    for (const Line& line : edition.menu) {
        if (!line.text.starts_with(tag)) continue;
        // The sentence ends at a full stop; a limit may follow it.
        std::string name = pc::field_name(line.text.substr(tag.size()));
        if (size_t stop = name.find(". "); stop != std::string::npos) name.resize(stop);
        if (name.ends_with('.')) name.pop_back();
        return name;
    }
    return std::string("Option page ") + key;
}

void add_changed_bytes(std::set<uint8_t>& offsets, const OptionPage& page) {
    for (const ChoiceSet& set : page.choice_sets)
        for (const Choice& choice : set.choices)
            for (const ByteChange& change : choice.changes) offsets.insert(change.offset);
}

// The bytes the choices of every page of one key change (a key may open one page or
// another by model), as runs of consecutive offsets.
void add_option_bytes(std::vector<pc::FieldSpan>& spans, const Edition& edition, char key) {
    std::set<uint8_t> offsets;
    for (const MenuKey& k : edition.keys)
        if (k.key == key && k.page) add_changed_bytes(offsets, k.page());
    const std::string name = page_name(edition, key);
    for (auto it = offsets.begin(); it != offsets.end();) {
        const uint8_t first = *it;
        uint16_t length = 1;
        for (++it; it != offsets.end() && *it == first + length; ++it) ++length;
        add(spans, {name, first, length});
    }
}

}  // namespace

std::vector<pc::FieldSpan> field_map(const Edition& edition) {
    std::vector<pc::FieldSpan> spans;
    for (const DisplayRow& row : edition.display)
        add(spans, {pc::field_name(row.label), row.offset, row.length});
    // A page's field shown in the display already goes by the display's name.
    for (const MenuKey& key : edition.keys)
        if (key.field) {
            const bool shown = std::ranges::any_of(spans, [&](const pc::FieldSpan& s) {
                return s.offset == key.field->offset && s.length == key.field->length;
            });
            if (!shown)
                add(spans,
                    {pc::field_name(key.field->label), key.field->offset, key.field->length});
        }
    for (const MenuKey& key : edition.keys)
        if (key.page) add_option_bytes(spans, edition, key.key);
    return spans;
}

}  // namespace dovel
