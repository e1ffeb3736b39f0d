// The commands of `vnotebook`, each on the machine directory it is given. Bad input throws
// vnotebook::BadInput before anything is changed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

void init(const std::string& dir, const std::string& profile, std::ostream& out);
void list_profiles(std::ostream& out);
void show(const std::string& dir, std::ostream& out);
void get(const std::string& dir, const std::vector<std::string>& keys, std::ostream& out);
void set(const std::string& dir, const std::vector<std::string>& assignments);
void peek(const std::string& dir, const std::vector<std::string>& range, std::ostream& out);
void poke(const std::string& dir, const std::string& offset, const std::string& bytes);
void help(std::ostream& out);

}  // namespace cli
