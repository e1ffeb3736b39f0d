// The launcher and the machine directory as processes see them: the probe program run with
// the environment a batch file would give it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves the declaration of environ to the program; Probe copies its entries into the
// child's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

using Env = std::map<std::string, std::string>;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// A child running the probe (or another program) with stdin from /dev/null and the
// VNOTEBOOK* variables of env only; stdout to a pipe (read with line()) or a file.
class Probe {
  public:
    // Starts the child at once and keeps only the reading ends of its two pipes. No shell is
    // involved and posix_spawn does not search PATH, so program must be a path. A failed pipe or
    // spawn is recorded as a test failure, not thrown.
    Probe(const std::vector<std::string>& args, const Env& env, const char* program = PROBE_PATH) {
        std::vector<std::string> words{program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<std::string> vars;
        // Nine is the length of VNOTEBOOK, so VNOTEBOOK itself and VNOTEBOOK_KEYS are both left
        // out. Everything else, such as PATH, passes on.
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).substr(0, 9) != "VNOTEBOOK") vars.emplace_back(*e);
        for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
        std::vector<char*> argv, envp;
        // Pointers are taken only once words and vars are complete, since a growing vector moves
        // its strings and would leave them dangling.
        for (auto& w : words) argv.push_back(w.data());
        for (auto& v : vars) envp.push_back(v.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);

        int out[2], err[2];
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(err), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, err[1], 2);
        // The actions run in the order they were added: the pipes are first copied to 1 and 2,
        // then all four original descriptors are closed in the child.
        for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&fa, fd);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&fa);
        // The parent must give up its writing ends. While one stays open here, a read from the
        // pipe would never reach the end, even after the child has exited.
        close(out[1]);
        close(err[1]);
        out_ = fdopen(out[0], "r");
        err_ = fdopen(err[0], "r");
    }
    // A child that nobody finished is drained and reaped here, so leaving a test early leaves no
    // zombie. It must come before the fclose calls, as finish() reads from both streams.
    ~Probe() {
        if (pid_ > 0) finish();
        fclose(out_);
        fclose(err_);
    }

    // The next line of stdout, without its line feed; false at the end.
    bool line(std::string& s) {
        // The buffer takes 255 characters and a terminator; a longer line would come back in
        // pieces over several calls.
        char buf[256];
        if (!fgets(buf, sizeof buf, out_)) return false;
        s = buf;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return true;
    }
    // Only sends the signal; finish() must still follow to reap the child. Call it before
    // finish(), which sets pid_ to -1, a value kill() takes as every process the caller may
    // signal.
    void kill_hard() { kill(pid_, SIGKILL); }

    struct Result {
        int status;  // exit status, or 128 + signal
        std::string out, err;
    };
    // Waits for the child's end and gives what is left of its output: lines already taken with
    // line() are not in out. It can be called once, as it gives up pid_.
    Result finish() {
        Result r;
        // The pipes are read to their ends before waitpid, because a child blocked on a full pipe
        // would never exit.
        r.out = drain(out_);
        r.err = drain(err_);
        int ws = 0;
        waitpid(pid_, &ws, 0);
        pid_ = -1;
        // The shell's convention: a child ended by SIGKILL, signal 9, gives 137.
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        return r;
    }

  private:
    static std::string drain(FILE* f) {
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        return s;
    }

    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    FILE* err_ = nullptr;
};

Probe::Result run(const std::vector<std::string>& args, const Env& env,
                  const char* program = PROBE_PATH) {
    return Probe(args, env, program).finish();
}

// Each test has a temporary directory of its own. SetUp only names the machine directory inside it
// and does not create it, so the first probe run of a test finds none.
class Launch : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/launch.XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        tmp_ = pattern;
        machine_ = tmp_ / "machine";
    }
    void TearDown() override { fs::remove_all(tmp_); }

    // VNOTEBOOK is set last, so it replaces an entry of that name in more.
    Env env(Env more = {}) const {
        more["VNOTEBOOK"] = machine_.string();
        return more;
    }
    std::string area() const { return slurp(machine_ / "area.bin"); }

    fs::path tmp_, machine_;
};

// Formats bytes as two hex digits each, 16 to a row. The separator after index 15, 31 and so on is
// a line feed, otherwise a blank, so the 256 bytes of an area give 16 full rows.
std::string hex_lines(const std::string& bytes) {
    std::string text;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", uint8_t(bytes[i]));
        text += buf;
        text += i % 16 == 15 ? '\n' : ' ';
    }
    return text;
}

