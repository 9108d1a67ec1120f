#include "host/export_table.h"

#include <algorithm>

#include "frame/text.h"
#include "host/csv_text.h"
#include "host/messages.h"

namespace th {

const std::vector<ExportForm>& export_forms() {
  static const std::vector<ExportForm> kForms = {
      {"systime", "VORNEX", false, true, 0, "systime()", "", "systime()", ""},
      {"minutes", "VORNEX", false, true, 0, "minutes()", "", "minutes()", ""},
      {"SumSec", "VORNEX", false, true, 2, "SumSec(序列, 秒数)", "分笔（周期 2）", "SumSec(series, seconds)", "ticks (period 2)"},
      {"is_main_dzh", "VORNEX", false, true, 0, "is_main_dzh()", "", "is_main_dzh()", ""},
      {"is_HK_dzh", "VORNEX", false, true, 0, "is_HK_dzh()", "", "is_HK_dzh()", ""},
      {"msg", "VORNEX", true, true, 0, "msg()", "", "msg()", ""},
      {"LableGet", "VORNEX", false, true, 0, "LableGet()", "", "LableGet()", ""},
      {"savedata", "VORNEX", false, true, 2, "savedata(值, 数据集号[, 跳过值])", "分时、分笔、分钟线、日线（周期 1 到 8）", "savedata(value, set[, skip])", "minute series, ticks, minute bars, days (periods 1 to 8)"},
      {"savedata0", "VORNEX", true, false, 4, "savedata0(文件夹名, 时间秒数, 代码, 值)", "供程序调用，不是公式函数", "savedata0(folder, seconds, code, value)", "called by programs, not a formula function"},
      {"readdata", "VORNEX", false, true, 2, "readdata(序列, 数据集号[, 最后几根])", "", "readdata(series, set[, last])", ""},
      {"readfile", "VORNEX", false, true, 1, "readfile(文件号)", "", "readfile(file)", ""},
      {"saveS", "VORNEX", false, true, 2, "saveS(序列, 数据集号)", "日线、周线、月线（不是周期 1 到 7）", "saveS(series, set)", "days, weeks, months (not periods 1 to 7)"},
      {"FB", "VORNEX", false, true, 2, "FB(因子序列, 除数)", "分笔（周期 2）", "FB(factors, divisor)", "ticks (period 2)"},
      {"save2blk", "VORNEX", false, true, 2, "save2blk(条件, 板块号[, 放在最前])", "", "save2blk(condition, block[, first])", ""},
      {"del2blk", "VORNEX", false, true, 2, "del2blk(条件, 板块号)", "", "del2blk(condition, block)", ""},
      {"bknumb", "VORNEX", true, true, 1, "bknumb(板块号)", "", "bknumb(block)", ""},
      {"Tline", "VORNEX", false, true, 2, "Tline(P, W[, R, L])", "不是分笔（周期 2）", "Tline(P, W[, R, L])", "not ticks (period 2)"},
      {"TlineAll", "VORNEX", false, true, 2, "TlineAll(P, W[, R, L])", "不是分笔（周期 2）", "TlineAll(P, W[, R, L])", "not ticks (period 2)"},
      {"TlineNear", "VORNEX", true, true, 2, "TlineNear(P, W[, R, L])", "不是分笔（周期 2）", "TlineNear(P, W[, R, L])", "not ticks (period 2)"},
      {"TlineLow", "VORNEX", false, true, 2, "TlineLow(P, W[, R, L])", "", "TlineLow(P, W[, R, L])", ""},
      {"Trade", "VORNEX", false, true, 2, "Trade(账户号, 模式)", "日线（周期 8）", "Trade(account, mode)", "days (period 8)"},
      {"TradeTime", "VORNEX", false, true, 2, "TradeTime(序列, 账户号)", "分时（周期 1）", "TradeTime(series, account)", "minute series (period 1)"},
      {"Deal", "VORNEX", false, true, 2, "Deal(序列, 记录号[, 模式])", "", "Deal(series, record[, mode])", ""},
      {"almtime", "VORNEX", false, true, 0, "almtime()", "分时（周期 1）", "almtime()", "minute series (period 1)"},
      {"ClearAlarm", "VORNEX", false, true, 0, "ClearAlarm()", "", "ClearAlarm()", ""},
      {"get_alarm_data", "VORNEX", false, true, 0, "get_alarm_data()", "需要主程序的预警窗口", "get_alarm_data()", "needs the host's alert window"},
      {"GetSmartMsg", "VORNEX", false, true, 0, "GetSmartMsg()", "需要主程序的短线精灵窗口", "GetSmartMsg()", "needs the host's short-term signal window"},
      {"AlarmOnOff", "VORNEX", false, true, 1, "AlarmOnOff(开关)", "需要主程序的预警窗口", "AlarmOnOff(switch)", "needs the host's alert window"},
      {"TDX", "VORNEX", false, true, 0, "TDX()", "需要通达信的下单窗口", "TDX()", "needs TDX's order window"},
      {"TDXTrade", "VORNEX", false, true, 2, "TDXTrade(任意, 任意[, 模式])", "需要通达信的下单窗口", "TDXTrade(any, any[, mode])", "needs TDX's order window"},
      {"Save2Mt4", "VORNEX", false, true, 1, "Save2Mt4(序列)", "分钟线、日线、周线、月线（周期 3 到 10）", "Save2Mt4(series)", "minute bars, days, weeks, months (periods 3 to 10)"},
      {"saveHQ", "VORNEX", true, true, 1, "saveHQ(序列)", "日线（周期 8）", "saveHQ(series)", "days (period 8)"},
      {"READ_STKINFO", "VORNEX", false, true, 2, "READ_STKINFO(序列, 数)", "", "READ_STKINFO(series, number)", ""},
      {"SORTING", "QUMAT", false, true, 1, "SORTING(模式)", "", "SORTING(mode)", ""},
  };
  return kForms;
}

const char* form_text(const ExportForm& f) { return lang() == Lang::kEnglish ? f.form_en : f.form; }
const char* periods_text(const ExportForm& f) { return lang() == Lang::kEnglish ? f.periods_en : f.periods; }

// The pointer leads into the static table, so it stays valid while the program runs and must not
// be freed.
const ExportForm* find_export(const std::string& plain) {
  for (const ExportForm& f : export_forms())
    if (plain == f.name) return &f;
  return nullptr;
}

std::string decorated_name(const std::string& plain) {
  const ExportForm* f = find_export(plain);
  // Examples: systime becomes _systime@4 and msg becomes ?msg@@YGHPAUtagCALCINFO@@@Z, while
  // savedata0 gives "" because it is no formula function.
  if (!f || !f->formula) return "";
  return f->type_encoded ? "?" + plain + "@@YGHPAUtagCALCINFO@@@Z" : "_" + plain + "@4";
}

namespace {

// Edits (insert, delete, replace) from a to b, letters compared without case.
size_t edit_distance(const std::string& a_text, const std::string& b_text) {
  const std::string a = vx::fold_case(a_text), b = vx::fold_case(b_text);
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string nearest_name(const std::string& misspelt, const std::vector<std::string>& names) {
  for (const std::string& n : names)
    if (same_name(misspelt, n)) return n;
  std::string best;
  size_t best_d = std::max<size_t>(2, misspelt.size() / 3) + 1;
  for (const std::string& n : names) {
    size_t d = edit_distance(misspelt, n);
    if (d < best_d) {
      best_d = d;
      best = n;
    }
  }
  return best;
}

std::string nearest_export(const std::string& misspelt) {
  for (const ExportForm& f : export_forms())
    if (f.formula && same_name(misspelt, f.name)) return f.name;
  std::string best;
  // The + 1 lets the strict test below admit the limit itself. Three letters allow 2 edits, so mgs
  // finds msg; nine letters allow 3.
  size_t best_d = std::max<size_t>(2, misspelt.size() / 3) + 1;
  for (const ExportForm& f : export_forms()) {
    // Skipping these makes savedata0 suggest savedata, one edit away.
    if (!f.formula) continue;
    size_t d = edit_distance(misspelt, f.name);
    if (d < best_d) {
      best_d = d;
      best = f.name;
    }
  }
  return best;
}

}  // namespace th

namespace th {

const char* pe_kind_name(PeKind kind) { return kind == PeKind::kPe32 ? "PE32" : "PE32+"; }

namespace {

constexpr uint16_t kMagicPe32 = 0x10b;
constexpr uint16_t kMagicPe32Plus = 0x20b;
constexpr uint16_t kMachineI386 = 0x14c;
constexpr uint16_t kMachineAmd64 = 0x8664;

// The file's bytes, read only where they are.
class Bytes {
 public:
  explicit Bytes(const std::string& b) : b_(b) {}
  bool has(uint64_t off, uint64_t n) const { return off <= b_.size() && n <= b_.size() - off; }
  template <class T>
  bool get(uint64_t off, T* v) const {
    if (!has(off, sizeof(T))) return false;
    uint64_t x = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
      x |= static_cast<uint64_t>(static_cast<unsigned char>(b_[off + i])) << (8 * i);
    *v = static_cast<T>(x);
    return true;
  }
  // The zero-terminated text at off, or false when it runs to the end.
  bool text(uint64_t off, std::string* out) const {
    if (off >= b_.size()) return false;
    size_t end = b_.find('\0', off);
    if (end == std::string::npos) return false;
    out->assign(b_, off, end - off);
    return true;
  }
  size_t size() const { return b_.size(); }

