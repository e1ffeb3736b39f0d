// The persistent state of one virtual notebook: the 256-byte product data area and the named
// properties (identity, firmware values, faults, model-data geometry). Backed either by a
// machine directory (area.bin + machine.json, every change on disk before the call returns,
// each access atomic under a file lock) or by memory alone, for in-process tests.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vnotebook {

using Area = std::array<uint8_t, 256>;

// Bad input from a user or a file: a one-line message naming what is wrong (exit status 2).
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct MachineImage;

class Machine {
  public:
    // A machine built from a built-in profile, held in memory only.
    static std::unique_ptr<Machine> in_memory(std::string_view profile = "default");
    // One held in memory from an image (a profile's, made once for many machines).
    static std::unique_ptr<Machine> in_memory(MachineImage image);
    // The machine directory DIR, created from `default` (or the profile given) on first use.
    static std::unique_ptr<Machine> open_directory(const std::string& dir,
                                                   std::string_view profile_if_new = "default");

    virtual ~Machine() = default;

    virtual Area area() const = 0;
    // One byte of the area; a machine that holds the area can answer without copying it.
    virtual uint8_t area_byte(uint8_t offset) const { return area()[offset]; }
    // Stores bytes at offset.. (must fit in the area); durable before it returns.
    virtual void write_area(uint8_t offset, std::span<const uint8_t> bytes) = 0;
    void write_area_byte(uint8_t offset, uint8_t v) { write_area(offset, std::span(&v, 1)); }

    // Properties by name (see properties.h for names, kinds and defaults). get() of an unset
    // property gives its default; set() validates and throws BadInput for an unknown name
    // or a value out of range.
    virtual std::string get(std::string_view key) const = 0;
    virtual void set(std::string_view key, std::string_view value) = 0;
    // Several properties in one access: all are checked before any is changed, and a reader
    // sees either none or all of them.
    virtual void set_all(const std::vector<std::pair<std::string, std::string>>& pairs) = 0;
    virtual std::map<std::string, std::string> properties() const = 0;

    // Named byte blobs beside the area (for example model data outside the area); empty when
    // never stored. Durable before set_blob returns.
    virtual std::vector<uint8_t> blob(std::string_view name) const = 0;
    // The same into bytes, whose storage a machine may reuse: for a caller that reads a blob
    // of kilobytes again and again into one buffer.
    virtual void read_blob(std::string_view name, std::vector<uint8_t>& bytes) const {
        bytes = blob(name);
    }
    virtual void set_blob(std::string_view name, std::span<const uint8_t> bytes) = 0;
};

}  // namespace vnotebook
