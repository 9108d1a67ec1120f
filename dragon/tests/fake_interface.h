// A fake dragon-tiger interface for the plain tests: records and pages in
// the interface's form, and a page source that serves them from a table.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dragon/load.h"

namespace qm {

// A record of n fields: code, field 6 and field 44 given, the rest filler.
inline std::string record(const std::string& code, const std::string& f6, const std::string& f44,
                          int n = 44) {
  std::string r;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) r += "|";
    if (i == 1) r += code;
    else if (i == 6) r += f6;
    else if (i == 44) r += f44;
    else r += "f" + std::to_string(i);
  }
  return r;
}

inline std::string page(const std::vector<std::string>& records, int total_pages = 1) {
  std::string s = "{\"Message\":\"\",\"Status\":0,\"Data\":[{\"TableName\":\"RptLhb\",\"TotalPage\":" +
                  std::to_string(total_pages) +
                  ",\"ConsumeMSecond\":3,\"SplitSymbol\":\"|\",\"FieldName\":\"SCode,SName,JGJMMoney,DP\","
                  "\"Data\":[\"";
  for (size_t i = 0; i < records.size(); ++i) s += (i ? "\",\"" : "") + records[i];
  return s + "\"]}]}";
}

// The interface as a table: date -> pages (page 1 also answers the probe);
// dates not in the table answer with 0 pages; unreachable answers nothing.
class FakeSource : public PageSource {
 public:
  std::map<std::string, std::vector<std::vector<std::string>>> days;
  bool unreachable = false;
  int total_pages_override = -1;
  std::vector<std::string> asked;  // "date p"
  std::function<void()> on_fetch;  // runs before each answer: a slow interface, say
  FetchResult FetchPage(const std::string& date, int p) override {
    if (on_fetch) on_fetch();
    asked.push_back(date + " " + std::to_string(p));
    FetchResult r;
    if (unreachable) return r;
    r.answered = true;
    auto it = days.find(date);
    if (it == days.end()) {
      r.text = page({}, 0);
      return r;
    }
    int total = total_pages_override >= 0 ? total_pages_override : static_cast<int>(it->second.size());
    if (p >= 1 && p <= static_cast<int>(it->second.size())) r.text = page(it->second[p - 1], total);
    else r.text = page({}, total);
    return r;
  }
};

}  // namespace qm
