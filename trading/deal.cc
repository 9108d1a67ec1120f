#include "trading/deal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/args.h"
#include "frame/exchange_time.h"
#include "frame/file.h"
#include "frame/log.h"
#include "frame/paths.h"
#include "frame/snapshot.h"

namespace vx {

namespace {

// Bars that stand for whole days: a deal belongs to the bar of its date,
// whatever its clock time.
bool dated_bars(int data_type) {
  return data_type == period::kDay || data_type == period::kWeek || data_type == period::kMonth;
}

}  // namespace

void place_deal(tagCALCINFO* ci, int s, int64_t when, float v) {
  const QuoteBar* b = ci->data;
  const int n = ci->count;
  if (n <= 0) return;
  if (s < 0) s = 0;
  // The deal and the bars are in one frame, the exchange's clock: on day
  // bars compared day with day, a deal at 10:00 stays on its own date's bar;
  // on intraday bars a 10:00 deal lands on the bar stamped 10:00.
  const bool by_date = dated_bars(ci->data_type);
  const int64_t t = by_date ? bar_day(when) : when;
  auto key = [&](int i) -> int64_t { return by_date ? bar_day(b[i].time) : b[i].time; };
  if (t >= key(n - 1)) {
    ci->result[n - 1] = v;
    log_text_time("记录时间》股票数据最后时间：", b[n - 1].time);
    return;
  }
  // Every bar from s to the last takes part: the first bar at or after the
  // deal (by moment: whose successor, if any, is still after it).
  for (int i = s; i < n; ++i) {
    if (key(i) >= t && (by_date || i + 1 == n || t < key(i + 1))) {
      ci->result[i] = v;
      return;
    }
  }
  log_text_time("LK没有找到数据位置：", when);
}

void deal_line(tagCALCINFO* ci, int mode, int s, const char* line, size_t len) {
  const void* nul = std::memchr(line, '\0', len);
  if (nul) len = static_cast<size_t>(static_cast<const char*>(nul) - line);
  if (std::string_view(line, len).find(ci->label) == std::string_view::npos) return;
  DealFields f;
  split_deal_line(line, len, &f);
  if (!f.code_whole || std::strcmp(f.code, ci->label) != 0) {
    std::strcat(f.code, "*");  // the buffer keeps a byte for it
    log_text2("非相同商品:", f.code);
    return;
  }
  int64_t when = 0;
  if (!deal_time(f.time_text, &when)) {
    // Said once, with the line as written (its line end dropped), so the
    // user can find it in the file.
    std::string text(line, len);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    log_text2("日期格式错误:", text.c_str());
    return;
  }
  place_deal(ci, s, when, deal_value(f, mode));
}

namespace {

// A trade log kept while it is unchanged: its text as text mode reads it,
// cut into the line pieces Deal takes one by one. Once the copy has served
// a few calls it also gets an index from every run of kGram bytes to the
// pieces that hold it, so that a call looks only at the pieces that can
// hold its code. Building the index costs about as much as six calls that
// read the file; each call before it walks every piece for well under half
// of such a call, so a log that keeps changing costs no more than reading
// it at every call would.
class TradeLogSnapshot : public FileSnapshot {
 public:
  explicit TradeLogSnapshot(const std::string& text) {
    for_each_trade_log_line(text.data(), text.size(), [&](const char* p, size_t len) {
      const size_t n = searched_length(p, len);
      pieces_.push_back({static_cast<uint32_t>(p - text.data()), static_cast<uint32_t>(len)});
      if (n >= kGram) runs_ += n - kGram + 1;
    });
  }

  // Calls fn(piece, len) for every piece, in file order, that may hold
  // code: every piece holding it is among them.
  template <class Fn>
  void each_candidate(const char* text, const char* code, Fn&& fn) const {
    const size_t k = std::strlen(code);
    if (k < kGram || !indexed(text)) {
      for (const Piece& p : pieces_) fn(text + p.offset, p.length);
      return;
    }
    // The rarest run of the code narrows the pieces most.
    Range best{keys_.end(), keys_.end()};
    for (size_t i = 0; i + kGram <= k; ++i) {
      Range r = with_run(gram(code + i));
      if (r.first == r.second) return;  // no piece holds the code
      if (i == 0 || r.second - r.first < best.second - best.first) best = r;
    }
    for (auto it = best.first; it != best.second; ++it) {
      const Piece& p = pieces_[*it & kPieceMask];
      fn(text + p.offset, p.length);
    }
  }

  // The pieces and, counted from the start so the bound holds once it is
  // built, the index (a key for each run of each piece at most).
  size_t extra_memory() const override {
    return pieces_.size() * sizeof(Piece) + runs_ * sizeof(uint64_t);
  }

