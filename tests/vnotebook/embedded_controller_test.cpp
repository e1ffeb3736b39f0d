/*
 * Drives the embedded controller through its command and data ports and checks what it answers,
 * after how many status polls, and what the machine's area holds afterwards. The helpers send a
 * command and its bytes, poll the status port until the output buffer fills, then read the data
 * port, which empties it. Latency and faults come from ec.* properties that must be set before the
 * board is made. The last tests cover the fault texts, the keyboard controller, the bus clock and
 * a traced board against an untraced one.
 */
#include "vnotebook/embedded_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/ports.h"
#include "tests/support/case_name.h"
#include "tests/vnotebook/board_rig.h"

namespace {

using board_test::Board;
using vnotebook::EcFault;
using EC = vnotebook::EmbeddedController;

constexpr int kNever = -1;
// Ends the poll loops for a controller that does not answer; it must stay above the longest delay
// expected here, 10 polls for latency A.
constexpr int kPollBound = 64;

// Status polls that showed the output buffer empty before it filled; kNever when it did not
// fill within the bound.
int polls_until_answer(Board& b) {
    // The poll that finds the buffer full is not counted: a latency of 2 gives empty, empty, full
    // and returns 2, and a latency of 0 returns 0 on the first read.
    for (int polls = 0; polls < kPollBound; ++polls)
        if (b.in(pc::ports::kEcCommand)&EC::kOutputFull) return polls;
    return kNever;
}

struct Exchange {
    int polls;
    uint8_t answer;
};

Exchange read_exchange(Board& b, uint8_t offset) {
    b.out(pc::ports::kEcCommand, EC::kReadByte);
    b.out(pc::ports::kEcData, offset);
    const int polls = polls_until_answer(b);
    // The data port is read last because that read clears the output-full bit the polls look for.
    // It is read after a timeout too, so the answer is then whatever the port floats at.
    return {polls, b.in(pc::ports::kEcData)};
}

Exchange write_exchange(Board& b, uint8_t offset, uint8_t value) {
    b.out(pc::ports::kEcCommand, EC::kWriteByte);
    b.out(pc::ports::kEcData, offset);
    b.out(pc::ports::kEcData, value);
    const int polls = polls_until_answer(b);
    return {polls, b.in(pc::ports::kEcData)};
}

TEST(EmbeddedController, StatusShowsInputFullOnceAndTheAnswerAfterTheLatency) {
    Board b;
    b.machine->write_area_byte(0x10, 0x41);
    b.out(pc::ports::kEcCommand, EC::kReadByte);
    EXPECT_EQ(b.in(pc::ports::kEcCommand), EC::kInputFull);
    EXPECT_EQ(b.in(pc::ports::kEcCommand), 0x00);
    b.out(pc::ports::kEcData, 0x10);
    // Default latency 2: two polls see the buffer empty (the first still sees the offset
    // unread), the third sees the answer.
    EXPECT_EQ(b.in(pc::ports::kEcCommand), EC::kInputFull);
    EXPECT_EQ(b.in(pc::ports::kEcCommand), 0x00);
    EXPECT_EQ(b.in(pc::ports::kEcCommand), EC::kOutputFull);
    EXPECT_EQ(b.in(pc::ports::kEcCommand), EC::kOutputFull);  // stays until the data port is read
    EXPECT_EQ(b.in(pc::ports::kEcData), 0x41);
    EXPECT_EQ(b.in(pc::ports::kEcCommand), 0x00);
    EXPECT_EQ(b.in(pc::ports::kEcData), 0x41);  // the data port keeps its last byte
}

TEST(EmbeddedController, LatencyIsTheMachinesPollCount) {
    for (const char* latency : {"0", "1", "A"}) {
        Board b("default", {{"ec.latency", latency}});
        // The property text is hexadecimal, hence base 16: "A" must give 10 polls.
        EXPECT_EQ(read_exchange(b, 0).polls, std::stoi(latency, nullptr, 16)) << latency;
    }
}

// A machine whose properties were read once: its area answers, any property read fails.
class PropertiesAlreadyRead final : public vnotebook::Machine {
  public:
    explicit PropertiesAlreadyRead(Machine& machine) : machine_(machine) {}
    vnotebook::Area area() const override { return machine_.area(); }
    void write_area(uint8_t offset, std::span<const uint8_t> bytes) override {
        machine_.write_area(offset, bytes);
    }
    std::string get(std::string_view key) const override { return asked(key); }
    void set(std::string_view key, std::string_view) override { asked(key); }
    void set_all(const std::vector<std::pair<std::string, std::string>>&) override {
        asked("set_all");
    }
    std::map<std::string, std::string> properties() const override {
        asked("properties");
        return {};
    }
    std::vector<uint8_t> blob(std::string_view name) const override { return machine_.blob(name); }
    void set_blob(std::string_view name, std::span<const uint8_t> bytes) override {
        machine_.set_blob(name, bytes);
    }

