// The account file decoder and the Trade / TradeTime entry loops over
// hostile files and call records.
#include <cstddef>
#include <cstdint>

#include "frame/exchange_time.h"
#include "trading/account_file.h"
#include "trading/fuzz/fuzz_env.h"
#include "trading/trading.h"

namespace {

// Every whole entry of bytes[0..n) (entry bytes only) through Trade's rule.
void trade_entries(tagCALCINFO* ci, int mode, int lo, const unsigned char* bytes, size_t n) {
  vx::for_each_account_entry(bytes, n, [&](const vx::AccountEntry& e) { vx::trade_entry(ci, mode, lo, e); });
}

// The same through TradeTime's, up to the entry that ends its scan.
void trade_time_entries(tagCALCINFO* ci, int s, uint32_t first, uint32_t last, const unsigned char* bytes,
                        size_t n) {
  // Written out by hand because for_each_account_entry ignores what its callback returns and
  // cannot stop early. The bound drops a torn last entry: with n = 100, entries start at 0 and 44,
  // and 88 + 44 is too far.
  for (size_t i = 0; i + vx::kAccountEntrySize <= n; i += vx::kAccountEntrySize)
    if (!vx::trade_time_entry(ci, s, first, last, vx::decode_account_entry(bytes + i))) return;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vx::QuietEnv env;
  if (size < vx::FuzzRecord::kHead) return 0;
  const uint8_t* file = data + vx::FuzzRecord::kHead;
  size_t n = size - vx::FuzzRecord::kHead;

  // 64 bits wide, so that adding up arbitrary 32-bit kinds does not overflow. The total serves
  // again below as an arbitrary time for the bar search.
  int64_t sum = 0;
  vx::for_each_account_file_entry(file, n, [&](const vx::AccountEntry& e) {
    sum += e.entry_kind + vx::account_code_matches(e, "600000");
  });
  if (n < vx::kAccountHeaderSize) return 0;
  const uint8_t* entries = file + vx::kAccountHeaderSize;
  size_t entry_bytes = n - vx::kAccountHeaderSize;

  vx::FuzzRecord day(data, 8);
  // Keeps the mode in 1..4: a selector byte of 6 gives 1 + 6 % 4 = 3.
  int mode = 1 + day.extra % 4;
  int lo = day.ci.param1_start >= 0 ? day.ci.param1_start : 0;
  trade_entries(&day.ci, mode, lo, entries, entry_bytes);
  for (int i = 0; i < day.ci.count; ++i) vx::FindBarByTime(&day.ci, sum + i, lo, day.ci.count - 1);

  vx::FuzzRecord minutes(data, 1);
  if (minutes.ci.count > 0) {
    int s = minutes.ci.param1_start;
    // The scan's first moment needs a bar that exists, so a start of -100 or count + 5 falls back
    // to bar 0. The raw s still goes to trade_time_entry, which has to cope with it.
    int base = s >= 0 && s < minutes.ci.count ? s : 0;
    uint32_t first = static_cast<uint32_t>(vx::moment_of_bar_time(minutes.bars[base].time));
    uint32_t last = static_cast<uint32_t>(vx::moment_of_bar_time(minutes.bars[minutes.ci.count - 1].time));
    trade_time_entries(&minutes.ci, s, first, last, entries, entry_bytes);
  }
  return 0;
}
