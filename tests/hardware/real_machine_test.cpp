#include "hardware/real_machine.h"

#include <gtest/gtest.h>

#include "hardware/store_requests.h"
#include "pc/pc.h"
#include "tesskar/ec_eeprom.h"
#include "tests/hardware/fake_bus.h"
#include "tests/pc/fake_platform.h"

namespace {

using hwtest::FakeBus;

// mov byte es:[di],0EEh / clc / mov ah,0 / retf 2: a service that marks its buffer.
const std::vector<uint8_t> kMarkingService = {0x26, 0xC6, 0x05, 0xEE, 0xF8,
                                              0xB4, 0x00, 0xCA, 0x02, 0x00};

// A real machine over a fake bus whose BIOS is one small service (the marking one unless
// given), traced on a clock that counts its readings.
struct Rig {
    explicit Rig(bool allow_writes, const std::vector<uint8_t>& service = kMarkingService,
                 uint64_t instruction_cap = hardware::BiosCall::kDefaultCap) {
        hardware::LowMemory low{std::vector<uint8_t>(pc::kMemorySize, 0)};
        const uint8_t vector[] = {0x00, 0x10, 0x00, 0xF0};
        std::copy(std::begin(vector), std::end(vector), low.bytes.begin() + 0x15 * 4);
        std::copy(service.begin(), service.end(), low.bytes.begin() + 0xF1000);
        auto owned = std::make_unique<FakeBus>();
        bus = owned.get();
        hardware::MachineOptions options;
        options.allow_writes = allow_writes;
        options.trace = &trace;
        options.instruction_cap = instruction_cap;
        options.clock = [this] { return ticks++; };
        machine = std::make_unique<hardware::RealMachine>(std::move(owned), std::move(low),
                                                          std::move(options));
        pc = std::make_unique<pc::Pc>(*machine, host);
    }
    std::string trace_lines() {
        trace.flush();
        return text.str();
    }

    pc::StringOut text;
    pc::Trace trace{text};
    uint64_t ticks = 0;
    FakeBus* bus = nullptr;
    pctest::FakeHost host;
    std::unique_ptr<hardware::RealMachine> machine;
    std::unique_ptr<pc::Pc> pc;
};

pc::Regs area_write() {
    pc::Regs r;
    r.a.set_x(0x5F04);
    r.b.set_x(0x3000);
    r.c.set_x(0x00FF);
    r.di.e = 0x0010;
    r.es = 0x2000;
    return r;
}

TEST(DryRun, AStoreRequestIsNotSentAndAnsweredAsTheFirmwaresRefusal) {
    Rig rig(false);
    const uint8_t area_start[] = {'S', 'N'};
    rig.pc->memory().write(0x30010, area_start);
    pc::Regs r = area_write();
    rig.pc->int86(0x15, r);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.a.x(), 0x8604);
    EXPECT_EQ(rig.pc->memory().read8(0x20010), 0x00);  // the firmware never ran
    std::string area = "0 data 3000:0010 53 4e";
    for (int i = 2; i < 256; ++i) area += " 00";
    EXPECT_EQ(rig.trace_lines(),
              "0 int 15 AX=5F04 BX=3000 CX=00FF DX=0000 ESI=00000000 EDI=00000010 DS=0000 "
              "ES=2000 -> CF=1 AX=8604 BX=3000 CX=00FF DX=0000 ESI=00000000 EDI=00000010 "
              "DS=0000 ES=2000 not sent\n" +
                  area + "\n");
}

TEST(DryRun, ReadRequestsRunTheFirmwareAndWritesDoWhenAllowed) {
    for (const bool allow : {false, true}) {
        Rig rig(allow);
        pc::Regs read;
        read.a.set_x(0x5F01);
        read.es = 0x2000;
        read.di.e = 0x0020;
        rig.pc->int86(0x15, read);
        EXPECT_FALSE(read.carry);
        EXPECT_EQ(rig.pc->memory().read8(0x20020), 0xEE);
        pc::Regs write = area_write();
        rig.pc->int86(0x15, write);
        EXPECT_EQ(write.carry, !allow);
        EXPECT_EQ(rig.pc->memory().read8(0x20010), allow ? 0xEE : 0x00);
        EXPECT_EQ(rig.trace_lines().find("not sent") != std::string::npos, !allow);
    }
}

struct RequestCase {
    const char* name;
    uint16_t ax, bx;
    bool writes;
};

class Requests : public testing::TestWithParam<RequestCase> {};

