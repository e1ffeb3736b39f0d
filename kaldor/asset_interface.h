// The firmware's asset functions (INT 15h) as kaldor issues them: one register block per
// request, buffers in conventional memory addressed by seg:off, and the text-record layouts
// that carry the serial number, the asset tag, the SKU number and the MBSN.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "pc/pc.h"

namespace kaldor {

// Status of a request or an item operation: 0 success, else a firmware code (AH), 1 for an
// unusable argument, or a comparison result.
using Status = int16_t;

// Every value and text buffer holds a NUL-terminated string of up to 639 characters.
inline constexpr size_t kBufferSize = 640;
inline constexpr size_t kMaxText = kBufferSize - 1;

// The program's data segment: one block of conventional memory that holds every buffer, so
// a buffer passed in SI is addressed with the program's own DS.
class DataSegment {
  public:
    explicit DataSegment(pc::Memory& memory);
    ~DataSegment();
    DataSegment(const DataSegment&) = delete;
    DataSegment& operator=(const DataSegment&) = delete;

    pc::Memory& memory() { return memory_; }
    const pc::Memory& memory() const { return memory_; }
    uint16_t segment() const { return segment_; }

    // A paragraph-aligned block inside the segment; std::bad_alloc when none is free.
    pc::FarPtr alloc(size_t bytes);
    void free(pc::FarPtr block);

  private:
    pc::Memory& memory_;
    uint16_t segment_;
    std::map<uint32_t, uint32_t> used_;  // offset -> size in bytes, paragraph-rounded
};

// A buffer in the program's data segment, so the firmware sees it at a real address.
class Buffer {
  public:
    explicit Buffer(DataSegment& data, size_t size = kBufferSize);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    pc::FarPtr address() const { return address_; }
    std::span<uint8_t> bytes() { return data_.memory().view(address_, size_); }
    std::span<const uint8_t> bytes() const {
        return std::as_const(data_).memory().view(address_, size_);
    }

    // The string up to its NUL (or the end of the buffer).
    std::string text() const;
    // Replaces the content by the text, cut to what the buffer holds, zero-filled behind.
    void assign(std::string_view text);
    void clear();

  private:
    DataSegment& data_;
    pc::FarPtr address_;
    size_t size_;
};

// A text record: length byte, characters, checksum in the last byte.
struct Layout {
    size_t size;         // bytes of the record
    size_t capacity;     // characters it holds
    size_t checksum_at;  // offset of the checksum byte
};
inline constexpr Layout kLongLayout{34, 32, 33};
inline constexpr Layout kShortLayout{18, 16, 17};

// Lays the text out as a record at the start of dest (upper-casing a-z, checksum of the
// length and the stored characters). The text must fit the layout.
void encode_record(std::string_view text, std::span<uint8_t> dest, Layout layout);
// The records compared as zero-terminated strings of unsigned bytes, over the length byte
// and the characters of the layout (never the checksum): 0 equal, -1 when `stored` is the
// smaller at the first difference, 1 when larger.
Status compare_records(std::span<const uint8_t> stored, std::span<const uint8_t> wanted,
                       Layout layout);

// The answer to a VPro request: the VPro item reads the carry flag itself, since a refusal
// with AH = 00h is still a refusal there.
struct VProAnswer {
    bool failed;          // carry set
    uint8_t code;         // AH
    uint8_t status_bits;  // BH
};

// The asset functions, one method per request; each returns 0 or the firmware's AH.
class AssetBios {
  public:
    AssetBios(pc::Pc& pc, DataSegment& data) : pc_(pc), data_(data) {}

    DataSegment& data() { return data_; }

    [[nodiscard]] Status read_model(Buffer& dest);
    [[nodiscard]] Status write_model(const Buffer& name);
    // Reads that zero the first `clear_bytes` of the buffer first, so a failure leaves it empty.
    [[nodiscard]] Status read_record(uint16_t ax, uint16_t bx, Buffer& dest, size_t clear_bytes);
    [[nodiscard]] Status write_record(uint16_t ax, uint16_t bx, uint16_t di, const Buffer& record);
    [[nodiscard]] Status read_option(uint8_t index, uint8_t& value);
    [[nodiscard]] Status write_option(uint8_t index, uint8_t value);
    [[nodiscard]] Status read_system_id(uint16_t& id);
    [[nodiscard]] Status read_tpm(bool& on);
    [[nodiscard]] Status write_tpm(bool on);
    [[nodiscard]] VProAnswer vpro(uint8_t sub_function, uint8_t bh);

  private:
    // A cleared request block for the function. Requests run with the program's DS, except
    // those issued through the segment-carrying form, which enter with ES = DS = 0.
    pc::Regs request(uint16_t ax, bool segment_form = false) const;
    // Issues INT 15h with carry clear.
    void interrupt(pc::Regs& regs);
    // Issues the request; a set carry makes AH the status.
    Status issue(pc::Regs& regs);
    static void point_at(pc::Regs& regs, const Buffer& buffer);

    pc::Pc& pc_;
    DataSegment& data_;
};

// Function codes (AX) and option indexes of the asset interface.
namespace fn {
inline constexpr uint16_t kReadSystemId = 0xE800;
inline constexpr uint16_t kReadSerial = 0xE819;
inline constexpr uint16_t kWriteSerial = 0xE81A;
inline constexpr uint16_t kReadAssetTag = 0xD820;
inline constexpr uint16_t kWriteAssetTag = 0xD821;
inline constexpr uint16_t kReadModel = 0xE830;
inline constexpr uint16_t kOptionByte = 0xE845;
inline constexpr uint16_t kWriteModel = 0xE847;
inline constexpr uint16_t kMbsn = 0xE852;
inline constexpr uint16_t kSku = 0xE853;
inline constexpr uint16_t kVPro = 0xE854;
inline constexpr uint16_t kTpm = 0xEA39;
}  // namespace fn

inline constexpr uint8_t kChannelIndex = 0x9E;
inline constexpr uint8_t kWallpaperIndex = 0x9F;

// VPro sub-functions (BL).
namespace vpro_fn {
inline constexpr uint8_t kStatus = 0;
inline constexpr uint8_t kSet = 1;
inline constexpr uint8_t kLock = 2;
inline constexpr uint8_t kReset = 3;
inline constexpr uint8_t kCommit = 4;
}  // namespace vpro_fn

// The VPro status byte (BH of the status request).
namespace vpro_bits {
inline constexpr uint8_t kStateMask = 0x03;  // 0 disabled, 1 enabled, 3 uncommitted
inline constexpr uint8_t kOverrideEnabled = 0x20;
inline constexpr uint8_t kEngineDisabled = 0x40;
inline constexpr uint8_t kDescriptorLocked = 0x80;
}  // namespace vpro_bits

}  // namespace kaldor
