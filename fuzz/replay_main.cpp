// Replays seed inputs through a fuzz target's entry point without libFuzzer, so the targets'
// properties hold in every test run: each argument is an input file or a directory of them.
// A violated property aborts, as it does under the fuzzer.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs(const std::vector<fs::path>& args) {
    std::vector<fs::path> files;
    for (const fs::path& a : args) {
        if (!fs::is_directory(a)) {
            files.push_back(a);
            continue;
        }
        for (const auto& entry : fs::directory_iterator(a))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A target's scratch directory made under the temporary directory (where the system has no
// memory file system for it) goes under one of this run's, removed at the end.
class OwnTemporaryDirectory {
  public:
    OwnTemporaryDirectory() {
        std::string pattern = (fs::temp_directory_path() / "replay.XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir_ = pattern;
        setenv("TMPDIR", pattern.c_str(), 1);
    }
    ~OwnTemporaryDirectory() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

  private:
    fs::path dir_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<fs::path> files = inputs(std::vector<fs::path>(argv + 1, argv + argc));
    if (files.empty()) {
        std::fprintf(stderr, "%s: no inputs\n", argv[0]);
        return 2;
    }
    OwnTemporaryDirectory temporary;
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], f.c_str());
            return 2;
        }
        std::printf("%s\n", f.filename().c_str());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    return 0;
}
