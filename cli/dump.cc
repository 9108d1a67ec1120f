#include "cli/dump.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "automation/alert_file.h"
#include "blocks/block_file.h"
#include "cli/timefmt.h"
#include "customdata/data_file.h"
#include "export/hst_file.h"
#include "frame/stkinfo.h"
#include "trading/account_file.h"

namespace cli {
namespace {

// Little-endian fields at byte offsets of the file; every read is checked
// against the file's size by the caller before it is made.
struct Bytes {
  const std::string& b;
  size_t size() const { return b.size(); }
  bool has(size_t off, size_t n) const { return off <= b.size() && n <= b.size() - off; }
};

std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

// The shortest text that reads back as the same float.
std::string gf(float v) {
  for (int digits = 6; digits < 9; ++digits) {
    std::string t = fmt("%.*g", digits, v);
    if (static_cast<float>(std::strtod(t.c_str(), nullptr)) == v) return t;
  }
  return fmt("%.9g", v);
}

// Doubles that the host or Save2Mt4 widened from floats read best as those
// floats (7.64, not 7.639999866); any other double keeps every digit.
std::string g(double v) {
  if (std::isfinite(v) && std::fabs(v) < 3e38 && static_cast<double>(static_cast<float>(v)) == v)
    return gf(static_cast<float>(v));
  for (int digits = 15; digits < 17; ++digits) {
    std::string t = fmt("%.*g", digits, v);
    if (std::strtod(t.c_str(), nullptr) == v) return t;
  }
  return fmt("%.17g", v);
}

std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string csv_row(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += csv_field(fields[i]);
  }
  return out + "\n";
}

// Times of the host's alert and account files are UTC; shown as Beijing time.
std::string beijing(int32_t t) { return civil_text(static_cast<int64_t>(t) + 8 * 3600, true); }

void damage(DumpResult* r, size_t at, const std::string& why) {
  if (r->damaged_at < 0) {
    r->damaged_at = static_cast<long>(at);
    r->reason = why;
  }
}

// Incomplete trailing unit of fixed-size records starting at `first`.
bool tail_ok(const Bytes& f, size_t first, size_t unit, DumpResult* r, const char* what) {
  if (f.size() <= first) return true;
  size_t rest = (f.size() - first) % unit;
  if (rest == 0) return true;
  size_t at = f.size() - rest;
  damage(r, at, fmt("最后一条%s不完整：只有 %u 字节，应为 %u 字节", what, rest, unit));
  return false;
}

bool printable_code(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

// ---- block files --------------------------------------------------------

void dump_block(const Bytes& f, const DumpOptions& o, DumpResult* r) {
  vx::BlockFile blk = vx::parse_block(f.b.data(), f.size());
  if (!blk.has_header) {
    damage(r, 0, fmt("文件只有 %u 字节，短于 4 字节的文件头", f.size()));
    return;
  }
  uint32_t magic = blk.header;
  size_t n = blk.entries.size();
  if (o.csv) {
    r->text += csv_row({"index", "code", "reserved"});
  } else {
    r->text += fmt("板块文件：文件头 %02X %02X %02X %02X%s，%u 项\n", magic & 0xFF,
                   (magic >> 8) & 0xFF, (magic >> 16) & 0xFF, magic >> 24,
                   magic == vx::BLOCK_MAGIC ? "（BLOCK_MAGIC）" : "（不是 BLOCK_MAGIC，读取时不检查）",
                   n);
    if (n > 2500) r->text += "（超过 2500 项）\n";
  }
  for (size_t i = 0; i < n; ++i) {
    const vx::BlockEntry& e = blk.entries[i];
    std::string code = vx::block_entry_text(e);
    if (!printable_code(code)) {
      damage(r, vx::kBlockHeaderSize + i * vx::kBlockEntrySize, fmt("第 %u 项的代码不是文字", i + 1));
      return;
    }
    if (o.csv)
      r->text += csv_row({std::to_string(i + 1), code, std::to_string(e.reserved)});
    else
      r->text += fmt("%6u  %s\n", i + 1, code.c_str());
  }
  tail_ok(f, vx::kBlockHeaderSize, vx::kBlockEntrySize, r, "板块项");
}

// ---- custom data files, numbered float files, FB state --------------------

void dump_data(const Bytes& f, const DumpOptions& o, DumpResult* r) {
  std::vector<vx::DataRecord> recs = vx::decode_records(f.b.data(), f.size(), f.size());
  size_t n = recs.size();
  if (o.csv) {
    r->text += csv_row({"index", "day", "date", "value"});
  } else {
    r->text += fmt("自定义数据文件：%u 条记录%s\n", n,
                   n > vx::kMaxRecords ? "（readdata 只读前 4000 条）" : "");
    r->text += fmt("%6s  %-10s  %12s  %s\n", "序号", "日期", "秒数", "值");
  }
  for (size_t i = 0; i < n; ++i) {
    int32_t day = recs[i].day;
    float v = recs[i].value;
    if (day % 86400 != 0) {
      damage(r, i * vx::kRecordBytes, fmt("第 %u 条记录的日期 %d 不是整天（86400 的倍数）", i + 1, day));
      return;
    }
    std::string date = civil_text(day, false);
    if (o.csv)
      r->text += csv_row({std::to_string(i + 1), std::to_string(day), date, gf(v)});
    else
      r->text += fmt("%6u  %-10s  %12d  %s\n", i + 1, date.c_str(), day, gf(v).c_str());
  }
  tail_ok(f, 0, vx::kRecordBytes, r, "记录");
}

void dump_floats(const Bytes& f, const DumpOptions& o, DumpResult* r) {
  std::vector<float> v(f.size() / 4);
  size_t n = v.empty() ? 0 : vx::decode_floats(f.b.data(), f.size(), v.data(), v.size());
  if (o.csv) {
    r->text += csv_row({"index", "bar_from_end", "value"});
  } else {
    r->text += fmt("编号数据文件：%u 个数%s（第 1 个放在倒数第 2 根K线上，依次往前）\n", n,
                   n > vx::kMaxRecords ? "，readfile 只读前 4000 个" : "");
    r->text += fmt("%6s  %8s  %s\n", "序号", "倒数第几根", "值");
  }
  for (size_t i = 0; i < n; ++i) {
    if (o.csv)
      r->text += csv_row({std::to_string(i + 1), std::to_string(i + 2), gf(v[i])});
    else
      r->text += fmt("%6u  %8u  %s\n", i + 1, i + 2, gf(v[i]).c_str());
  }
  tail_ok(f, 0, 4, r, "数");
}

void dump_fb(const Bytes& f, const DumpOptions& o, DumpResult* r) {
  vx::FbState st{};
  if (!vx::decode_fb_state(f.b.data(), f.size(), &st)) {
    damage(r, 0, fmt("文件只有 %u 字节，FB 状态需要 12 字节", f.size()));
    return;
  }
  if (o.csv) {
    r->text += csv_row({"day", "date", "next", "total"});
    r->text += csv_row({std::to_string(st.day), civil_text(st.day, false), std::to_string(st.next),
                        gf(st.total)});
  } else {
    r->text += "FB 状态文件\n";
    r->text += fmt("  日期    %s（%d）\n", civil_text(st.day, false).c_str(), st.day);
    r->text += fmt("  下一根  %d（第一根尚未累加的K线位置）\n", st.next);
    r->text += fmt("  累计    %s\n", gf(st.total).c_str());
  }
  if (st.day % 86400 != 0) damage(r, 0, fmt("日期 %d 不是整天（86400 的倍数）", st.day));
  else if (st.next < 0) damage(r, 4, fmt("下一根的位置 %d 是负数", st.next));
  else if (f.size() > vx::kFbStateBytes)
    damage(r, vx::kFbStateBytes, fmt("12 字节的状态之后还有 %u 字节", f.size() - vx::kFbStateBytes));
}

// ---- ALERT.DAT -------------------------------------------------------------

std::string fixed_text(const char* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len] != '\0') ++len;
  return std::string(p, len);
}

