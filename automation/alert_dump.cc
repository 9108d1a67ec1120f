#include "automation/alert_dump.h"

#include <cinttypes>
#include <cstdint>
#include <vector>

#include "automation/alert_file.h"

namespace vx {

void dump_alert_file(const std::string& bytes, const DumpOptions& o, DumpResult* r) {
  AlertFile file;
  AlertStatus st = decode_alert_file(bytes.data(), bytes.size(), &file, SIZE_MAX);
  if (st == AlertStatus::kShortHeader) {
    damage(r, 0,
           dump_fmt("文件只有 %" PRIu64 " 字节，短于 8 字节的文件头", static_cast<uint64_t>(bytes.size())));
    return;
  }
  uint32_t k = file.kind_count;
  if (st == AlertStatus::kBadKindCount) {
    if (!o.csv) r->text += dump_fmt("预警文件：首字 0x%08X，预警类型 %u 种\n", file.first_word, k);
    damage(r, 4, dump_fmt("预警类型个数 %u 不在 1 到 20 之间", k));
    return;
  }
  if (st == AlertStatus::kShortKinds) {
    size_t table_end = alert::kHeaderSize + alert::kKindSize * k;
    if (bytes.size() < table_end) {
      size_t whole = (bytes.size() - alert::kHeaderSize) / alert::kKindSize;
      damage(r, alert::kHeaderSize + whole * alert::kKindSize,
             dump_fmt("文件在第 %" PRIu64 " 种预警类型中间结束（共 %u 种）", static_cast<uint64_t>(whole + 1),
                      k));
    } else {
      damage(r, table_end, "文件在类型表之后的 4 字节中间结束");
    }
    return;
  }
  size_t head = alert::head_size(k);
  size_t n = file.records.size();
  std::vector<std::string> kinds;
  for (const AlertKind& kind : file.kinds) kinds.push_back(fixed_text(kind.name, alert::kNameSize));
  if (o.csv) {
    r->text += csv_row({"type", "index", "security", "time", "beijing_time", "kind", "kind_number"});
    for (size_t i = 0; i < kinds.size(); ++i)
      r->text += csv_row({"kind", std::to_string(i + 1), "", "", "", kinds[i], std::to_string(i + 1)});
  } else {
    r->text +=
        dump_fmt("预警文件：首字 0x%08X，预警类型 %u 种，类型表后一字 0x%08X，历史记录 %" PRIu64 " 条%s\n",
                 file.first_word, k, file.word_after, static_cast<uint64_t>(n),
                 n > alert::kMaxRecords ? "（almtime 只看前 4000 条）" : "");
    r->text += "类型表：\n";
    for (size_t i = 0; i < kinds.size(); ++i)
      r->text += dump_fmt("%6" PRIu64 "  %s\n", static_cast<uint64_t>(i + 1), kinds[i].c_str());
    r->text += "历史：\n";
    r->text += dump_fmt("%6s  %-10s  %-19s  %s\n", "序号", "证券", "时间（北京时间）", "类型（序号）");
  }
  for (size_t i = 0; i < n; ++i) {
    const AlertRecord& rec = file.records[i];
    std::string sec = fixed_text(rec.security, sizeof rec.security);
    std::string kind = fixed_text(rec.kind, sizeof rec.kind);
    // almtime marks the slot with the kind's position, K + 1 for an unknown kind.
    size_t number = alert_kind_index(file.kinds, rec) + 1;
    if (o.csv)
      r->text += csv_row({"alert", std::to_string(i + 1), sec, std::to_string(rec.time), beijing_text(rec.time),
                          kind, std::to_string(number)});
    else
      r->text +=
          dump_fmt("%6" PRIu64 "  %-10s  %-19s  %s（%" PRIu64 "）\n", static_cast<uint64_t>(i + 1),
                   sec.c_str(), beijing_text(rec.time).c_str(), kind.c_str(), static_cast<uint64_t>(number));
  }
  tail_ok(bytes.size(), head, alert::kRecordSize, r, "历史记录");
}

}  // namespace vx
