// Many tool processes at once against one machine directory: 16 tesskar /WC runs, each on
// its own range of the area, and 16 kaldor writes, two or more to each value. Every run must
// end within its time limit and succeed; afterwards every tesskar range holds its text (no
// write lost to another run's replacement of area.bin) and every kaldor value is one that a
// run wrote to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/batch.h"
#include "vnotebook/machine_store.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct ValueWrite {
    const char* type;
    const char* property;
};

const ValueWrite kValues[] = {
    {"serial", "asset.serial"},       {"asset", "asset.tag"},   {"sku", "asset.sku"},
    {"mbsn", "asset.mbsn"},           {"model", "asset.model"}, {"chanid", "asset.channel"},
    {"wallpaper", "asset.wallpaper"},
};

TEST(ManyToolsAtOnce, EveryRunEndsAndNoWriteIsLost) {
    const batch::ScratchDir scratch("load");
    const fs::path& root = scratch.path();
    const std::string machine = (root / "machine").string();
    vnotebook::MachineDirectory::create(machine, "default");
    const batch::Env env{{"VNOTEBOOK", machine}, {"VNOTEBOOK_KEYS", ""}};

    std::vector<std::unique_ptr<batch::Child>> runs;
    std::vector<std::string> what;
    std::map<std::string, std::set<std::string>> written;  // property: values sent to it
    for (int i = 0; i < 16; ++i) {
        char start[3], end[3], text[5];
        std::snprintf(start, sizeof start, "%02X", 0x10 * i);
        std::snprintf(end, sizeof end, "%02X", 0x10 * i + 3);
        std::snprintf(text, sizeof text, "W%c%02d", 'A' + i, i);
        runs.push_back(std::make_unique<batch::Child>(
            batch::Command{TESSKAR_BINARY, {"/WC", start, end, text}, env, root.string()}));
        what.push_back(std::string("tesskar /WC ") + start);

        const ValueWrite& v = kValues[i % std::size(kValues)];
        const bool number = std::string(v.type) == "chanid" || std::string(v.type) == "wallpaper";
        const std::string value = number ? std::to_string(i) : "LOAD-" + std::to_string(i);
        // The option values are kept as two hex digits.
        char stored[8];
        std::snprintf(stored, sizeof stored, "%02X", i);
        written[v.property].insert(number ? stored : value);
        runs.push_back(std::make_unique<batch::Child>(
            batch::Command{KALDOR_BINARY, {"write", v.type, value}, env, root.string()}));
        what.push_back(std::string("kaldor write ") + v.type);
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto status = runs[i]->wait(120s);
        ASSERT_TRUE(status.has_value()) << what[i] << " did not end";
        EXPECT_EQ(*status, 0) << what[i];
    }

    auto m = vnotebook::MachineDirectory::open(machine);
    const vnotebook::Area area = m->area();
    for (int i = 0; i < 16; ++i) {
        char text[5];
        std::snprintf(text, sizeof text, "W%c%02d", 'A' + i, i);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(area.data()) + 0x10 * i, 4), text)
            << "range " << 0x10 * i;
    }
    for (const auto& [property, values] : written)
        EXPECT_TRUE(values.count(m->get(property))) << property << " = " << m->get(property);
}

}  // namespace
