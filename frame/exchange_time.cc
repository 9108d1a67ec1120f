/*
 * Writes bar times as text and supplies the current one, without consulting the machine's time
 * zone.
 */
#include "frame/exchange_time.h"

#include <cstdio>

#include "frame/env.h"

namespace vx {

std::string bar_time_text(int64_t bar_time, bool with_clock) {
  const CivilTime c = bar_time_fields(bar_time);
  char buf[64];
  if (with_clock)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(c.year), c.month,
                  c.day, c.hour, c.minute, c.second);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(c.year), c.month, c.day);
  return buf;
}

// At 20:00 UTC this reads 04:00 of the next day.
int64_t exchange_now() { return bar_time_of_moment(Env::Default()->Now()); }

}  // namespace vx
