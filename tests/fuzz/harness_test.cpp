// The fuzz harness keeps one address space for all the runs of a process: a run must find it
// exactly as a run of a process of its own would, or a fault found after a sequence of inputs
// would not reproduce from the one input that showed it.
#include "fuzz/harness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kaldor/kaldor.h"

namespace {

// Reports a hash of the whole address space and where its first block lands, then leaves its
// mark: in low memory, in a block it never frees, in the heap's limit.
int snoop(pc::Pc& pc, int, char**) {
    pc::Memory& m = pc.memory();
    uint32_t hash = 2166136261u;
    for (uint32_t at = 0; at < pc::kMemorySize; ++at) hash = (hash ^ m.read8(at)) * 16777619u;
    const pc::FarPtr block = m.alloc(0x20);
    pc.printf("%08X %04X\n", hash, block.seg);
    m.write8(0x500, 0xAA);
    m.write32(block.linear() + 0x1C, 0xDEADBEEF);
    m.write8(0x9FFFF, 0x55);
    m.limit_heap(0x20000);
    return 0;
}

// Puts bytes into the ROM where the firmware's own layout leaves zeros and ones.
void scribble_rom(pc::Memory& memory) {
    std::array<uint8_t, 0x100> bytes;
    bytes.fill(0xC3);
    memory.load_rom(0xF0000, bytes);
    memory.load_rom(0xFFF00, bytes);
}

TEST(Harness, ARunFindsNothingOfTheRunsBeforeIt) {
    const fuzz::Outcome alone = fuzz::run(*fuzz::machine(), snoop, "snoop", {});
    ASSERT_EQ(alone.status, 0);
    ASSERT_NE(alone.console.find(" 1000"), std::string::npos) << alone.console;  // heap base

    auto machine = fuzz::machine();
    const fuzz::RunPlan messy{.prepare_memory = scribble_rom};
    for (int run = 0; run < 2; ++run) {
        const fuzz::Outcome o = fuzz::run(*machine, snoop, "snoop", messy);
        EXPECT_NE(o.console, alone.console);  // the scribbles themselves are seen
    }
    EXPECT_EQ(fuzz::run(*fuzz::machine(), snoop, "snoop", {}).console, alone.console);
}

// A machine given back is kept for a later machine() call: whatever it was told, the one
// handed out next holds the profile's area, properties and no blob, as a new machine does.
TEST(Harness, AMachineGivenBackComesBackAsNew) {
    using Change = void (*)(vnotebook::Machine&);
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"area", [](vnotebook::Machine& m) { m.write_area_byte(0x10, 0xEE); }},
        {"blob",
         [](vnotebook::Machine& m) { m.set_blob("model", std::vector<uint8_t>(300, 0x5A)); }},
        {"property", [](vnotebook::Machine& m) { m.set("pci.00:00.0", "1234:5678"); }},
        {"all three",
         [](vnotebook::Machine& m) {
             m.set_blob("model", std::vector<uint8_t>(3, 1));
             m.set_all({{"pci.00:00.0", "1234:5678"}});
             m.write_area(0, std::vector<uint8_t>(256, 0x42));
         }},
    };
    const auto fresh = vnotebook::Machine::in_memory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto changed = fuzz::machine();
        const vnotebook::Machine* given = changed.get();
        c.change(*changed);
        changed.reset();
        const auto again = fuzz::machine();
        ASSERT_EQ(again.get(), given);  // the same machine, handed out again
        EXPECT_EQ(again->area(), fresh->area());
        EXPECT_EQ(again->properties(), fresh->properties());
        EXPECT_EQ(again->get("pci.00:00.0"), fresh->get("pci.00:00.0"));
        EXPECT_TRUE(again->blob("model").empty());
    }
}

// A run asked for the properties tells whether they changed, whatever the machine was when it
// began: as its profile made it, or with properties set already.
TEST(Harness, ARunTellsWhetherTheMachinesPropertiesChanged) {
    const std::string profiles = fuzz::machine()->get("asset.serial");
    const struct {
        const char* what;
        bool set_before;  // asset.serial set to SN-BEFORE first
        std::vector<std::string> args;
        bool changed;
    } cases[] = {
        {"as made, read", false, {"read", "serial"}, false},
        {"as made, written", false, {"write", "serial", "SN-NEW"}, true},
        {"as made, written with the profile's value", false, {"write", "serial", profiles}, false},
        {"set before, read", true, {"read", "serial"}, false},
        {"set before, written", true, {"write", "serial", "SN-NEW"}, true},
        {"set before, written with its value", true, {"write", "serial", "SN-BEFORE"}, false},
        {"set before, written back to the profile's", true, {"write", "serial", profiles}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto machine = fuzz::machine();
        if (c.set_before) machine->set("asset.serial", "SN-BEFORE");
        const fuzz::Outcome o =
            fuzz::run(*machine, kaldor::main, "kaldor", {.args = c.args, .properties = true});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.properties_changed, c.changed);
    }
}

namespace fs = std::filesystem;