 private:
  const std::string& b_;
};

struct Section {
  uint32_t va, vsize, raw, raw_size;
};

std::string hex(uint64_t v) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  do {
    s.insert(s.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v);
  return "0x" + s;
}

}  // namespace

std::string read_pe(const std::string& bytes, PeKind want, PeImage* out) {
  *out = PeImage{};
  Bytes f(bytes);
  uint16_t mz = 0;
  uint32_t pe = 0, sig = 0;
  if (!f.get(0, &mz) || mz != 0x5A4D) return "not a DOS/PE file (no MZ header)";
  if (!f.get(0x3C, &pe)) return "the DOS header is cut short";
  if (!f.get(pe, &sig) || sig != 0x00004550) return "no PE signature at " + hex(pe);
  uint16_t machine = 0, nsec = 0, opt_size = 0, magic = 0;
  if (!f.get(pe + 4, &machine) || !f.get(pe + 6, &nsec) || !f.get(pe + 20, &opt_size))
    return "the file header is cut short";
  uint64_t opt = uint64_t{pe} + 24;
  if (!f.get(opt, &magic)) return "the optional header is cut short";
  PeKind kind;
  if (magic == kMagicPe32) {
    kind = PeKind::kPe32;
  } else if (magic == kMagicPe32Plus) {
    kind = PeKind::kPe32Plus;
  } else {
    return "unknown optional header magic " + hex(magic);
  }
  if (kind != want)
    return std::string("a ") + pe_kind_name(kind) + " file (" +
           (kind == PeKind::kPe32 ? "32-bit" : "64-bit") + "), not " + pe_kind_name(want);
  uint16_t want_machine = kind == PeKind::kPe32 ? kMachineI386 : kMachineAmd64;
  if (machine != want_machine)
    return std::string("machine ") + hex(machine) + " in a " + pe_kind_name(kind) + " file";
  // The fields that differ: the image base's width, and so where the data
  // directories start.
  uint64_t dirs_at = opt + (kind == PeKind::kPe32 ? 96 : 112);
  uint32_t ndirs = 0;
  uint32_t base32 = 0;
  uint64_t base = 0;
  bool ok = kind == PeKind::kPe32 ? f.get(opt + 28, &base32) && f.get(opt + 92, &ndirs)
                                  : f.get(opt + 24, &base) && f.get(opt + 108, &ndirs);
  if (kind == PeKind::kPe32) base = base32;
  if (!ok || dirs_at - opt > opt_size) return "the optional header is cut short";
  if (ndirs > (opt_size - (dirs_at - opt)) / 8) return "more data directories than the optional header holds";
  uint32_t exp_rva = 0, imp_rva = 0;
  if (ndirs > 0 && !f.get(dirs_at, &exp_rva)) return "the data directories are cut short";
  if (ndirs > 1 && !f.get(dirs_at + 8, &imp_rva)) return "the data directories are cut short";

  uint64_t sec_at = opt + opt_size;
  if (!f.has(sec_at, uint64_t{nsec} * 40)) return "the section table lies past the end of the file";
  std::vector<Section> secs(nsec);
  for (uint16_t i = 0; i < nsec; ++i) {
    uint64_t s = sec_at + uint64_t{i} * 40;
    f.get(s + 8, &secs[i].vsize);
    f.get(s + 12, &secs[i].va);
    f.get(s + 16, &secs[i].raw_size);
    f.get(s + 20, &secs[i].raw);
  }
  // The file offset of `n` bytes at rva, when they lie in one section's
  // bytes in the file.
  auto at = [&](uint32_t rva, uint64_t n, uint64_t* off) {
    for (const Section& s : secs) {
      uint64_t in_file = std::min(s.vsize ? s.vsize : s.raw_size, s.raw_size);
      if (rva < s.va || rva - s.va >= in_file) continue;
      uint64_t rel = rva - s.va;
      if (n > in_file - rel) return false;
      *off = s.raw + rel;
      return f.has(*off, n);
    }
    return false;
  };
  auto text_at = [&](uint32_t rva, std::string* t) {
    uint64_t off = 0;
    return at(rva, 1, &off) && f.text(off, t);
  };

  out->kind = kind;
  out->machine = machine;
  out->image_base = base;
  if (exp_rva) {
    uint64_t e = 0;
    if (!at(exp_rva, 40, &e)) return "the export directory at " + hex(exp_rva) + " lies outside the file";
    out->export_directory_at = e;
    uint32_t obase = 0, nfuncs = 0, nnames = 0, funcs_rva = 0, names_rva = 0, ords_rva = 0;
    f.get(e + 16, &obase);
    f.get(e + 20, &nfuncs);
    f.get(e + 24, &nnames);
    f.get(e + 28, &funcs_rva);
    f.get(e + 32, &names_rva);
    f.get(e + 36, &ords_rva);
    uint64_t funcs = 0, names = 0, ords = 0;
    if (!at(funcs_rva, uint64_t{nfuncs} * 4, &funcs)) return "the export address table lies outside the file";
    if (nnames > nfuncs) return "more export names (" + std::to_string(nnames) + ") than exports";
    if (nnames && (!at(names_rva, uint64_t{nnames} * 4, &names) || !at(ords_rva, uint64_t{nnames} * 2, &ords)))
      return "the export name tables lie outside the file";
    std::vector<bool> named(nfuncs);
    for (uint32_t i = 0; i < nnames; ++i) {
      uint32_t name_rva = 0;
      uint16_t index = 0;
      f.get(names + 4 * uint64_t{i}, &name_rva);
      f.get(ords + 2 * uint64_t{i}, &index);
      PeExport x;
      if (!text_at(name_rva, &x.name)) return "export name " + std::to_string(i) + " lies outside the file";
      if (index >= nfuncs) return "export " + x.name + " has no address (index " + std::to_string(index) + ")";
      f.get(funcs + 4 * uint64_t{index}, &x.rva);
      x.ordinal = obase + index;
      named[index] = true;
      out->exports.push_back(x);
    }
    for (uint32_t i = 0; i < nfuncs; ++i) {
      uint32_t rva = 0;
      f.get(funcs + 4 * uint64_t{i}, &rva);
      if (rva && !named[i]) ++out->unnamed_exports;
    }
  }
  if (imp_rva) {
    // Descriptors of 20 bytes up to the one of zeros; each must lie in the file.
    for (uint32_t d = imp_rva;; d += 20) {
      uint64_t off = 0;
      if (d < imp_rva || !at(d, 20, &off)) return "the import directory runs outside the file";
      uint32_t name_rva = 0, thunks = 0;
      f.get(off + 12, &name_rva);
      f.get(off + 16, &thunks);
      if (!name_rva && !thunks) break;
      std::string name;
      if (!text_at(name_rva, &name)) return "an imported DLL's name lies outside the file";
      out->imports.push_back(name);
    }
  }
  return "";
}

}  // namespace th