void dump_alert(const Bytes& f, const DumpOptions& o, DumpResult* r) {
  vx::AlertFile file;
  vx::AlertStatus st = vx::decode_alert_file(f.b.data(), f.size(), &file, SIZE_MAX);
  if (st == vx::AlertStatus::kShortHeader) {
    damage(r, 0, fmt("文件只有 %u 字节，短于 8 字节的文件头", f.size()));
    return;
  }
  uint32_t k = file.kind_count;
  if (st == vx::AlertStatus::kBadKindCount) {
    if (!o.csv) r->text += fmt("预警文件：首字 0x%08X，预警类型 %u 种\n", file.first_word, k);
    damage(r, 4, fmt("预警类型个数 %u 不在 1 到 20 之间", k));
    return;
  }
  if (st == vx::AlertStatus::kShortKinds) {
    size_t table_end = vx::alert::kHeaderSize + vx::alert::kKindSize * k;
    if (f.size() < table_end) {
      size_t whole = (f.size() - vx::alert::kHeaderSize) / vx::alert::kKindSize;
      damage(r, vx::alert::kHeaderSize + whole * vx::alert::kKindSize,
             fmt("文件在第 %u 种预警类型中间结束（共 %u 种）", whole + 1, k));
    } else {
      damage(r, table_end, "文件在类型表之后的 4 字节中间结束");
    }
    return;
  }
  size_t head = vx::alert::head_size(k);
  size_t n = file.records.size();
  std::vector<std::string> kinds;
  for (const vx::AlertKind& kind : file.kinds) kinds.push_back(fixed_text(kind.name, vx::alert::kNameSize));
  if (o.csv) {
    r->text += csv_row({"type", "index", "security", "time", "beijing_time", "kind", "kind_number"});
    for (size_t i = 0; i < kinds.size(); ++i)
      r->text += csv_row({"kind", std::to_string(i + 1), "", "", "", kinds[i], std::to_string(i + 1)});
  } else {
    r->text += fmt("预警文件：首字 0x%08X，预警类型 %u 种，类型表后一字 0x%08X，历史记录 %u 条%s\n",
                   file.first_word, k, file.word_after, n,
                   n > vx::alert::kMaxRecords ? "（almtime 只看前 4000 条）" : "");
    r->text += "类型表：\n";
    for (size_t i = 0; i < kinds.size(); ++i) r->text += fmt("%6u  %s\n", i + 1, kinds[i].c_str());
    r->text += "历史：\n";
    r->text += fmt("%6s  %-10s  %-19s  %s\n", "序号", "证券", "时间（北京时间）", "类型（序号）");
  }
  for (size_t i = 0; i < n; ++i) {
    const vx::AlertRecord& rec = file.records[i];
    std::string sec = fixed_text(rec.security, sizeof rec.security);
    std::string kind = fixed_text(rec.kind, sizeof rec.kind);
    // almtime marks the slot with the kind's position, K + 1 for an unknown kind.
    size_t number = vx::alert_kind_index(file.kinds, rec) + 1;
    if (o.csv)
      r->text += csv_row({"alert", std::to_string(i + 1), sec, std::to_string(rec.time), beijing(rec.time),
                          kind, std::to_string(number)});
    else
      r->text += fmt("%6u  %-10s  %-19s  %s（%u）\n", i + 1, sec.c_str(), beijing(rec.time).c_str(),
                     kind.c_str(), number);
  }
  tail_ok(f, head, vx::alert::kRecordSize, r, "历史记录");
}

