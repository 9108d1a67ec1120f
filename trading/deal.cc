#include "trading/deal.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/args.h"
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

// A bar's time cut to a whole day, as stored days are.
int64_t bar_day(int32_t time) { return static_cast<int64_t>(time) / 86400 * 86400; }

}  // namespace

void place_deal(tagCALCINFO* ci, int s, const DealTime& when, float v) {
  const QuoteBar* b = ci->data;
  const int n = ci->count;
  if (n <= 0) return;
  if (s < 0) s = 0;
  // Day bars carry 00:00 UTC of their date, and a deal's day is that stamp
  // of its written date: compared day with day, a deal at 10:00 stays on its
  // own date's bar in any time zone.
  const bool by_date = dated_bars(ci->data_type);
  const int64_t t = by_date ? when.day : when.moment;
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
  log_text_time("LK没有找到数据位置：", when.moment);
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
  DealTime when;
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
// cut into the line pieces Deal takes one by one, with an index from every
// run of kGram bytes to the pieces that hold it, so that a call looks only
// at the pieces that can hold its code.
class TradeLogSnapshot : public FileSnapshot {
 public:
  explicit TradeLogSnapshot(const std::string& text) {
    for_each_trade_log_line(text.data(), text.size(), [&](const char* p, size_t len) {
      const uint32_t index = static_cast<uint32_t>(pieces_.size());
      pieces_.push_back({static_cast<uint32_t>(p - text.data()), static_cast<uint32_t>(len)});
      // Deal looks for the code up to a zero byte only.
      const void* nul = std::memchr(p, '\0', len);
      const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : len;
      for (size_t i = 0; i + kGram <= n; ++i) {
        std::vector<uint32_t>& list = grams_[gram(p + i)];
        if (list.empty() || list.back() != index) list.push_back(index);
      }
    });
    extra_ = pieces_.size() * sizeof(Piece);
    for (const auto& g : grams_) extra_ += 48 + g.second.capacity() * sizeof(uint32_t);
  }

  // Calls fn(piece, len) for every piece, in file order, that may hold
  // code: every piece holding it is among them.
  template <class Fn>
  void each_candidate(const char* text, const char* code, Fn&& fn) const {
    const size_t k = std::strlen(code);
    if (k < kGram) {
      for (const Piece& p : pieces_) fn(text + p.offset, p.length);
      return;
    }
    // The rarest run of the code narrows the pieces most.
    const std::vector<uint32_t>* best = nullptr;
    for (size_t i = 0; i + kGram <= k; ++i) {
      auto it = grams_.find(gram(code + i));
      if (it == grams_.end()) return;  // no piece holds the code
      if (!best || it->second.size() < best->size()) best = &it->second;
    }
    for (uint32_t i : *best) fn(text + pieces_[i].offset, pieces_[i].length);
  }

  size_t extra_memory() const override { return extra_; }

 private:
  static constexpr size_t kGram = 5;  // the shortest codes (Hong Kong) have five characters
  struct Piece {
    uint32_t offset, length;
  };
  static uint64_t gram(const char* p) {
    uint64_t g = 0;
    for (size_t i = 0; i < kGram; ++i) g = g << 8 | static_cast<unsigned char>(p[i]);
    return g;
  }

  std::vector<Piece> pieces_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> grams_;
  size_t extra_ = 0;
};

// The whole trade log as text mode reads it (a Ctrl-Z before its end, or a
// failed read: read at the call).
const SnapshotReader kTradeLogReader = {
    "trade log", [](const char* path, std::string* text) { return read_file_for_snapshot(path, "r", text); },
    [](const std::string& text) -> std::shared_ptr<FileSnapshot> {
      return std::make_shared<TradeLogSnapshot>(text);
    }};

// Deal reading the trade log at the call.
int deal_from_file(tagCALCINFO* ci, int mode, const char* path) {
  const int s = ci->param1_start;
  File f;
  if (!f.open(path, "r")) {
    log_text2("打开文件失败:", path);
    return -1;
  }
  std::vector<char> buf(65536);
  size_t have = 0, at = 0;
  bool at_end = false;
  auto refill = [&]() {
    if (at > 0) {
      std::memmove(buf.data(), buf.data() + at, have - at);
      have -= at;
      at = 0;
    }
    size_t got = f.read(buf.data() + have, buf.size() - have);
    have += got;
    if (got == 0) at_end = true;
  };
  // The header line is dropped whole, however long.
  for (bool header_done = false; !header_done;) {
    if (at == have) {
      if (at_end) break;
      at = have = 0;
      refill();
      continue;
    }
    const void* lf = std::memchr(buf.data() + at, '\n', have - at);
    if (lf) {
      at = static_cast<size_t>(static_cast<const char*>(lf) - buf.data()) + 1;
      header_done = true;
    } else {
      at = have;
    }
  }
  for (int i = s; i < ci->count; ++i) ci->result[i] = 0;
  for (;;) {
    size_t len = trade_log_piece_length(buf.data() + at, have - at, at_end);
    if (len == 0) {
      if (at_end) break;
      refill();
      continue;
    }
    deal_line(ci, mode, s, buf.data() + at, len);
    at += len;
  }
  return s;
}

}  // namespace

int Deal_impl(tagCALCINFO* ci) {
  const int number = ci->param2 ? trunc_int(ci->param2[0]) : 0;
  const int mode = ci->param3 ? trunc_int(ci->param3[0]) : 0;
  log_text2("Deal ", ci->label);
  const int s = ci->param1_start;
  if (s < 0 || ci->count <= 0) return -1;
  char path[kPathCap];
  if (!data_file_path(path, number)) {
    log_text2("打开文件失败:", path);
    return -1;
  }
  auto snap = file_snapshot_as<TradeLogSnapshot>(kTradeLogReader, path);
  if (!snap) return deal_from_file(ci, mode, path);
  for (int i = s; i < ci->count; ++i) ci->result[i] = 0;
  snap->each_candidate(snap->bytes().data(), ci->label,
                       [&](const char* piece, size_t len) { deal_line(ci, mode, s, piece, len); });
  return s;
}

}  // namespace vx
