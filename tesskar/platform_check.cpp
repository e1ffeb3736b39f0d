#include "tesskar/platform_check.h"

#include <cstring>

#include "pc/text.h"
#include "tesskar/console.h"
#include "tesskar/settings.h"

namespace tesskar {
namespace {

constexpr uint32_t kSegmentEnd = pc::kRomBase + 0x10000;
constexpr std::string_view kAnchor = "_SM_";
constexpr uint32_t kTableAddressField = 0x18;
constexpr uint8_t kBaseBoardType = 2;
constexpr uint8_t kEndOfTableType = 127;
constexpr size_t kIdentifierLength = 4;

// The ROM is outside data: every read is checked against the end of the address space.
class RomReader {
  public:
    explicit RomReader(const pc::Memory& memory) : memory_(memory) {}

    bool fits(uint32_t address, uint32_t n) const {
        return address <= pc::kMemorySize && n <= pc::kMemorySize - address;
    }
    uint8_t byte(uint32_t address) const { return memory_.read8(address); }

    // The first address from address (inside memory) on whose byte is not zero, or the end.
    uint32_t after_zeros(uint32_t address) const {
        const auto bytes = memory_.view(far(address), pc::kMemorySize - address);
        // A block at a time while all of it is zero: a walk can cross most of the address
        // space.
        static constexpr uint8_t kZeros[4096] = {};
        size_t n = 0;
        while (n + sizeof kZeros <= bytes.size() &&
               std::memcmp(bytes.data() + n, kZeros, sizeof kZeros) == 0)
            n += sizeof kZeros;
        while (n < bytes.size() && bytes[n] == 0) ++n;
        return address + static_cast<uint32_t>(n);
    }

    // The first address of the segment where the anchor starts.
    std::optional<uint32_t> find_anchor() const { return find(pc::kRomBase, kSegmentEnd, kAnchor); }

    // The address right after the first two consecutive zero bytes from address on.
    std::optional<uint32_t> after_string_set(uint32_t address) const {
        return after(address, std::string_view("\0\0", 2));
    }

    // The address right after the zero that ends the string at address.
    std::optional<uint32_t> after_string(uint32_t address) const {
        return after(address, std::string_view("\0", 1));
    }

  private:
    static pc::FarPtr far(uint32_t address) {
        return {static_cast<uint16_t>(address / 16), static_cast<uint16_t>(address % 16)};
    }

    // Where what first starts between from and end, searched in one pass over the bytes.
    std::optional<uint32_t> find(uint32_t from, uint32_t end, std::string_view what) const {
        if (from >= end) return std::nullopt;
        const auto bytes = memory_.view(far(from), end - from);
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const size_t at = text.find(what);
        if (at == std::string_view::npos) return std::nullopt;
        return from + static_cast<uint32_t>(at);
    }
    std::optional<uint32_t> after(uint32_t address, std::string_view what) const {
        const auto at = find(address, pc::kMemorySize, what);
        if (!at) return std::nullopt;
        return *at + static_cast<uint32_t>(what.size());
    }

    const pc::Memory& memory_;
};

}  // namespace

std::optional<std::string> board_identifier(const pc::Memory& memory) {
    const RomReader rom(memory);
    const auto entry = rom.find_anchor();
    if (!entry || !rom.fits(*entry + kTableAddressField, 4)) return std::nullopt;
    // Segment high word * 1000h plus offset low word is the 32-bit value taken as linear.
    uint32_t at = memory.read32(*entry + kTableAddressField);
    while (rom.fits(at, 2)) {
        const uint8_t type = rom.byte(at), length = rom.byte(at + 1);
        if (type == 0 && length == 0) {
            // Zero bytes are a chain of empty structures of two bytes, each closed by the
            // pair of zeros that follows its header: the whole chain is stepped over at once.
            at += (rom.after_zeros(at) - at) / 2 * 2;
            continue;
        }
        if (type == kEndOfTableType) return std::nullopt;
        if (!rom.fits(at, length)) return std::nullopt;
        if (type == kBaseBoardType) {
            const auto product = rom.after_string(at + length);
            if (!product) return std::nullopt;
            std::string id;
            for (uint32_t a = *product; id.size() < kIdentifierLength; ++a) {
                if (!rom.fits(a, 1) || rom.byte(a) == 0) break;
                id.push_back(static_cast<char>(rom.byte(a)));
            }
            return id;
        }
        const auto next = rom.after_string_set(at + length);
        if (!next) return std::nullopt;
        at = *next;
    }
    return std::nullopt;
}

bool is_supported_board(const std::string& identifier) {
    for (std::string_view board : settings::kSupportedBoards) {
        if (pc::equal_ignoring_case(identifier, board)) return true;
    }
    return false;
}

void check_platform(pc::Pc& pc) {
    const auto id = board_identifier(pc.memory());
    if (id && is_supported_board(*id)) return;
    print(pc, "This utility is not used on this platform!");
    pc.exit(1);
}

}  // namespace tesskar
