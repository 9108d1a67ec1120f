// The readers of the files users give vxhost, on any bytes: the kind of
// file, UTF-16 decoding, the table (delimiter, title, footer, index column)
// and the bar file. Whatever they accept is well formed: every bar has its
// line and row, every row as many fields as the header, times strictly
// rising; whatever they refuse is refused with a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/bars_csv.h"
#include "host/csv_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  th::TextKind kind = th::text_kind(bytes);
  if (kind == th::TextKind::kUtf16) bytes = th::utf16_to_utf8(bytes);
  th::TextTable t = th::read_table(bytes, "f.csv");
  if (t.rows.size() != t.lines.size()) std::abort();
  th::resolve_index_column(&t, "date");
  for (bool sort : {false, true}) {
    th::BarTable table;
    std::string error;
    if (!th::parse_bars_csv(bytes, "f.csv", sort, &table, &error)) {
      if (error.empty()) std::abort();
      continue;
    }
    if (table.bars.empty() || table.lines.size() != table.bars.size() || table.rows.size() != table.bars.size())
      std::abort();
    for (size_t i = 0; i < table.bars.size(); ++i) {
      if (table.rows[i].size() != table.names.size()) std::abort();
      if (i && table.bars[i].time <= table.bars[i - 1].time) std::abort();
    }
    std::vector<float> values;
    for (const std::string& name : table.names) th::column_values(table, name, &values, &error);
  }
  return 0;
}
