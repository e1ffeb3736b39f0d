#include "kordu/model_data.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kordu/exit_codes.h"

namespace kordu {

namespace {

constexpr std::array<uint8_t, 8> kHeaderStart = {0x41, 0x21, 0x4B, 0x41, 0x00, 0x02, 0x00, 0x00};
constexpr uint32_t kSizeField = 8;
constexpr uint32_t kHeaderBlock = 18;  // room for the header as the firmware interface sizes it
// The area must lie inside the model data the BIOS delivers and takes back, which ends 16
// bytes before the working buffer does; a signature nearer that end counts as missing.
constexpr uint32_t kSignatureToAreaEnd = ModelData::extention_offset + ModelData::kAreaSize;
constexpr uint32_t kBufferSlack = 16;

}  // namespace

// One model-data service: its AX and BX, and the message when the BIOS refuses it.
struct BiosRequest {
    uint16_t ax;
    uint16_t bx;
    const char* failure;
};

namespace {

constexpr BiosRequest kSizeQuery{0x9610, 0x0098,
                                 "Get working buffer size failed, Error Code %2X !! \n"};
constexpr BiosRequest kRead{0x9610, 0x0298, "Read BIOS ROM Data failed, Error Code %2X !! \n"};
constexpr BiosRequest kUpdate{0x9610, 0x0198, "Update BIOS ROM Data failed, Error Code %2X !! \n"};
constexpr BiosRequest kTvReset{0x9611, 0x0133, "Reset TV format failed, Error Code %2X !! \n"};

void allocation_failed(pc::Pc& pc) {
    pc.print("ERROR: Memory allocation fail!! program exit...\n");
    pc.exit(kExitFailure);
}

}  // namespace

void Show_confidential(pc::Pc& pc) {
    pc.clrscr();
    pc.print(
        " ****************************** OSTREL CONFIDENTIAL *******************************\n");
}

void ModelData::call(const BiosRequest& request) {
    xr_.a.set_x(request.ax);
    xr_.b.set_x(request.bx);
    pc_.int86(0x15, xr_);
    if (xr_.carry) {
        pc_.printf(request.failure, xr_.a.h());
        pc_.exit(kExitFailure);
    }
}

void ModelData::read_rom_size(uint16_t seg, uint16_t off) {
    xr_.c.set_x(seg);
    xr_.d.set_x(off);
    call(kSizeQuery);
}

void ModelData::read_rom_data(uint16_t seg, uint16_t off) {
    xr_.c.set_x(seg);
    xr_.d.set_x(off);
    call(kRead);
}

void ModelData::write_rom_data() {
    xr_.c.set_x(xseg_);
    xr_.d.set_x(xoff_);
    call(kUpdate);
}

// CX:DX still name the working buffer from the preceding model-data call.
void ModelData::Reset_TV_Format() {
    call(kTvReset);
}

void ModelData::set_inverter_signature() {
    pc::Memory& mem = pc_.memory();
    if (buffer_.is_null()) buffer_ = mem.alloc(kHeaderBlock);
    if (buffer_.is_null()) allocation_failed(pc_);
    for (uint32_t i = 0; i < kHeaderSize; ++i) mem.write8(buffer_.linear() + i, 0);
    mem.write(buffer_.linear(), kHeaderStart);
}

void ModelData::initial_configuration() {
    pc::Memory& mem = pc_.memory();
    xseg_ = buffer_.seg;
    xoff_ = buffer_.off;
    read_rom_size(xseg_, 0);
    uint32_t header = buffer_.linear();
    bufsize_ = mem.read8(header + kSizeField) + 256u * mem.read8(header + kSizeField + 1) +
               65536u * mem.read8(header + kSizeField + 2) + 32;
    Show_confidential(pc_);
    // Offsets into the buffer are 16-bit, so it has to fit in one segment.
    if (bufsize_ > kMaxBufferSize) allocation_failed(pc_);
    databuf_ = mem.alloc(bufsize_);
    if (databuf_.is_null()) allocation_failed(pc_);
    // The buffer is kilobytes: cleared in one call and given its header as a whole span.
    const std::span<uint8_t> buffer = mem.view(databuf_, bufsize_);
    std::memset(buffer.data(), 0, buffer.size());
    mem.read(header, buffer.first(kHeaderSize));
    xseg_ = databuf_.seg;
    xoff_ = databuf_.off;
    read_rom_data(xseg_, xoff_);
}

// The first signature that begins from the header's end through kScanLimit, and before the
// buffer's last four bytes, decides: found in one pass, as the scan covers kilobytes.
uint32_t ModelData::Search_Inverter_Signature() const {
    const uint32_t first_unscanned = std::min(bufsize_ - 4, kScanLimit + 1);
    if (kHeaderSize < first_unscanned) {
        const auto scanned = pc_.memory().view({xseg_, xoff_}, first_unscanned + 3);
        const void* hit = ::memmem(scanned.data() + kHeaderSize, scanned.size() - kHeaderSize,
                                   kHeaderStart.data(), 4);
        if (hit) {
            const auto i = static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - scanned.data());
            if (i + kSignatureToAreaEnd <= bufsize_ - kBufferSlack) return i;
        }
    }
    pc_.print("ERROR:Can not find \"A!KA\", program exit...");
    pc_.exit(kExitFailure);
}

void ModelData::initial_action() {
    set_inverter_signature();
    initial_configuration();
    signature_offset_ = Search_Inverter_Signature() + extention_offset;
}

void ModelData::release() {
    if (!databuf_.is_null()) pc_.memory().free(databuf_);
    databuf_ = {};
}

uint32_t ModelData::linear(uint32_t buffer_offset) const {
    return pc::FarPtr{xseg_, static_cast<uint16_t>(xoff_ + buffer_offset)}.linear();
}

uint8_t ModelData::at(uint8_t offset) const {
    return pc_.memory().read8(linear(signature_offset_ + offset));
}

void ModelData::put(uint8_t offset, uint8_t value) {
    pc_.memory().write8(linear(signature_offset_ + offset), value);
}

void ModelData::put(uint8_t offset, std::span<const uint8_t> bytes) {
    for (size_t k = 0; k < bytes.size(); ++k) put(static_cast<uint8_t>(offset + k), bytes[k]);
}

std::array<uint8_t, ModelData::kAreaSize> ModelData::area() const {
    std::array<uint8_t, kAreaSize> bytes;
    for (uint32_t k = 0; k < kAreaSize; ++k) bytes[k] = at(static_cast<uint8_t>(k));
    return bytes;
}

}  // namespace kordu