// ---- investment account files ---------------------------------------------

void dump_account(const Bytes& f, const DumpOptions& o, DumpResult* r) {
  if (f.size() < vx::kAccountHeaderSize) {
    damage(r, 0, fmt("文件只有 %u 字节，短于 520 字节的文件头", f.size()));
    return;
  }
  size_t n = (f.size() - vx::kAccountHeaderSize) / vx::kAccountEntrySize;
  if (o.csv) {
    r->text += csv_row({"index", "code", "kind", "time", "beijing_time", "price", "amount", "rate"});
  } else {
    r->text += fmt("投资账户文件：文件头 520 字节，%u 条记录%s\n", n,
                   o.code.empty() ? "" : fmt("（只列代码 %s）", o.code.c_str()).c_str());
    r->text += fmt("%6s  %-10s  %4s  %-19s  %12s  %14s  %10s\n", "序号", "代码", "类别",
                   "时间（北京时间）", "价格", "金额", "费率");
  }
  size_t i = 0;
  vx::for_each_account_file_entry(
      reinterpret_cast<const unsigned char*>(f.b.data()), f.size(), [&](const vx::AccountEntry& e) {
        ++i;
        // The same test Trade and TradeTime apply to the entries.
        if (!o.code.empty() && !vx::account_code_matches(e, o.code.c_str())) return;
        size_t len = 0;
        while (len < vx::kAccountCodeSize && e.entry_code[len]) ++len;
        std::string code(e.entry_code, len);
        if (o.csv)
          r->text += csv_row({std::to_string(i), code, std::to_string(e.entry_kind),
                              std::to_string(e.entry_time), beijing(e.entry_time), g(e.entry_price),
                              g(e.entry_amount), g(e.entry_rate)});
        else
          r->text += fmt("%6u  %-10s  %4d  %-19s  %12s  %14s  %10s\n", i, code.c_str(), e.entry_kind,
                         beijing(e.entry_time).c_str(), g(e.entry_price).c_str(),
                         g(e.entry_amount).c_str(), g(e.entry_rate).c_str());
      });
  tail_ok(f, vx::kAccountHeaderSize, vx::kAccountEntrySize, r, "记录");
}

