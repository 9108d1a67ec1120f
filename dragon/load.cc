/*
 * Finds a day that has a list, gathers its entries page by page and publishes them to the calling
 * threads. ensure_loaded takes the lock, load applies the wait and opens the interface, and
 * LoadEntryList walks the dates and pages. The loaded flag is set last, so a reader that sees it
 * may use the list without the lock.
 */
#include "dragon/load.h"

#include <algorithm>
#include <vector>

#include "dragon/body.h"
#include "dragon/dates.h"

namespace qm {

int ProbePageCount(PageSource& source, const std::string& date, bool* answered) {
  FetchResult r = source.FetchPage(date, 1);
  *answered = r.answered;
  return page_count_of(r.text);
}

LoadEnd LoadEntryList(PageSource& source, std::string* trading_date, EntryList* list) {
  const std::string before = *trading_date;
  auto give_up = [&](LoadEnd end) {
    *trading_date = before;
    return end;
  };

  bool answered = false;
  int pages = ProbePageCount(source, *trading_date, &answered);
  if (!answered) return give_up(LoadEnd::kUnreachable);
  // The first probe is already spent, so at most nine earlier days follow: from 2024-05-12 the
  // last one tried is 2024-05-03.
  for (int probes = 1; pages == 0 && probes < kMaxProbes; ++probes) {
    *trading_date = day_before(*trading_date);
    pages = ProbePageCount(source, *trading_date, &answered);
    if (!answered) return give_up(LoadEnd::kUnreachable);
  }
  if (pages == 0) return give_up(LoadEnd::kNoList);

  pages = std::min(pages, kMaxPages);
  std::vector<std::string> entries;
  bool lost = false;
  for (int p = 1; p <= pages; ++p) {
    FetchResult r = source.FetchPage(*trading_date, p);
    if (!r.answered) {
      lost = true;  // the interface went away: the rest would only time out
      break;
    }
    parse_page(r.text, &entries);
  }
  if (entries.empty()) return give_up(lost ? LoadEnd::kUnreachable : LoadEnd::kNoList);
  for (const std::string& e : entries) list->append(e);
  return LoadEnd::kLoaded;
}

namespace {

// One load under the lock; the list is left empty when nothing was found.
void load(Qumat* q, Platform* platform) {
  if (q->waiting && platform->now_ms() < q->retry_at_ms) return;
  q->waiting = false;
  std::unique_ptr<PageSource> source = platform->open_source();
  if (!source) return;
  if (LoadEntryList(*source, &q->trading_date, &q->entry_list) == LoadEnd::kUnreachable) {
    q->waiting = true;
    // The clock is read again, so the wait runs from the end of the load.
    q->retry_at_ms = platform->now_ms() + kRetryWaitMs;
  }
}

}  // namespace

const EntryList* ensure_loaded(Qumat* q, Platform* platform) {
  if (q->loaded.load(std::memory_order_acquire)) return &q->entry_list;
  // Taken before the lock: if the count has moved once the lock is held, another load ended
  // meanwhile and its outcome is used, even an empty one.
  unsigned ended_before = q->loads_ended.load(std::memory_order_acquire);
  std::lock_guard<std::mutex> hold(q->load_lock);
  if (!q->loaded.load(std::memory_order_relaxed) &&
      q->loads_ended.load(std::memory_order_relaxed) == ended_before) {
    load(q, platform);
    if (!q->entry_list.empty()) q->loaded.store(true, std::memory_order_release);
    q->loads_ended.fetch_add(1, std::memory_order_release);
  }
  return q->loaded.load(std::memory_order_relaxed) ? &q->entry_list : nullptr;
}

}  // namespace qm
