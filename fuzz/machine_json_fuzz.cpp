// The machine directory's machine.json loader over hostile text, then a board and a short
// run on whatever it accepted: every bad file is refused with BadInput, nothing else escapes.
// A text the store's own quick reader takes reads the same through the JSON parser. The
// machine is opened as a tool's run opens it, keeping its lock from one access to the next
// and letting it go at the end of each run.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

#include "fuzz/harness.h"
#include "fuzz/quick_controller.h"
#include "kaldor/kaldor.h"
#include "tesskar/tesskar.h"
#include "vnotebook/board.h"
#include "vnotebook/machine_store.h"

namespace {

void check_quick_reader(const std::string& text) {
    const auto quick = vnotebook::read_plain_machine_settings(text);
    if (!quick) return;
    vnotebook::MachineSettings full;
    try {
        full = vnotebook::parse_machine_settings_json(text, "machine.json");
    } catch (const vnotebook::BadInput&) {
        fuzz::fail("the quick reader took a text the JSON parser refuses");
    }
    if (quick->profile != full.profile || quick->values.all() != full.values.all() ||
        quick->blobs != full.blobs)
        fuzz::fail("the quick reader and the JSON parser read different settings");
}

constexpr vnotebook::Area kAsWritten = [] {
    vnotebook::Area area{};
    area.fill('A');
    return area;
}();

// The names in a directory of the scratch directory ("" for itself) with their types as the
// directory gives them (links not followed); empty when it cannot be listed.
std::map<std::string, unsigned char> entries(const std::string& name) {
    std::map<std::string, unsigned char> found;
    DIR* dir = ::opendir(fuzz::scratch_path(name).c_str());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entry_name = entry->d_name;
        if (entry_name != "." && entry_name != "..") found[entry->d_name] = entry->d_type;
    }
    ::closedir(dir);
    return found;
}

// Whether the scratch directory holds just the machine set up for an input, as the last run
// left it: the area as written and no other file but the lock (whose bytes nothing reads).
bool machine_as_set_up() {
    const std::map<std::string, unsigned char> machine = {
        {"area.bin", DT_REG}, {"lock", DT_REG}, {"machine.json", DT_REG}};
    if (entries("") != std::map<std::string, unsigned char>{{"m", DT_DIR}} ||
        entries("m") != machine)
        return false;
    const int fd = ::open(fuzz::scratch_path("m/area.bin").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::array<uint8_t, kAsWritten.size() + 1> bytes;  // one more, to see a longer file
    const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    return n == static_cast<ssize_t>(kAsWritten.size()) &&
           std::equal(kAsWritten.begin(), kAsWritten.end(), bytes.begin());
}

// A machine directory of the area as written and text as machine.json. One the last run left
// as it was set up is kept and only its machine.json written again: making three files anew
// (and removing them) for every input was most of a run's time in the kernel.
void set_up_machine(std::string_view text) {
    if (!machine_as_set_up()) {
        fuzz::fresh_directory();
        std::filesystem::create_directory(fuzz::scratch_path("m"));
        fuzz::put_file("m/area.bin",
                       {reinterpret_cast<const char*>(kAsWritten.data()), kAsWritten.size()});
    }
    fuzz::put_file("m/machine.json", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quick_controller_waits();
    const std::string text(fuzz::as_text(data, size));
    check_quick_reader(text);
    set_up_machine(text);
    try {
        auto machine = vnotebook::MachineDirectory::open(fuzz::scratch_path("m"), "default", true);
        (void)machine->properties();
        if (machine->area() != kAsWritten) fuzz::fail("opening the machine changed its area");
        { vnotebook::Board board(*machine); }
        machine->release();
        fuzz::run(*machine, tesskar::main, "tesskar", {{"/RD", "00", "00"}});
        machine->release();
        fuzz::run(*machine, kaldor::main, "kaldor", {{"read", "serial"}});
        machine->release();
    } catch (const vnotebook::BadInput&) {
    }
    return 0;
}
