// Bars from a CSV file, checked row by row. The text is GBK (the caller
// converts a UTF-8 or UTF-16 file first). Fields are parted by commas, tabs
// or semicolons, whichever the file uses; a title line before the table
// and a footer after it are left out with a note (see read_table).
//
// A first line whose first field does not begin with a digit is the header:
// it names the columns, in any order. Columns are the bar fields, known by
// these names (ASCII letters without case), and any further columns:
//   time    date, time, datetime, trade_date, 日期, 时间, 交易日期, 日期时间
//           (a date column and a separate time column of clock times are
//           joined into one time)
//   open    open, 开盘, 开盘价, 今开
//   high    high, 最高, 最高价
//   low     low, 最低, 最低价
//   close   close, 收盘, 收盘价, 现价
//   volume  volume, vol, 成交量        (0 when there is no such column)
//   amount  amount, turnover, 成交额, 成交金额, 金额   (likewise)
//   code    the security: 股票代码, 代码, 证券代码, code, symbol, ts_code
//           (optional; every row holds the same code, in any form
//           split_code_form takes)
// Without a header the columns are time, open, high, low, close, then
// volume and amount when present, then further columns named col8, col9...
// A first header name that is empty (the index column pandas writes) is the
// time column when it holds dates, and is left out when it holds row
// numbers.
//
// Times are the host's bar times (see parse_date_time): a date alone is a
// whole day. Every row must have a real date or time within the host's
// 32-bit range, a number in each bar field and as many fields as the
// header; rows must come in time order with no time repeated (or, when
// asked, are sorted; a repeated time is refused even then). Further columns
// may hold any text: they are read as numbers only when used.
#pragma once

#include <string>
#include <vector>

#include "frame/callinfo.h"

namespace th {

struct BarTable {
  std::string path;                            // for messages
  std::vector<QuoteBar> bars;                  // in time order
  std::vector<int> lines;                      // the file line of each bar
  std::vector<std::string> names;              // every column, as the header names it
  std::vector<std::vector<std::string>> rows;  // every bar's fields as written
  bool intraday = false;                       // some time carried a clock time
  std::vector<std::string> notes;              // lines left out (title, footer), for the user
  // The code column, when there is one: its cell of the first row that has
  // one (as written) and that row's file line; code_line is 0 without one.
  std::string code_column;
  std::string code;
  int code_line = 0;
};

struct BarRead {
  bool sort = false;        // rows out of time order are sorted instead of refused
  bool skip_empty = false;  // rows with an empty price cell are left out with a note
};

// False, with a message that names the file and line, for the first thing
// wrong in the text. sort: rows out of time order are sorted (stably)
// instead of refused.
// A file whose code column names more than one security is refused,
// naming the codes and the first line of each.
bool parse_bars_csv(const std::string& text, const std::string& path, const BarRead& how, BarTable* table,
                    std::string* error);
bool parse_bars_csv(const std::string& text, const std::string& path, bool sort, BarTable* table,
                    std::string* error);

// The values of the column named name: a column whose header name it is
// (ASCII letters without case), else a bar field by any of its names.
// False, with a message, when there is no such column or a value of it is
// not a finite number (the message names the file and line, and says when
// the cell is empty). The cells before bar `from` are not part of the
// series: they may be empty (read as 0) or hold anything.
bool column_values(const BarTable& table, const std::string& name, std::vector<float>* out,
                   std::string* error, size_t from = 0);

// The period code (as the call record's data_type has it) that the bars'
// times show: 8, 9 or 10 for dates a day, a week or a month apart; 3, 4,
// 5, 6 or 7 for clock times 1, 5, 15, 30 or 60 minutes apart within a
// day; 2 for times seconds apart (ticks). 0 when the times fit none (a
// single bar, or spacings of no period).
int period_of_bars(const BarTable& table);


}  // namespace th
