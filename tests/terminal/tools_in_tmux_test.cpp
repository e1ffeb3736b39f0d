// The menu tools in a real terminal: open a page, type a value, save it, and find it both on
// the screen and in the machine's area.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "terminal_output.h"
#include "tmux_session.h"

namespace {

using tmuxtest::shell_quote;
using tmuxtest::TmuxSession;

class ToolInTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxtest::tmux_available()) GTEST_SKIP() << "tmux is not installed";
        char tmpl[] = "/tmp/vnb-tools-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        session_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // words: the arguments (and redirections) after the program; vars: assignments before it.
    TmuxSession& start(const std::string& program, const std::string& words = "",
                       const std::string& vars = "") {
        const std::string command = "unset VNOTEBOOK_KEYS VNOTEBOOK_SCREEN VNOTEBOOK_TRACE; cd " +
                                    shell_quote(dir_) + "; " + vars +
                                    " VNOTEBOOK=" + shell_quote(machine()) + " " +
                                    shell_quote(program) + " " + words + "; echo \"[exit $?]\"";
        session_ = std::make_unique<TmuxSession>(command, 80, 25);
        return *session_;
    }
    std::string machine() const { return dir_ + "/machine"; }
    std::string area(size_t offset, size_t n) const {
        std::ifstream f(machine() + "/area.bin", std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(f)), {});
        return all.size() >= offset + n ? all.substr(offset, n) : std::string();
    }
    std::string cursor() const { return session_->query("#{cursor_y},#{cursor_x}"); }

    // As start, with everything the program writes to the terminal recorded to path: the
    // program waits for the recording to begin.
    TmuxSession& start_recorded(const std::string& program, const std::string& vars,
                                const std::string& path) {
        const std::string go = path + ".go";
        TmuxSession& t = start(program, "", tmuxtest::wait_for_file(go) + vars);
        t.record_output(path);
        std::ofstream{go};
        return t;
    }

    std::string dir_;
    std::unique_ptr<TmuxSession> session_;
};

#ifdef TESSKAR_PATH
TEST_F(ToolInTmux, TesskarAssetTagPage) {
    TmuxSession& t = start(TESSKAR_PATH);
    ASSERT_TRUE(t.wait_for(1, 0, " ****************************** OSTREL CONFIDENTIAL"));
    t.type("2");
    ASSERT_TRUE(t.wait_for(5, 0, "          ASSSET Tag         : [                    ]"));
    EXPECT_EQ(t.row(6), "          OFFSET             : B0h");
    EXPECT_EQ(cursor(), "5,32");
    t.type("TAG-42");
    ASSERT_TRUE(t.wait_for(5, 32, "TAG-42              ]"));
    t.key("Enter");
    ASSERT_TRUE(t.wait_for(15, 0, "          Write successfully........"));
    EXPECT_EQ(area(0xB0, 20), "TAG-42              ");
    t.type("x");  // any key back to the menu
    ASSERT_TRUE(t.wait_for(9, 0, "    (1) Read Product information from EEPROM"));
    t.key("Escape");
    ASSERT_NE(t.wait_for_text("[exit 1]"), -1);
    EXPECT_EQ(t.query("#{alternate_on}"), "0");
}
#endif

#ifdef TESSKAR_PATH
// A key script run in a terminal: the menu is left behind as the screen showed it.
TEST_F(ToolInTmux, TesskarKeyScriptLeavesTheLastScreen) {
    TmuxSession& t = start(TESSKAR_PATH, "", "VNOTEBOOK_KEYS='2 \"ASSET-0042\" Enter Esc Esc'");
    ASSERT_EQ(t.wait_for_text("[exit 1]"), 22);
    EXPECT_EQ(t.row(0), "");
    EXPECT_EQ(t.row(1),
              " ****************************** OSTREL CONFIDENTIAL ***************************");
    EXPECT_EQ(t.row(10), "    (2) Read/Write Asset Tag from/to EEPROM     (Max.=20 characters)");
    EXPECT_EQ(t.row(21), "    select next page using up or down key.If exit, please press ESC");
    EXPECT_EQ(area(0xB0, 20), "ASSET-0042          ");
    EXPECT_EQ(t.query("#{alternate_on}"), "0");
}

