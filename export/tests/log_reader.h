// The entries of VORNEX.log in the current folder, each the text after its
// time stamp and arrow (line breaks as "\n").
#pragma once

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace export_test {

inline std::vector<std::string> log_entries() {
  std::ifstream in("VORNEX.log", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string raw, text = ss.str();
  for (char c : text)
    if (c != '\r') raw += c;
  static const std::regex stamp("\n\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ->( )?");
  std::vector<std::string> out;
  std::vector<std::pair<size_t, size_t>> marks;
  for (std::sregex_iterator it(raw.begin(), raw.end(), stamp), end; it != end; ++it)
    marks.push_back({static_cast<size_t>(it->position()), static_cast<size_t>(it->length())});
  for (size_t i = 0; i < marks.size(); ++i) {
    size_t from = marks[i].first + marks[i].second;
    size_t to = i + 1 < marks.size() ? marks[i + 1].first : raw.size();
    out.push_back(raw.substr(from, to - from));
  }
  return out;
}

inline void clear_log() { std::remove("VORNEX.log"); }

}  // namespace export_test
