#include "trading/trading.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/args.h"
#include "frame/exchange_time.h"
#include "frame/file.h"
#include "frame/log.h"
#include "frame/paths.h"
#include "frame/snapshot.h"
#include "trading/account_file.h"

namespace vx {
namespace {

// Entries are read in blocks of whole entries; the first block also holds
// the header. An account file of 2,000 entries takes two reads.
constexpr size_t kEntriesPerBlock = 1489;
constexpr size_t kBlockBytes = kEntriesPerBlock * kAccountEntrySize;

// Opens the account file at path for reading and updating (the host's own
// mode for it; nothing is written) and reads it block by block, handing
// each block of entry bytes to fn, which returns false to stop. False when
// the file cannot be opened or is shorter than its header.
template <class Fn>
bool read_account_file(const char* path, Fn&& fn) {
  File f;
  if (!f.open(path, "r+b")) return false;
  std::vector<unsigned char> buf(kAccountHeaderSize + kBlockBytes);
  size_t got = f.read(buf.data(), buf.size());
  if (got < kAccountHeaderSize) return false;
  size_t have = got - kAccountHeaderSize;
  const unsigned char* at = buf.data() + kAccountHeaderSize;
  bool more = got == buf.size();
  for (;;) {
    if (!fn(at, have - have % kAccountEntrySize)) break;
    // A short read is the end of the file; a partial entry there is dropped.
    if (!more) break;
    have = f.read(buf.data(), kBlockBytes);
    at = buf.data();
    more = have == kBlockBytes;
    if (have == 0) break;
  }
  return true;
}

}  // namespace

int64_t trade_day_key(int64_t moment) { return bar_day(bar_time_of_moment(moment)); }

void trade_entry(tagCALCINFO* ci, int mode, int lo, const AccountEntry& e) {
  const int want_kind = trade_entry_kind(mode);
  const bool price_mode = mode == 1 || mode == 3;
  if (!account_code_matches(e, ci->label)) return;
  if (e.entry_kind != want_kind) return;
  int idx = FindBarByTime(ci, trade_day_key(e.entry_time), lo, ci->count - 1);
  if (idx < 0) {
    log_text2(ci->label, "投资日期错误");
    log_text_time("time=", bar_time_of_moment(e.entry_time));
    return;
  }
  float& r = ci->result[idx];
  if (price_mode) {
    if (r == 0) r = static_cast<float>((1.0 + e.entry_rate) * e.entry_price);
  } else {
    r = static_cast<float>(static_cast<double>(r) + e.entry_amount);
  }
}

void trade_entries(tagCALCINFO* ci, int mode, int lo, const unsigned char* bytes, size_t n) {
  for_each_account_entry(bytes, n, [&](const AccountEntry& e) { trade_entry(ci, mode, lo, e); });
}

bool trade_time_entry(tagCALCINFO* ci, int s, uint32_t first, uint32_t last, const AccountEntry& e) {
  uint32_t t = static_cast<uint32_t>(e.entry_time);
  // The file is in time order: the first entry after the last bar, of
  // whatever security, ends the scan.
  if (t > last) return false;
  if (!account_code_matches(e, ci->label)) return true;
  if (t < first) return true;
  if (e.entry_kind != 2 && e.entry_kind != 3) return true;
  int64_t m = (t - first) / 60;
  // Past the midday break (11:30 to 13:00) the minutes jump by 90.
  if (m >= 210) m -= 90;
  int64_t idx = s + m;
  if (idx < 0 || idx > ci->count - 1) return true;
  ci->result[idx] = static_cast<float>(e.entry_kind);
  return true;
}

bool trade_time_entries(tagCALCINFO* ci, int s, uint32_t first, uint32_t last,
                        const unsigned char* bytes, size_t n) {
  size_t whole = n / kAccountEntrySize;
  for (size_t i = 0; i < whole; ++i)
    if (!trade_time_entry(ci, s, first, last, decode_account_entry(bytes + i * kAccountEntrySize)))
      return false;
  return true;
}

namespace {

// An account file kept while it is unchanged: its entries decoded, in file
// order, with what lets a call reach a security's entries without looking
// at the others.
class AccountSnapshot : public FileSnapshot {
 public:
  explicit AccountSnapshot(const std::string& bytes) {
    usable_ = bytes.size() >= kAccountHeaderSize;
    for_each_account_file_entry(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                [&](const AccountEntry& e) { entries_.push_back(e); });
    by_code_.resize(entries_.size());
    for (size_t i = 0; i < by_code_.size(); ++i) by_code_[i] = static_cast<uint32_t>(i);
    std::stable_sort(by_code_.begin(), by_code_.end(), [&](uint32_t a, uint32_t b) {
      return std::memcmp(entries_[a].entry_code, entries_[b].entry_code, kAccountCodeSize) < 0;
    });
    uint32_t latest = 0;
    for (const AccountEntry& e : entries_) {
      latest = std::max(latest, static_cast<uint32_t>(e.entry_time));
      latest_.push_back(latest);
    }
  }