// Typed at a terminal with the output going to a file: the page waits for its key on the
// terminal, and the file holds the page's text.
TEST_F(ToolInTmux, TesskarPageToAFileWaitsForAKeyOnTheTerminal) {
    TmuxSession& t = start(TESSKAR_PATH, "/RE > out.txt");
    ASSERT_TRUE(t.wait_for(18, 0, " Press Any key to return to Main Menu"));
    EXPECT_EQ(t.row(5),
              " Serial Number    : [SN00000001]                             00h       10 bytes");
    t.type("x");
    ASSERT_EQ(t.wait_for_text("[exit 0]"), 19);
    EXPECT_EQ(t.row(18), " Press Any key to return to Main Menu");
    std::ifstream file(dir_ + "/out.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 19u);  // the last without its line end
    EXPECT_EQ(lines[3],
              " Notebook Model   : [Lumara 3100                       ]     C5h       34 bytes");
    EXPECT_EQ(lines[18], " Press Any key to return to Main Menu");
}
#endif

#ifdef DOVEL_PATH
TEST_F(ToolInTmux, DovelSerialNumberEditor) {
    TmuxSession& t = start(DOVEL_PATH);
    ASSERT_TRUE(t.wait_for(21, 0, "Please Enter Your Choice:"));
    EXPECT_EQ(t.row(5), "<3>  : Read/write Serial Number from/to EEPROM.  (Max.=10 characters)");
    t.type("3");
    ASSERT_TRUE(t.wait_for(1, 0, "SERIAL NUMBER       : [SN00000001]"));
    EXPECT_EQ(cursor(), "1,23");
    t.type("SN77");  // overtypes the first four characters
    ASSERT_TRUE(t.wait_for(1, 23, "SN77000001]"));
    EXPECT_EQ(cursor(), "1,27");
    t.key("Enter");
    ASSERT_TRUE(t.wait_for(21, 0, "Please Enter Your Choice:"));
    EXPECT_EQ(area(0x00, 10), "SN77000001");
    t.key("Escape");
    ASSERT_NE(t.wait_for_text("[exit "), -1);
}
#endif

#ifdef KORDU_PATH
TEST_F(ToolInTmux, KorduSerialNumberDialog) {
    TmuxSession& t = start(KORDU_PATH);
    const int choice = t.wait_for_text("Please Enter Your Choice:");
    ASSERT_NE(choice, -1);
    EXPECT_EQ(t.row(choice), "                        Please Enter Your Choice:");
    t.type("1");
    ASSERT_NE(t.wait_for_text(" Serial Number: [SN00000001]"), -1);
    const int field = t.wait_for_text(" Write:[SN00000001]");
    ASSERT_NE(field, -1);
    EXPECT_EQ(cursor(), std::to_string(field) + ",8");
    t.type("KD");  // the dialog starts in replace mode
    ASSERT_TRUE(t.wait_for(field, 0, " Write:[KD00000001]"));
    t.key("Enter");
    ASSERT_NE(t.wait_for_text("Write Succeed!"), -1);
    EXPECT_EQ(area(0x00, 10), "KD00000001");
}
#endif

// A tool's main menu and the page one key opens from it.
struct MenuPage {
    const char* tool;
    const char* menu;  // text the menu shows
    const char* key;
    const char* page;  // text the page shows
};

const MenuPage kMenuPages[] = {
#ifdef TESSKAR_PATH
    {TESSKAR_PATH, "OSTREL CONFIDENTIAL", "2", "ASSSET Tag"},
#endif
#ifdef DOVEL_PATH
    {DOVEL_PATH, "Please Enter Your Choice:", "3", "SERIAL NUMBER"},
#endif
#ifdef KORDU_PATH
    {KORDU_PATH, "Please Enter Your Choice:", "1", "Write:["},
#endif
};

void PrintTo(const MenuPage& m, std::ostream* os) {
    *os << std::filesystem::path(m.tool).filename().string();
}

// What the menu and then its page wrote to the terminal, and how their cells looked.
struct Shown {
    std::string menu_written, page_written;
    std::vector<std::string> menu_looks, page_looks;
};

class MenuInTmux : public ToolInTmux, public ::testing::WithParamInterface<MenuPage> {
  protected:
    // The menu and its page with the shell assignments vars before the tool.
    Shown show(const std::string& vars) {
        const MenuPage& m = GetParam();
        const std::string path = dir_ + "/written-" + std::to_string(++runs_);
        TmuxSession& t = start_recorded(m.tool, vars, path);
        Shown s;
        EXPECT_NE(t.wait_for_text(m.menu), -1) << vars;
        s.menu_written = tmuxtest::settled_recording(path);
        s.menu_looks = tmuxtest::cell_looks(t.capture_with_colours());
        t.type(m.key);
        EXPECT_NE(t.wait_for_text(m.page), -1) << vars;
        s.page_written = tmuxtest::settled_recording(path).substr(s.menu_written.size());
        s.page_looks = tmuxtest::cell_looks(t.capture_with_colours());
        return s;
    }

    int runs_ = 0;
};

// tmux's terminal description has no bce, so curses would paint every blank cell of the black
// screen as a space; where the description has it (xterm's) curses erases them.
TEST_P(MenuInTmux, BlankRunsUnderTmuxAreErasedInBlackNotPaintedCellByCell) {
    const Shown tmux = show("TERM=tmux-256color");
    const Shown xterm = show("TERM=xterm-256color");
    EXPECT_LE(tmux.menu_written.size(), xterm.menu_written.size() * 5 / 4);
    EXPECT_LE(tmux.page_written.size(), xterm.page_written.size() * 5 / 4);
    EXPECT_LT(tmuxtest::longest_blank_run(tmux.menu_written), 16u);
    EXPECT_LT(tmuxtest::longest_blank_run(tmux.page_written), 16u);
    const std::vector<int> erases =
        tmuxtest::erase_backgrounds(tmux.menu_written + tmux.page_written);
    EXPECT_GT(erases.size(), 1u);
    EXPECT_EQ(erases, std::vector<int>(erases.size(), 0));  // black, not the default
}

// The cells look as they do when curses paints each one itself: a screen description outside
// tmux.
TEST_P(MenuInTmux, ErasedBlankRunsShowTheColoursOfPaintedCells) {
    const Shown painted = show("TMUX= TERM=screen-256color");
    const Shown erased = show("TERM=tmux-256color");
    ASSERT_FALSE(painted.menu_looks.empty());
    EXPECT_EQ(erased.menu_looks, painted.menu_looks);
    EXPECT_EQ(erased.page_looks, painted.page_looks);
}

INSTANTIATE_TEST_SUITE_P(Tools, MenuInTmux, ::testing::ValuesIn(kMenuPages), [](const auto& info) {
    return std::filesystem::path(info.param.tool).filename().string();
});

}  // namespace
