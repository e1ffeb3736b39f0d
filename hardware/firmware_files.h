// Reading what the firmware leaves for the operating system (/dev/mem, the SMBIOS files in
// /sys/firmware/dmi/tables) as hostile input: opened without blocking, only a regular file
// (sysfs attributes are) or, where physical memory is read, the memory device itself; every
// read capped to what the caller's format can hold and checked for its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace hardware {

// The machine cannot be reached as this process is run (no root, kernel lockdown, a file
// that is not what it should be); what() names the cause.
struct HardwareDenied : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class FileKind : uint8_t {
    attribute,  // a regular file, read whole up to the cap (sysfs reports no true size)
    memory,     // physical memory: the character device, or a regular image for tests
};

// Exactly n bytes at offset; HardwareDenied when the file cannot be opened or read, is not of
// the kind, or ends before them.
std::vector<uint8_t> read_range(const std::string& path, FileKind kind, uint64_t offset, size_t n);

// The whole file, at most cap bytes; HardwareDenied as above and when it holds more.
std::vector<uint8_t> read_whole(const std::string& path, size_t cap);

}  // namespace hardware
