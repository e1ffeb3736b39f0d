#include "hardware/low_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "hardware/firmware_files.h"
#include "hardware/open_machine.h"

namespace {

namespace fs = std::filesystem;

// A physical-memory image of the first 1 MiB written to a temporary file.
class ImageFile {
  public:
    ImageFile() : bytes(pc::kMemorySize, 0) {
        char name[] = "/tmp/low_memory_test.XXXXXX";
        dir_ = mkdtemp(name);
        path = (dir_ / "mem").string();
    }
    ~ImageFile() { fs::remove_all(dir_); }

    void put16(uint32_t at, uint16_t v) {
        bytes[at] = static_cast<uint8_t>(v);
        bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void save(size_t n = pc::kMemorySize) const {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
    }

    std::vector<uint8_t> bytes;
    std::string path;

  private:
    fs::path dir_;
};

TEST(LowMemory, FirmwareRegionsAreReadAndTheKernelsMemoryLeftZero) {
    ImageFile image;
    image.bytes[0x54] = 0x59;     // INT 15h vector, offset low byte
    image.put16(0x56, 0xF000);    // its segment
    image.put16(0x40E, 0x9FC0);   // EBDA segment
    image.put16(0x413, 639);      // base memory in KiB: the same place
    image.bytes[0x9FC00] = 0x01;  // EBDA size byte
    image.bytes[0x7C00] = 0xAA;   // conventional memory: the running kernel's
    image.bytes[0xC0000] = 0x55;  // option ROM signature
    image.bytes[0xFFFC0] = 'P';   // platform record
    image.save();

    const hardware::LowMemory low = hardware::load_low_memory(image.path);
    EXPECT_EQ(low.reserved, 0x9FC00u);
    pc::Memory memory;
    low.install(memory);
    EXPECT_EQ(memory.read16(0x56), 0xF000);
    EXPECT_EQ(memory.read8(0x54), 0x59);
    EXPECT_EQ(memory.read8(0x9FC00), 0x01);
    EXPECT_EQ(memory.read8(0xC0000), 0x55);
    EXPECT_EQ(memory.read8(0xFFFC0), 'P');
    EXPECT_EQ(memory.read8(0x7C00), 0x00);
    // The heap ends below the EBDA.
    EXPECT_TRUE(memory.alloc(0x9FC00 - 0x10000 + 1).is_null());
    EXPECT_FALSE(memory.alloc(0x9FC00 - 0x10000).is_null());
}

struct EbdaCase {
    const char* name;
    uint16_t segment;   // 40Eh
    uint16_t base_kib;  // 413h
    uint32_t reserved;
};

class EbdaStart : public testing::TestWithParam<EbdaCase> {};

// The BIOS data area is the firmware's word: the lower plausible figure wins, and one that is
// no EBDA (zero, far too low, at or above video memory) is passed over.
TEST_P(EbdaStart, IsTheLowerPlausibleFigure) {
    ImageFile image;
    image.put16(0x40E, GetParam().segment);
    image.put16(0x413, GetParam().base_kib);
    image.save();
    EXPECT_EQ(hardware::load_low_memory(image.path).reserved, GetParam().reserved);
}

INSTANTIATE_TEST_SUITE_P(Cases, EbdaStart,
                         testing::Values(EbdaCase{"segment_and_size_agree", 0x9FC0, 639, 0x9FC00},
                                         EbdaCase{"no_segment", 0x0000, 639, 0x9FC00},
                                         EbdaCase{"segment_lower_than_size", 0x9D80, 639, 0x9D800},
                                         EbdaCase{"size_lower_than_segment", 0x9FC0, 630, 0x9D800},
                                         EbdaCase{"both_implausible", 0x1234, 64, 0xA0000},
                                         EbdaCase{"both_at_or_above_video", 0xA000, 700, 0xA0000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file is hostile: a short image, a directory, a pipe that would block, a missing file.
TEST(LowMemory, AFileThatIsNotAWholeImageIsRefusedNamingIt) {
    ImageFile image;
    image.save(0xC0000);  // ends before the ROM
    EXPECT_THROW(hardware::load_low_memory(image.path), hardware::HardwareDenied);

    const fs::path dir = fs::path(image.path).parent_path();
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir.string(), fifo, (dir / "missing").string()}) {
        try {
            hardware::load_low_memory(path);
            ADD_FAILURE() << path << " was taken";
        } catch (const hardware::HardwareDenied& e) {
            EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
        }
    }
}

// The machine is refused before any port is reached: physical memory is read first.
TEST(OpenMachine, UnreadablePhysicalMemoryRefusesTheMachineNamingTheFile) {
    hardware::FirmwarePaths paths;
    paths.memory = "/nonexistent/mem";
    try {
        hardware::open_real_machine(nullptr, paths);
        ADD_FAILURE() << "opened";
    } catch (const hardware::HardwareDenied& e) {
        EXPECT_EQ(std::string(e.what()), "/nonexistent/mem: No such file or directory");
    }
}

// Without the kernel's SMBIOS files the low memory is read all the same.
TEST(OpenMachine, MissingSmbiosFilesLeaveTheFirmwaresTable) {
    ImageFile image;
    image.bytes[0xF0000] = 0x5A;
    image.save();
    hardware::FirmwarePaths paths{image.path, "/nonexistent/entry", "/nonexistent/DMI"};
    EXPECT_EQ(hardware::read_firmware(paths).bytes, image.bytes);
}

// The kernel's copies are found by their paths and the table placed from them; a table file
// larger than an SMBIOS 2 table can be is not read.
TEST(OpenMachine, TheKernelsSmbiosCopiesArePlacedWhereTheToolsLook) {
    ImageFile image;
    image.put16(0x40E, 0x9FC0);
    const std::vector<uint8_t> entry = {
        '_', 'S', 'M', '_', 0x00, 0x1F, 2,    8,    0,    0,    0,    0,    0, 0, 0,   0,
        '_', 'D', 'M', 'I', '_',  0x00, 0x10, 0x00, 0xF0, 0xBF, 0xFF, 0x0F, 1, 0, 0x28};
    std::vector<uint8_t> fixed = entry;
    fixed[0x15] = static_cast<uint8_t>(-std::accumulate(fixed.begin() + 0x10, fixed.end(), 0));
    fixed[0x04] = static_cast<uint8_t>(-std::accumulate(fixed.begin(), fixed.end(), 0));
    std::copy(fixed.begin(), fixed.end(), image.bytes.begin() + 0xF0100);
    image.save();
    const fs::path dir = fs::path(image.path).parent_path();
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream((dir / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return (dir / name).string();
    };
    const std::vector<uint8_t> table(0x10, 0x7F);
    const hardware::FirmwarePaths paths{image.path, write("entry", fixed), write("DMI", table)};
    const hardware::LowMemory low = hardware::read_firmware(paths);
    EXPECT_EQ(low.reserved, 0x9FBF0u);
    EXPECT_EQ(low.bytes[0x9FBF0], 0x7F);

    write("DMI", std::vector<uint8_t>(0x10000, 0x7F));
    EXPECT_EQ(hardware::read_firmware(paths).reserved, 0x9FC00u);
}

TEST(FirmwareFiles, AWholeFileIsReadUpToItsCapAndNotBeyond) {
    ImageFile image;
    image.save(40);
    EXPECT_EQ(hardware::read_whole(image.path, 40).size(), 40u);
    EXPECT_THROW(hardware::read_whole(image.path, 39), hardware::HardwareDenied);
}

}  // namespace
