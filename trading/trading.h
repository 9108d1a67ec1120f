// Investment accounts shown on the bars: Trade (day bars, its entries placed
// by FindBarByTime of frame/bar_search.h) and TradeTime (minute series).
// Plain code over Env: the exports are thin wrappers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/bar_search.h"
#include "frame/callinfo.h"

namespace vx {

// Day key of an entry at a true moment: the stamp of the day bar of the
// exchange's date at that moment (00:00 of the date the moment has in
// Beijing), the same on every machine.
int64_t trade_day_key(int64_t moment);

struct AccountEntry;

// The entry kind Trade takes in mode 1..4: kind 2 (bought) in modes 1 and 2,
// kind 3 (sold) in modes 3 and 4. TradeTime writes an entry's kind itself.
inline int trade_entry_kind(int mode) { return mode <= 2 ? 2 : 3; }

// Applies one entry to result for Trade in mode 1..4, searching bars from
// lo on, when it is the security's and of the mode's kind. Logs an entry
// whose day has no bar.
void trade_entry(tagCALCINFO* ci, int mode, int lo, const AccountEntry& e);

// The same for the whole entries in bytes[0..n) (entry bytes only).
void trade_entries(tagCALCINFO* ci, int mode, int lo, const unsigned char* bytes, size_t n);

// Marks one entry for TradeTime, bars from s on, when it is the security's;
// first and last are the times of bars s and count-1 on the entries' base.
// False when the entry is after the last bar, which ends the scan.
bool trade_time_entry(tagCALCINFO* ci, int s, uint32_t first, uint32_t last, const AccountEntry& e);

// The same for the whole entries in bytes[0..n); false once an entry ends
// the scan.
bool trade_time_entries(tagCALCINFO* ci, int s, uint32_t first, uint32_t last,
                        const unsigned char* bytes, size_t n);

int Trade_impl(tagCALCINFO* ci);
int TradeTime_impl(tagCALCINFO* ci);

}  // namespace vx
