#include "frame/log.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "frame/env.h"
#include "frame/exchange_time.h"

namespace vx {
namespace {

const char kLogName[] = "VORNEX.log";

std::string stamp() {
  Env* env = Env::Default();
  struct tm t {};
  char buf[64];
  if (!env->LocalTime(env->Now(), &t)) return "00-00-00 00:00:00";
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900 - 2000,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

// Entries of all threads and processes that share the current folder go to
// one file. An append lands at the end as one piece only while no other
// append runs: not every system makes two appends at once atomic (Wine
// writes at the size it last saw, so one entry can overwrite another). The
// file's lock keeps them one at a time; should another writer hold it past
// the wait, the entry is written all the same rather than lost.
constexpr int kLogLockWaitMs = 1000;

void append(const std::string& entry) {
  Env* env = Env::Default();
  std::unique_ptr<EnvLock> lock = env->LockFile(kLogName, kLogLockWaitMs);
  env->AppendText(kLogName, entry.data(), entry.size());
}

std::string head(const char* arrow) { return "\n" + stamp() + arrow; }

}  // namespace

void log_text(const char* text) { append(head(" -> ") + text); }

void log_text_int(const char* text, long long n) {
  append(head(" -> ") + text + " " + std::to_string(n));
}

void log_text2(const char* first, const char* second) {
  append(head(" -> ") + first + " " + second);
}

void log_text3(const char* first, const char* second, const char* third) {
  append(head(" -> ") + first + " " + second + " " + third);
}

void log_text_time(const char* text, int64_t bar_time) {
  append(head(" ->") + text + bar_time_text(bar_time));
}

}  // namespace vx
