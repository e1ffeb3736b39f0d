// A virtual notebook in memory and kaldor run on it as a batch file would call it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kaldor/kaldor.h"
#include "tests/support/rig.h"

namespace kaldor_test {

inline const std::string kBanner = "\nAssets Utility Version 1.02\n";

class Kaldor : public ::testing::Test {
  protected:
    rig::RunResult run(const std::vector<std::string>& args) {
        return rig_.run(kaldor::main, "kaldor", args);
    }
    void set(std::string_view key, std::string_view value) { rig_.set(key, value); }
    std::string get(std::string_view key) { return rig_.machine().get(key); }

    // How many requests with this AX the last run issued.
    int requests(std::string_view ax) const {
        return static_cast<int>(rig_.events("int 15 AX=" + std::string(ax)).size());
    }

    std::string path(std::string_view name) const { return rig_.dir() + "/" + std::string(name); }
    void write_file(std::string_view name, std::string_view bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read_file(std::string_view name) const {
        std::ifstream f(path(name), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    rig::Rig rig_;
};

}  // namespace kaldor_test
