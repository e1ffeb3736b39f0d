/*
 * Drives a terminal program by running the tmux command line through the shell, one command per
 * action. Each session has its own socket name, which every command passes on, so keys, captures
 * and queries reach only that session's server until the destructor kills it. Nothing read from
 * the pane is cached: each read captures it anew, and the waits repeat such captures until the
 * text shows or time runs out.
 */
#include "tmux_session.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tmuxtest {

namespace {

// Throws only if the pipe cannot be opened. The exit status is ignored, so a failed command looks
// like one that printed little or nothing.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run: " + command);
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
    return s;
}

// Joined to the process id, this keeps the socket names of several sessions in one test program
// apart.
int session_counter = 0;

}  // namespace

bool tmux_available() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// A quote inside s closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

TmuxSession::TmuxSession(const std::string& command, int width, int height)
    : socket_("vnb-term-" + std::to_string(getpid()) + "-" + std::to_string(++session_counter)) {
    // The empty configuration keeps the user's own tmux settings out, and the sleep holds the pane
    // open for ten minutes after the command ends, so its last screen can still be read.
    tmux("-f /dev/null new-session -d -x " + std::to_string(width) + " -y " +
         std::to_string(height) + " " + shell_quote(command + "; sleep 600"));
    // Asked for now because no server is left to answer once the destructor has killed it.
    socket_path_ = query("#{socket_path}");
}

// The server leaves its socket behind when it is killed.
TmuxSession::~TmuxSession() {
    tmux("kill-server");
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
}

// The shell parses args as they stand, so callers quote whatever may hold special characters.
std::string TmuxSession::tmux(const std::string& args) const {
    return run("tmux -u -L " + socket_ + " " + args + " 2>/dev/null");
}

void TmuxSession::key(const std::string& name) {
    tmux("send-keys " + shell_quote(name));
}

void TmuxSession::type(const std::string& text) {
    // With -l the text Enter is typed as five letters instead of pressing the key.
    tmux("send-keys -l " + shell_quote(text));
}

std::vector<std::string> TmuxSession::capture() const {
    std::istringstream in(tmux("capture-pane -p"));
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(rtrim(line));
    return rows;
}

std::string TmuxSession::capture_with_colours() const {
    return tmux("capture-pane -p -e");
}

std::string TmuxSession::row(int r) const {
    const auto rows = capture();
    return r < static_cast<int>(rows.size()) ? rows[r] : std::string();
}

bool TmuxSession::wait_for(int r, int c, const std::string& text,
                           std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        const std::string line = row(r);
        // The length is checked first because compare throws when c lies past the row's end. Rows
        // come trimmed, so text ending in a blank cannot match at the end of a row.
        if (line.size() >= c + text.size() && line.compare(c, text.size(), text) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

int TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        const auto rows = capture();
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].find(text) != std::string::npos) return static_cast<int>(r);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

std::string TmuxSession::query(const std::string& format) const {
    return rtrim(tmux("display-message -p " + shell_quote(format)));
}

void TmuxSession::resize(int width, int height) {
    tmux("resize-window -x " + std::to_string(width) + " -y " + std::to_string(height));
}

void TmuxSession::record_output(const std::string& path) {
    // Quoted twice because two shells read it: the one that starts tmux, then the one tmux starts
    // for the pipe.
    tmux("pipe-pane -o " + shell_quote("cat >> " + shell_quote(path)));
}

}  // namespace tmuxtest
