// The terminal front end as a person meets it: the probe program in a tmux window.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "terminal_output.h"
#include "tmux_session.h"

namespace {

using tmuxtest::shell_quote;
using tmuxtest::TmuxSession;

class ProbeInTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxtest::tmux_available()) GTEST_SKIP() << "tmux is not installed";
        char tmpl[] = "/tmp/vnb-terminal-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        session_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // The probe with args, between a line before it and its exit status after it; before and
    // after: more shell commands around those.
    TmuxSession& start(const std::string& args, int width = 80, int height = 25,
                       const std::string& before = "", const std::string& after = "") {
        const std::string command =
            "unset VNOTEBOOK_KEYS VNOTEBOOK_SCREEN VNOTEBOOK_TRACE; "
            "export VNOTEBOOK=" +
            shell_quote(dir_ + "/machine") + "; " + before + "echo BEFORE; " +
            shell_quote(PROBE_PATH) + " " + args + "; echo \"[exit $?]\"" +
            (after.empty() ? "" : "; " + after);
        session_ = std::make_unique<TmuxSession>(command, width, height);
        return *session_;
    }

    void expect_menu(const TmuxSession& t, const std::string& count, const std::string& key) {
        ASSERT_TRUE(t.wait_for(5, 0, "count " + count)) << t.row(5);
        ASSERT_TRUE(t.wait_for(6, 0, "key " + key)) << t.row(6);
        const auto rows = t.capture();
        EXPECT_EQ(rows[0], "PROBE MENU");
        EXPECT_EQ(rows[1], "");
        EXPECT_EQ(rows[2], "1) count");
        EXPECT_EQ(rows[3], "Esc) quit");
        EXPECT_EQ(rows[8], "╔══╗ │█░");
        EXPECT_EQ(rows[9], "CCCCCCCCCC");
        EXPECT_EQ(cursor(t), "12,5");
    }

    static std::string cursor(const TmuxSession& t) { return t.query("#{cursor_y},#{cursor_x}"); }

    std::string dir_;
    std::unique_ptr<TmuxSession> session_;
};

TEST_F(ProbeInTmux, TextStreamsLikeAnOrdinaryCommandUntilTheScreenIsUsed) {
    TmuxSession& t = start("stream");
    ASSERT_NE(t.wait_for_text("[exit 0]"), -1);
    const auto rows = t.capture();
    EXPECT_EQ(rows[0], "BEFORE");
    EXPECT_EQ(rows[1], "streamed line");
    EXPECT_EQ(rows[2], "[exit 0]");
}

TEST_F(ProbeInTmux, MenuShowsTheScreenAndTakesKeysAsBiosCodes) {
    TmuxSession& t = start("menu");
    expect_menu(t, "0", "0000");
    EXPECT_EQ(t.query("#{alternate_on}"), "1");

    const std::pair<std::string, std::string> keys[] = {
        {"Down", "50E0"}, {"PageUp", "49E0"}, {"DC", "53E0"},     {"F1", "3B00"},  {"F12", "8600"},
        {"M-x", "2D00"},  {"Enter", "1C0D"},  {"BSpace", "0E08"}, {"Tab", "0F09"}, {"C-a", "1E01"},
    };
    for (const auto& [name, code] : keys) {
        t.key(name);
        expect_menu(t, "0", code);
        if (HasFatalFailure()) return;
    }
    t.type("1");
    expect_menu(t, "1", "0231");
    t.type("A");
    expect_menu(t, "1", "1E41");
}

TEST_F(ProbeInTmux, EscAloneArrivesAtOnceAndTheLastScreenStaysAfterExit) {
    TmuxSession& t = start("menu");
    expect_menu(t, "0", "0000");
    t.type("1");
    expect_menu(t, "1", "0231");
    const auto pressed = std::chrono::steady_clock::now();
    t.key("Escape");
    const int exit_row = t.wait_for_text("[exit 7]", std::chrono::seconds(3));
    ASSERT_NE(exit_row, -1);
    // Not held back for the second that curses waits by default for the rest of a sequence.
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(800));
    const auto rows = t.capture();
    EXPECT_EQ(rows[0], "BEFORE");
    EXPECT_EQ(rows[1], "streamed line");
    EXPECT_EQ(rows[2], "PROBE MENU");
    EXPECT_EQ(rows[7], "count 1");
    EXPECT_EQ(rows[10], "╔══╗ │█░");
    EXPECT_EQ(exit_row, 12);  // the picture's blank rows at the bottom are not kept
    EXPECT_EQ(t.query("#{alternate_on}"), "0");
    EXPECT_EQ(t.query("#{cursor_flag}"), "1");
}

