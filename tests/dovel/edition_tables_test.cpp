// The editions' tables themselves: fields and display rows inside the area, page labels that
// end where the editor starts, switches found once, every listed menu item dispatched to one
// page, and the signature groups in their sizes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dovel/edition.h"
#include "dovel/fields.h"

namespace {

using dovel::Edition;

// The edition is held as a function and called inside each test; the name only labels failures.
struct Named {
    const char* name;
    const Edition& (*edition)();
};
const Named kEditions[] = {{"dovel", dovel::dovel_edition}, {"dovel14", dovel::dovel14_edition}};

unsigned all_flags(const Edition& e) {
    unsigned flags = 0;
    for (const auto& group : e.detection) flags |= group.flags;
    return flags;
}

// Every combination of the flags the edition's detection can set, and none.
std::set<unsigned> reachable_flags(const Edition& e) {
    // Starts with 0 for a machine that no group matches. Each group adds its flags as one value,
    // flags of different groups are not joined, and the set drops repeats.
    std::set<unsigned> out{0};
    for (const auto& group : e.detection) out.insert(group.flags);
    return out;
}

TEST(EditionTables, FieldsAndDisplayRowsLieInsideTheArea) {
    for (const Named& n : kEditions) {
        const Edition& e = n.edition();
        for (const auto& sw : e.switches) {
            if (sw.field == nullptr) continue;
            // The sum is one past the last byte, so a field may end exactly at 256. A field of 34
            // bytes at D2h ends at F4h.
            EXPECT_LE(sw.field->offset + sw.field->length, 256) << n.name << " " << sw.word;
            // The label is the first 20 columns plus ": [", so the value starts in the same column
            // on each page.
            EXPECT_EQ(sw.field->label.size(), 23u) << n.name << " " << sw.word;
            EXPECT_TRUE(sw.field->label.ends_with("[")) << n.name << " " << sw.word;
        }
        for (const auto& key : e.keys) {
            if (key.field == nullptr) continue;
            EXPECT_LE(key.field->offset + key.field->length, 256) << n.name << " " << key.key;
        }
        for (const auto& row : e.display)
            EXPECT_LE(row.offset + row.length, 256) << n.name << " " << row.label;
    }
}

TEST(EditionTables, FieldsDoNotOverlap) {
    using namespace dovel::fields;
    const dovel::Field* fields[] = {
        &kAssetTag,   &kSerialNumber, &kNotebookModel,    &kGuid,        &kUuid,
        &kMacAddress, &kSkuNumber,    &kLocalizationCode, &kWarrantyInfo};
    for (const auto* a : fields) {
        for (const auto* b : fields) {
            if (a == b) continue;
            // The ranges are half-open, so neighbours may touch: 8 bytes at 98h end at A0h, where
            // the next field may begin.
            EXPECT_TRUE(a->offset + a->length <= b->offset || b->offset + b->length <= a->offset)
                << a->label << " overlaps " << b->label;
        }
    }
}

TEST(EditionTables, EverySwitchWordIsFoundOnce) {
    for (const Named& n : kEditions) {
        // A fresh set for each edition, since two editions may share a word. A repeated word makes
        // insert return false in second.
        std::set<std::string_view> words;
        for (const auto& sw : n.edition().switches)
            EXPECT_TRUE(words.insert(sw.word).second) << n.name << " " << sw.word;
    }
}

TEST(EditionTables, EveryListedItemOpensExactlyOnePage) {
    for (const Named& n : kEditions) {
        const Edition& e = n.edition();
        for (unsigned flags : reachable_flags(e)) {
            for (const auto& line : e.menu) {
                // Headings, blanks and prompts do not start with "<", and the ESC line leaves the
                // program instead of opening a page.
                if (!line.when.holds(flags) || !line.text.starts_with("<") ||
                    line.text.starts_with("<ESC>"))
                    continue;
                const char key = line.text[1];
                int pages = 0;
                for (const auto& row : e.keys)
                    if (row.key == key && row.when.holds(flags)) ++pages;
                EXPECT_EQ(pages, 1) << n.name << " flags " << flags << " item " << key;
            }
            // This looks from the key table's side, so rows the menu does not list are covered
            // too. A row counts itself when its condition holds, which is why 1 is allowed.
            for (const auto& row : e.keys) {
                int same = 0;
                for (const auto& other : e.keys)
                    if (other.key == row.key && other.when.holds(flags) && row.when.holds(flags))
                        ++same;
                EXPECT_LE(same, 1) << n.name << " key " << row.key << " dispatched twice";
            }
        }
        // If no group set a flag, the loop above would have tried only the state 0 and proved
        // nothing about the conditional items.
        EXPECT_NE(all_flags(e), 0u) << n.name;
    }
}

TEST(EditionTables, SignatureGroupsHaveTheirSizes) {
    const Edition& e = dovel::dovel_edition();
    // This must stop the test on failure, because the loop below indexes six groups.
    ASSERT_EQ(e.detection.size(), 6u);
    const size_t sizes[] = {2, 2, 2, 1, 1, 19};
    size_t total = 0;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(e.detection[i].signatures.size(), sizes[i]) << "group " << i + 1;
        total += e.detection[i].signatures.size();
        for (std::string_view sig : e.detection[i].signatures) EXPECT_EQ(sig.size(), 3u) << sig;
    }
    EXPECT_EQ(total, 27u);
    const Edition& e14 = dovel::dovel14_edition();
    ASSERT_EQ(e14.detection.size(), 1u);
    // Compares addresses, not contents: both editions must use the same array, and an equal copy
    // would fail.
    EXPECT_EQ(e14.detection[0].signatures.data(), e.detection[0].signatures.data())
        << "dovel14 tests the first group";
}

}  // namespace