  // False when the file is shorter than its header: the call refuses.
  bool usable() const { return usable_; }
  const std::vector<AccountEntry>& entries() const { return entries_; }

  // The positions, in file order, of the entries that account_code_matches
  // gives to label (those whose code begins with it).
  std::vector<uint32_t> of_security(const char* label) const {
    std::vector<uint32_t> out;
    const size_t k = std::strlen(label);
    if (k > kAccountCodeSize) return out;
    auto lo = std::lower_bound(by_code_.begin(), by_code_.end(), label, [&](uint32_t i, const char* l) {
      return std::memcmp(entries_[i].entry_code, l, k) < 0;
    });
    auto hi = std::upper_bound(lo, by_code_.end(), label, [&](const char* l, uint32_t i) {
      return std::memcmp(l, entries_[i].entry_code, k) < 0;
    });
    out.assign(lo, hi);
    std::sort(out.begin(), out.end());
    return out;
  }

  // The position of the first entry later than t (on the unsigned base of
  // TradeTime), entries().size() when there is none.
  size_t first_after(uint32_t t) const {
    return static_cast<size_t>(std::upper_bound(latest_.begin(), latest_.end(), t) - latest_.begin());
  }

  size_t extra_memory() const override {
    return entries_.size() * (sizeof(AccountEntry) + 2 * sizeof(uint32_t));
  }

 private:
  bool usable_ = false;
  std::vector<AccountEntry> entries_;
  std::vector<uint32_t> by_code_;  // positions ordered by code, file order within a code
  std::vector<uint32_t> latest_;   // latest entry time up to each position
};

const SnapshotReader kAccountReader = {
    "account",
    // The mode the host itself opens its account files with; nothing is
    // written.
    [](const char* path, std::string* bytes) { return read_file_for_snapshot(path, "r+b", bytes); },
    [](const std::string& bytes) -> std::shared_ptr<FileSnapshot> {
      return std::make_shared<AccountSnapshot>(bytes);
    }};


}  // namespace

int Trade_impl(tagCALCINFO* ci) {
  if (ci->data_type != period::kDay || !ci->param1 || !ci->param2) return -1;
  float account = 0;
  if (ci->count <= 0 || !current_value(ci, &account)) return -1;
  int mode = trunc_int(ci->param2[0]);
  if (mode < 1 || mode > 4) return -1;
  // A single-number account argument has no first valid index: the search
  // starts at bar 0 and the result, filled from there, is valid from 0.
  const int lo = ci->param1_start >= 0 ? ci->param1_start : 0;
  char path[kPathCap];
  if (!account_file_path(path, trunc_int(account))) return -1;
  if (auto snap = file_snapshot_as<AccountSnapshot>(kAccountReader, path)) {
    if (!snap->usable()) return -1;
    for (int i = 0; i < ci->count; ++i) ci->result[i] = 0;
    for (uint32_t i : snap->of_security(ci->label)) trade_entry(ci, mode, lo, snap->entries()[i]);
    return lo;
  }
  bool zeroed = false;
  bool opened = read_account_file(path, [&](const unsigned char* p, size_t n) {
    if (!zeroed) {
      for (int i = 0; i < ci->count; ++i) ci->result[i] = 0;
      zeroed = true;
    }
    trade_entries(ci, mode, lo, p, n);
    return true;
  });
  if (!opened) return -1;
  return lo;
}

int TradeTime_impl(tagCALCINFO* ci) {
  if (ci->data_type != period::kMinuteSeries) return -1;
  if (!ci->param1 || !ci->param2) {
    log_text("TradeTime 参数错误\n");
    return -1;
  }
  const int s = ci->param1_start;
  // Bar s must exist: its time is the base of the minute count.
  if (s < 0 || s >= ci->count) return -1;
  // Entries are true moments, the bars the exchange's clock.
  const uint32_t last = static_cast<uint32_t>(moment_of_bar_time(ci->data[ci->count - 1].time));
  const uint32_t first = static_cast<uint32_t>(moment_of_bar_time(ci->data[s].time));
  char path[kPathCap];
  if (!account_file_path(path, trunc_int(ci->param2[0]))) return -1;
  if (auto snap = file_snapshot_as<AccountSnapshot>(kAccountReader, path)) {
    if (!snap->usable()) return -1;
    for (int i = s; i < ci->count; ++i) ci->result[i] = 0;
    const size_t end = snap->first_after(last);
    for (uint32_t i : snap->of_security(ci->label)) {
      if (i >= end) break;
      trade_time_entry(ci, s, first, last, snap->entries()[i]);
    }
    return s;
  }
  bool zeroed = false;
  bool opened = read_account_file(path, [&](const unsigned char* p, size_t n) {
    if (!zeroed) {
      for (int i = s; i < ci->count; ++i) ci->result[i] = 0;
      zeroed = true;
    }
    return trade_time_entries(ci, s, first, last, p, n);
  });
  if (!opened) return -1;
  return s;
}

}  // namespace vx