// Requests of one function are told apart by their selector; anything not known to read only
// is held.
TEST_P(Requests, AreHeldUnlessTheyOnlyRead) {
    pc::Regs r;
    r.a.set_x(GetParam().ax);
    r.b.set_x(GetParam().bx);
    EXPECT_EQ(hardware::classify_int15(r).writes, GetParam().writes);
}

INSTANTIATE_TEST_SUITE_P(Cases, Requests,
                         testing::Values(RequestCase{"area_read", 0x5F01, 0, false},
                                         RequestCase{"area_write", 0x5F04, 0, true},
                                         RequestCase{"model_size", 0x9610, 0x0098, false},
                                         RequestCase{"model_read", 0x9610, 0x0298, false},
                                         RequestCase{"model_update", 0x9610, 0x0198, true},
                                         RequestCase{"model_other", 0x9610, 0x0099, true},
                                         RequestCase{"tv_reset", 0x9611, 0x0133, true},
                                         RequestCase{"option_read", 0xE845, 0x0000, false},
                                         RequestCase{"option_write_bh_set", 0xE845, 0x0501, true},
                                         RequestCase{"option_read_bh_set", 0xE845, 0x0500, false},
                                         RequestCase{"sku_read", 0xE853, 0x0000, false},
                                         RequestCase{"sku_write", 0xE853, 0x0001, true},
                                         RequestCase{"vpro_status", 0xE854, 0x0000, false},
                                         RequestCase{"vpro_commit", 0xE854, 0x0004, true},
                                         RequestCase{"vpro_unknown", 0xE854, 0x0005, true},
                                         RequestCase{"tpm_read", 0xEA39, 0x0000, false},
                                         RequestCase{"tpm_write", 0xEA39, 0x0101, true},
                                         RequestCase{"unknown_function", 0x1234, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DataCase {
    const char* name;
    uint16_t ax, bx;
    uint16_t seg, off;  // in DS:SI, or CX:DX for the model-data update
    size_t bytes;       // shown
};

class HeldData : public testing::TestWithParam<DataCase> {};

// A held write shows its data: records whole, a name up to its NUL, the model-data buffer as
// long as its header says, nothing past the end of the segment; reads show none.
TEST_P(HeldData, IsTheRequestsOwnBuffer) {
    const DataCase& c = GetParam();
    pc::Memory memory;
    const uint32_t at = pc::FarPtr{c.seg, c.off}.linear();
    for (uint32_t i = 0; i < 0x100; ++i) memory.write8(at + i, static_cast<uint8_t>(i + 1));
    memory.write8(at + 5, 0x00);         // a name ends here
    memory.write32(at + 8, 0x00000020);  // a model-data header: 20h bytes of model data
    pc::Regs r;
    r.a.set_x(c.ax);
    r.b.set_x(c.bx);
    r.ds = r.c.e = c.seg;
    r.si.e = r.d.e = c.off;
    const hardware::RequestData data = hardware::request_data(r, memory);
    EXPECT_EQ(data.bytes.size(), c.bytes);
    if (c.bytes == 0) return;
    EXPECT_EQ(data.at, (pc::FarPtr{c.seg, c.off}));
    EXPECT_EQ(data.bytes[0], 0x01);
    EXPECT_EQ(data.bytes.back(), memory.read8(at + static_cast<uint32_t>(c.bytes) - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldData,
    testing::Values(DataCase{"serial_long_record", 0xE81A, 0, 0x1000, 0x0280, 34},
                    DataCase{"asset_tag_record", 0xD821, 0, 0x1000, 0x0280, 34},
                    DataCase{"sku_short_record", 0xE853, 1, 0x1000, 0x0280, 18},
                    DataCase{"model_name_to_nul", 0xE847, 0, 0x1000, 0x0280, 6},
                    DataCase{"model_data_buffer", 0x9610, 0x0198, 0x2000, 0x0000, 0x40},
                    DataCase{"record_at_segment_end", 0xE81A, 0, 0x1000, 0xFFF0, 16},
                    DataCase{"option_write_in_registers", 0xE845, 0x0101, 0x1000, 0, 0},
                    DataCase{"a_read", 0xE819, 0, 0x1000, 0x0280, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DryRun, TheControllersWriteExchangeIsHeldAndAnsweredNotAccepted) {
    Rig rig(false);
    pc::Pc& pc = *rig.pc;
    pc.outb(0x66, 0x4D);
    EXPECT_EQ(pc.inb(0x66) & 0x02, 0);  // input buffer empty: the bytes may follow
    pc.outb(0x62, 0x10);
    pc.outb(0x62, 0x41);
    EXPECT_EQ(pc.inb(0x66) & 0x01, 1);  // an answer waits
    EXPECT_EQ(pc.inb(0x62), 0xFF);      // neither accepted (00h) nor resend (FEh)
    // The exchange is over: the controller is reached again, its read exchange included.
    pc.outb(0x66, 0x4E);
    pc.outb(0x62, 0x10);
    pc.inb(0x62);
    EXPECT_EQ(rig.bus->log, (std::vector<std::string>{"out8 0066 4e", "out8 0062 10", "in8 0062"}));
    EXPECT_EQ(rig.trace_lines(),
              "0 out 0066 4d not sent\n"
              "1 in 0066 00 not sent\n"
              "2 out 0062 10 not sent\n"
              "3 out 0062 41 not sent\n"
              "4 in 0066 01 not sent\n"
              "5 in 0062 ff not sent\n"
              "6 out 0066 4e\n"
              "7 out 0062 10\n"
              "8 in 0062 ff\n");
}

TEST(DryRun, WithWritesAllowedTheWriteExchangeReachesTheController) {
    Rig rig(true);
    rig.pc->outb(0x66, 0x4D);
    rig.pc->outb(0x62, 0x10);
    rig.pc->outb(0x62, 0x41);
    rig.pc->inb(0x62);
    EXPECT_EQ(rig.bus->log, (std::vector<std::string>{"out8 0066 4d", "out8 0062 10",
                                                      "out8 0062 41", "in8 0062"}));
    EXPECT_EQ(rig.trace_lines().find("not sent"), std::string::npos);
}

// tesskar's own write, as a technician's dry run makes it: nothing reaches the controller
// but the reads, and tesskar reports the byte as not written.
TEST(DryRun, TesskarsByteWriteFailsWithoutTheWriteCommandReachingTheController) {
    Rig rig(false);
    rig.bus->values = {{0x66, 0x00}, {0x64, 0x00}};  // a controller that is idle
    tesskar::ec_limits() = {2, 2, 3, 16, 16, 16, 1, 16, 16};
    tesskar::reset_controller_presence();
    EXPECT_EQ(tesskar::eeprom_write_byte(*rig.pc, 0x10, 0x41), tesskar::kWriteFailed);
    tesskar::ec_limits() = tesskar::kEcLimits;
    EXPECT_EQ(rig.host.console, "\nwrite error status:ffff");
    for (const std::string& access : rig.bus->log) {
        EXPECT_NE(access, "out8 0066 4d");
        EXPECT_NE(access.rfind("out8 0062", 0), 0u) << access;
    }
    EXPECT_NE(rig.trace_lines().find("out 0066 4d not sent\n"), std::string::npos);
}

struct EarlyEndCase {
    const char* name;
    std::vector<uint8_t> service;
    const char* first_line;  // what ended the call, traced before the request's own line
};

class EarlyEnd : public testing::TestWithParam<EarlyEndCase> {};

// A firmware call that never returns, or that would enter system-management mode, is answered
// 86h, and the trace says why before the request's line.
TEST_P(EarlyEnd, IsTracedBeforeTheRefusedAnswer) {
    Rig rig(true, GetParam().service, 1000);
    pc::Regs r;
    r.a.set_x(0xE800);
    rig.pc->int86(0x15, r);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.a.x(), 0x8600);
    EXPECT_EQ(rig.trace_lines(),
              std::string(GetParam().first_line) +
                  "\n0 int 15 AX=E800 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 DS=0000 ES=0000 -> "
                  "CF=1 AX=8600 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 DS=0000 ES=0000\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, EarlyEnd,
                         testing::Values(
                             // wait: in al,64h / test al,1 / jnz wait
                             EarlyEndCase{"runaway",
                                          {0xE4, 0x64, 0xA8, 0x01, 0x75, 0xFA},
                                          "0 int 15 stopped after 1000 instructions"},
                             // mov al,55h / out 0B2h,al / clc / retf 2
                             EarlyEndCase{"smi",
                                          {0xB0, 0x55, 0xE6, 0xB2, 0xF8, 0xCA, 0x02, 0x00},
                                          "0 out 00b2 55 not sent"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DryRun, InterruptMaskingIsTracedAsNotSent) {
    Rig rig(true);
    rig.pc->cli();
    rig.pc->sti();
    EXPECT_EQ(rig.trace_lines(), "0 cli not sent\n1 sti not sent\n");
}

}  // namespace
