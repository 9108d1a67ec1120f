/*
 * Reads a CSV file of bars into a BarTable that holds the rows twice, as QuoteBar records and as
 * float columns. load_bars_csv() takes the first seven fields by position, whatever a header calls
 * them, and keeps further fields as extra columns for column_by_name(). The first line that is not
 * blank settles the names and the number of fields, and later rows must match it. On an error the
 * table may hold the rows read so far.
 */
#include "testhost/bars_csv.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testhost/call.h"

namespace th {
namespace {

// Splits at every comma, as quotes have no meaning here, and trims blanks around each field. "a,
// b," gives "a", "b" and "", so the result has at least one field.
std::vector<std::string> split_csv(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else if (c != '\r' && c != '\n') {
      cur += c;
    }
  }
  out.push_back(cur);
  for (auto& s : out) {
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t");
    s = a == std::string::npos ? "" : s.substr(a, b - a + 1);
  }
  return out;
}

// The whole field must be a number: "1.5x" leaves end on the x and is refused.
bool parse_float(const std::string& s, float* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || *end != '\0') return false;
  *out = static_cast<float>(v);
  return true;
}

// This is the order of the fields in the file; the number v[i] belongs to name i + 1, after the
// time.
const char* const kBarNames[] = {"time", "open", "high", "low", "close", "volume", "amount"};

}  // namespace

bool parse_bar_time(const std::string& text, int64_t* out, bool* has_clock) {
  int y, mo, d, h = 0, mi = 0, s = 0;
  char tail;
  *has_clock = false;
  // The extra %c catches text after the time. "2024-01-02 09:30:15" fills 6 values, but with an x
  // behind it 7, so the exact count refuses it. The shorter forms are then tried in turn.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) ==
      6) {
    *has_clock = true;
  } else if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) ==
             5) {
    s = 0;
    *has_clock = true;
  } else if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) == 3) {
    h = mi = s = 0;
  } else {
    return false;
  }
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return false;
  *out = utc(y, mo, d, h, mi, s);
  return true;
}

bool load_bars_csv(const std::string& path, BarTable* table, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot open the file";
    return false;
  }
  *table = BarTable{};
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    std::vector<std::string> f = split_csv(line);
    int64_t t;
    bool clock;
    // Only the first line with content can be a header, and it is one when its first field does
    // not parse as a time. After it, names is filled either way, so a later bad time is an error.
    if (table->bars.empty() && table->names.empty() && !parse_bar_time(f[0], &t, &clock)) {
      table->names = f;  // header line
      if (f.size() < 7) {
        *error = path + ":" + std::to_string(line_no) + ": the header names fewer than 7 columns";
        return false;
      }
      for (int i = 0; i < 7; ++i) table->names[i] = kBarNames[i];
      table->columns.resize(f.size());
      continue;
    }
    if (table->names.empty()) {
      for (size_t i = 0; i < f.size(); ++i)
        table->names.push_back(i < 7 ? kBarNames[i] : "col" + std::to_string(i + 1));
      table->columns.resize(f.size());
    }
    // Returns false in every case, so a caller can set the message and fail in one statement.
    auto where = [&](const std::string& what) {
      *error = path + ":" + std::to_string(line_no) + ": " + what;
      return false;
    };
    // Equal counts keep f[i], names[i] and columns[i] in step for the loops below.
    if (f.size() != table->names.size())
      return where("expected " + std::to_string(table->names.size()) + " fields, found " +
                   std::to_string(f.size()));
    if (!parse_bar_time(f[0], &t, &clock)) return where("bad date '" + f[0] + "'");
    if (clock) table->intraday = true;
    QuoteBar b{};
    b.time = static_cast<int32_t>(t);
    float v[6];
    for (int i = 0; i < 6; ++i)
      if (!parse_float(f[i + 1], &v[i]))
        return where("bad number '" + f[i + 1] + "' in column " + kBarNames[i + 1]);
    b.open = v[0];
    b.high = v[1];
    b.low = v[2];
    b.close = v[3];
    b.volume = v[4];
    b.amount = v[5];
    table->bars.push_back(b);
    table->columns[0].push_back(static_cast<float>(t));
    for (int i = 0; i < 6; ++i) table->columns[i + 1].push_back(v[i]);
    for (size_t i = 7; i < f.size(); ++i) {
      float x;
      if (!parse_float(f[i], &x)) return where("bad number '" + f[i] + "' in column " + table->names[i]);
      table->columns[i].push_back(x);
    }
  }
  if (table->bars.empty()) {
    *error = path + ": no bars in the file";
    return false;
  }
  return true;
}

// Names must match exactly, case included. The search starts at 1, so the time column is not
// found; its times are in the bars.
bool column_by_name(const BarTable& table, const std::string& name, std::vector<float>* out) {
  for (size_t i = 1; i < table.names.size(); ++i) {
    if (table.names[i] == name) {
      *out = table.columns[i];
      return true;
    }
  }
  return false;
}

}  // namespace th
