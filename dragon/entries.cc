/*
 * Stores entries and answers questions about a code from numbers parsed once, when the entry is
 * appended. texts_ and words_ grow in step, and by_code_ holds positions that are valid in both.
 * answer_by_walk reaches the same result from the texts alone.
 */
#include "dragon/entries.h"

#include "dragon/body.h"

namespace qm {

void EntryList::append(const std::string& entry) {
  std::vector<std::string_view> words = split_pieces(entry, " ");
  Words w{static_cast<int>(words.size()), 0.0, 0.0};
  if (words.size() >= 2) w.second = read_number(words[1]);
  if (words.size() >= 3) w.third = read_number(words[2]);
  std::string code = words.empty() ? std::string() : std::string(words[0]);
  // The position is taken before the push below, so it is the new entry's own index. Positions for
  // a code therefore rise in list order.
  by_code_[code].push_back(static_cast<uint32_t>(texts_.size()));
  texts_.push_back(entry);
  words_.push_back(w);
}

double EntryList::answer(const std::string& code, int mode) const {
  if (mode < 1 || mode > 3) return 0.0;
  auto it = by_code_.find(code);
  if (it == by_code_.end()) return 0.0;
  // An entry with too few words is passed over, so a later one with the same code can still
  // answer.
  for (uint32_t i : it->second) {
    const Words& w = words_[i];
    // An entry of no words has no first word to match.
    if (w.count < mode || w.count == 0) continue;
    return mode == 1 ? 1.0 : mode == 2 ? w.second : w.third;
  }
  return 0.0;
}

double answer_by_walk(const std::vector<std::string>& entries, const std::string& code, int mode) {
  if (mode < 1 || mode > 3) return 0.0;
  for (const std::string& e : entries) {
    std::vector<std::string_view> words = split_pieces(e, " ");
    // Here the word count is tested before the code; the order does not change which entry is
    // found first.
    if (static_cast<int>(words.size()) < mode || words.empty()) continue;
    if (words[0] != code) continue;
    return mode == 1 ? 1.0 : read_number(words[static_cast<size_t>(mode) - 1]);
  }
  return 0.0;
}

}  // namespace qm
