// The quote export functions.
#include "export/quote_db.h"
#include "export/save2mt4.h"
#include "export/stores.h"
#include "frame/callinfo.h"

VX_EXPORT Save2Mt4(tagCALCINFO* ci) { return vx::save2mt4_impl(ci); }

// The opener is a parameter; saveHQ_impl calls it only after its check that the bars are daily.
VX_EXPORT saveHQ(tagCALCINFO* ci) { return vx::saveHQ_impl(ci, vx::open_quote_store); }

VX_EXPORT READ_STKINFO(tagCALCINFO* ci) { return vx::READ_STKINFO_impl(ci, vx::open_quote_store); }
