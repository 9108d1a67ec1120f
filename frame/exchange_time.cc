/*
 * Turns the current Env's UTC clock into the exchange's bar time.
 */
#include "frame/exchange_time.h"

#include "frame/env.h"

namespace vx {

int64_t exchange_now() { return bar_time_of_moment(Env::Default()->Now()); }

}  // namespace vx
