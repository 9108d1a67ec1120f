/*
 * Turns the bytes of a custom data file, a numbered float file or an FB state into CSV rows or a
 * Chinese table. Each function decodes the bytes with the codecs of data_file.h, appends to
 * r->text and hands damage a byte offset with a message. They share no state of their own.
 */
#include "customdata/data_dump.h"

#include <cinttypes>
#include <vector>

#include "customdata/data_file.h"

namespace vx {

void dump_data_file(const std::string& bytes, const DumpOptions& o, DumpResult* r) {
  // Passing the byte count as max lifts the default limit of 4000, since a file never holds more
  // records than bytes; records that readdata would not reach are listed too.
  std::vector<DataRecord> recs = decode_records(bytes.data(), bytes.size(), bytes.size());
  size_t n = recs.size();
  if (o.csv) {
    r->text += csv_row({"index", "day", "date", "value"});
  } else {
    r->text += dump_fmt("自定义数据文件：%" PRIu64 " 条记录%s\n", static_cast<uint64_t>(n),
                        n > kMaxRecords ? "（readdata 只读前 4000 条）" : "");
    r->text += dump_fmt("%6s  %-10s  %12s  %s\n", "序号", "日期", "秒数", "值");
  }
  for (size_t i = 0; i < n; ++i) {
    int32_t day = recs[i].day;
    float v = recs[i].value;
    // The first day that is not a multiple of 86400 ends the listing: rows before it stay in the
    // text, and the return skips records_shown. A bad third record (i = 2) is reported at byte 16.
    if (day % 86400 != 0) {
      damage(r, i * kRecordBytes,
             dump_fmt("第 %" PRIu64 " 条记录的日期 %d 不是整天（86400 的倍数）", static_cast<uint64_t>(i + 1),
                      day));
      return;
    }
    std::string date = civil_text(day, false);
    if (o.csv)
      r->text += csv_row({std::to_string(i + 1), std::to_string(day), date, float_text(v)});
    else
      r->text += dump_fmt("%6" PRIu64 "  %-10s  %12d  %s\n", static_cast<uint64_t>(i + 1), date.c_str(), day,
                          float_text(v).c_str());
  }
  records_shown(bytes.size(), n * kRecordBytes, 0, kRecordBytes, o, r, "记录");
}

void dump_float_file(const std::string& bytes, const DumpOptions& o, DumpResult* r) {
  std::vector<float> v(bytes.size() / 4);
  // A file under 4 bytes leaves v empty, so nothing is decoded and only the heading is printed.
  size_t n = v.empty() ? 0 : decode_floats(bytes.data(), bytes.size(), v.data(), v.size());
  if (o.csv) {
    r->text += csv_row({"index", "bar_from_end", "value"});
  } else {
    r->text += dump_fmt("编号数据文件：%" PRIu64 " 个数%s（第 1 个放在倒数第 2 根K线上，依次往前）\n",
                        static_cast<uint64_t>(n), n > kMaxRecords ? "，readfile 只读前 4000 个" : "");
    r->text += dump_fmt("%6s  %8s  %s\n", "序号", "倒数第几根", "值");
  }
  for (size_t i = 0; i < n; ++i) {
    if (o.csv)
      r->text += csv_row({std::to_string(i + 1), std::to_string(i + 2), float_text(v[i])});
    else
      r->text += dump_fmt("%6" PRIu64 "  %8" PRIu64 "  %s\n", static_cast<uint64_t>(i + 1),
                          static_cast<uint64_t>(i + 2), float_text(v[i]).c_str());
  }
  tail_ok(bytes.size(), 0, 4, r, "数");
}

void dump_fb_state(const std::string& bytes, const DumpOptions& o, DumpResult* r) {
  FbState st{};
  if (!decode_fb_state(bytes.data(), bytes.size(), &st)) {
    damage(r, 0,
           dump_fmt("文件只有 %" PRIu64 " 字节，FB 状态需要 12 字节", static_cast<uint64_t>(bytes.size())));
    return;
  }
  if (o.csv) {
    r->text += csv_row({"day", "date", "next", "total"});
    r->text += csv_row({std::to_string(st.day), civil_text(st.day, false), std::to_string(st.next),
                        float_text(st.total)});
  } else {
    r->text += "FB 状态文件\n";
    r->text += dump_fmt("  日期    %s（%d）\n", civil_text(st.day, false).c_str(), st.day);
    r->text += dump_fmt("  下一根  %d（第一根尚未累加的K线位置）\n", st.next);
    r->text += dump_fmt("  累计    %s\n", float_text(st.total).c_str());
  }
  // The values are already printed, so a damaged state can still be read. Only the first failed
  // check is reported, at its own offset: day 0, next 4, extra bytes 12.
  if (st.day % 86400 != 0)
    damage(r, 0, dump_fmt("日期 %d 不是整天（86400 的倍数）", st.day));
  else if (st.next < 0)
    damage(r, 4, dump_fmt("下一根的位置 %d 是负数", st.next));
  else if (bytes.size() > kFbStateBytes)
    damage(r, kFbStateBytes,
           dump_fmt("12 字节的状态之后还有 %" PRIu64 " 字节",
                    static_cast<uint64_t>(bytes.size() - kFbStateBytes)));
}

}  // namespace vx
