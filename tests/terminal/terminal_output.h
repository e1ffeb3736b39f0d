// What a program wrote to a terminal, and a pane captured with its attributes, read back for
// the looks of the cells rather than the sequences that made them.
#pragma once

#include <string>
#include <vector>

namespace tmuxtest {

// A shell command that waits until path exists: a program started after it writes nothing
// before the test has started recording.
std::string wait_for_file(const std::string& path);

// The recording at path once it has stopped growing.
std::string settled_recording(const std::string& path);

// The background colour number each erase (to the line's or the screen's end) was written
// in, -1 for the terminal's default, in order.
std::vector<int> erase_backgrounds(const std::string& written);

// The longest run of blanks written one by one.
size_t longest_blank_run(const std::string& written);

// A pane captured with `capture-pane -e`, per row the look of every cell up to the last one
// tmux keeps: the character, then its background in brackets, and its foreground too unless
// the cell is a blank (a blank's foreground does not show).
std::vector<std::string> cell_looks(const std::string& captured);

}  // namespace tmuxtest
