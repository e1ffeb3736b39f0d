// The firmware's model-data services, called as a program calls them: INT 15h with a block
// in conventional memory addressed by CX:DX.
#include "vnotebook/model_data_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "tests/support/rig.h"

namespace {

using rig::body;
using rig::body_entry;

// The first four bytes are those of kSignature, the same mark signatures_in looks for in the data.
// The request header occupies the first 16 bytes of a block, so the bytes from offset 8 on stay
// zero until the firmware fills them.
constexpr std::array<uint8_t, 8> kHeader = {0x41, 0x21, 0x4B, 0x41, 0x00, 0x02, 0x00, 0x00};
constexpr std::array<uint8_t, 4> kSignature = {0x41, 0x21, 0x4B, 0x41};

// A block of `size` bytes in conventional memory beginning with the request header, and the
// calls made on it.
struct Block {
    pc::Pc& pc;
    pc::FarPtr at;

    // Every byte is zeroed before the header goes in, so what a test later finds was put there by
    // the call or by the test. With with_header false the block stays all zero, which is how the
    // refusal cases present a block the firmware does not recognise.
    Block(pc::Pc& p, size_t size, bool with_header = true) : pc(p), at(p.memory().alloc(size)) {
        for (size_t i = 0; i < size; ++i) pc.memory().write8(at.linear() + i, 0);
        if (with_header) pc.memory().write(at.linear(), kHeader);
    }
    pc::Regs call(uint16_t ax, uint16_t bx) {
        pc::Regs r;
        r.a.set_x(ax);
        r.b.set_x(bx);
        r.c.set_x(at.seg);
        r.d.set_x(at.off);
        pc.int86(0x15, r);
        return r;
    }
    // Model data begins 16 bytes into the block, behind the header, and offsets here and in put
    // count from there. Neither checks against the allocated size, so n must stay within the size
    // given to the constructor less 16.
    std::vector<uint8_t> data(size_t n) {
        std::vector<uint8_t> d(n);
        pc.memory().read(at.linear() + 16, d);
        return d;
    }
    void put(size_t data_offset, std::span<const uint8_t> bytes) {
        pc.memory().write(at.linear() + 16 + data_offset, bytes);
    }
};

std::vector<size_t> signatures_in(const std::vector<uint8_t>& d) {
    std::vector<size_t> at;
    // Adding to i rather than subtracting from the size keeps the unsigned arithmetic from
    // wrapping: a vector of three bytes gives 4 <= 3 and no match, where size() - 4 would be a
    // huge number.
    for (size_t i = 0; i + 4 <= d.size(); ++i) {
        if (std::equal(kSignature.begin(), kSignature.end(), d.begin() + i)) at.push_back(i);
    }
    return at;
}

// What a model-data read (9610h, 0298h) leaves in a block with room bytes for the data, past
// ones set first (a byte the read must not reach shows through).
std::vector<uint8_t> read_model_data(rig::Rig& r, size_t room,
                                     std::vector<std::pair<size_t, uint8_t>> past = {}) {
    std::vector<uint8_t> d;
    // The lambda captures this function's locals by reference, so r.run must call it through
    // body_entry before the function returns. The tests below hand their code to the machine in
    // the same way.
    body = [&](pc::Pc& pc) {
        Block b(pc, 16 + room);
        for (const auto& [at, value] : past) b.put(at, std::array<uint8_t, 1>{value});
        // A failed ASSERT leaves only this lambda, not the test that called the helper. The
        // returned vector is then empty, which is why some callers assert its size before
        // indexing.
        ASSERT_FALSE(b.call(0x9610, 0x0298).carry);
        d = b.data(room);
    };
    r.run(body_entry, "t");
    return d;
}

TEST(ModelDataServices, SizeQueryFillsTheHeaderSizeField) {
    rig::Rig r;
    // Sizes are given in hexadecimal and stored low byte first: 12345h must show as 45 23 01 00 at
    // offsets 8 to 11. A 16-byte block is enough, as the query writes no data behind the header.
    r.set("model.size", "12345");
    pc::Regs out;
    std::array<uint8_t, 16> header{};
    body = [&](pc::Pc& pc) {
        Block b(pc, 16);
        out = b.call(0x9610, 0x0098);
        pc.memory().read(b.at.linear(), header);
    };
    r.run(body_entry, "t");
    EXPECT_FALSE(out.carry);
    EXPECT_EQ(header[8], 0x45);
    EXPECT_EQ(header[9], 0x23);
    EXPECT_EQ(header[10], 0x01);
    EXPECT_EQ(header[11], 0x00);
}

TEST(ModelDataServices, ReadPlacesSignatureAndAreaBehindTheLowestSignature) {
    rig::Rig r;
    r.set("model.size", "1000");
    // The list is deliberately out of order. Both signatures must appear, but the area goes 100h
    // past the lowest, 400h, and so is looked for at 500h rather than at A00h or behind the one
    // listed first.
    r.set("model.signature", "900,400");
    const std::vector<uint8_t> d = read_model_data(r, 0x1000);
    EXPECT_EQ(signatures_in(d), (std::vector<size_t>{0x400, 0x900}));
    auto area = r.machine().area();
    EXPECT_TRUE(std::equal(area.begin(), area.end(), d.begin() + 0x500));
}

TEST(ModelDataServices, NoSignatureMeansNoAreaAndNoSignatureBytes) {
    rig::Rig r;
    r.set("model.signature", "none");
    EXPECT_TRUE(signatures_in(read_model_data(r, 0x2000)).empty());
}

// Content never stored rises by 7 from 03h byte after byte, through the last byte of a size
// that is no multiple of the pattern's 256-byte period.
TEST(ModelDataServices, NeverStoredContentIsTheRisingPatternThroughItsLastByte) {
    rig::Rig r;
    r.set("model.size", "1F3");
    r.set("model.signature", "none");
    // The room is one byte more than the model data. The pattern would put A8h at 1F3h (3 + 7 *
    // 499, modulo 256), so a surviving EEh proves that the read stopped in time.
    const std::vector<uint8_t> d = read_model_data(r, 0x1F4, {{0x1F3, 0xEE}});
    ASSERT_EQ(d.size(), 0x1F4u);
    EXPECT_EQ(d[0], 0x03);
    // The cast brings the int sum back to a byte: after FFh at index 36 comes 06h, not 106h.
    for (size_t i = 1; i < 0x1F3; ++i) EXPECT_EQ(d[i], uint8_t(d[i - 1] + 7)) << i;
    EXPECT_EQ(d[0x1F3], 0xEE);  // the block past the model data is not written
}

// An image made into a buffer that held another is that image alone, whether the buffer was
// longer or shorter, and whether the content is stored or the pattern.
TEST(ModelDataServices, AnImageIntoAReusedBufferKeepsNothingOfTheOneBefore) {
    // The sizes go down and up again, and stored content alternates with the pattern. The
    // signatures also vary where the area ends: 1E00h puts it at 1F00h, ending exactly at 2000h,
    // while 10h puts it at 110h, where a size of 1F3h cuts it short.
    const struct {
        const char* size;
        const char* signature;
        size_t stored;  // bytes of 5Ah stored as the content, 0 for none
    } images[] = {
        {"3000", "400", 0x3000},  {"800", "none", 0},     {"1F3", "10", 0},
        {"2000", "1E00", 0x2000}, {"100", "none", 0x100}, {"2000", "none", 0},
    };
    // All three properties are set for each image, because the reused machine still has those of
    // the image before. An empty blob is how stored content is taken away again.
    const auto give = [](vnotebook::Machine& m, const auto& image) {
        m.set("model.size", image.size);
        m.set("model.signature", image.signature);
        m.set_blob("model", std::vector<uint8_t>(image.stored, 0x5A));
    };
    auto machine = vnotebook::Machine::in_memory();
    std::vector<uint8_t> buffer;
    for (const auto& image : images) {
        SCOPED_TRACE(image.size);
        give(*machine, image);
        vnotebook::model_data_image(*machine, buffer);
        auto fresh = vnotebook::Machine::in_memory();
        give(*fresh, image);
        // Comparing whole vectors checks the length as well as the bytes, so a buffer left too
        // long after a shrink fails here too.
        EXPECT_EQ(buffer, vnotebook::model_data_image(*fresh));
    }
}

TEST(ModelDataServices, UpdateStoresTheAreaAndKeepsTheRestAcrossRuns) {
    rig::Rig r;
    r.set("model.size", "800");
    r.set("model.signature", "100");
    const std::array<uint8_t, 3> area_bytes = {0xAA, 0xBB, 0xCC};
    const std::array<uint8_t, 2> other = {0x11, 0x22};
    body = [&](pc::Pc& pc) {
        Block b(pc, 16 + 0x800);
        ASSERT_FALSE(b.call(0x9610, 0x0298).carry);
        // With the signature at 100h the area starts at 200h, so these bytes land on area offsets
        // 10h to 12h. The bytes at 700h lie outside the area and have to come back from the stored
        // model data instead.
        b.put(0x200 + 0x10, area_bytes);
        b.put(0x700, other);
        b.put(0x100, std::array<uint8_t, 4>{});  // the caller spoils the signature
        ASSERT_FALSE(b.call(0x9610, 0x0198).carry);
    };
    r.run(body_entry, "t");
    auto area = r.machine().area();
    EXPECT_EQ(area[0x10], 0xAA);
    EXPECT_EQ(area[0x12], 0xCC);

    std::vector<uint8_t> d = read_model_data(r, 0x800);
    ASSERT_EQ(d.size(), 0x800u);
    EXPECT_EQ(d[0x700], 0x11);
    EXPECT_EQ(d[0x701], 0x22);
    EXPECT_EQ(signatures_in(d), (std::vector<size_t>{0x100}));  // the firmware's own

    // Moving the signature later leaves no stale copy behind.
    r.set("model.signature", "300");
    // The signature is now at 300h and the area at 400h. Finding 300h alone shows that the update
    // did not keep the signature at 100h as ordinary content, while the byte at 700h is unaffected
    // by the move.
    d = read_model_data(r, 0x800);
    ASSERT_EQ(d.size(), 0x800u);
    EXPECT_EQ(signatures_in(d), (std::vector<size_t>{0x300}));
    EXPECT_EQ(d[0x700], 0x11);
}

TEST(ModelDataServices, AreaReachingPastTheModelDataShowsOnlyItsFirstPart) {
    rig::Rig r;
    r.set("model.size", "480");
    r.set("model.signature", "300");  // area at 400h, only 80h bytes of it inside
    std::vector<uint8_t> d;
    body = [&](pc::Pc& pc) {
        Block b(pc, 16 + 0x480);
        ASSERT_FALSE(b.call(0x9610, 0x0298).carry);
        std::vector<uint8_t> ff(0x80, 0xFF);
        // The block ends at 480h, so the update can supply only area bytes 00h to 7Fh. The upper
        // half must keep what it held before the run, not be cleared or filled from memory behind
        // the block.
        b.put(0x400, ff);
        ASSERT_FALSE(b.call(0x9610, 0x0198).carry);
        d = b.data(0x480);
    };
    auto before = r.machine().area();
    r.run(body_entry, "t");
    auto after = r.machine().area();
    for (int k = 0; k < 0x80; ++k) EXPECT_EQ(after[k], 0xFF) << k;
    EXPECT_TRUE(std::equal(after.begin() + 0x80, after.end(), before.begin() + 0x80));
}

// One request the firmware must turn down, with ah the code expected in AH: 01h where the block
// has no header, 86h where BX selects no service of the function.
struct Refusal {
    const char* name;
    uint16_t ax, bx;
    bool with_header;
    uint8_t ah;
};

class ModelDataRefusals : public testing::TestWithParam<Refusal> {};

// The area and the reset counter are the two pieces of machine state these requests could alter,
// so both are compared with their values before the run. The counter of a fresh machine reads "0".
TEST_P(ModelDataRefusals, SetCarryWithTheCodeAndChangeNothing) {
    const Refusal& c = GetParam();
    rig::Rig r;
    pc::Regs out;
    body = [&](pc::Pc& pc) {
        Block b(pc, 16 + 0x2000, c.with_header);
        if (c.with_header && c.bx == 0x0198) b.put(0x500, std::vector<uint8_t>(256, 0xEE));
        out = b.call(c.ax, c.bx);
    };
    auto before = r.machine().area();
    r.run(body_entry, "t");
    EXPECT_TRUE(out.carry);
    EXPECT_EQ(out.a.h(), c.ah);
    EXPECT_EQ(r.machine().area(), before);
    EXPECT_EQ(r.machine().get("model.tv_resets"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ModelDataRefusals,
    testing::Values(Refusal{"size_without_header", 0x9610, 0x0098, false, 0x01},
                    Refusal{"read_without_header", 0x9610, 0x0298, false, 0x01},
                    Refusal{"update_without_header", 0x9610, 0x0198, false, 0x01},
                    Refusal{"unknown_selector", 0x9610, 0x0099, true, 0x86},
                    Refusal{"tv_reset_wrong_bx", 0x9611, 0x0134, true, 0x86},
                    Refusal{"tv_reset_without_block", 0x9611, 0x0133, false, 0x01}),
    [](const auto& info) { return std::string(info.param.name); });

// The fault text is the part of the property name after "fail.", and ax and bx form the request
// that it must hit.
struct Injected {
    const char* fault;
    uint16_t ax, bx;
};

class ModelDataFaults : public testing::TestWithParam<Injected> {};

TEST_P(ModelDataFaults, FailOnDemandWithoutEffect) {
    const Injected& c = GetParam();
    rig::Rig r;
    // A5h differs from both codes that ModelDataRefusals expects, so finding it in AH shows that
    // the injected failure answered. The block carries a valid header, leaving the service no
    // reason of its own to refuse with 01h.
    r.set(std::string("fail.") + c.fault, "A5");
    pc::Regs out;
    body = [&](pc::Pc& pc) {
        Block b(pc, 16 + 0x2000);
        b.put(0x500, std::vector<uint8_t>(256, 0xEE));
        out = b.call(c.ax, c.bx);
    };
    auto before = r.machine().area();
    r.run(body_entry, "t");
    EXPECT_TRUE(out.carry);
    EXPECT_EQ(out.a.h(), 0xA5);
    EXPECT_EQ(r.machine().area(), before);
    EXPECT_EQ(r.machine().get("model.tv_resets"), "0");
}

INSTANTIATE_TEST_SUITE_P(Requests, ModelDataFaults,
                         testing::Values(Injected{"9610.0098", 0x9610, 0x0098},
                                         Injected{"9610.0298", 0x9610, 0x0298},
                                         Injected{"9610.0198", 0x9610, 0x0198},
                                         Injected{"9611", 0x9611, 0x0133}),
                         [](const auto& info) {
                             std::string n = info.param.fault;
                             // Test names may hold only letters, digits and underscores, so
                             // "9610.0098" becomes "9610_0098".
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

TEST(ModelDataServices, TvFormatResetCountsOnTheMachine) {
    rig::Rig r;
    body = [&](pc::Pc& pc) {
        Block b(pc, 16);
        for (int i = 0; i < 17; ++i) ASSERT_FALSE(b.call(0x9611, 0x0133).carry);
    };
    r.run(body_entry, "t");
    // The counter is kept as hexadecimal text: 17 resets read back as "11".
    EXPECT_EQ(r.machine().get("model.tv_resets"), "11");
}

TEST(ModelDataServices, BlockRunningPastMemoryIsRefused) {
    rig::Rig r;
    pc::Regs out;
    body = [&](pc::Pc& pc) {
        pc::Regs q;
        q.a.set_x(0x9610);
        q.b.set_x(0x0298);
        // Block is not used here because it could only give an address inside allocated memory.
        // FFFFh:0000h is linear FFFF0h, 16 bytes below 1 MiB, so the header would just fit and the
        // data behind it would not.
        q.c.set_x(0xFFFF);
        q.d.set_x(0x0000);
        pc.int86(0x15, q);
        out = q;
    };
    r.run(body_entry, "t");
    EXPECT_TRUE(out.carry);
    EXPECT_EQ(out.a.h(), vnotebook::kModelOutOfMemory);
}

TEST(ModelDataServices, PropertiesValidateGeometry) {
    rig::Rig r;
    // The largest size is six hexadecimal digits, FFFFFFh; one more is refused. A 0x prefix is
    // accepted, while empty text is an error and does not mean zero.
    for (const char* good : {"0", "FFFFFF", "0x2000"}) EXPECT_NO_THROW(r.set("model.size", good));
    for (const char* bad : {"", "1000000", "12G"}) {
        EXPECT_THROW(r.set("model.size", bad), vnotebook::BadInput) << bad;
    }
    // Signature offsets may come in any order, and "none" is the way to have no signature. An
    // empty list, a trailing comma or another separator throws when the property is set, before
    // any request is made.
    for (const char* good : {"none", "400", "10,7FF0,400"}) {
        EXPECT_NO_THROW(r.set("model.signature", good)) << good;
    }
    for (const char* bad : {"", "400,", "x", "400;500"}) {
        EXPECT_THROW(r.set("model.signature", bad), vnotebook::BadInput) << bad;
    }
}

}  // namespace
