/*
 * Turns the raw bytes of a terminal recording or a pane capture into colour numbers, blank runs
 * and per-cell looks. One walker splits the text into control sequences and plain bytes, and each
 * reader hands it callbacks that update that reader's own running state, such as the colours in
 * force. Two helpers serve the recording itself: one holds a program back until a file exists, the
 * other polls a file until its content stops changing.
 */
#include "terminal_output.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <thread>

#include "tmux_session.h"

namespace tmuxtest {

namespace {

constexpr char kEsc = '\x1b';

struct Colours {
    int fg = -1, bg = -1;
};

// One select-graphic-rendition sequence's parameters applied to the colours.
void apply_sgr(const std::string& params, Colours& c) {
    std::vector<int> p;
    std::istringstream in(params);
    // An empty field counts as 0, while a field that does not start with a number makes stoi
    // throw.
    for (std::string n; std::getline(in, n, ';');) p.push_back(n.empty() ? 0 : std::stoi(n));
    if (p.empty()) p.push_back(0);
    for (size_t i = 0; i < p.size(); ++i) {
        const int n = p[i];
        if (n == 0) c = {};
        if (n >= 30 && n <= 37) c.fg = n - 30;
        if (n >= 40 && n <= 47) c.bg = n - 40;
        // Bright colours land on 8 to 15, so 94 gives 12, the same number as 38;5;12.
        if (n >= 90 && n <= 97) c.fg = n - 90 + 8;
        if (n >= 100 && n <= 107) c.bg = n - 100 + 8;
        if (n == 39) c.fg = -1;
        if (n == 49) c.bg = -1;
        // The two parameters used here must be skipped, or they would be read as codes themselves:
        // the 34 in 48;5;34 would set the foreground to 4.
        if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (n == 38 ? c.fg : c.bg) = p[i + 2];
            i += 2;
        }
    }
}

// Walks written text: calls on_csi(params, final) for each control sequence, on_text(byte)
// for each other byte outside an escape.
template <typename Csi, typename Text>
void walk(std::string_view s, Csi on_csi, Text on_text) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != kEsc) {
            on_text(s[i]);
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '[') {
            size_t end = i + 2;
            while (end < s.size() && (s[end] < 0x40 || s[end] > 0x7E)) ++end;
            // A sequence cut off by the end of the text is dropped.
            if (end == s.size()) return;
            on_csi(std::string(s.substr(i + 2, end - i - 2)), s[end]);
            i = end;
        } else if (i + 1 < s.size() && (s[i + 1] == '(' || s[i + 1] == ')')) {
            i += 2;  // a character set chosen: ESC ( B
        } else {
            i += 1;  // ESC and one more: keypad modes, index and the like
        }
    }
}

}  // namespace

std::string wait_for_file(const std::string& path) {
    return "until [ -e " + shell_quote(path) + " ]; do sleep 0.02; done; ";
}

std::string settled_recording(const std::string& path) {
    std::string last, now;
    // Gives up after 200 polls, about ten seconds, and returns the last reading even if it is
    // empty or still changing.
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream f(path, std::ios::binary);
        now.assign(std::istreambuf_iterator<char>(f), {});
        // An empty reading never counts as settled, as the program may not have written yet.
        if (!now.empty() && now == last) break;
        last = now;
    }
    return now;
}

std::vector<int> erase_backgrounds(const std::string& written) {
    std::vector<int> found;
    Colours now;
    walk(
        written,
        [&](const std::string& params, char final) {
            if (final == 'm') apply_sgr(params, now);
            if (final == 'K' || final == 'J') found.push_back(now.bg);
        },
        [](char) {});
    return found;
}

size_t longest_blank_run(const std::string& written) {
    size_t longest = 0, run = 0;
    // Any control sequence ends a run, so blanks on either side of a cursor move are not added
    // together.
    walk(
        written, [&](const std::string&, char) { run = 0; },
        [&](char ch) {
            run = ch == ' ' ? run + 1 : 0;
            longest = std::max(longest, run);
        });
    return longest;
}

std::vector<std::string> cell_looks(const std::string& captured) {
    std::vector<std::string> rows;
    std::istringstream in(captured);
    Colours now;  // tmux writes a colour once, for the rows after it too
    for (std::string line; std::getline(in, line);) {
        std::string looks;
        size_t shown = 0;  // the looks up to the last cell that is not a blank
        std::string cell;  // the character being read, one or more bytes of UTF-8
        // Closes the character read so far: an A in colour 7 on 4 becomes A[4/7], a blank there
        // only [4] after its space.
        auto end_cell = [&] {
            if (cell.empty()) return;
            looks += cell + "[" + std::to_string(now.bg);
            if (cell != " ") looks += "/" + std::to_string(now.fg);
            looks += "]";
            if (cell != " ") shown = looks.size();
            cell.clear();
        };
        walk(
            line,
            [&](const std::string& params, char final) {
                // The pending character was written in the old colours, so it is closed before
                // they change.
                end_cell();
                if (final == 'm') apply_sgr(params, now);
            },
            [&](char ch) {
                // Bytes of the form 10xxxxxx continue a UTF-8 character; any other byte starts a
                // new one.
                if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) end_cell();
                cell += ch;
            });
        end_cell();
        rows.push_back(looks.substr(0, shown));
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

}  // namespace tmuxtest