// Everything the scratch directory holds: each path with its type, mode and bytes.
std::map<std::string, std::string> scratch_tree() {
    const fs::path root = fuzz::scratch_path("");
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::file_status st = entry.symlink_status();
        std::ostringstream what;
        what << static_cast<int>(st.type()) << " " << std::oct
             << static_cast<int>(st.permissions());
        if (st.type() == fs::file_type::regular)
            what << " " << (std::ostringstream() << std::ifstream(entry.path()).rdbuf()).str();
        tree[fs::relative(entry.path(), root).string()] = what.str();
    }
    return tree;
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// A run may leave anything in the scratch directory; the next one's files must be there
// exactly as in a directory made anew, and a link left there must not be written through.
TEST(Harness, ExactFilesLeaveWhatAFreshDirectoryWouldHold) {
    const std::string area(256, 'A');
    const std::initializer_list<fuzz::ScratchFile> files = {
        {"m/area.bin", area}, {"m/machine.json", "{}"}, {"top.txt", "top"}};
    const fs::path outside = fs::temp_directory_path() / "harness_test_outside";
    using Mess = void (*)(const fs::path& outside);
    const struct {
        const char* name;
        Mess mess;
    } cases[] = {
        {"nothing left", [](const fs::path&) {}},
        {"a file beside them",
         [](const fs::path&) { write_text(fuzz::scratch_path("m/lock"), ""); }},
        {"a directory beside them",
         [](const fs::path&) {
             fs::create_directories(fuzz::scratch_path("m/snapshots/origin"));
             write_text(fuzz::scratch_path("m/snapshots/origin/area.bin"), "x");
         }},
        {"a file made longer and read-only",
         [](const fs::path&) {
             write_text(fuzz::scratch_path("m/area.bin"), std::string(300, 'B'));
             fs::permissions(fuzz::scratch_path("m/area.bin"), fs::perms::owner_read);
         }},
        {"a file where a directory was",
         [](const fs::path&) {
             fs::remove_all(fuzz::scratch_path("m"));
             write_text(fuzz::scratch_path("m"), "m");
         }},
        {"a directory where a file was",
         [](const fs::path&) {
             fs::remove(fuzz::scratch_path("top.txt"));
             fs::create_directory(fuzz::scratch_path("top.txt"));
         }},
        {"a pipe where a file was (opening it to write would wait for a reader)",
         [](const fs::path&) {
             fs::remove(fuzz::scratch_path("top.txt"));
             ASSERT_EQ(::mkfifo(fuzz::scratch_path("top.txt").c_str(), 0644), 0);
         }},
        {"a link to a file outside",
         [](const fs::path& outside) {
             fs::remove(fuzz::scratch_path("m/machine.json"));
             fs::create_symlink(outside, fuzz::scratch_path("m/machine.json"));
         }},
    };
    fuzz::fresh_directory();
    for (const auto& [path, bytes] : files) {
        fs::create_directories(fs::path(fuzz::scratch_path(path)).parent_path());
        fuzz::put_file(path, bytes);
    }
    const auto fresh = scratch_tree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(outside, "outside");
        fuzz::exact_files(files);
        c.mess(outside);
        fuzz::exact_files(files);
        EXPECT_EQ(scratch_tree(), fresh);
        EXPECT_EQ((std::ostringstream() << std::ifstream(outside).rdbuf()).str(), "outside");
    }
    fs::remove(outside);
}

// Reports the IDs of PCI function 00:00.0, which the board takes from the machine's properties.
int host_bridge(pc::Pc& pc, int, char**) {
    pc.outl(0xCF8, 0x80000000);
    pc.printf("%08X\n", pc.inl(0xCFC));
    return 0;
}

// The harness answers the profile's properties while a machine keeps them: a machine changed
// since it was made must show each change, a second one after a run too, to its board and to
// a question, and the machines made after it none of it.
TEST(Harness, ABoardSeesTheMachinesOwnPropertiesAndNoOtherMachines) {
    using Change = void (*)(vnotebook::Machine&, const char* ids);
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"set", [](vnotebook::Machine& m, const char* ids) { m.set("pci.00:00.0", ids); }},
        {"set_all",
         [](vnotebook::Machine& m, const char* ids) {
             m.set_all({{"pci.00:00.0", ids}});
         }},
    };
    const std::string profile = fuzz::run(*fuzz::machine(), host_bridge, "bridge", {}).console;
    ASSERT_NE(profile, "56781234\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto changed = fuzz::machine();
        c.change(*changed, "1234:5678");
        EXPECT_EQ(fuzz::run(*changed, host_bridge, "bridge", {}).console, "56781234\n");
        c.change(*changed, "9ABC:DEF0");
        EXPECT_EQ(changed->get("pci.00:00.0"), "9ABC:DEF0");
        EXPECT_EQ(changed->properties().at("pci.00:00.0"), "9ABC:DEF0");
        EXPECT_EQ(fuzz::run(*changed, host_bridge, "bridge", {}).console, "DEF09ABC\n");
        EXPECT_EQ(fuzz::run(*fuzz::machine(), host_bridge, "bridge", {}).console, profile);
    }
}

}  // namespace
