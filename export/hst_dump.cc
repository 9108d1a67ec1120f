#include "export/hst_dump.h"

#include <cinttypes>
#include <cstdint>

#include "export/hst_file.h"

namespace vx {

void dump_hst_file(const std::string& bytes, const DumpOptions& o, DumpResult* r) {
  HstFile file;
  if (!decode_hst(bytes.data(), bytes.size(), &file)) {
    damage(r, 0,
           dump_fmt("文件只有 %" PRIu64 " 字节，短于 148 字节的文件头", static_cast<uint64_t>(bytes.size())));
    return;
  }
  const HstHeader& h = file.header;
  size_t n = file.records.size();
  if (o.csv) {
    r->text += csv_row({"index", "time", "time_text", "open", "high", "low", "close", "volume"});
  } else {
    r->text +=
        dump_fmt("MetaTrader 4 历史文件：版本 %d，符号 %s，周期 %d 分钟，小数位 %d，%" PRIu64 " 条记录\n",
                 h.version, h.symbol, h.period, h.digits, static_cast<uint64_t>(n));
    r->text += dump_fmt("  %s\n", h.copyright);
    r->text += dump_fmt("%6s  %-19s  %10s  %10s  %10s  %10s  %12s\n", "序号", "时间", "开盘", "最高", "最低",
                        "收盘", "成交量");
  }
  if (h.version != kHstVersion) {
    damage(r, 0, dump_fmt("版本 %d 不是 400", h.version));
    return;
  }
  if (h.period <= 0) {
    damage(r, 80, dump_fmt("周期 %d 不是正数", h.period));
    return;
  }
  int64_t prev = INT64_MIN;
  for (size_t i = 0; i < n; ++i) {
    const HstRecord& rec = file.records[i];
    if (rec.time < prev) {
      damage(r, kHstHeaderSize + i * kHstRecordSize,
             dump_fmt("第 %" PRIu64 " 条记录的时间早于前一条", static_cast<uint64_t>(i + 1)));
      return;
    }
    prev = rec.time;
    bool closing = i + 1 == n && rec.open == 0 && rec.low == 0 && rec.high == 0 && rec.close == 0 &&
                   rec.volume == 0;
    std::string when = civil_text(rec.time, true);
    if (o.csv)
      r->text += csv_row({std::to_string(i + 1), std::to_string(rec.time), when, double_text(rec.open),
                          double_text(rec.high), double_text(rec.low), double_text(rec.close),
                          double_text(rec.volume)});
    else
      r->text += dump_fmt(
          "%6" PRIu64 "  %-19s  %10s  %10s  %10s  %10s  %12s%s\n", static_cast<uint64_t>(i + 1), when.c_str(),
          double_text(rec.open).c_str(), double_text(rec.high).c_str(), double_text(rec.low).c_str(),
          double_text(rec.close).c_str(), double_text(rec.volume).c_str(), closing ? "  （结束记录）" : "");
  }
  tail_ok(bytes.size(), kHstHeaderSize, kHstRecordSize, r, "记录");
}

}  // namespace vx
