#include "trading/trade_marks.h"

#include <cmath>

#include "frame/file_dump.h"
#include "trading/trade_log.h"
#include "trading/trading.h"

namespace vx {
namespace {

// The side of an account entry's kind: 2 bought, 3 sold.
int side_of_kind(int kind) { return kind == 2 ? 1 : kind == 3 ? -1 : 0; }

// The action words of deal_action_code's order, in UTF-8 for showing.
const char* const kActionWords[] = {u8"开多", u8"平多", u8"开空", u8"平空"};
const int kActionSides[] = {1, -1, -1, 1};

// The price in a Deal value action x kDealActionScale + price, as the trade
// log wrote it: the value's own digits less the action's, so 10010.02 gives
// 10.02 (the float's difference would be 10.0195...).
std::string deal_price_text(float v, int action) {
  std::string t = float_text(v);
  size_t point = t.find('.');
  std::string whole = t.substr(0, point);
  if (t.find_first_not_of("0123456789.") != std::string::npos || whole.empty())
    return float_text(static_cast<float>(v - action * static_cast<double>(kDealActionScale)));
  std::string price = std::to_string(std::stoll(whole) - action * static_cast<long long>(kDealActionScale));
  return point == std::string::npos ? price : price + t.substr(point);
}

}  // namespace

TradeMarkText trade_mark_text(const std::string& name, const std::vector<float>& args, float v) {
  auto arg = [&](size_t i) { return i < args.size() && std::isfinite(args[i]) ? args[i] : 0.0f; };
  TradeMarkText m{0, float_text(v)};
  if (name == "Trade") {
    int mode = static_cast<int>(arg(1));
    m.side = mode >= 1 && mode <= 4 ? side_of_kind(trade_entry_kind(mode)) : 0;
    m.label = std::string(m.side > 0 ? u8"买 " : m.side < 0 ? u8"卖 " : "") + float_text(v);
  } else if (name == "TradeTime") {
    m.side = side_of_kind(v == 2 ? 2 : v == 3 ? 3 : 0);
    m.label = m.side > 0 ? u8"买" : m.side < 0 ? u8"卖" : float_text(v);
  } else if (name == "Deal" && static_cast<int>(arg(2)) == 0 && v > 0) {
    int action = static_cast<int>(std::floor(v / kDealActionScale));
    if (action >= 1 && action <= 4) {
      m.side = kActionSides[action - 1];
      m.label = std::string(kActionWords[action - 1]) + " " + deal_price_text(v, action);
    }
  }
  return m;
}

}  // namespace vx
