// Loading entry_list from the interface: the page-count probe, the walk
// back over days without a list, the pages in order; and the process-wide
// values SORTING works on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dragon/entries.h"

namespace qm {

// What one request gave: answered when an HTTP answer came back at all
// (whatever its status), text the decoded body of a good answer (empty
// when the request failed).
struct FetchResult {
  bool answered = false;
  std::string text;
};

// The interface, as seen by the loader.
class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual FetchResult FetchPage(const std::string& date, int page) = 0;
};

// Bounds of one load.
constexpr int kMaxProbes = 10;        // days tried, the first included
constexpr int kMaxPages = 100;        // 20,000 records: far more than a day lists
constexpr uint64_t kRetryWaitMs = 60000;  // after a load that reached nothing

enum class LoadEnd {
  kLoaded,       // entries were added
  kNoList,       // answers came, but no entries
  kUnreachable,  // the interface gave no HTTP answer
};

// The page count of the date (its page 1); *answered tells whether the
// interface answered at all.
int ProbePageCount(PageSource& source, const std::string& date, bool* answered);

// Fills list from the pages of trading_date, walking back over days whose
// probe reads 0 pages. A load that ends with entries leaves trading_date at
// the day they came from; one that ends with none puts it back where it
// was. The walk stops at a probe the interface does not answer: asking an
// unreachable interface for earlier days only makes the host wait longer.
LoadEnd LoadEntryList(PageSource& source, std::string* trading_date, EntryList* list);

// The process-wide values.
struct Qumat {
  std::string trading_date;
  EntryList entry_list;
  // After a load that reached nothing, no load before this tick.
  bool waiting = false;
  uint64_t retry_at_ms = 0;
};

// What SORTING needs of the system around it.
class Platform {
 public:
  virtual ~Platform() = default;
  // A monotonic clock in milliseconds.
  virtual uint64_t now_ms() = 0;
  // The interface as the settings name it afresh, or null when no
  // interface is configured (then no request is made).
  virtual std::unique_ptr<PageSource> open_source() = 0;
};

// Loads entry_list unless it is filled already or a wait after an
// unreachable interface is running.
void ensure_loaded(Qumat* q, Platform* platform);

}  // namespace qm