TEST_F(Launch, MakesTheMachineFromDefaultOnFirstUseAndReadsItThroughTheController) {
    const auto r = run({"dump"}, env());
    EXPECT_EQ(r.status, 0) << r.err;
    // An ASSERT, because substr below and the comparison mean little if the area was not made in
    // full.
    ASSERT_EQ(area().size(), 256u);
    EXPECT_EQ(r.out, hex_lines(area()));
    EXPECT_EQ(area().substr(0, 10), "SN00000001");
}

TEST_F(Launch, KeysScreenFramesAndTraceFromTheEnvironment) {
    const std::string screen = (tmp_ / "screen.txt").string();
    const std::string trace = (tmp_ / "trace.txt").string();
    // Two identical runs share one screen file, which tells appending from overwriting.
    for (int i = 0; i < 2; ++i) {
        const auto r = run({"key"}, env({{"VNOTEBOOK_KEYS", "+a Down"},
                                         {"VNOTEBOOK_SCREEN", screen},
                                         {"VNOTEBOOK_TRACE", trace}}));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "1E61\n");  // type-ahead: no wait, so only the exit frame
    }
    // The header is followed by 25 rows: the one with the key code and 24 empty ones.
    const std::string frame =
        "--- screen 1 exit cursor 1,0 underline\n1E61\n" + std::string(24, '\n');
    EXPECT_EQ(slurp(screen), frame + frame);  // appended run after run

    const auto dump = run({"dump"}, env({{"VNOTEBOOK_TRACE", trace}}));
    EXPECT_EQ(dump.status, 0);
    // 67 is the length of the five expected lines together (13 + 14 + 13 + 13 + 14). They must
    // stand at the very start of the file, ahead of anything the two key runs traced to the same
    // path.
    EXPECT_EQ(slurp(trace).substr(0, 67),
              "0 in 0066 00\n1 out 0066 4e\n2 in 0066 02\n3 in 0066 00\n4 out 0062 00\n");
}

TEST_F(Launch, WaitWithoutKeysEndsWith125) {
    // Null leaves the variable unset while "" sets it to nothing, and both must end the same way.
    // The cast gives the list one element type, as nullptr and string literals would not agree on
    // one.
    for (const char* keys : {static_cast<const char*>(nullptr), "", "+a"}) {
        Env e = env();
        if (keys) e["VNOTEBOOK_KEYS"] = keys;
        const auto r = run({"key", "key"}, e);
        // "+a" answers the first wait only; the probe waits once, so it succeeds
        if (keys && std::string_view(keys) == "+a") {
            EXPECT_EQ(r.status, 0);
            continue;
        }
        EXPECT_EQ(r.status, 125);
        EXPECT_EQ(r.err, "vnotebook: no more keys\n");
    }
}

TEST_F(Launch, BadSetupIsOneLineOnStderrAndStatus2BeforeTheProgramRuns) {
    // This run makes the machine directory that the rows below copy.
    ASSERT_EQ(run({"dump"}, env()).status, 0);
    const std::string area_before = area();
    struct Row {
        const char* what;
        Env vars;
        // A row that is wrong through its environment alone has no function here; the others
        // damage the copied directory.
        void (*spoil)(const fs::path& machine);
    };
    const Row rows[] = {
        {"bad key", {{"VNOTEBOOK_KEYS", "Esc Bogus"}}, nullptr},
        {"unknown backend", {{"PC_BACKEND", "hardwre"}}, nullptr},
        {"trace path", {{"VNOTEBOOK_TRACE", "/nonexistent/dir/trace"}}, nullptr},
        {"screen path", {{"VNOTEBOOK_SCREEN", "/nonexistent/dir/screen"}}, nullptr},
        {"short area", {}, [](const fs::path& m) { fs::resize_file(m / "area.bin", 255); }},
        {"json", {}, [](const fs::path& m) { std::ofstream(m / "machine.json") << "{not json"; }},
    };
    for (const Row& row : rows) {
        // Every row works on a fresh copy named after it, so damage done for one row cannot reach
        // the next.
        const fs::path copy = tmp_ / row.what;
        fs::copy(machine_, copy);
        if (row.spoil) row.spoil(copy);
        Env e = row.vars;
        e["VNOTEBOOK"] = copy.string();
        // Since C++17 the right side of an assignment is evaluated first, so count() looks before
        // e[...] on the left inserts the name. Only the row with its own keys keeps them.
        e["VNOTEBOOK_KEYS"] = e.count("VNOTEBOOK_KEYS") ? e["VNOTEBOOK_KEYS"] : "a";
        const auto r = run({"fill", "0", "FF", "00"}, e);
        EXPECT_EQ(r.status, 2) << row.what;
        // Empty output shows that fill acknowledged no write.
        EXPECT_EQ(r.out, "") << row.what;
        EXPECT_EQ(r.err.rfind("vnotebook: ", 0), 0u) << row.what << ": " << r.err;
        // The first line feed is also the last character, so the message is exactly one line. An
        // empty text would pass here, as both sides become the largest size_t, but it fails the
        // prefix check above.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << row.what << ": " << r.err;
    }
    EXPECT_EQ(area(), area_before);
}

