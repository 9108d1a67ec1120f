#include "trading/account_dump.h"

#include <cinttypes>

#include "trading/account_file.h"

namespace vx {

void dump_account_file(const std::string& bytes, const DumpOptions& o, DumpResult* r) {
  if (bytes.size() < kAccountHeaderSize) {
    damage(r, 0,
           dump_fmt("文件只有 %" PRIu64 " 字节，短于 520 字节的文件头", static_cast<uint64_t>(bytes.size())));
    return;
  }
  size_t n = (bytes.size() - kAccountHeaderSize) / kAccountEntrySize;
  if (o.csv) {
    r->text += csv_row({"index", "code", "kind", "time", "beijing_time", "price", "amount", "rate"});
  } else {
    r->text += dump_fmt("投资账户文件：文件头 520 字节，%" PRIu64 " 条记录%s\n", static_cast<uint64_t>(n),
                        o.code.empty() ? "" : dump_fmt("（只列代码 %s）", o.code.c_str()).c_str());
    r->text += dump_fmt("%6s  %-10s  %4s  %-19s  %12s  %14s  %10s\n", "序号", "代码", "类别", "时间（北京时间）",
                        "价格", "金额", "费率");
  }
  size_t i = 0;
  for_each_account_file_entry(
      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), [&](const AccountEntry& e) {
        ++i;
        // The same test Trade and TradeTime apply to the entries.
        if (!o.code.empty() && !account_code_matches(e, o.code.c_str())) return;
        std::string code = fixed_text(e.entry_code, kAccountCodeSize);
        if (o.csv)
          r->text += csv_row({std::to_string(i), code, std::to_string(e.entry_kind), std::to_string(e.entry_time),
                              beijing_text(e.entry_time), double_text(e.entry_price), double_text(e.entry_amount),
                              double_text(e.entry_rate)});
        else
          r->text += dump_fmt("%6" PRIu64 "  %-10s  %4d  %-19s  %12s  %14s  %10s\n", static_cast<uint64_t>(i),
                              code.c_str(), e.entry_kind, beijing_text(e.entry_time).c_str(),
                              double_text(e.entry_price).c_str(), double_text(e.entry_amount).c_str(),
                              double_text(e.entry_rate).c_str());
      });
  tail_ok(bytes.size(), kAccountHeaderSize, kAccountEntrySize, r, "记录");
}

}  // namespace vx