 private:
  static constexpr size_t kGram = 5;  // the shortest codes (Hong Kong) have five characters
  static constexpr int kIndexAfter = 12;
  // A key is a run's five bytes above the piece's number.
  static constexpr int kPieceBits = 24;
  static constexpr uint64_t kPieceMask = (uint64_t{1} << kPieceBits) - 1;
  using Range = std::pair<std::vector<uint64_t>::const_iterator, std::vector<uint64_t>::const_iterator>;

  struct Piece {
    uint32_t offset, length;
  };

  // Deal looks for the code up to a zero byte only.
  static size_t searched_length(const char* p, size_t len) {
    const void* nul = std::memchr(p, '\0', len);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : len;
  }
  static uint64_t gram(const char* p) {
    uint64_t g = 0;
    for (size_t i = 0; i < kGram; ++i) g = g << 8 | static_cast<unsigned char>(p[i]);
    return g;
  }

  // True once the index is there; the call that finds the copy used often
  // enough builds it, while others go on walking every piece.
  bool indexed(const char* text) const {
    if (indexed_.load(std::memory_order_acquire)) return true;
    if (pieces_.size() > kPieceMask || ++uses_ < kIndexAfter) return false;
    std::unique_lock<std::mutex> lock(build_, std::try_to_lock);
    if (!lock.owns_lock() || indexed_.load()) return indexed_.load();
    keys_.reserve(runs_);
    for (size_t i = 0; i < pieces_.size(); ++i) {
      const char* p = text + pieces_[i].offset;
      const size_t n = searched_length(p, pieces_[i].length);
      for (size_t j = 0; j + kGram <= n; ++j) keys_.push_back(gram(p + j) << kPieceBits | i);
    }
    sort_by_run(&keys_);
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
    indexed_.store(true, std::memory_order_release);
    return true;
  }

  // Orders keys by their run, keeping the piece order within a run (the
  // keys come in piece order): a radix sort of the run's 40 bits, 16, 16
  // and 8 at a time, several times faster here than a comparison sort.
  static void sort_by_run(std::vector<uint64_t>* keys) {
    std::vector<uint64_t> out(keys->size());
    for (int shift = kPieceBits; shift < 64; shift += 16) {
      const int bits = shift + 16 <= 64 ? 16 : 64 - shift;
      const uint64_t mask = (uint64_t{1} << bits) - 1;
      std::vector<size_t> start((size_t{1} << bits) + 1, 0);
      for (uint64_t k : *keys) ++start[((k >> shift) & mask) + 1];
      for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
      for (uint64_t k : *keys) out[start[(k >> shift) & mask]++] = k;
      keys->swap(out);
    }
  }

  // The keys of the pieces holding the run g, in piece order.
  Range with_run(uint64_t g) const {
    return {std::lower_bound(keys_.begin(), keys_.end(), g << kPieceBits),
            std::upper_bound(keys_.begin(), keys_.end(), g << kPieceBits | kPieceMask)};
  }

  std::vector<Piece> pieces_;
  size_t runs_ = 0;
  mutable std::atomic<int> uses_{0};
  mutable std::mutex build_;
  mutable std::atomic<bool> indexed_{false};
  mutable std::vector<uint64_t> keys_;  // sorted; written once, before indexed_
};

// The whole trade log as text mode reads it (up to a Ctrl-Z before its end
// or a failed read: that text serves its call only).
const SnapshotReader kTradeLogReader = {
    "trade log", [](const char* path, std::string* text) { return read_file(path, "r", text); },
    [](const std::string& text) -> std::shared_ptr<FileSnapshot> {
      return std::make_shared<TradeLogSnapshot>(text);
    }};

}  // namespace

int Deal_impl(tagCALCINFO* ci) {
  const int number = ci->param2 ? trunc_int(ci->param2[0]) : 0;
  const int mode = ci->param3 ? trunc_int(ci->param3[0]) : 0;
  log_text2("Deal ", ci->label);
  const int s = ci->param1_start;
  if (s < 0 || ci->count <= 0) return -1;
  char path[kPathCap];
  std::shared_ptr<const TradeLogSnapshot> snap;
  if (data_file_path(path, number)) snap = file_snapshot_as<TradeLogSnapshot>(kTradeLogReader, path);
  if (!snap) {
    log_text2("打开文件失败:", path);
    return -1;
  }
  for (int i = s; i < ci->count; ++i) ci->result[i] = 0;
  snap->each_candidate(snap->bytes().data(), ci->label,
                       [&](const char* piece, size_t len) { deal_line(ci, mode, s, piece, len); });
  return s;
}

}  // namespace vx
