#include "dovel/area_access.h"

#include <cstring>

#include "pc/ports.h"

namespace dovel {

namespace {

constexpr uint8_t kBiosVector = 0x15;
constexpr uint16_t kReadByte = 0x5F01;
constexpr uint16_t kWriteArea = 0x5F04;
constexpr uint32_t kPlatformRecord = 0xFFFC0;
constexpr uint32_t kSignatureMask = 0x00FFFFFF;

constexpr uint8_t kTimer2Gate = 0x01;
constexpr uint8_t kSpeakerData = 0x02;
constexpr uint8_t kTimer2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3, binary
constexpr uint16_t kReload = 0x04A9;         // about 1 kHz
constexpr uint16_t kLowPoint = 7;
constexpr uint16_t kDrainPause = 100;

BiosStatus status_of(const pc::Regs& r) {
    return {r.carry, r.a.h()};
}

}  // namespace

std::optional<AreaStore> open_area_store(pc::Pc& pc) {
    const pc::FarPtr image = pc.memory().alloc(kAreaSize);
    const pc::FarPtr work = pc.memory().alloc(kWorkBufferSize);
    if (image.is_null() || work.is_null()) return std::nullopt;
    AreaStore store{pc, image, work};
    // memset, not a fill loop: the fuzz build instruments std::ranges::fill byte by byte.
    std::memset(store.bytes().data(), 0, kAreaSize);
    std::memset(pc.memory().view(work, kWorkBufferSize).data(), 0, kWorkBufferSize);
    return store;
}

uint8_t bios_read_byte(AreaStore& store, uint8_t offset, BiosStatus& status) {
    pc::Regs r;
    r.a.set_x(kReadByte);
    r.d.set_x(offset);
    r.es = store.work.seg;
    r.di.e = store.work.off;
    store.pc.int86(kBiosVector, r);
    status = status_of(r);
    return r.b.l();
}

BiosStatus bios_write_area(AreaStore& store) {
    pc::Regs r;
    r.a.set_x(kWriteArea);
    r.b.set_x(store.image.seg);
    r.di.e = store.image.off;
    r.d.set_x(store.work.seg);
    r.si.e = store.work.off;
    r.c.set_h(0x00);
    r.c.set_l(0xFF);
    store.pc.int86(kBiosVector, r);
    return status_of(r);
}

bool rom_signature_matches(pc::Pc& pc, std::string_view signature) {
    uint32_t wanted = 0;
    for (size_t i = 0; i < 3 && i < signature.size(); ++i)
        wanted |= uint32_t{static_cast<uint8_t>(signature[i])} << (8 * i);
    return (pc.memory().read32(kPlatformRecord) & kSignatureMask) == wanted;
}

void timer_pause(pc::Pc& pc, uint16_t ticks) {
    pc.outb(pc::ports::kSystemControl,
            static_cast<uint8_t>(pc.inb(pc::ports::kSystemControl) | kTimer2Gate));
    pc.outb(pc::ports::kTimerControl, kTimer2SquareWave);
    pc.outb(pc::ports::kTimerChannel2, static_cast<uint8_t>(kReload));
    pc.outb(pc::ports::kTimerChannel2, static_cast<uint8_t>(kReload >> 8));
    // Mode 3 passes its low values twice a period; each pass seen is one tick.
    pc.await_count(pc::ports::kTimerChannel2, kLowPoint, ticks);
    pc.outb(pc::ports::kSystemControl, static_cast<uint8_t>(pc.inb(pc::ports::kSystemControl) &
                                                            ~(kTimer2Gate | kSpeakerData)));
}

void drain_keyboard(pc::Pc& pc) {
    // Console reads go straight to DOS, so no runtime input buffer holds keys besides it.
    while (pc.input_ready()) {
        pc.read_char();
        timer_pause(pc, kDrainPause);
    }
}

std::optional<LoadFailure> load_area_image(AreaStore& store) {
    drain_keyboard(store.pc);
    const std::span<uint8_t> image = store.bytes();
    for (size_t offset = 0; offset < image.size(); ++offset) {
        BiosStatus status;
        const uint8_t value = bios_read_byte(store, static_cast<uint8_t>(offset), status);
        if (status.failed) return LoadFailure{static_cast<uint8_t>(offset), status};
        image[offset] = value;
        drain_keyboard(store.pc);
    }
    drain_keyboard(store.pc);
    return std::nullopt;
}

BiosStatus store_area_image(AreaStore& store) {
    return bios_write_area(store);
}

}  // namespace dovel
