// The firmware's asset functions answered directly through the INT 15h dispatcher: the
// register contract, the record checks, the guard words, the VPro states and the faults.
#include "vnotebook/asset_services.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kaldor/settings.h"
#include "pc/memory.h"
#include "vnotebook/fault_plan.h"
#include "vnotebook/firmware.h"
#include "vnotebook/firmware_dispatch.h"

namespace {

using vnotebook::kAssetBadGuard;
using vnotebook::kAssetBadRecord;

// Sends requests to the asset functions through the INT 15h dispatcher, with a caller's buffer at
// DS:SI, and compares registers, buffer bytes and machine properties with what is expected. Text
// records carry a length, characters and a checksum; some writes also need a guard word in a
// register. The machine, its memory and the fault plan last for a whole test, so later calls see
// what earlier ones stored. Properties that set faults must therefore be in place before a test's
// first call, while other properties can change between calls.
constexpr uint16_t kGuard = kaldor::settings::kTagWriteGuard;
constexpr uint16_t kTpmGuard = kaldor::settings::kTpmGuard;

// The checksum is the 8-bit sum of the length byte and the characters. For ABC it is 3 + 41h + 42h
// + 43h = C9h. The bytes between text and checksum stay zero and do not alter the sum. The text
// must end before checksum_at, or the checksum would overwrite a character.
std::vector<uint8_t> record(std::string_view text, size_t size, size_t checksum_at) {
    std::vector<uint8_t> r(size, 0);
    r[0] = static_cast<uint8_t>(text.size());
    uint8_t sum = r[0];
    for (size_t i = 0; i < text.size(); ++i) {
        r[1 + i] = static_cast<uint8_t>(text[i]);
        sum = static_cast<uint8_t>(sum + r[1 + i]);
    }
    r[checksum_at] = sum;
    return r;
}
std::vector<uint8_t> long_record(std::string_view t) {
    return record(t, 34, 33);
}

class Firmware : public ::testing::Test {
  protected:
    // One run of the firmware: the fault plan is read at the first request.
    pc::Regs call(uint16_t ax, const std::function<void(pc::Regs&)>& inputs = {}) {
        // Kept for the rest of the test, since a fault limited to a number of times has to count
        // across calls. Building it here rather than in the constructor lets the test body set its
        // faults first.
        if (!faults_) faults_.emplace(*machine_);
        vnotebook::ServiceContext ctx{*machine_, memory_};
        pc::Regs r;
        r.a.set_x(ax);
        r.ds = buffer_.seg;
        r.si.set_x(buffer_.off);
        // Runs after the defaults, so a test may replace any register, DS:SI included.
        if (inputs) inputs(r);
        EXPECT_NE(vnotebook::dispatch_int15(ctx, *faults_, r), nullptr);
        return r;
    }
    void put(const std::vector<uint8_t>& bytes) {
        memory_.write(buffer_.linear(), std::span<const uint8_t>(bytes));
    }
    std::vector<uint8_t> got(size_t n) const {
        std::vector<uint8_t> out(n);
        memory_.read(buffer_.linear(), out);
        return out;
    }
    std::string get(std::string_view key) const { return machine_->get(key); }
    void set(std::string_view key, std::string_view value) { machine_->set(key, value); }

