// Fuzz target: the dragon-tiger interface's answer as the decoder hands it
// over (any bytes). Reads the page count, the records, their fields and
// numbers, builds the list and checks that the indexed answers agree with a
// plain walk over the entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dragon/body.h"
#include "dragon/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int pages = qm::page_count_of(text);
  if (pages < 0) std::abort();

  std::vector<std::string> entries;
  qm::parse_page(text, &entries);
  qm::EntryList list;
  for (const std::string& e : entries) list.append(e);
  if (list.size() != entries.size()) std::abort();

  std::vector<std::string> codes = {"", "600000"};
  for (size_t i = 0; i < entries.size() && i < 4; ++i) {
    std::vector<std::string_view> words = qm::split_pieces(entries[i], " ");
    if (!words.empty()) codes.emplace_back(words[0]);
  }
  for (const std::string& code : codes)
    for (int mode = 1; mode <= 3; ++mode) {
      double a = list.answer(code, mode), b = qm::answer_by_walk(entries, code, mode);
      if (!(a == b || (a != a && b != b))) std::abort();
    }

  // The pieces on their own, over the whole input.
  (void)qm::read_number(text);
  (void)qm::read_int(text);
  (void)qm::ExtractBetween(text, qm::kRateStart, qm::kRateEnd);
  std::string entry;
  (void)qm::make_entry(text, &entry);
  return 0;
}