  private:
    // Throwing makes a stray property access end the test with the name of what was asked; as it
    // does not return, get() can pass on its string type without a value.
    [[noreturn]] static std::string asked(std::string_view what) {
        throw std::logic_error("the machine was asked again: " + std::string(what));
    }
    Machine& machine_;
};

// A board made from the properties a caller holds takes the controller's from them.
TEST(EmbeddedController, BoardFromHeldPropertiesTakesTheControllersFromThem) {
    struct Row {
        const char* key;
        const char* value;
        int polls;
        uint8_t status;
    };
    // The first row delays the answer and leaves the status accepted; the second keeps the default
    // latency of 2 and answers 05h, so both properties are seen to take effect.
    for (const Row& r :
         {Row{"ec.latency", "5", 5, EC::kAccepted}, Row{"ec.fault", "status=05", 2, 0x05}}) {
        SCOPED_TRACE(r.key);
        const auto machine = vnotebook::Machine::in_memory();
        machine->set(r.key, r.value);
        PropertiesAlreadyRead held(*machine);
        vnotebook::Board board(held, nullptr, machine->properties());
        board.out8(pc::ports::kEcCommand, EC::kWriteByte);
        board.out8(pc::ports::kEcData, 0x10);
        board.out8(pc::ports::kEcData, 0x77);
        int polls = 0;
        while (polls < kPollBound && !(board.in8(pc::ports::kEcCommand) & EC::kOutputFull)) ++polls;
        EXPECT_EQ(polls, r.polls);
        EXPECT_EQ(board.in8(pc::ports::kEcData), r.status);
    }
}

TEST(EmbeddedController, AcceptedWriteIsInTheAreaBeforeTheStatusCanBeSeen) {
    Board b;
    b.out(pc::ports::kEcCommand, EC::kWriteByte);
    b.out(pc::ports::kEcData, 0xB0);
    b.out(pc::ports::kEcData, 0x5A);
    // Checked before the first status poll, so a controller that stored the byte only on answering
    // would fail here.
    EXPECT_EQ(b.machine->area_byte(0xB0), 0x5A);
    EXPECT_EQ(polls_until_answer(b), 2);
    EXPECT_EQ(b.in(pc::ports::kEcData), EC::kAccepted);
    EXPECT_EQ(read_exchange(b, 0xB0).answer, 0x5A);
}

TEST(EmbeddedController, AcceptedWriteIsOnDiskBeforeTheStatusCanBeSeen) {
    // The process id keeps test processes running at once out of each other's directory; the
    // removal below clears what an earlier process with the same id left.
    const auto dir =
        std::filesystem::temp_directory_path() / ("ec_durable." + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        auto machine = vnotebook::Machine::open_directory(dir.string());
        vnotebook::Board board(*machine);
        board.out8(pc::ports::kEcCommand, EC::kWriteByte);
        board.out8(pc::ports::kEcData, 0x42);
        board.out8(pc::ports::kEcData, 0x99);
        // The file is read while the machine and board are still alive, so a byte written out only
        // by a destructor would not be found.
        std::ifstream area(dir / "area.bin", std::ios::binary);
        area.seekg(0x42);
        EXPECT_EQ(area.get(), 0x99);
    }
    std::filesystem::remove_all(dir);
}

TEST(EmbeddedController, FeByteReadsAsFeEveryTime) {
    Board b;
    b.machine->write_area_byte(0x20, 0xFE);
    EXPECT_EQ(read_exchange(b, 0x20).answer, 0xFE);
    // FEh is also the resend status, so as plain data it must come back unchanged, here without a
    // new exchange between the reads.
    EXPECT_EQ(b.in(pc::ports::kEcData), 0xFE);
    EXPECT_EQ(b.in(pc::ports::kEcData), 0xFE);
}

TEST(EmbeddedController, UnknownCommandAndStrayDataAreIgnored) {
    Board b;
    const auto before = b.machine->area();
    b.out(pc::ports::kEcCommand, 0x80);
    b.out(pc::ports::kEcData, 0x00);
    b.out(pc::ports::kEcData, 0x11);
    EXPECT_EQ(polls_until_answer(b), kNever);
    EXPECT_EQ(b.machine->area(), before);
}

TEST(EmbeddedController, DataPortFloatsHighUntilTheControllerAnswers) {
    Board b;
    EXPECT_EQ(b.in(pc::ports::kEcData), 0xFF);
    // A controller that never answers cannot seem to accept a write of 00h, nor to hold it.
    Board silent("default", {{"ec.fault", "no-answer"}});
    silent.machine->write_area_byte(0x10, 0x11);
    // 00h is both the value written and the accepted status, so a port that read as zero would
    // look like success twice; FFh matches neither that nor the 11h already stored.
    EXPECT_EQ(write_exchange(silent, 0x10, 0x00).answer, 0xFF);
    EXPECT_EQ(read_exchange(silent, 0x10).answer, 0xFF);
    EXPECT_EQ(silent.machine->area_byte(0x10), 0x11);
}

struct FaultCase {
    const char* fault;
    uint8_t offset;
    int polls;  // before the write's status
    uint8_t status;
    bool kept;
};

class EcFaultWrite : public ::testing::TestWithParam<FaultCase> {};

TEST_P(EcFaultWrite, AnswersAndKeepsAsTheFaultSays) {
    const FaultCase& c = GetParam();
    Board b("default", {{"ec.fault", c.fault}});
    b.machine->write_area_byte(c.offset, 0x11);
    const Exchange x = write_exchange(b, c.offset, 0x77);
    EXPECT_EQ(x.polls, c.polls);
    EXPECT_EQ(x.answer, c.status);
    EXPECT_EQ(b.machine->area_byte(c.offset), c.kept ? 0x77 : 0x11);
}

// Fault numbers are hexadecimal. A status other than 00h leaves the old byte in place, while
// status=00 stores the new one. With stick=10 the write at offset 10h reports 00h yet the old byte
// stays, and the write at offset 11h goes through, which shows the fault is tied to its offset.
INSTANTIATE_TEST_SUITE_P(
    Modes, EcFaultWrite,
    ::testing::Values(
        FaultCase{"none", 0x10, 2, 0x00, true}, FaultCase{"late=5", 0x10, 5, 0x00, true},
        FaultCase{"late=0", 0x10, 0, 0x00, true},
        // never answers: nothing drives the data port, which floats high
        FaultCase{"no-answer", 0x10, kNever, 0xFF, false},
        FaultCase{"status=05", 0x10, 2, 0x05, false}, FaultCase{"status=FE", 0x10, 2, 0xFE, false},
        FaultCase{"status=00", 0x10, 2, 0x00, true}, FaultCase{"stick=10", 0x10, 2, 0x00, false},
        FaultCase{"stick=10", 0x11, 2, 0x00, true}, FaultCase{"resend=1", 0x10, 2, 0xFE, false}),
    [](const auto& info) {
        // Test names must be unique and made of letters, digits and underscores; stick=10 is used
        // twice, so the offset is added to tell the two apart.
        return rig::case_name(info.param.fault) + "_at_" + rig::hex(info.param.offset);
    });

TEST(EmbeddedController, ResendAnswersFeForTheFirstNWriteExchangesOnly) {
    Board b("default", {{"ec.fault", "resend=2"}});
    EXPECT_EQ(write_exchange(b, 0x30, 0x01).answer, EC::kResend);
    EXPECT_EQ(read_exchange(b, 0x30).answer, 0x00);  // reads are not counted
    EXPECT_EQ(write_exchange(b, 0x30, 0x02).answer, EC::kResend);
    EXPECT_EQ(b.machine->area_byte(0x30), 0x00);
    EXPECT_EQ(write_exchange(b, 0x30, 0x03).answer, EC::kAccepted);
    EXPECT_EQ(b.machine->area_byte(0x30), 0x03);
}

TEST(EmbeddedController, ReadsUnderFaults) {
    struct Row {
        const char* fault;
        int polls;
        uint8_t answer;
    };
    // late and no-answer act on reads as they do on writes. A status fault leaves reads alone, and
    // stick=10 does not hinder reading the byte it protects.
    for (const Row& r : {Row{"late=7", 7, 0x41}, Row{"no-answer", kNever, 0xFF},
                         Row{"status=05", 2, 0x41}, Row{"stick=10", 2, 0x41}}) {
        Board b("default", {{"ec.fault", r.fault}});
        b.machine->write_area_byte(0x10, 0x41);
        const Exchange x = read_exchange(b, 0x10);
        EXPECT_EQ(x.polls, r.polls) << r.fault;
        EXPECT_EQ(x.answer, r.answer) << r.fault;
    }
}

TEST(EcFaultParse, FormsAndRefusals) {
    struct Row {
        const char* text;
        EcFault::Kind kind;
        uint32_t n;
        const char* canonical;
    };
    // Words match in any case, and numbers are hexadecimal with an optional 0x, so late=10 gives
    // 16. A status is formatted as two upper-case digits: fe comes back as FE and 5 as 05.
    for (const Row& r : {Row{"none", EcFault::Kind::none, 0, "none"},
                         Row{"No-Answer", EcFault::Kind::no_answer, 0, "no-answer"},
                         Row{"late=10", EcFault::Kind::late, 0x10, "late=10"},
                         Row{"RESEND=0x3", EcFault::Kind::resend, 3, "resend=3"},
                         Row{"status=fe", EcFault::Kind::status, 0xFE, "status=FE"},
                         Row{"stick=C5", EcFault::Kind::stick, 0xC5, "stick=C5"},
                         Row{"status=5", EcFault::Kind::status, 0x05, "status=05"}}) {
        const auto f = EcFault::parse(r.text);
        ASSERT_TRUE(f) << r.text;
        EXPECT_EQ(f->kind, r.kind) << r.text;
        EXPECT_EQ(f->n, r.n) << r.text;
        EXPECT_EQ(f->format(), r.canonical) << r.text;
    }
    // Refused are the empty text, a missing or non-hex number, a number after a word that takes
    // none, a status or stick value above FFh, and an unknown word.
    for (const char* bad : {"", "late", "late=", "late=x", "none=1", "status=100", "stick=1FF",
                            "sticky=1", "no-answer=2"})
        EXPECT_FALSE(EcFault::parse(bad)) << bad;
}

TEST(KeyboardController, AlwaysReadyAndRemembersItsInterfaces) {
    Board b;
    using KBC = vnotebook::KeyboardController;
    const auto& kbc = b.board->keyboard_controller();
    EXPECT_EQ(b.in(pc::ports::kKeyboardCommand)&0x02, 0);
    struct Row {
        uint8_t cmd;
        bool keyboard, aux;
    };
    // The rows run in order on one board, so each states the result of the commands so far: after
    // both are disabled, 20h changes neither, then the two are enabled one at a time.
    for (const Row& r :
         {Row{KBC::kDisableKeyboard, false, true}, Row{KBC::kDisableAux, false, false},
          Row{0x20, false, false}, Row{KBC::kEnableAux, false, true},
          Row{KBC::kEnableKeyboard, true, true}}) {
        b.out(pc::ports::kKeyboardCommand, r.cmd);
        EXPECT_EQ(kbc.keyboard_enabled(), r.keyboard) << int(r.cmd);
        EXPECT_EQ(kbc.aux_enabled(), r.aux) << int(r.cmd);
        EXPECT_EQ(b.in(pc::ports::kKeyboardCommand)&0x02, 0);
    }
}

TEST(Board, EveryPortAccessIsOneBusCycleAndUnclaimedPortsFloat) {
    Board b;
    const uint64_t t0 = b.board->now();
    for (int i = 0; i < 100; ++i) b.out(pc::ports::kDelay, 0);
    EXPECT_EQ(b.board->now() - t0, 100u);
    for (uint16_t port : {0x60, 0x80, 0xED, 0x3F8, 0xCFD}) EXPECT_EQ(b.in(port), 0xFF) << port;
    EXPECT_EQ(b.board->in32(0x80), 0xFFFFFFFFu);
    // Five byte reads and one 32-bit read follow the 100 writes: the wide access also costs one
    // cycle, not four.
    EXPECT_EQ(b.board->now() - t0, 106u);
}

// Untraced, the controllers' ports take a shorter way through the board: every access must
// read the same, change the same and take the same bus cycle as a traced one.
TEST(Board, UntracedAccessesAnswerAsTracedOnes) {
    using KBC = vnotebook::KeyboardController;
    namespace ports = pc::ports;
    // Each board gets its own machine, so a write made through one cannot hide its absence in the
    // other.
    auto traced_machine = vnotebook::Machine::in_memory("default");
    auto plain_machine = vnotebook::Machine::in_memory("default");
    pc::StringOut text;
    pc::Trace trace(text);
    vnotebook::Board traced(*traced_machine, &trace);
    vnotebook::Board plain(*plain_machine);
    struct Access {
        uint16_t port;
        int value;  // written; kRead: read
    };
    constexpr int kRead = -1;
    // Three status reads follow the last byte sent in both exchanges, enough for the default
    // latency of 2 to pass before the data port is read.
    const Access script[] = {{ports::kKeyboardCommand, kRead},
                             {ports::kKeyboardCommand, KBC::kDisableKeyboard},
                             {ports::kKeyboardCommand, KBC::kDisableAux},
                             {ports::kEcCommand, EC::kWriteByte},
                             {ports::kEcCommand, kRead},
                             {ports::kEcData, 0x42},
                             {ports::kEcCommand, kRead},
                             {ports::kEcData, 0x99},
                             {ports::kEcCommand, kRead},
                             {ports::kEcCommand, kRead},
                             {ports::kEcCommand, kRead},
                             {ports::kEcData, kRead},
                             {ports::kEcCommand, EC::kReadByte},
                             {ports::kEcData, 0x42},
                             {ports::kEcCommand, kRead},
                             {ports::kEcCommand, kRead},
                             {ports::kEcCommand, kRead},
                             {ports::kEcData, kRead},
                             {ports::kEcData, kRead},
                             {ports::kSystemControl, kRead},
                             {ports::kDelay, 0x00},
                             {ports::kDelay, kRead},
                             {0x3F8, kRead},
                             {ports::kKeyboardCommand, KBC::kEnableAux}};
    for (const Access& a : script) {
        if (a.value == kRead) {
            EXPECT_EQ(plain.in8(a.port), traced.in8(a.port)) << a.port;
        } else {
            plain.out8(a.port, static_cast<uint8_t>(a.value));
            traced.out8(a.port, static_cast<uint8_t>(a.value));
        }
        // Compared after each access, so a missing or extra cycle is reported at the port that
        // caused it.
        EXPECT_EQ(plain.now(), traced.now()) << a.port;
    }
    // Agreement alone would also hold if both boards ignored the writes, so the results are
    // checked against fixed values too.
    EXPECT_EQ(plain_machine->area_byte(0x42), 0x99);
    EXPECT_EQ(plain_machine->area(), traced_machine->area());
    EXPECT_FALSE(plain.keyboard_controller().keyboard_enabled());
    EXPECT_TRUE(plain.keyboard_controller().aux_enabled());
}

}  // namespace
