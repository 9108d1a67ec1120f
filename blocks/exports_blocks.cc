// The block exports; their bodies are in blocks.cc.
#include "blocks/blocks.h"
#include "frame/callinfo.h"

VX_EXPORT save2blk(tagCALCINFO* ci) { return vx::save2blk_impl(ci); }

VX_EXPORT del2blk(tagCALCINFO* ci) { return vx::del2blk_impl(ci); }

VX_EXPORT bknumb(tagCALCINFO* ci) { return vx::bknumb_impl(ci); }
