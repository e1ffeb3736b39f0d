// The firmware's area functions on their own: 5F01h answers the stored byte in BL, 5F04h
// stores the range CH..CL of the image at BX:EDI in one write, and both refuse what they
// cannot take.
#include "vnotebook/area_services.h"

#include <gtest/gtest.h>

#include <numeric>

#include "pc/memory.h"
#include "vnotebook/fault_plan.h"
#include "vnotebook/firmware_dispatch.h"
#include "vnotebook/machine.h"

namespace {

using vnotebook::Area;

// Puts requests into registers, sends them through the INT 15h dispatcher and checks carry, AH and
// the stored area. The area starts as a pattern in which each offset holds its own number, so a
// byte read from or written to the wrong place shows up. The helpers default to addresses that are
// accepted, which lets a refusal case spoil one input at a time. Refused and failed requests are
// also checked against a copy of the area taken beforehand.
constexpr pc::FarPtr kImage{0x2000, 0x0010};
constexpr pc::FarPtr kWork{0x3000, 0x0000};

class AreaServices : public ::testing::Test {
  protected:
    AreaServices() : machine(vnotebook::Machine::in_memory("default")) {
        Area pattern;
        std::iota(pattern.begin(), pattern.end(), uint8_t{0});
        machine->write_area(0, pattern);
    }

    pc::Regs call(pc::Regs r) {
        // Built anew for each call, so a fault set on the machine just before a call takes effect
        // in it.
        vnotebook::FaultPlan plan(*machine);
        vnotebook::ServiceContext ctx{*machine, memory};
        // A null answer is a failure here, since carry and AH are meaningful only if a function
        // took the request. EXPECT is used because ASSERT cannot stand in a function that returns
        // a value.
        EXPECT_NE(vnotebook::dispatch_int15(ctx, plan, r), nullptr);
        return r;
    }
    pc::Regs read(uint16_t offset, pc::FarPtr work = kWork, uint32_t edi_high = 0) {
        pc::Regs r;
        r.a.set_x(vnotebook::kAreaReadByte);
        r.d.set_x(offset);
        r.es = work.seg;
        // The high half is added by OR and leaves the 16-bit offset alone, so a case can make EDI
        // too large without moving DI.
        r.di.e = work.off | edi_high;
        return call(r);
    }
    pc::Regs write(uint8_t first, uint8_t last, pc::FarPtr image = kImage, pc::FarPtr work = kWork,
                   uint32_t edi_high = 0) {
        pc::Regs r;
        r.a.set_x(vnotebook::kAreaWrite);
        r.b.set_x(image.seg);
        r.di.e = image.off | edi_high;
        // The work buffer goes in DX:SI here, because BX:EDI holds the image; a read passes its
        // work buffer in ES:DI.
        r.d.set_x(work.seg);
        r.si.e = work.off;
        r.c.set_h(first);
        r.c.set_l(last);
        return call(r);
    }
    void fill_image(uint8_t value) {
        std::vector<uint8_t> bytes(256, value);
        memory.write(kImage.linear(), bytes);
    }

    std::unique_ptr<vnotebook::Machine> machine;
    pc::Memory memory;
};

TEST_F(AreaServices, ReadAnswersTheStoredByteInBl) {
    for (uint16_t offset : {0x00, 0x41, 0xFF}) {
        const pc::Regs r = read(offset);
        EXPECT_FALSE(r.carry);
        EXPECT_EQ(r.a.h(), 0x00);
        // By the starting pattern the expected value is the offset itself.
        EXPECT_EQ(r.b.l(), offset);
    }
}

TEST_F(AreaServices, WriteStoresOnlyTheRangeFromTheImage) {
    fill_image(0xEE);
    const pc::Regs r = write(0x10, 0x1F);
    EXPECT_FALSE(r.carry);
    const Area area = machine->area();
    // Both ends belong to the range: 10h and 1Fh change, 0Fh and 20h keep their pattern.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(area[i], i >= 0x10 && i <= 0x1F ? 0xEE : i) << "offset " << i;
}

TEST_F(AreaServices, WriteOfTheWholeRangeReplacesTheArea) {
    fill_image(0x5A);
    EXPECT_FALSE(write(0x00, 0xFF).carry);
    Area expected;
    expected.fill(0x5A);
    EXPECT_EQ(machine->area(), expected);
}

TEST_F(AreaServices, BadRequestsAreRefusedAndChangeNothing) {
    fill_image(0xEE);
    const Area before = machine->area();
    // The requests run while this table is being filled, in the order listed, so the comparison
    // after the loop covers them together. 100h is the first offset past the area. FFFF:0000 is
    // linear FFFF0h, which leaves only 16 bytes below 1 MiB.
    struct Case {
        const char* what;
        pc::Regs answer;
        uint8_t code;
    } cases[] = {
        {"read offset above FFh", read(0x100), vnotebook::kAreaBadOffset},
        {"read with EDI above FFFFh", read(0x10, kWork, 0x10000), vnotebook::kAreaBadBuffer},
        {"read with a work buffer past 1 MiB", read(0x10, {0xFFFF, 0x0000}),
         vnotebook::kAreaBadBuffer},
        {"write with CH above CL", write(0x20, 0x1F), vnotebook::kAreaBadOffset},
        {"write with EDI above FFFFh", write(0, 0xFF, kImage, kWork, 0x10000),
         vnotebook::kAreaBadBuffer},
        {"write with an image past 1 MiB", write(0, 0xFF, {0xFFFF, 0x0000}),
         vnotebook::kAreaBadBuffer},
        {"write with a work buffer past 1 MiB", write(0, 0xFF, kImage, {0xFFFF, 0x0000}),
         vnotebook::kAreaBadBuffer},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.answer.carry) << c.what;
        EXPECT_EQ(c.answer.a.h(), c.code) << c.what;
    }
    EXPECT_EQ(machine->area(), before);
}

TEST_F(AreaServices, InjectedFailuresAnswerCarryAndTheirCode) {
    // The key ends in the function number and the value is the hex code expected in AH.
    machine->set("fail.5F04", "84");
    machine->set("fail.5F01", "85");
    fill_image(0xEE);
    const Area before = machine->area();
    const pc::Regs w = write(0, 0xFF);
    EXPECT_TRUE(w.carry);
    EXPECT_EQ(w.a.h(), 0x84);
    const pc::Regs r = read(0x10);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.a.h(), 0x85);
    EXPECT_EQ(machine->area(), before);
}

}  // namespace