// ---- STKINFO70.DAT / STKINFO60.DAT ----------------------------------------

void hex_lines(const char* p, size_t n, std::string* out) {
  for (size_t i = 0; i < n; i += 16) {
    *out += fmt("    %3u ", i);
    for (size_t j = i; j < i + 16 && j < n; ++j) *out += fmt(" %02X", static_cast<unsigned char>(p[j]));
    *out += "\n";
  }
}

void dump_stkinfo(const Bytes& f, bool is70, const DumpOptions& o, DumpResult* r) {
  const vx::StkInfoLayout& lay = is70 ? vx::kStkInfo70 : vx::kStkInfo60;
  int32_t count = 0;
  if (!vx::stkinfo_count(f.b.data(), f.size(), &count)) {
    damage(r, 0, fmt("文件只有 %u 字节，读不到第 8 字节处的记录个数", f.size()));
    return;
  }
  if (o.csv) {
    r->text += csv_row({"index", "offset", "code", "label_byte"});
  } else {
    r->text += fmt("股票信息文件 %s：%d 条记录，第一条在第 %ld 字节，每条 %u 字节（读前 272 字节）\n",
                   lay.file_name, count, lay.first_record, lay.record_size);
  }
  if (count < 0) {
    damage(r, vx::kStkInfoCountAt, fmt("记录个数 %d 是负数", count));
    return;
  }
  bool found = false;
  for (int32_t i = 0; i < count; ++i) {
    long long at = vx::stkinfo_record_offset(lay, i);
    size_t off = at < 0 || static_cast<unsigned long long>(at) > f.size() ? f.size() : static_cast<size_t>(at);
    if (!f.has(off, vx::kStkInfoRead) || off != static_cast<unsigned long long>(at)) {
      // A record that would begin past the end: the file stops at its end.
      damage(r, off, fmt("记录个数为 %d，但文件在第 %u 字节结束，第 %d 条记录不完整", count, f.size(), i + 1));
      break;
    }
    const char* rec = f.b.data() + off;
    if (!o.code.empty()) {
      // GetStockInfo takes the first record of the code.
      if (found || !vx::stkinfo_matches(rec, o.code.c_str())) continue;
      found = true;
    }
    std::string code = vx::stkinfo_code(rec);
    int label = vx::stkinfo_label(rec);
    if (o.csv) {
      r->text += csv_row({std::to_string(i + 1), std::to_string(off), code, std::to_string(label)});
    } else {
      r->text += fmt("%6d  %-10s  标记字节 %4d  （第 %u 字节）\n", i + 1, code.c_str(), label, off);
      if (!o.code.empty()) hex_lines(rec, vx::kStkInfoRead, &r->text);
    }
  }
  if (!o.code.empty() && !found && !o.csv)
    r->text += fmt("没有代码 %s 的记录（LableGet 会记日志“GetStockInfo 没有找到股票:”）\n", o.code.c_str());
}

// ---- MetaTrader 4 history files --------------------------------------------

