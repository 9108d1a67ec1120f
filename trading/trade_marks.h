// What the trading exports' results say about the deal on a bar, read back
// by the rules that wrote them (trading.h for Trade and TradeTime,
// trade_log.h for Deal), so a chart can mark buys and sells.
#pragma once

#include <string>
#include <vector>

namespace vx {

struct TradeMarkText {
  int side = 0;       // +1 buy, -1 sell, 0 not told
  std::string label;  // UTF-8: 买 10.5, 开多 10.02, ...; numbers as the log writes them
};

// The deal that export_name ("Trade", "TradeTime" or "Deal") wrote as value
// v (written and not 0) when called with args (the formula's arguments 1 to
// 4 as numbers; a missing or non-finite one reads as 0). Trade: the mode
// (args[1]) tells the entry kind, kind 2 buying and kind 3 selling, the
// label the side and the value; TradeTime: the entry kind itself; Deal in
// mode 0 (args[2]): action x kDealActionScale + price, 开多 and 平空 buying,
// 平多 and 开空 selling, the price the digits of the value after the action
// digit (10010.02 reads 开多 10.02); in any other mode, and for any other
// export, a value without a side.
TradeMarkText trade_mark_text(const std::string& export_name, const std::vector<float>& args,
                              float v);

}  // namespace vx