    std::unique_ptr<vnotebook::Machine> machine_ = vnotebook::Machine::in_memory();
    pc::Memory memory_;
    // Must be declared after memory_, because members are initialised in order and this one
    // allocates from it.
    pc::FarPtr buffer_ = memory_.alloc(640);
    std::optional<vnotebook::FaultPlan> faults_;
};

::testing::AssertionResult refused(const pc::Regs& r, uint8_t code) {
    // Both carry and the code must match; a right AH without carry is still a failure.
    if (r.carry && r.a.h() == code) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "carry " << r.carry << ", AH " << std::hex
                                         << unsigned{r.a.h()} << ", wanted " << unsigned{code};
}

struct RecordRead {
    uint16_t ax;
    uint16_t bx;
    const char* key;
};

// Every record read answers in the long layout: length, characters, zeros, checksum at 33.
TEST_F(Firmware, RecordReadsAnswerTheLongLayout) {
    for (RecordRead c : {RecordRead{0xE819, 0, "asset.serial"}, RecordRead{0xD820, 0, "asset.tag"},
                         RecordRead{0xE852, 0, "asset.mbsn"}, RecordRead{0xE853, 0, "asset.sku"}}) {
        SCOPED_TRACE(c.key);
        set(c.key, "abc");
        // The EEh fill proves that the zeros between text and checksum are written by the firmware
        // and not just left over.
        put(std::vector<uint8_t>(640, 0xEE));
        pc::Regs r = call(c.ax, [&](pc::Regs& in) { in.b.set_x(c.bx); });
        EXPECT_FALSE(r.carry);
        std::vector<uint8_t> want = long_record("abc");
        want.push_back(0xEE);  // nothing beyond the record is touched
        EXPECT_EQ(got(35), want);
    }
}

struct RecordWrite {
    const char* name;
    uint16_t ax;
    // Tells read from write where both share a function number: E852h and E853h read with 0 and
    // write with 1.
    uint16_t bx;
    bool guarded;
    const char* key;
    size_t size;
    // The size less the length byte and the checksum: 34 - 2 = 32 and 18 - 2 = 16.
    size_t capacity;
};
// The sku and mbsn writes take 18-byte records, although reads of the same two values answer in 34
// bytes.
constexpr RecordWrite kWrites[] = {
    {"serial", 0xE81A, 0, true, "asset.serial", 34, 32},
    {"asset tag", 0xD821, 0, true, "asset.tag", 34, 32},
    {"sku", 0xE853, 1, false, "asset.sku", 18, 16},
    {"mbsn", 0xE852, 1, false, "asset.mbsn", 18, 16},
};

TEST_F(Firmware, RecordWritesCheckLengthChecksumAndGuard) {
    for (const RecordWrite& c : kWrites) {
        SCOPED_TRACE(c.name);
        auto send = [&](const std::vector<uint8_t>& rec, uint16_t guard) {
            put(rec);
            return call(c.ax, [&](pc::Regs& in) {
                in.b.set_x(c.bx);
                in.di.set_x(guard);
            });
        };
        auto good = record("A1-B", c.size, c.size - 1);
        EXPECT_FALSE(send(good, kGuard).carry);
        EXPECT_EQ(get(c.key), "A1-B");

        auto bad_sum = good;
        // Flipping one bit is sure to make the checksum wrong while length and text stay good.
        bad_sum[c.size - 1] ^= 1;
        EXPECT_TRUE(refused(send(bad_sum, kGuard), kAssetBadRecord));

        std::string full(c.capacity, 'X');
        // A text of full capacity is accepted, and it is also the value that the refused writes
        // after it must leave in place.
        EXPECT_FALSE(send(record(full, c.size, c.size - 1), kGuard).carry);
        EXPECT_EQ(get(c.key), full);
        auto too_long = record(full, c.size, c.size - 1);
        too_long[0] = static_cast<uint8_t>(c.capacity + 1);
        EXPECT_TRUE(refused(send(too_long, kGuard), kAssetBadRecord));

        // The checksum is right for this text, so only the control character can cause the
        // refusal.
        auto control = record("A\x01", c.size, c.size - 1);
        EXPECT_TRUE(refused(send(control, kGuard), kAssetBadRecord));

        if (c.guarded) {
            auto guarded = record("NEW", c.size, c.size - 1);
            // The record is good, so the refusal comes from the guard word alone.
            EXPECT_TRUE(refused(send(guarded, 0x1234), kAssetBadGuard));
        }
        EXPECT_EQ(get(c.key), full) << "a refused write keeps the value";
    }
}

TEST_F(Firmware, ShortLayoutSerialFirmwareTakesTheChecksumAtSeventeen) {
    set("asset.serial_layout", "short");
    // With three characters byte 17 of the long record is zero, not the sum C9h, so firmware that
    // looks there refuses it. Copying the checksum from 33 to 17 makes the same record acceptable.
    put(long_record("ABC"));
    EXPECT_TRUE(refused(call(0xE81A, [](pc::Regs& r) { r.di.set_x(kGuard); }), kAssetBadRecord));
    auto fallback = long_record("ABC");
    fallback[17] = fallback[33];
    put(fallback);
    EXPECT_FALSE(call(0xE81A, [](pc::Regs& r) { r.di.set_x(kGuard); }).carry);
    EXPECT_EQ(get("asset.serial"), "ABC");
}

TEST_F(Firmware, ModelNameIsReadFromFirmwareMemoryAndWrittenFromTheCaller) {
    pc::Regs r = call(0xE830);
    ASSERT_FALSE(r.carry);
    // The read answers with a far pointer in ES:DI and does not fill the caller's buffer.
    uint32_t at = pc::FarPtr{r.es, r.di.x()}.linear();
    EXPECT_GE(at, pc::kRomBase) << "the name lies in memory the program cannot write";
    std::string name;
    for (uint8_t c; (c = memory_.read8(at + name.size())) != 0;) name.push_back(char(c));
    EXPECT_EQ(name, "Lumara 3100");

    std::string longer = "Lumara 3100 Pro Edition";
    std::vector<uint8_t> bytes(longer.begin(), longer.end());
    // The model name travels as plain text ended by a NUL, with no length byte or checksum, so the
    // end must be added by hand.
    bytes.push_back(0);
    put(bytes);
    EXPECT_FALSE(call(0xE847).carry);
    EXPECT_EQ(get("asset.model"), longer);

    put(std::vector<uint8_t>(640, 'A'));  // no terminating NUL within the buffer
    EXPECT_TRUE(refused(call(0xE847), kAssetBadRecord));
    EXPECT_EQ(get("asset.model"), longer);
}

TEST_F(Firmware, OptionBytesByIndex) {
    // BL 0 reads and 1 writes, CX picks the option, and BH carries the value in either direction.
    auto option = [&](uint8_t bl, uint16_t cx, uint8_t bh = 0) {
        return call(0xE845, [&](pc::Regs& r) {
            r.b.set_l(bl);
            r.b.set_h(bh);
            r.c.set_x(cx);
        });
    };
    EXPECT_FALSE(option(1, 0x9E, 0x03).carry);
    EXPECT_FALSE(option(1, 0x9F, 0xFE).carry);
    EXPECT_EQ(get("asset.channel"), "03");
    EXPECT_EQ(get("asset.wallpaper"), "FE");
    EXPECT_EQ(option(0, 0x9E).b.h(), 0x03);
    EXPECT_EQ(option(0, 0x9F).b.h(), 0xFE);
    // 9Dh and A0h lie just outside the two known indexes. 019Eh has a known low byte, so its
    // refusal shows that the whole of CX is compared.
    for (uint16_t cx : {0x009D, 0x019E, 0x00A0}) EXPECT_TRUE(refused(option(0, cx), 0x86));
    EXPECT_TRUE(refused(option(2, 0x9E), 0x86));
}

TEST_F(Firmware, SystemIdInBx) {
    EXPECT_EQ(call(0xE800).b.x(), 0x30A);
    set("asset.system_id", "0xbeef");
    // The property is text; it is read as hex, with the prefix and lower-case digits accepted.
    EXPECT_EQ(call(0xE800).b.x(), 0xBEEF);
}

TEST_F(Firmware, TpmRequestsCarryTheSignature) {
    // BL 0 asks for the state, answered in BL, and BL 1 sets it from BH. DX carries the guard
    // word.
    auto tpm = [&](uint8_t bl, uint8_t bh, uint16_t dx = kTpmGuard) {
        return call(0xEA39, [&](pc::Regs& r) {
            r.b.set_l(bl);
            r.b.set_h(bh);
            r.d.set_x(dx);
        });
    };
    EXPECT_EQ(tpm(0, 0).b.l(), 0);
    EXPECT_FALSE(tpm(1, 1).carry);
    EXPECT_EQ(get("asset.tpm"), "on");
    EXPECT_EQ(tpm(0, 0).b.l(), 1);
    EXPECT_TRUE(refused(tpm(1, 0, 0x0000), kAssetBadGuard));
    // Asking for the state needs the guard word too, not only changing it.
    EXPECT_TRUE(refused(tpm(0, 0, kTpmGuard + 1), kAssetBadGuard));
    EXPECT_EQ(get("asset.tpm"), "on");
    // With a good guard word, a BH that is neither 0 nor 1 gets 86h and not the guard code.
    EXPECT_TRUE(refused(tpm(1, 2), 0x86));
    EXPECT_FALSE(tpm(1, 0).carry);
    EXPECT_EQ(get("asset.tpm"), "off");
}

// The words are the machine's: one with other words takes those and refuses kaldor's.
TEST_F(Firmware, GuardWordsAreTheMachines) {
    set("asset.write_guard", "0x1234");
    set("asset.tpm_guard", "ABCD");
    struct Guarded {
        uint16_t ax;
        bool in_dx;  // else in DI
        uint16_t kaldor_word, machine_word;
        const char* key;
        const char* taken;
    };
    for (const Guarded& g : {Guarded{0xE81A, false, kGuard, 0x1234, "asset.serial", "NEW"},
                             Guarded{0xD821, false, kGuard, 0x1234, "asset.tag", "NEW"},
                             Guarded{0xEA39, true, kTpmGuard, 0xABCD, "asset.tpm", "on"}}) {
        auto send = [&](uint16_t word) {
            put(long_record("NEW"));
            return call(g.ax, [&](pc::Regs& r) {
                // BL 1 and BH 1 matter to EA39h only, but they are sent with each request so that
                // one helper serves all three functions.
                r.b.set_x(0x0101);  // the TPM switch on
                (g.in_dx ? r.d : r.di).set_x(word);
            });
        };
        // The word that must fail goes first, so the value found afterwards can only come from the
        // machine's own word.
        EXPECT_TRUE(refused(send(g.kaldor_word), kAssetBadGuard)) << g.key;
        EXPECT_FALSE(send(g.machine_word).carry) << g.key;
        EXPECT_EQ(get(g.key), g.taken);
    }
}

// BL selects the step: 0 status, 1 set from BH, 2 lock, 3 reset, 4 commit. The status byte comes
// back in BH, with bit 0 for enabled, bit 1 for uncommitted, bit 5 for override enabled, bit 6 for
// engine disabled and bit 7 for locked. Changes wait on the machine until a commit, so the order
// of the calls decides the outcome.
class VPro : public Firmware {
  protected:
    pc::Regs vpro(uint8_t bl, uint8_t bh = 0) {
        return call(0xE854, [&](pc::Regs& r) {
            r.b.set_l(bl);
            r.b.set_h(bh);
        });
    }
    uint8_t status() { return vpro(0).b.h(); }
};

TEST_F(VPro, SetIsUncommittedUntilTheCommit) {
    set("vpro.status", "60");  // disabled, engine disabled, override enabled
    EXPECT_EQ(status(), 0x60);
    EXPECT_FALSE(vpro(1, 1).carry);
    // 60h gains bit 0 for enabled and bit 1 for uncommitted, giving 63h; the commit clears bit 1
    // and leaves 61h.
    EXPECT_EQ(status(), 0x63);
    // The pending state already counts as set, so asking for it again is refused even before the
    // commit.
    EXPECT_TRUE(refused(vpro(1, 1), vnotebook::kVProAlreadySet));
    EXPECT_TRUE(refused(vpro(2), vnotebook::kVProLockFailed))
        << "an uncommitted state cannot be locked";
    EXPECT_FALSE(vpro(4).carry);
    EXPECT_EQ(status(), 0x61);
    EXPECT_EQ(get("vpro.pending"), "none");
    EXPECT_FALSE(vpro(4).carry) << "a commit with nothing pending changes nothing";
    EXPECT_EQ(status(), 0x61);
}

TEST_F(VPro, LockTakesEffectAtTheCommitAndThenRefusesChanges) {
    EXPECT_FALSE(vpro(2).carry);
    // Unlike a set, a waiting lock does not show in the status; bit 7 appears only with the
    // commit, turning 01h into 81h.
    EXPECT_EQ(status(), 0x01);
    EXPECT_FALSE(vpro(4).carry);
    EXPECT_EQ(status(), 0x81);
    EXPECT_TRUE(refused(vpro(1, 0), vnotebook::kVProLocked));
    EXPECT_TRUE(refused(vpro(3), vnotebook::kVProLocked));
    // Locking twice has its own code, different from the one that set and reset get on a locked
    // machine.
    EXPECT_TRUE(refused(vpro(2), vnotebook::kVProLockFailed));
    EXPECT_EQ(status(), 0x81);
}

TEST_F(VPro, ResetIsUncommittedUntilTheCommitDisables) {
    set("vpro.status", "41");  // enabled, engine disabled
    EXPECT_FALSE(vpro(2).carry);
    EXPECT_FALSE(vpro(3).carry);
    // Only the uncommitted bit is added to 41h. The enabled bit stays until the commit, whereas a
    // set shows its new state at once.
    EXPECT_EQ(status(), 0x43);
    EXPECT_FALSE(vpro(4).carry);
    EXPECT_EQ(status(), 0x40) << "disabled, the other bits kept, the pending lock dropped";
    EXPECT_EQ(get("vpro.pending"), "none");
    EXPECT_FALSE(vpro(2).carry) << "a committed reset can be locked";
    EXPECT_FALSE(vpro(4).carry);
    // The disabled state 40h with the lock bit 80h gives C0h.
    EXPECT_EQ(status(), 0xC0);
}

TEST_F(VPro, UnsupportedPlatformRefusesEverySubFunction) {
    set("vpro.supported", "false");
    // Even the status request is refused, so a caller cannot take a status byte from such a
    // machine.
    for (uint8_t bl : {0, 1, 2, 3, 4}) EXPECT_TRUE(refused(vpro(bl, 1), 0x86));
    set("vpro.supported", "true");
    EXPECT_TRUE(refused(vpro(5), 0x86));
    // The sub-function is known and the platform supported, so BH 2 is what gets refused.
    EXPECT_TRUE(refused(vpro(1, 2), 0x86));
}

TEST_F(Firmware, FaultsByFunctionOrSelectorAndOnlyTheFirstTimes) {
    set("fail.E845.1", "84");
    set("fail.E81A", "86/1");
    set("fail.E854.2", "85");
    // The faults above must be set before the first use of this helper, because that call builds
    // the plan. A key may end in a BL value to hit one sub-function, and a number after the slash
    // limits how often it fails.
    auto option = [&](uint8_t bl) {
        return call(0xE845, [&](pc::Regs& r) {
            r.b.set_l(bl);
            r.c.set_x(0x9E);
        });
    };
    // The fault names selector 1, so a read with BL 0 passes.
    EXPECT_FALSE(option(0).carry);
    EXPECT_TRUE(refused(option(1), 0x84));
    // Repeated because a fault without a count must go on failing.
    EXPECT_TRUE(refused(option(1), 0x84));

    put(long_record("ABC"));
    auto serial = [&] { return call(0xE81A, [](pc::Regs& r) { r.di.set_x(kGuard); }); };
    EXPECT_TRUE(refused(serial(), 0x86));
    // The same record and guard word pass the second time, so the first refusal came from the
    // fault alone.
    EXPECT_FALSE(serial().carry);

    EXPECT_TRUE(refused(call(0xE854, [](pc::Regs& r) { r.b.set_l(2); }), 0x85));
    EXPECT_FALSE(call(0xE854, [](pc::Regs& r) { r.b.set_l(0); }).carry);
}

TEST(AssetProperties, ValuesAreValidated) {
    auto m = vnotebook::Machine::in_memory();
    struct Case {
        const char* key;
        const char* value;
        bool ok;
    };
    // The cases sit on both sides of a limit: a serial of 32 characters fits and one of 33 does
    // not, a sku of 17 exceeds its 16, and 100 in hex does not fit an option byte. Words are
    // matched by case, so ON is refused.
    for (Case c : std::initializer_list<Case>{
             {"asset.serial", "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS", true},
             {"asset.serial", "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS", false},
             {"asset.sku", "12345678901234567", false},
             {"asset.tag", "tab\there", false},
             {"asset.channel", "100", false},
             {"asset.system_id", "0x30a", true},
             {"asset.tpm", "ON", false},
             {"asset.serial_layout", "short", true},
             {"vpro.pending", "none", true},
             {"vpro.status", "xyz", false},
         }) {
        SCOPED_TRACE(c.key);
        if (c.ok) {
            EXPECT_NO_THROW(m->set(c.key, c.value));
        } else {
            // Bad values throw when they are set, so they are turned away before any request could
            // read them.
            EXPECT_THROW(m->set(c.key, c.value), vnotebook::BadInput);
        }
    }
}

}  // namespace
