// Runs the vnotebook command as a batch file would: VNOTEBOOK naming the test's machine,
// standard input empty, standard output and error captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/batch.h"

namespace cli_test {

namespace fs = std::filesystem;
using batch::Result;

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// A scratch directory with a machine directory inside it (made on first use).
class MachineTest : public batch::Test {
  protected:
    // The vnotebook command.
    Result run(const std::vector<std::string>& args) const {
        return batch::Test::run(VNOTEBOOK_BIN, args);
    }
    Result ok(const std::vector<std::string>& args) const {
        Result r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r;
    }
    // A file of the machine directory.
    std::string file(const std::string& name) const {
        return batch::read_file(machine_ + "/" + name);
    }

    const std::string machine_ = machine_dir();
};

}  // namespace cli_test