void dump_hst(const Bytes& f, const DumpOptions& o, DumpResult* r) {
  vx::HstFile file;
  if (!vx::decode_hst(f.b.data(), f.size(), &file)) {
    damage(r, 0, fmt("文件只有 %u 字节，短于 148 字节的文件头", f.size()));
    return;
  }
  const vx::HstHeader& h = file.header;
  size_t n = file.records.size();
  if (o.csv) {
    r->text += csv_row({"index", "time", "time_text", "open", "high", "low", "close", "volume"});
  } else {
    r->text += fmt("MetaTrader 4 历史文件：版本 %d，符号 %s，周期 %d 分钟，小数位 %d，%u 条记录\n",
                   h.version, h.symbol, h.period, h.digits, n);
    r->text += fmt("  %s\n", h.copyright);
    r->text += fmt("%6s  %-19s  %10s  %10s  %10s  %10s  %12s\n", "序号", "时间", "开盘", "最高", "最低",
                   "收盘", "成交量");
  }
  if (h.version != vx::kHstVersion) {
    damage(r, 0, fmt("版本 %d 不是 400", h.version));
    return;
  }
  if (h.period <= 0) {
    damage(r, 80, fmt("周期 %d 不是正数", h.period));
    return;
  }
  int64_t prev = INT64_MIN;
  for (size_t i = 0; i < n; ++i) {
    const vx::HstRecord& rec = file.records[i];
    if (rec.time < prev) {
      damage(r, vx::kHstHeaderSize + i * vx::kHstRecordSize, fmt("第 %u 条记录的时间早于前一条", i + 1));
      return;
    }
    prev = rec.time;
    bool closing = i + 1 == n && rec.open == 0 && rec.low == 0 && rec.high == 0 && rec.close == 0 &&
                   rec.volume == 0;
    std::string when = civil_text(rec.time, true);
    if (o.csv)
      r->text += csv_row({std::to_string(i + 1), std::to_string(rec.time), when, g(rec.open), g(rec.high),
                          g(rec.low), g(rec.close), g(rec.volume)});
    else
      r->text += fmt("%6u  %-19s  %10s  %10s  %10s  %10s  %12s%s\n", i + 1, when.c_str(), g(rec.open).c_str(),
                     g(rec.high).c_str(), g(rec.low).c_str(), g(rec.close).c_str(), g(rec.volume).c_str(),
                     closing ? "  （结束记录）" : "");
  }
  tail_ok(f, vx::kHstHeaderSize, vx::kHstRecordSize, r, "记录");
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string base_name(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

const char* dump_kind_names() {
  return "block data floats fb alert account stkinfo stkinfo70 stkinfo60 hst";
}

bool parse_dump_kind(const std::string& name, const std::string& path, DumpKind* out) {
  static const struct {
    const char* name;
    DumpKind kind;
  } kKinds[] = {{"block", DumpKind::kBlock},         {"data", DumpKind::kData},
                {"floats", DumpKind::kFloats},       {"fb", DumpKind::kFb},
                {"alert", DumpKind::kAlert},         {"account", DumpKind::kAccount},
                {"stkinfo70", DumpKind::kStkinfo70}, {"stkinfo60", DumpKind::kStkinfo60},
                {"hst", DumpKind::kHst}};
  if (name == "stkinfo") {
    *out = lower(base_name(path)).find("60") != std::string::npos ? DumpKind::kStkinfo60
                                                                   : DumpKind::kStkinfo70;
    return true;
  }
  for (const auto& k : kKinds)
    if (name == k.name) {
      *out = k.kind;
      return true;
    }
  return false;
}

DumpKind guess_dump_kind(const std::string& path) {
  std::string p = lower(path);
  std::string base = lower(base_name(path));
  if (ends_with(base, ".blk")) return DumpKind::kBlock;
  if (ends_with(base, ".hst")) return DumpKind::kHst;
  if (ends_with(base, ".inv")) return DumpKind::kAccount;
  if (base == "alert.dat") return DumpKind::kAlert;
  if (base == "stkinfo70.dat") return DumpKind::kStkinfo70;
  if (base == "stkinfo60.dat") return DumpKind::kStkinfo60;
  if (ends_with(base, ".dat")) {
    if (p.find("vornex_fb") != std::string::npos) return DumpKind::kFb;
    if (p.find("selfdata") != std::string::npos) return DumpKind::kData;
    return DumpKind::kFloats;
  }
  return DumpKind::kUnknown;
}

DumpResult dump_bytes(const std::string& bytes, DumpKind kind, const DumpOptions& o) {
  DumpResult r;
  Bytes f{bytes};
  switch (kind) {
    case DumpKind::kBlock: dump_block(f, o, &r); break;
    case DumpKind::kData: dump_data(f, o, &r); break;
    case DumpKind::kFloats: dump_floats(f, o, &r); break;
    case DumpKind::kFb: dump_fb(f, o, &r); break;
    case DumpKind::kAlert: dump_alert(f, o, &r); break;
    case DumpKind::kAccount: dump_account(f, o, &r); break;
    case DumpKind::kHst: dump_hst(f, o, &r); break;
    case DumpKind::kStkinfo70: dump_stkinfo(f, true, o, &r); break;
    case DumpKind::kStkinfo60: dump_stkinfo(f, false, o, &r); break;
    case DumpKind::kUnknown:
      r.damaged_at = 0;
      r.reason = "no decoder for this kind of file";
      break;
  }
  return r;
}

}  // namespace cli
