// A program running in a detached tmux window on a private server, driven by sent keys and
// read back through captured panes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tmuxtest {

bool tmux_available();

class TmuxSession {
  public:
    // Runs command (through sh) in a width x height window; the pane stays after it ends.
    TmuxSession(const std::string& command, int width, int height);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux key names ("Down", "F1", "Escape", "M-x", "C-c"), one send per key.
    void key(const std::string& name);
    // Characters typed literally.
    void type(const std::string& text);

    std::vector<std::string> capture() const;  // rows, trailing blanks trimmed
    std::string capture_with_colours() const;  // the pane with its attribute sequences
    std::string row(int r) const;
    // Polls the pane until row r shows text from column c, or the timeout passes.
    bool wait_for(int r, int c, const std::string& text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Polls until some row contains text; its row, or -1.
    int wait_for_text(const std::string& text,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    std::string query(const std::string& format) const;  // display-message -p
    void resize(int width, int height);
    // Everything the program writes to the terminal from now on is appended to path.
    void record_output(const std::string& path);

  private:
    std::string tmux(const std::string& args) const;  // runs tmux on the private server

    std::string socket_;
    std::string socket_path_;
};

// Single-quotes s for sh.
std::string shell_quote(const std::string& s);

}  // namespace tmuxtest
