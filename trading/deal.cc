#include "trading/deal.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frame/args.h"
#include "frame/exchange_time.h"
#include "frame/file.h"
#include "frame/log.h"
#include "frame/paths.h"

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

int Deal_impl(tagCALCINFO* ci) {
  const int number = ci->param2 ? trunc_int(ci->param2[0]) : 0;
  const int mode = ci->param3 ? trunc_int(ci->param3[0]) : 0;
  log_text2("Deal ", ci->label);
  const int s = ci->param1_start;
  if (s < 0 || ci->count <= 0) return -1;
  char path[kPathCap];
  File f;
  if (!data_file_path(path, number) || !f.open(path, "r")) {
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

}  // namespace vx
