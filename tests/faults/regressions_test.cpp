// Inputs the fuzz targets found that broke a tool or the virtual notebook, kept as cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/rig.h"
#include "vnotebook/machine.h"

namespace {

namespace fs = std::filesystem;

// machine.json with a number too large for any number type: the parser reports it as out of
// range rather than as a syntax error, and that escaped the loader as a crash.
TEST(MachineJson, NumberOutOfRangeIsABadFile) {
    rig::Rig r;  // for its temporary directory
    const fs::path dir = fs::path(r.dir()) / "m";
    fs::create_directory(dir);
    std::ofstream(dir / "area.bin", std::ios::binary) << std::string(256, '\0');
    for (const char* text : {R"({"format": 24e404})", R"({"format": 1, "x": -1e999})",
                             R"({"format": 1, "properties": {"ec.latency": 1e400}})"}) {
        std::ofstream(dir / "machine.json", std::ios::binary | std::ios::trunc) << text;
        EXPECT_THROW(vnotebook::Machine::open_directory(dir.string()), vnotebook::BadInput) << text;
    }
}

}  // namespace