TEST_F(ProbeInTmux, WithoutUtf8TheLineDrawingIsShownInAscii) {
    TmuxSession& t = start("menu", 80, 25, "export LC_ALL=C; ");
    ASSERT_TRUE(t.wait_for(8, 0, "+--+ |##")) << t.row(8);
    t.key("Escape");
    ASSERT_NE(t.wait_for_text("[exit 7]"), -1);
    EXPECT_EQ(t.row(10), "+--+ |##");  // and so is the picture left behind
}

TEST_F(ProbeInTmux, AttributesAreShownAsColours) {
    TmuxSession& t = start("menu");
    expect_menu(t, "0", "0000");
    const std::string pane = t.capture_with_colours();
    // Row 9 is bright white on blue: background 44, foreground bright or bold white.
    const size_t at = pane.find("CCCCCCCCCC");
    ASSERT_NE(at, std::string::npos);
    const std::string before = pane.substr(pane.rfind('\n', at) + 1, at - pane.rfind('\n', at) - 1);
    EXPECT_NE(before.find("44m"), std::string::npos) << before;
    EXPECT_TRUE(before.find("97m") != std::string::npos || before.find("1m") != std::string::npos)
        << before;
}

// The probe's process: the only child of the pane's shell.
pid_t probe_pid(const TmuxSession& t) {
    const std::string shell = t.query("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    pid_t pid = 0;
    children >> pid;
    return pid;
}

// Whatever signal ends a menu, the terminal gets its modes back and keeps the last picture,
// with a line saying that the program was interrupted.
TEST_F(ProbeInTmux, ASignalLeavesTheTerminalAsItWasWithTheLastScreen) {
    struct Row {
        const char* what;
        int signal;
        const char* status;
        const char* line;
    };
    const Row rows[] = {
        {"Ctrl-C", SIGINT, "[exit 130]", "vnotebook: the program was interrupted (SIGINT)"},
        {"kill", SIGTERM, "[exit 143]", "vnotebook: the program was interrupted (SIGTERM)"},
        {"hang-up", SIGHUP, "[exit 129]", "vnotebook: the program was interrupted (SIGHUP)"},
        {"quit", SIGQUIT, "[exit 131]", "vnotebook: the program was interrupted (SIGQUIT)"},
        {"abort", SIGABRT, "[exit 134]", "vnotebook: the program was interrupted (SIGABRT)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string modes = shell_quote(dir_ + "/modes");
        // The shell catches the signal too, so that it lives on to report the status.
        TmuxSession& t = start("menu", 80, 25,
                               "ulimit -c 0; trap true INT TERM; stty -g > " + modes + ".before; ",
                               "stty -g > " + modes + ".after; echo DONE");
        expect_menu(t, "0", "0000");
        if (r.signal == SIGINT)
            t.key("C-c");
        else
            ASSERT_EQ(kill(probe_pid(t), r.signal), 0);
        const int status_row = t.wait_for_text(r.status);
        ASSERT_NE(status_row, -1);
        EXPECT_EQ(t.query("#{alternate_on}"), "0");
        EXPECT_EQ(t.query("#{cursor_flag}"), "1");
        EXPECT_EQ(t.query("#{keypad_cursor_flag}"), "0");
        const auto shown = t.capture();
        EXPECT_EQ(shown[1], "streamed line");
        EXPECT_EQ(shown[2], "PROBE MENU");
        EXPECT_EQ(shown[7], "count 0");
        EXPECT_EQ(shown[10], "╔══╗ │█░");
        EXPECT_EQ(shown[11], "CCCCCCCCCC");
        EXPECT_EQ(shown[12], r.line);
        EXPECT_GT(status_row, 12);  // after the shell's own word on the signal, if it has one
        ASSERT_NE(t.wait_for_text("DONE"), -1);
        std::ifstream before(dir_ + "/modes.before"), after(dir_ + "/modes.after");
        std::string b, a;
        std::getline(before, b);
        std::getline(after, a);
        EXPECT_FALSE(b.empty());
        EXPECT_EQ(a, b);
    }
}

// The picture a signal leaves is the screen as it last stood, not as it was first shown.
TEST_F(ProbeInTmux, ASignalAfterTheScreenChangedLeavesItAsItStands) {
    TmuxSession& t = start("menu", 80, 25, "trap true TERM; ");
    expect_menu(t, "0", "0000");
    t.type("1");
    expect_menu(t, "1", "0231");
    t.type("A");
    expect_menu(t, "1", "1E41");
    ASSERT_EQ(kill(probe_pid(t), SIGTERM), 0);
    ASSERT_NE(t.wait_for_text("[exit 143]"), -1);
    const std::vector<std::string> left = {"BEFORE",
                                           "streamed line",
                                           "PROBE MENU",
                                           "",
                                           "1) count",
                                           "Esc) quit",
                                           "",
                                           "count 1",
                                           "key 1E41",
                                           "",
                                           "╔══╗ │█░",
                                           "CCCCCCCCCC",
                                           "vnotebook: the program was interrupted (SIGTERM)"};
    const auto shown = t.capture();  // then the shell's own word on the signal, if any
    ASSERT_GT(shown.size(), left.size());
    EXPECT_EQ(std::vector(shown.begin(), shown.begin() + static_cast<long>(left.size())), left);
}

// A terminal that cannot hold the screen gets the text a redirected run would show, then
// one line naming TERM at the first key wait: never a blank pane.
TEST_F(ProbeInTmux, ATerminalThatCannotShowTheScreenIsNamedAtTheFirstKeyWait) {
    struct Row {
        const char* setting;
        const char* line;
    } rows[] = {
        {"export TERM=dumb; ",
         "vnotebook: TERM=dumb cannot place the cursor: cannot show the 80x25 screen"},
        {"unset TERM; ", "vnotebook: TERM is not set: cannot show the 80x25 screen"},
        {"export TERM=vnb-unknown; ",
         "vnotebook: TERM=vnb-unknown is not in the terminal database: cannot show the 80x25 "
         "screen"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setting);
        TmuxSession& t = start("menu", 100, 25, r.setting);
        ASSERT_EQ(t.wait_for_text("[exit 2]"), 13);
        const auto shown = t.capture();
        EXPECT_EQ(shown[1], "streamed line");
        EXPECT_EQ(shown[2], "PROBE MENU");
        EXPECT_EQ(shown[10], "╔══╗ │█░");
        EXPECT_EQ(shown[12], r.line);
    }
}

TEST_F(ProbeInTmux, TooSmallATerminalGetsAMessageUntilItGrows) {
    TmuxSession& t = start("menu", 40, 20);
    // Wrapped to the width, each line centred, around the middle row.
    ASSERT_TRUE(t.wait_for(9, 0, "  This program needs a terminal of at")) << t.row(9);
    EXPECT_EQ(t.row(10), "    least 80x25; this one is 40x20.");
    EXPECT_EQ(t.query("#{cursor_flag}"), "0");
    t.type("1");  // unseen keys are not taken
    t.resize(100, 30);
    expect_menu(t, "0", "0000");
    EXPECT_EQ(t.row(10), "");
}

TEST_F(ProbeInTmux, AKeyWaitWithoutAScreenShowsTheScreenThenTheTextGoesOn) {
    TmuxSession& t = start("wait");
    ASSERT_TRUE(t.wait_for(1, 0, "press a key:"));  // the program's screen, not the shell's
    EXPECT_EQ(t.row(0), "streamed line");
    EXPECT_EQ(cursor(t), "1,13");
    t.type("q");
    ASSERT_NE(t.wait_for_text("[exit 0]"), -1);
    const auto rows = t.capture();
    EXPECT_EQ(rows[0], "BEFORE");
    EXPECT_EQ(rows[1], "streamed line");
    EXPECT_EQ(rows[2], "press a key: got 1071");
    EXPECT_EQ(rows[3], "[exit 0]");
}

// The first rows of the pane, exactly; every row after them is blank.
void expect_rows(const TmuxSession& t, const std::vector<std::string>& expected) {
    const auto rows = t.capture();
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], r < expected.size() ? expected[r] : "") << "row " << r;
}

