#include "bench/probe.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/ports.h"

namespace bench {

namespace {

constexpr uint8_t kOutputFull = 0x01, kInputFull = 0x02;
constexpr uint8_t kRead = 0x4E, kWrite = 0x4D;
constexpr int kPolls = 1000;

void wait_input_empty(pc::Pc& pc) {
    for (int i = 0; i < kPolls && (pc.inb(pc::ports::kEcCommand) & kInputFull); ++i) {
    }
}

uint8_t answer(pc::Pc& pc) {
    for (int i = 0; i < kPolls && !(pc.inb(pc::ports::kEcCommand) & kOutputFull); ++i) {
    }
    return pc.inb(pc::ports::kEcData);
}

void send(pc::Pc& pc, uint16_t port, uint8_t v) {
    wait_input_empty(pc);
    pc.outb(port, v);
}

uint8_t ec_read(pc::Pc& pc, uint8_t offset) {
    send(pc, pc::ports::kEcCommand, kRead);
    send(pc, pc::ports::kEcData, offset);
    return answer(pc);
}

uint8_t ec_write(pc::Pc& pc, uint8_t offset, uint8_t value) {
    send(pc, pc::ports::kEcCommand, kWrite);
    send(pc, pc::ports::kEcData, offset);
    send(pc, pc::ports::kEcData, value);
    return answer(pc);
}

// The listing's own cost stays small beside the reads it times: digits from a table.
int dump(pc::Pc& pc) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    for (int off = 0; off < 256; ++off) {
        const uint8_t value = ec_read(pc, static_cast<uint8_t>(off));
        text += kDigits[value >> 4];
        text += kDigits[value & 0x0F];
        text += off % 16 == 15 ? '\n' : ' ';
    }
    pc.host().out() << text << pc::flush;
    return 0;
}

int fill(pc::Pc& pc, char** argv) {
    const unsigned long start = std::strtoul(argv[2], nullptr, 16);
    const unsigned long end = std::strtoul(argv[3], nullptr, 16);
    const auto value = static_cast<uint8_t>(std::strtoul(argv[4], nullptr, 16));
    if (start > end || end > 0xFF) return 2;
    for (unsigned long off = start; off <= end; ++off) {
        const uint8_t status = ec_write(pc, static_cast<uint8_t>(off), value);
        if (status != 0) return 1;
        pc.host().out() << "ok " << off << pc::endl;
    }
    return 0;
}

}  // namespace

int probe(pc::Pc& pc, int argc, char** argv) {
    const std::string_view cmd = argc > 1 ? argv[1] : "";
    if (cmd == "dump") return dump(pc);
    if (cmd == "fill" && argc == 5) return fill(pc, argv);
    if (cmd == "key") {
        pc.printf("%04X\n", pc.read_key());
        return 0;
    }
    pc.host().err() << "usage: probe dump | fill START END XX | key\n";
    return 2;
}

}  // namespace bench
