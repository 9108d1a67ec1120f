// Calendar texts of times in seconds since 1970, without the C runtime's
// time zone: the host's bar times are wall-clock fields taken as seconds, so
// they are shown as they are (UTC arithmetic); times of the host's own files
// that are real UTC (alert and account entries) are shown shifted by a
// fixed offset.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// "YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" with the clock.
std::string civil_text(int64_t t, bool with_clock);

}  // namespace cli
