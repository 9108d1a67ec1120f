#include "dragon/dates.h"

#include <cstdio>
#include <vector>

namespace qm {

long long days_from_civil(const Date& d) {
  long long y = d.year - (d.month <= 2 ? 1 : 0);
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long mp = d.month + (d.month > 2 ? -3 : 9);
  long long doy = (153 * mp + 2) / 5 + d.day - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date civil_from_days(long long days) {
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  Date out;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2 ? 1 : 0));
  return out;
}

Date add_days(const Date& d, int n) { return civil_from_days(days_from_civil(d) + n); }

int day_of_week(const Date& d) {
  // 1970-01-01 was a Thursday (5 in the 1 = Sunday numbering).
  long long w = (days_from_civil(d) + 4) % 7;
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

namespace {

std::string two_digits(const std::string& s) {
  std::string padded = "00" + s;
  return padded.substr(padded.size() - 2);
}

std::vector<std::string> split_dash(const std::string& s) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = s.find('-', from);
    parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return parts;
}

}  // namespace

std::string FormatDate(const Date& d) {
  // The calendar's own form first (full year, month and day unpadded), then
  // month and day padded to two digits.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d-%d-%d", d.year, d.month, d.day);
  std::vector<std::string> parts = split_dash(buf);
  if (parts.size() != 3) return buf;
  return parts[0] + "-" + two_digits(parts[1]) + "-" + two_digits(parts[2]);
}

bool parse_date(const std::string& text, Date* out) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int v[3] = {0, 0, 0};
  const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < len[k]; ++i) {
      char c = text[from[k] + i];
      if (c < '0' || c > '9') return false;
      v[k] = v[k] * 10 + (c - '0');
    }
  Date d{v[0], v[1], v[2]};
  if (d.month < 1 || d.month > 12 || d.day < 1) return false;
  Date back = civil_from_days(days_from_civil(d));
  if (back.year != d.year || back.month != d.month || back.day != d.day) return false;
  *out = d;
  return true;
}

std::string day_before(const std::string& date_text) {
  Date d;
  if (!parse_date(date_text, &d)) return date_text;
  return FormatDate(add_days(d, -1));
}

std::string ComputeTradingDate(const LocalMoment& now) {
  // Today's text, and the cut-off 17:00:00 of the same day.
  char year[16];
  std::snprintf(year, sizeof year, "%d", now.date.year);
  std::string y = year;
  if (y.size() > 5) y = y.substr(y.size() - 5);
  std::string today = y + "-" + two_digits(std::to_string(now.date.month)) + "-" +
                      two_digits(std::to_string(now.date.day));
  Date cut_day;
  if (!parse_date(today, &cut_day)) cut_day = now.date;
  long long now_s = days_from_civil(now.date) * 86400LL + now.hour * 3600LL + now.minute * 60LL +
                    now.second;
  long long cut_s = days_from_civil(cut_day) * 86400LL + 17 * 3600LL;

  Date d = now.date;
  int wd = day_of_week(now.date);
  if (wd == 1) d = add_days(d, -2);
  if (wd == 7) d = add_days(d, -1);
  if (now_s - cut_s < 0) d = add_days(d, -1);
  return FormatDate(d);
}

}  // namespace qm
