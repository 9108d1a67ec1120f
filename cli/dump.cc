#include "cli/dump.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/timefmt.h"

namespace cli {
namespace {

// Little-endian fields at byte offsets of the file; every read is checked
// against the file's size by the caller before it is made.
struct Bytes {
  const std::string& b;
  size_t size() const { return b.size(); }
  bool has(size_t off, size_t n) const { return off <= b.size() && n <= b.size() - off; }
  uint32_t u32(size_t off) const {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data()) + off;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  int32_t i32(size_t off) const { return static_cast<int32_t>(u32(off)); }
  float f32(size_t off) const {
    uint32_t u = u32(off);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  double f64(size_t off) const {
    uint64_t lo = u32(off), hi = u32(off + 4);
    uint64_t u = lo | (hi << 32);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  // The text of a fixed field: up to its first zero byte or its end.
  std::string text(size_t off, size_t n) const {
    const char* p = b.data() + off;
    size_t len = 0;
    while (len < n && p[len] != '\0') ++len;
    return std::string(p, len);
  }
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

std::string g(double v) { return fmt("%.10g", v); }
std::string gf(float v) { return fmt("%.7g", v); }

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
  if (f.size() < 4) {
    damage(r, 0, fmt("文件只有 %u 字节，短于 4 字节的文件头", f.size()));
    return;
  }
  uint32_t magic = f.u32(0);
  size_t n = (f.size() - 4) / 12;
  if (o.csv) {
    r->text += csv_row({"index", "code", "reserved"});
  } else {
    r->text += fmt("板块文件：文件头 %02X %02X %02X %02X%s，%u 项\n", magic & 0xFF,
                   (magic >> 8) & 0xFF, (magic >> 16) & 0xFF, magic >> 24,
                   magic == 0xFF5100A5u ? "（BLOCK_MAGIC）" : "（不是 BLOCK_MAGIC，读取时不检查）",
                   n);
    if (n > 2500) r->text += "（超过 2500 项）\n";
  }
  for (size_t i = 0; i < n; ++i) {
    size_t off = 4 + i * 12;
    std::string code = f.text(off, 8);
    if (!printable_code(code)) {
      damage(r, off, fmt("第 %u 项的代码不是文字", i + 1));
      return;
    }
    int32_t reserved = f.i32(off + 8);
    if (o.csv)
      r->text += csv_row({std::to_string(i + 1), code, std::to_string(reserved)});
    else
      r->text += fmt("%6u  %s\n", i + 1, code.c_str());
  }
  tail_ok(f, 4, 12, r, "板块项");
}

// ---- custom data files and numbered float files ---------------------------

void dump_data(const Bytes& f, const DumpOptions& o, DumpResult* r) {
  size_t n = f.size() / 8;
  if (o.csv) {
    r->text += csv_row({"index", "day", "date", "value"});
  } else {
    r->text += fmt("自定义数据文件：%u 条记录%s\n", n,
                   n > 4000 ? "（readdata 只读前 4000 条）" : "");
    r->text += fmt("%6s  %-10s  %12s  %s\n", "序号", "日期", "秒数", "值");
  }
  for (size_t i = 0; i < n; ++i) {
    size_t off = i * 8;
    int32_t day = f.i32(off);
    float v = f.f32(off + 4);
    if (day % 86400 != 0) {
      damage(r, off, fmt("第 %u 条记录的日期 %d 不是整天（86400 的倍数）", i + 1, day));
      return;
    }
    std::string date = civil_text(day, false);
    if (o.csv)
      r->text += csv_row({std::to_string(i + 1), std::to_string(day), date, gf(v)});
    else
      r->text += fmt("%6u  %-10s  %12d  %s\n", i + 1, date.c_str(), day, gf(v).c_str());
  }
  tail_ok(f, 0, 8, r, "记录");
}

void dump_floats(const Bytes& f, const DumpOptions& o, DumpResult* r) {
  size_t n = f.size() / 4;
  if (o.csv) {
    r->text += csv_row({"index", "bar_from_end", "value"});
  } else {
    r->text += fmt("编号数据文件：%u 个数%s（第 1 个放在倒数第 2 根K线上，依次往前）\n", n,
                   n > 4000 ? "，readfile 只读前 4000 个" : "");
    r->text += fmt("%6s  %8s  %s\n", "序号", "倒数第几根", "值");
  }
  for (size_t i = 0; i < n; ++i) {
    float v = f.f32(i * 4);
    if (o.csv)
      r->text += csv_row({std::to_string(i + 1), std::to_string(i + 2), gf(v)});
    else
      r->text += fmt("%6u  %8u  %s\n", i + 1, i + 2, gf(v).c_str());
  }
  tail_ok(f, 0, 4, r, "数");
}

void dump_fb(const Bytes& f, const DumpOptions& o, DumpResult* r) {
  if (f.size() < 12) {
    damage(r, 0, fmt("文件只有 %u 字节，FB 状态需要 12 字节", f.size()));
    return;
  }
  int32_t day = f.i32(0), next = f.i32(4);
  float total = f.f32(8);
  if (o.csv) {
    r->text += csv_row({"day", "date", "next", "total"});
    r->text += csv_row({std::to_string(day), civil_text(day, false), std::to_string(next), gf(total)});
  } else {
    r->text += "FB 状态文件\n";
    r->text += fmt("  日期    %s（%d）\n", civil_text(day, false).c_str(), day);
    r->text += fmt("  下一根  %d（第一根尚未累加的K线位置）\n", next);
    r->text += fmt("  累计    %s\n", gf(total).c_str());
  }
  if (day % 86400 != 0) damage(r, 0, fmt("日期 %d 不是整天（86400 的倍数）", day));
  else if (next < 0) damage(r, 4, fmt("下一根的位置 %d 是负数", next));
  else if (f.size() > 12) damage(r, 12, fmt("12 字节的状态之后还有 %u 字节", f.size() - 12));
}

// ---- ALERT.DAT -------------------------------------------------------------

void dump_alert(const Bytes& f, const DumpOptions& o, DumpResult* r) {
  if (f.size() < 8) {
    damage(r, 0, fmt("文件只有 %u 字节，短于 8 字节的文件头", f.size()));
    return;
  }
  uint32_t word0 = f.u32(0), k = f.u32(4);
  if (k == 0 || k > 20) {
    if (!o.csv) r->text += fmt("预警文件：首字 0x%08X，预警类型 %u 种\n", word0, k);
    damage(r, 4, fmt("预警类型个数 %u 不在 1 到 20 之间", k));
    return;
  }
  std::vector<std::string> kinds;
  for (uint32_t i = 0; i < k; ++i) {
    size_t off = 8 + i * 146;
    if (!f.has(off, 146)) {
      damage(r, off, fmt("文件在第 %u 种预警类型中间结束（共 %u 种）", static_cast<size_t>(i + 1), k));
      return;
    }
    kinds.push_back(f.text(off + 4, 24));
  }
  size_t word_at = 8 + 146 * k;
  if (!f.has(word_at, 4)) {
    damage(r, word_at, "文件在类型表之后的 4 字节中间结束");
    return;
  }
  size_t hist = word_at + 4;
  size_t n = (f.size() - hist) / 52;
  if (o.csv) {
    r->text += csv_row({"type", "index", "security", "time", "beijing_time", "kind", "kind_number"});
    for (size_t i = 0; i < kinds.size(); ++i)
      r->text += csv_row({"kind", std::to_string(i + 1), "", "", "", kinds[i], std::to_string(i + 1)});
  } else {
    r->text += fmt("预警文件：首字 0x%08X，预警类型 %u 种，类型表后一字 0x%08X，历史记录 %u 条%s\n",
                   word0, k, f.u32(word_at), n, n > 4000 ? "（almtime 只看前 4000 条）" : "");
    r->text += "类型表：\n";
    for (size_t i = 0; i < kinds.size(); ++i) r->text += fmt("%6u  %s\n", i + 1, kinds[i].c_str());
    r->text += "历史：\n";
    r->text += fmt("%6s  %-10s  %-19s  %s\n", "序号", "证券", "时间（北京时间）", "类型（序号）");
  }
  for (size_t i = 0; i < n; ++i) {
    size_t off = hist + i * 52;
    std::string sec = f.text(off, 16);
    int32_t t = f.i32(off + 16);
    std::string kind = f.text(off + 28, 24);
    size_t number = kinds.size() + 1;  // almtime marks an unknown kind with K + 1
    for (size_t j = 0; j < kinds.size(); ++j)
      if (std::strncmp(kinds[j].c_str(), kind.c_str(), 24) == 0) {
        number = j + 1;
        break;
      }
    if (o.csv)
      r->text += csv_row({"alert", std::to_string(i + 1), sec, std::to_string(t), beijing(t), kind,
                          std::to_string(number)});
    else
      r->text += fmt("%6u  %-10s  %-19s  %s（%u）\n", i + 1, sec.c_str(), beijing(t).c_str(),
                     kind.c_str(), number);
  }
  tail_ok(f, hist, 52, r, "历史记录");
}

// ---- investment account files ---------------------------------------------

void dump_account(const Bytes& f, const DumpOptions& o, DumpResult* r) {
  if (f.size() < 520) {
    damage(r, 0, fmt("文件只有 %u 字节，短于 520 字节的文件头", f.size()));
    return;
  }
  size_t n = (f.size() - 520) / 44;
  if (o.csv) {
    r->text += csv_row({"index", "code", "kind", "time", "beijing_time", "price", "amount", "rate"});
  } else {
    r->text += fmt("投资账户文件：文件头 520 字节，%u 条记录%s\n", n,
                   o.code.empty() ? "" : fmt("（只列代码 %s）", o.code.c_str()).c_str());
    r->text += fmt("%6s  %-10s  %4s  %-19s  %12s  %14s  %10s\n", "序号", "代码", "类别",
                   "时间（北京时间）", "价格", "金额", "费率");
  }
  for (size_t i = 0; i < n; ++i) {
    size_t off = 520 + i * 44;
    std::string code = f.text(off + 2, 10);
    if (!o.code.empty() && std::strncmp(code.c_str(), o.code.c_str(), o.code.size()) != 0) continue;
    int32_t kind = f.i32(off + 12), t = f.i32(off + 16);
    double price = f.f64(off + 20), amount = f.f64(off + 28), rate = f.f64(off + 36);
    if (o.csv)
      r->text += csv_row({std::to_string(i + 1), code, std::to_string(kind), std::to_string(t),
                          beijing(t), g(price), g(amount), g(rate)});
    else
      r->text += fmt("%6u  %-10s  %4d  %-19s  %12s  %14s  %10s\n", i + 1, code.c_str(), kind,
                     beijing(t).c_str(), g(price).c_str(), g(amount).c_str(), g(rate).c_str());
  }
  tail_ok(f, 520, 44, r, "记录");
}

// ---- STKINFO70.DAT / STKINFO60.DAT ----------------------------------------

void hex_lines(const Bytes& f, size_t off, size_t n, std::string* out) {
  for (size_t i = 0; i < n; i += 16) {
    *out += fmt("    %3u ", i);
    for (size_t j = i; j < i + 16 && j < n; ++j)
      *out += fmt(" %02X", static_cast<unsigned char>(f.b[off + j]));
    *out += "\n";
  }
}

void dump_stkinfo(const Bytes& f, bool is70, const DumpOptions& o, DumpResult* r) {
  const size_t first = is70 ? 17574 : 11259470;
  const size_t rec = is70 ? 320 : 273;
  const char* name = is70 ? "STKINFO70.DAT" : "STKINFO60.DAT";
  if (f.size() < 12) {
    damage(r, 0, fmt("文件只有 %u 字节，读不到第 8 字节处的记录个数", f.size()));
    return;
  }
  int32_t count = f.i32(8);
  if (o.csv) {
    r->text += csv_row({"index", "offset", "code", "label_byte"});
  } else {
    r->text += fmt("股票信息文件 %s：%d 条记录，第一条在第 %u 字节，每条 %u 字节（读前 272 字节）\n",
                   name, count, first, rec);
  }
  if (count < 0) {
    damage(r, 8, fmt("记录个数 %d 是负数", count));
    return;
  }
  bool found = false;
  for (int32_t i = 0; i < count; ++i) {
    size_t off = first + static_cast<size_t>(i) * rec;
    if (!f.has(off, 272)) {
      // A record that would begin past the end: the file stops at its end.
      damage(r, std::min(off, f.size()), fmt("记录个数为 %d，但文件在第 %u 字节结束，第 %d 条记录不完整", count,
                         f.size(), i + 1));
      break;
    }
    std::string code = f.text(off, 272);
    int label = static_cast<signed char>(f.b[off + 271]);
    if (!o.code.empty()) {
      if (code != o.code || found) continue;
      found = true;  // GetStockInfo takes the first record of the code
    }
    if (o.csv) {
      r->text += csv_row({std::to_string(i + 1), std::to_string(off), code, std::to_string(label)});
    } else {
      r->text += fmt("%6d  %-10s  标记字节 %4d  （第 %u 字节）\n", i + 1, code.c_str(), label, off);
      if (!o.code.empty()) hex_lines(f, off, 272, &r->text);
    }
  }
  if (!o.code.empty() && !found && !o.csv)
    r->text += fmt("没有代码 %s 的记录（LableGet 会记日志“GetStockInfo 没有找到股票:”）\n",
                   o.code.c_str());
}

// ---- MetaTrader 4 history files --------------------------------------------

void dump_hst(const Bytes& f, const DumpOptions& o, DumpResult* r) {
  if (f.size() < 148) {
    damage(r, 0, fmt("文件只有 %u 字节，短于 148 字节的文件头", f.size()));
    return;
  }
  int32_t version = f.i32(0), period = f.i32(80), digits = f.i32(84);
  std::string copyright = f.text(4, 64), symbol = f.text(68, 12);
  size_t n = (f.size() - 148) / 44;
  if (o.csv) {
    r->text += csv_row({"index", "time", "time_text", "open", "high", "low", "close", "volume"});
  } else {
    r->text += fmt("MetaTrader 4 历史文件：版本 %d，符号 %s，周期 %d 分钟，小数位 %d，%u 条记录\n",
                   version, symbol.c_str(), period, digits, n);
    r->text += fmt("  %s\n", copyright.c_str());
    r->text += fmt("%6s  %-19s  %10s  %10s  %10s  %10s  %12s\n", "序号", "时间", "开盘", "最高",
                   "最低", "收盘", "成交量");
  }
  if (version != 400) {
    damage(r, 0, fmt("版本 %d 不是 400", version));
    return;
  }
  if (period <= 0) {
    damage(r, 80, fmt("周期 %d 不是正数", period));
    return;
  }
  int64_t prev = INT64_MIN;
  for (size_t i = 0; i < n; ++i) {
    size_t off = 148 + i * 44;
    int32_t t = f.i32(off);
    // Stored as time, open, low, high, close, volume.
    double open = f.f64(off + 4), low = f.f64(off + 12), high = f.f64(off + 20);
    double close = f.f64(off + 28), vol = f.f64(off + 36);
    if (t < prev) {
      damage(r, off, fmt("第 %u 条记录的时间早于前一条", i + 1));
      return;
    }
    prev = t;
    bool closing = i + 1 == n && open == 0 && low == 0 && high == 0 && close == 0 && vol == 0;
    std::string when = civil_text(t, true);
    if (o.csv)
      r->text += csv_row({std::to_string(i + 1), std::to_string(t), when, g(open), g(high), g(low),
                          g(close), g(vol)});
    else
      r->text += fmt("%6u  %-19s  %10s  %10s  %10s  %10s  %12s%s\n", i + 1, when.c_str(),
                     g(open).c_str(), g(high).c_str(), g(low).c_str(), g(close).c_str(),
                     g(vol).c_str(), closing ? "  （结束记录）" : "");
  }
  tail_ok(f, 148, 44, r, "记录");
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
    case DumpKind::kStkinfo70: dump_stkinfo(f, true, o, &r); break;
    case DumpKind::kStkinfo60: dump_stkinfo(f, false, o, &r); break;
    case DumpKind::kHst: dump_hst(f, o, &r); break;
    case DumpKind::kUnknown: r.reason = "unknown kind"; r.damaged_at = 0; break;
  }
  return r;
}

}  // namespace cli
