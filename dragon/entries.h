// entry_list: the day's dragon-tiger entries, one text per record in page
// and record order ("code amount rate"), with an index by code so a call
// after the first answers without walking the whole list.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm {

class EntryList {
 public:
  void append(const std::string& entry);
  bool empty() const { return texts_.empty(); }
  size_t size() const { return texts_.size(); }
  const std::string& at(size_t i) const { return texts_[i]; }

  // The answer of a mode for a code: the first entry whose first word is
  // the code byte for byte and that has at least `mode` words gives 1
  // (mode 1) or its word `mode` read as a number (modes 2 and 3); 0 when no
  // entry does, and for any other mode.
  double answer(const std::string& code, int mode) const;

 private:
  struct Words {
    int count;
    double second;
    double third;
  };
  std::vector<std::string> texts_;
  std::vector<Words> words_;
  std::unordered_map<std::string, std::vector<uint32_t>> by_code_;
};

// The same answer by walking the texts from the first, splitting each at
// " " (what the index must agree with).
double answer_by_walk(const std::vector<std::string>& entries, const std::string& code, int mode);

}  // namespace qm
