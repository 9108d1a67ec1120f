/*
 * Renders the raw bytes of a stock information file as a table or CSV rows, appending to the
 * result's text and reporting damage beside it. The count in the head drives one pass over the
 * records, and a record's bytes are read only after its place in the file is checked. A code
 * filter narrows the output to that code's first record.
 */
#include "frame/stkinfo_dump.h"

#include <cinttypes>

namespace vx {
namespace {

void hex_lines(const char* p, size_t n, std::string* out) {
  for (size_t i = 0; i < n; i += 16) {
    *out += dump_fmt("    %3" PRIu64 " ", static_cast<uint64_t>(i));
    // Without the cast a byte such as 0xB0 could widen to a negative int and print as FFFFFFB0.
    for (size_t j = i; j < i + 16 && j < n; ++j) *out += dump_fmt(" %02X", static_cast<unsigned char>(p[j]));
    *out += "\n";
  }
}

}  // namespace

void dump_stkinfo_file(const std::string& bytes, const StkInfoLayout& lay, const DumpOptions& o,
                       DumpResult* r) {
  int32_t count = 0;
  if (!stkinfo_count(bytes.data(), bytes.size(), &count)) {
    damage(r, 0,
           dump_fmt("文件只有 %" PRIu64 " 字节，读不到第 8 字节处的记录个数",
                    static_cast<uint64_t>(bytes.size())));
    return;
  }
  if (o.csv) {
    r->text += csv_row({"index", "offset", "code", "label_byte"});
  } else {
    r->text +=
        dump_fmt("股票信息文件 %s：%d 条记录，第一条在第 %ld 字节，每条 %" PRIu64 " 字节（读前 272 字节）\n",
                 lay.file_name, count, lay.first_record, static_cast<uint64_t>(lay.record_size));
  }
  if (count < 0) {
    damage(r, kStkInfoCountAt, dump_fmt("记录个数 %d 是负数", count));
    return;
  }
  const size_t size = bytes.size();
  bool found = false;
  for (int32_t i = 0; i < count; ++i) {
    long long at = stkinfo_record_offset(lay, i);
    // Clamping to size keeps size - off from wrapping. With 320-byte records from 17574, index 1
    // begins at 17894; an 18000-byte file leaves 106 bytes there, short of 272.
    size_t off = at < 0 || static_cast<unsigned long long>(at) > size ? size : static_cast<size_t>(at);
    if (off != static_cast<unsigned long long>(at) || size - off < kStkInfoRead) {
      // A record that would begin past the end: the file stops at its end.
      damage(r, off,
             dump_fmt("记录个数为 %d，但文件在第 %" PRIu64 " 字节结束，第 %d 条记录不完整", count,
                      static_cast<uint64_t>(size), i + 1));
      break;
    }
    const char* rec = bytes.data() + off;
    // A match does not end the loop, so the records after it are still checked against the file's
    // end.
    if (!o.code.empty()) {
      // GetStockInfo takes the first record of the code.
      if (found || !stkinfo_matches(rec, o.code.c_str())) continue;
      found = true;
    }
    std::string code = stkinfo_code(rec);
    int label = stkinfo_label(rec);
    if (o.csv) {
      r->text += csv_row({std::to_string(i + 1), std::to_string(off), code, std::to_string(label)});
    } else {
      r->text += dump_fmt("%6d  %-10s  标记字节 %4d  （第 %" PRIu64 " 字节）\n", i + 1, code.c_str(), label,
                          static_cast<uint64_t>(off));
      if (!o.code.empty()) hex_lines(rec, kStkInfoRead, &r->text);
    }
  }
  if (!o.code.empty() && !found && !o.csv)
    r->text += dump_fmt("没有代码 %s 的记录（LableGet 会记日志“GetStockInfo 没有找到股票:”）\n", o.code.c_str());
}

}  // namespace vx
