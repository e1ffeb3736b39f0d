// The commands of `vnotebook`, each on the machine directory it is given. Bad input throws
// vnotebook::BadInput before anything is changed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pc/text_stream.h"

namespace vnotebook {
class MachineDirectory;
}

namespace cli {

// The machine for a command that only reads it: after the open, one shared lock from the
// command's first look to its end, so the whole answer comes from one state of the machine.
std::unique_ptr<vnotebook::MachineDirectory> open_to_read(const std::string& dir);
// The machine for a command that changes it: one exclusive lock from the open to release(),
// which the command calls last, so that a change that did not reach the disk is its failure.
std::unique_ptr<vnotebook::MachineDirectory> open_to_change(const std::string& dir);

void init(const std::string& dir, const std::string& profile, pc::TextOut& out);
void list_profiles(bool json, pc::TextOut& out);
void show(const std::string& dir, pc::TextOut& out);
void show_json(const std::string& dir, pc::TextOut& out);
void get(const std::string& dir, const std::vector<std::string>& keys, bool json, pc::TextOut& out);
void set(const std::string& dir, const std::vector<std::string>& assignments);
void peek(const std::string& dir, const std::vector<std::string>& range, bool json,
          pc::TextOut& out);
void poke(const std::string& dir, const std::string& offset, const std::string& bytes);
void help(pc::TextOut& out);

// Snapshots of the whole machine (snapshot_commands.cpp).
void snapshot(const std::string& dir, const std::string& name, pc::TextOut& out);
void restore(const std::string& dir, const std::string& name, pc::TextOut& out);
void list_snapshots(const std::string& dir, bool json, pc::TextOut& out);
// What changed since the snapshot (the origin when name is empty); whether anything did.
bool diff(const std::string& dir, const std::string& name, bool json, pc::TextOut& out);

// The area as a grid of fields (map_command.cpp): one tool's table (its name in any case),
// or with tool empty where the tables overlap; colour is "auto", "always" or "never"; svg,
// when given, is a file to write the picture to instead; json gives the map as data.
void map(const std::string& dir, const std::string& tool, const std::string& colour,
         const std::string& svg, bool json, pc::TextOut& out, bool out_is_terminal);

}  // namespace cli
