// Loading entry_list from the interface: the page-count probe, the walk
// back over days without a list, the pages in order; and the process-wide
// values SORTING works on.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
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

// The process-wide values. Shared by every thread that calls SORTING: the
// list, the date and the wait are changed only under load_lock, and the
// list is never changed again once loaded is set, so a loaded list is read
// without the lock.
struct Qumat {
  std::string trading_date;
  EntryList entry_list;
  // After a load that reached nothing, no load before this tick.
  bool waiting = false;
  uint64_t retry_at_ms = 0;

  std::mutex load_lock;
  std::atomic<bool> loaded{false};
  // Loads that ran to their end; a call that waited for one takes its outcome.
  std::atomic<unsigned> loads_ended{0};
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

// The loaded list, or null when there is none (the answer is then 0). Loads
// entry_list when it is empty and no wait after an unreachable interface
// is running. A call that finds another one loading waits for that load
// and takes its outcome rather than starting one of its own, so several
// threads calling at once load the list once.
const EntryList* ensure_loaded(Qumat* q, Platform* platform);

}  // namespace qm