// A listing redirected to a file is text: each byte's character shows as its cell does, an
// empty (00h) one as a blank, a control character or a line-drawing one as its glyph.
TEST_F(Launch, RedirectedListingIsTheScreensText) {
    // Three single cells are filled, while 09 keeps the default area's byte: the last digit of
    // SN00000001, which is 31h.
    ASSERT_EQ(run({"fill", "0A", "0A", "00"}, env()).status, 0);
    ASSERT_EQ(run({"fill", "0B", "0B", "01"}, env()).status, 0);
    ASSERT_EQ(run({"fill", "0C", "0C", "B3"}, env()).status, 0);
    const auto r = run({"/RD", "09", "0C"}, env(), TESSKAR_PATH);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0x09 : 31 (1)\n0x0A : 00 ( )\n0x0B : 01 (☺)\n0x0C : B3 (│)\n");
}

TEST_F(Launch, MachineFailingUnderTheProgramEndsTheRunThenSaysWhyWithStatus2) {
    const std::string screen = (tmp_ / "screen.txt").string();
    const auto r = run({"lose"}, env({{"VNOTEBOOK_KEYS", ""}, {"VNOTEBOOK_SCREEN", screen}}),
                       SCREEN_PROBE_PATH);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vnotebook: " + (machine_ / "area.bin").string() + ": missing\n");
    // The menu takes eight rows. With the box row, the row of Cs and 15 empty rows, the frame
    // below again has 25.
    const std::string menu = "PROBE MENU\n\n1) count\nEsc) quit\n\ncount 0\nkey 0000\n\n";
    EXPECT_EQ(r.out, "streamed line\n" + menu + "╔══╗ │█░\n");
    // The run was ended as any other: its last screen is the exit frame.
    EXPECT_EQ(slurp(screen), "--- screen 1 exit cursor 12,5 block\n" + menu +
                                 "╔══╗ │█░\nCCCCCCCCCC\n" + std::string(15, '\n'));
}

TEST_F(Launch, TwoWritersAtOnceLoseNothingAndNeverTearTheArea) {
    // The area must exist before the writers start, or the reads below could find no file and
    // count as torn.
    ASSERT_EQ(run({"dump"}, env()).status, 0);
    // The two ranges split the area into halves of 128 bytes. A writer that stored a stale copy of
    // the whole area would undo bytes of the other half, which the last check would show.
    Probe low({"fill", "00", "7F", "AA"}, env());
    Probe high({"fill", "80", "FF", "BB"}, env());
    // Read the file while they write: it is always a whole area.
    int torn = 0;
    std::string s;
    // Adds one for each read that does not give exactly 256 bytes.
    for (int i = 0; i < 200; ++i) torn += area().size() != 256;
    const auto a = low.finish(), b = high.finish();
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(area(), std::string(128, '\xAA') + std::string(128, '\xBB'));
}

TEST_F(Launch, KilledWriterLeavesEveryAcknowledgedWrite) {
    ASSERT_EQ(run({"dump"}, env()).status, 0);
    Probe writer({"fill", "00", "FF", "5A"}, env());
    std::string line;
    // The address of the last write the child reported, read in decimal after the first three
    // characters of its line; -1 means none yet.
    int acknowledged = -1;
    while (acknowledged < 40 && writer.line(line)) acknowledged = std::stoi(line.substr(3));
    // The child may be well past the last line read when the signal lands, or even done. Hence
    // both statuses are accepted below, 137 and 0.
    writer.kill_hard();
    const auto r = writer.finish();
    ASSERT_GE(acknowledged, 40);
    const std::string bytes = area();
    ASSERT_EQ(bytes.size(), 256u);
    // Addresses count from 0, so an acknowledged 40 vouches for 41 bytes. Bytes beyond that are
    // not checked, as they may or may not have been written.
    EXPECT_EQ(bytes.substr(0, acknowledged + 1), std::string(acknowledged + 1, '\x5A'));
    EXPECT_TRUE(r.status == 128 + SIGKILL || r.status == 0);
}

}  // namespace
