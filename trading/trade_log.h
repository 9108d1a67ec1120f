// The trade log that Deal replays: a GBK text file, a header line, then one
// deal per line in comma fields:
//   0 date and time (YYYY-MM-DD, YYYY/MM/DD or YYYYMMDD, optionally with
//     HH:MM or HH:MM:SS)
//   1 action word: 开多 平多 开空 平空 (open long, close long, open short, close short)
//   2 a number (mode 0)    3 a number (other modes)    4 security code
// The functions work on plain texts, so a file inspector can read the same
// lines the same way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

// Lines are taken in pieces of at most kTradeLogLineCap - 1 bytes: a longer
// line is split there and its remainder taken as a further line.
constexpr size_t kTradeLogLineCap = 300;

// The field buffers, each with its terminator. The code buffer also holds
// the "*" added to it in the log.
constexpr size_t kDealTimeCap = 300;
constexpr size_t kDealTextCap = 100;
constexpr size_t kDealCodeCap = 20;

struct DealFields {
  char time_text[kDealTimeCap];  // field 0
  char action[kDealTextCap];     // field 1
  char number2[kDealTextCap];    // field 2
  char number3[kDealTextCap];    // field 3
  char code[kDealCodeCap];       // field 4, at most kDealCodeCap - 2 bytes
  bool code_whole;               // false when field 4 had to be cut
};

// Length of the next line piece at p (n bytes left): up to and including
// the first line feed within kTradeLogLineCap - 1 bytes, else that many
// bytes. When fewer bytes are left and no line feed is among them, the
// piece is all of them if at_end, else 0 (more bytes are needed).
size_t trade_log_piece_length(const char* p, size_t n, bool at_end);

// Calls fn(const char* piece, size_t len) for every line piece of a whole
// trade log held in memory, after its header line (dropped whole).
template <class Fn>
void for_each_trade_log_line(const char* data, size_t n, Fn&& fn) {
  size_t at = 0;
  while (at < n && data[at] != '\n') ++at;
  if (at < n) ++at;
  while (at < n) {
    size_t len = trade_log_piece_length(data + at, n - at, true);
    fn(data + at, len);
    at += len;
  }
}

// Splits one line piece (len bytes; it ends at a zero byte if it holds one)
// into the five fields. A field runs to the next comma or the end of the
// line, loses carriage returns and line feeds at its end, reads as empty
// when missing, and is cut at a character boundary when longer than its
// buffer.
void split_deal_line(const char* line, size_t len, DealFields* out);

// The action code: 1 + (byte offset of the text's first occurrence in
// "开多平多开空平空") / 4, so 1 to 4 for the four words; 0 for an empty text
// and for any text that does not occur there.
int deal_action_code(const char* text);

// A deal's value in mode 0 holds its action code in the digits above this
// (deal_value).
constexpr int kDealActionScale = 10000;

// The decimal number at the start of text (leading blanks, sign, digits,
// fraction, exponent), 0 when there is none, as atof reads decimals.
double deal_number(const char* text);

// The value written for a deal: in mode 0 the action code x
// kDealActionScale + the number of field 2; in any other mode the number of field 3.
float deal_value(const DealFields& f, int mode);

// Reads field 0: after optional blanks a date YYYY-MM-DD, YYYY/MM/DD (month
// and day of one or two digits, one separator throughout) or YYYYMMDD; when
// the text holds a colon, then blanks and the clock hh:mm, or hh:mm:ss when
// it holds two (without a colon the clock is 00:00:00). Text after these is
// ignored, provided no digit continues the last number. The date and clock
// are the exchange's (a broker's log holds Beijing times), so *bar_time is
// the bar time they name, whatever the machine's zone. False when the text
// is not such a date, or names a day or clock that does not exist
// (2024-02-30, 24:00, 09:60).
bool deal_time(const char* text, int64_t* bar_time);

}  // namespace vx
