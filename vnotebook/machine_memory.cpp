// The machine held in memory alone, for in-process tests: the same checks as a machine
// directory, nothing on disk.
#include <cstring>
#include <stdexcept>
#include <utility>

#include "vnotebook/machine_store.h"
#include "vnotebook/profiles.h"

namespace vnotebook {
namespace {

// A blob's bytes copied whole by memcpy into to, whose storage is kept where it is large
// enough: a blob of model data is kilobytes copied several times a run, a sanitized build
// copies a vector (by memmove) a byte at a time, and a new buffer is new pages to fault in.
void copy_bytes(std::span<const uint8_t> from, std::vector<uint8_t>& to) {
    to.resize(from.size());
    if (!from.empty()) std::memcpy(to.data(), from.data(), from.size());
}

class MemoryMachine : public Machine {
  public:
    explicit MemoryMachine(MachineImage image) : image_(std::move(image)) {}

    Area area() const override { return image_.area; }
    uint8_t area_byte(uint8_t offset) const override { return image_.area[offset]; }
    void write_area(uint8_t offset, std::span<const uint8_t> bytes) override {
        check_area_range(offset, bytes.size());
        std::copy(bytes.begin(), bytes.end(), image_.area.begin() + offset);
    }
    std::string get(std::string_view key) const override { return image_.properties.get(key); }
    void set(std::string_view key, std::string_view value) override {
        image_.properties.set(key, value);
    }
    void set_all(const std::vector<std::pair<std::string, std::string>>& pairs) override {
        PropertyValues next = image_.properties;
        for (const auto& [k, v] : pairs) next.set(k, v);
        image_.properties = std::move(next);
    }
    std::map<std::string, std::string> properties() const override {
        return image_.properties.all();
    }
    std::vector<uint8_t> blob(std::string_view name) const override {
        std::vector<uint8_t> copy;
        read_blob(name, copy);
        return copy;
    }
    void read_blob(std::string_view name, std::vector<uint8_t>& bytes) const override {
        check_blob_name(name);
        auto it = blobs_.find(std::string(name));
        copy_bytes(
            it != blobs_.end() ? std::span<const uint8_t>(it->second) : std::span<const uint8_t>(),
            bytes);
    }
    void set_blob(std::string_view name, std::span<const uint8_t> bytes) override {
        check_blob_name(name);
        copy_bytes(bytes, blobs_[std::string(name)]);
    }

  private:
    MachineImage image_;
    std::map<std::string, std::vector<uint8_t>> blobs_;
};

}  // namespace

std::unique_ptr<Machine> Machine::in_memory(std::string_view profile) {
    return in_memory(profile_image(profile));
}

std::unique_ptr<Machine> Machine::in_memory(MachineImage image) {
    return std::make_unique<MemoryMachine>(std::move(image));
}

}  // namespace vnotebook
