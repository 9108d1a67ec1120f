// The trading-record exports: Trade, TradeTime, Deal.
#include "frame/callinfo.h"
#include "trading/deal.h"
#include "trading/trading.h"

VX_EXPORT Trade(tagCALCINFO* ci) { return vx::Trade_impl(ci); }
VX_EXPORT TradeTime(tagCALCINFO* ci) { return vx::TradeTime_impl(ci); }
VX_EXPORT Deal(tagCALCINFO* ci) { return vx::Deal_impl(ci); }