// A key script run in a terminal: nobody types, but what the run shows is shown as a terminal
// shows it, streamed text as lines and the program's last screen left behind as text.
TEST_F(ProbeInTmux, KeyScriptOnATerminalStreamsTextThenLeavesTheLastScreen) {
    struct Row {
        const char* what;
        const char* before;  // shell commands before the probe
        const char* args;
        std::vector<std::string> rows;
    };
    const Row rows[] = {
        {"menu",
         "export VNOTEBOOK_KEYS='1 1 Esc'; ",
         "menu",
         {"BEFORE", "streamed line", "PROBE MENU", "", "1) count", "Esc) quit", "", "count 2",
          "key 0231", "", "╔══╗ │█░", "CCCCCCCCCC", "[exit 7]"}},
        {"ascii",
         "export VNOTEBOOK_KEYS='Esc' LC_ALL=C; ",
         "menu",
         {"BEFORE", "streamed line", "PROBE MENU", "", "1) count", "Esc) quit", "", "count 0",
          "key 0000", "", "+--+ |##", "CCCCCCCCCC", "[exit 7]"}},
        // the script runs out: the message comes below the picture
        {"used up",
         "export VNOTEBOOK_KEYS='1'; ",
         "menu",
         {"BEFORE", "streamed line", "PROBE MENU", "", "1) count", "Esc) quit", "", "count 1",
          "key 0231", "", "╔══╗ │█░", "CCCCCCCCCC", "vnotebook: no more keys", "[exit 125]"}},
        // never sets up the screen: the text streams on, and nothing more is left
        {"wait",
         "export VNOTEBOOK_KEYS='q'; ",
         "wait",
         {"BEFORE", "streamed line", "press a key: got 1071", "[exit 0]"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TmuxSession& t = start(r.args, 80, 25, r.before);
        ASSERT_NE(t.wait_for_text("[exit "), -1);
        expect_rows(t, r.rows);
        EXPECT_EQ(t.query("#{alternate_on}"), "0");
    }
}

// Rows of blanks in a colour are erased in it, and look as they do when curses paints each
// cell (a screen description outside tmux).
TEST_F(ProbeInTmux, ColouredBlankRowsAreErasedInTheirColour) {
    struct Shown {
        std::vector<std::string> looks;
        std::vector<int> erases;
    };
    int runs = 0;
    auto show = [&](const std::string& setting) {
        const std::string path = dir_ + "/written-" + std::to_string(++runs);
        TmuxSession& t = start("blue", 80, 25, tmuxtest::wait_for_file(path + ".go") + setting);
        t.record_output(path);
        std::ofstream{path + ".go"};
        EXPECT_TRUE(t.wait_for(15, 40, "X")) << setting;
        const std::string written = tmuxtest::settled_recording(path);
        return Shown{tmuxtest::cell_looks(t.capture_with_colours()),
                     tmuxtest::erase_backgrounds(written)};
    };
    const Shown painted = show("export TMUX= TERM=screen-256color; ");
    const Shown erased = show("export TERM=tmux-256color; ");
    ASSERT_EQ(erased.looks.size(), 16u);
    std::string blue_row;
    for (int col = 0; col < 40; ++col) blue_row += " [4]";
    EXPECT_EQ(erased.looks[15], blue_row + "X[4/7]");
    EXPECT_EQ(erased.looks, painted.looks);
    // The screen cleared in black, then each blue row erased in blue.
    EXPECT_EQ(erased.erases, (std::vector<int>{0, 4, 4, 4}));
}

TEST_F(ProbeInTmux, MachineFailingUnderTheProgramGivesTheTerminalBackThenSaysWhy) {
    TmuxSession& t = start("lose");
    const int exit_row = t.wait_for_text("[exit 2]");
    ASSERT_EQ(exit_row, 13);
    expect_rows(t, {"BEFORE", "streamed line", "PROBE MENU", "", "1) count", "Esc) quit", "",
                    "count 0", "key 0000", "", "╔══╗ │█░", "CCCCCCCCCC",
                    "vnotebook: " + dir_ + "/machine/area.bin: missing", "[exit 2]"});
    EXPECT_EQ(t.query("#{alternate_on}"), "0");
    EXPECT_EQ(t.query("#{cursor_flag}"), "1");
}

// Typed at a terminal with the output redirected: the terminal shows the screen and takes
// the keys, the file gets the console text.
TEST_F(ProbeInTmux, RedirectedOutputStillTakesKeysFromTheTerminal) {
    const std::string out = dir_ + "/out.txt";
    TmuxSession& t = start("wait > " + shell_quote(out));
    ASSERT_TRUE(t.wait_for(1, 0, "press a key:"));
    EXPECT_EQ(t.row(0), "streamed line");
    EXPECT_EQ(cursor(t), "1,13");
    EXPECT_EQ(t.query("#{alternate_on}"), "1");
    t.type("q");
    ASSERT_NE(t.wait_for_text("[exit 0]"), -1);
    expect_rows(t, {"BEFORE", "streamed line", "press a key: got 1071", "[exit 0]"});
    std::ifstream file(out);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(text, "streamed line\npress a key: got 1071\n");
}

TEST_F(ProbeInTmux, InterruptWithRedirectedOutputPutsTheTerminalBackNotTheFile) {
    const std::string out = dir_ + "/out.txt";
    TmuxSession& t = start("menu > " + shell_quote(out), 80, 25, "trap true INT; ");
    expect_menu(t, "0", "0000");
    t.key("C-c");
    ASSERT_NE(t.wait_for_text("[exit 130]"), -1);
    EXPECT_EQ(t.query("#{alternate_on}"), "0");
    EXPECT_EQ(t.query("#{cursor_flag}"), "1");
    std::ifstream file(out);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

}  // namespace
