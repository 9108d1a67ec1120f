#include "frame/testing/fake_env.h"

#include <cstring>

#include "frame/civil.h"
#include "frame/settings.h"
#include "frame/text.h"

namespace vx {

FakeEnv::FakeEnv() {
  Env::Install(nullptr);
  real_ = Env::Default();
  previous_ = real_;
  Env::Install(this);
  forget_settings();
}

FakeEnv::~FakeEnv() { Env::Install(previous_ == real_ ? nullptr : previous_); }

bool FakeEnv::ExecutablePath(char* buf, size_t cap) {
  if (exe_path.size() + 1 > cap) return false;
  std::memcpy(buf, exe_path.c_str(), exe_path.size() + 1);
  return true;
}

size_t FakeEnv::ProfileString(const char*, const char* section, const char* key, const char* def,
                              char* out, size_t cap, bool* fits) {
  ++profile_reads;
  std::string v = def;
  auto s = ini.find(section);
  if (s != ini.end()) {
    auto k = s->second.find(key);
    if (k != s->second.end()) v = k->second;
  }
  if (cap == 0) return 0;
  size_t n = v.size() < cap ? v.size() : cap - 1;
  *fits = n == v.size();
  std::memcpy(out, v.data(), n);
  out[n] = '\0';
  return n;
}

Env::DirResult FakeEnv::CreateDir(const char* path) {
  if (missing_parent.count(path)) return DirResult::kMissingParent;
  if (!fs_root.empty()) {
    DirResult r = real_->CreateDir(real_path(path).c_str());
    if (r == DirResult::kCreated) made_dirs.insert(path);
    return r;
  }
  if (exists_dirs.count(path) || made_dirs.count(path)) return DirResult::kExists;
  made_dirs.insert(path);
  return DirResult::kCreated;
}

std::string FakeEnv::real_path(const char* path) const {
  std::string p = path;
  if (fs_root.empty() || p.size() < 2 || (p[0] != 'D' && p[0] != 'd') || p[1] != ':') return p;
  std::string out = fs_root;
  for (size_t i = 2; i < p.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < p.size()) {
      out += p[i];
      out += p[++i];
      continue;
    }
#ifdef _WIN32
    out += p[i];
#else
    out += p[i] == '\\' ? '/' : p[i];
#endif
  }
  return out;
}

bool FakeEnv::PathExists(const char* path) { return real_->PathExists(real_path(path).c_str()); }

FILE* FakeEnv::Open(const char* path, const char* mode) {
  if (locked.count(path)) return nullptr;
  return real_->Open(real_path(path).c_str(), mode);
}

size_t FakeEnv::Write(const void* data, size_t size, FILE* f) {
  if (write_budget < 0) return real_->Write(data, size, f);
  size_t n = size < static_cast<size_t>(write_budget) ? size : static_cast<size_t>(write_budget);
  write_budget -= static_cast<long long>(n);
  return n ? real_->Write(data, n, f) : 0;
}

int FakeEnv::Close(FILE* f) { return real_->Close(f); }

bool FakeEnv::Rename(const char* from, const char* to) {
  return !fail_rename && real_->Rename(real_path(from).c_str(), real_path(to).c_str());
}

bool FakeEnv::Remove(const char* path) { return real_->Remove(real_path(path).c_str()); }

bool FakeEnv::LocalTime(int64_t t, struct tm* out) {
  // A fixed-offset zone, computed without the C library's zone data.
  int64_t s = t + utc_offset;
  int64_t days = day_number(s);
  int64_t rem = s - days * 86400;
  std::memset(out, 0, sizeof *out);
  out->tm_hour = static_cast<int>(rem / 3600);
  out->tm_min = static_cast<int>(rem / 60 % 60);
  out->tm_sec = static_cast<int>(rem % 60);
  out->tm_wday = static_cast<int>((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
  CivilDate c = civil_from_days(days);
  out->tm_year = static_cast<int>(c.year - 1900);
  out->tm_mon = c.month - 1;
  out->tm_mday = c.day;
  return true;
}

int64_t FakeEnv::MakeLocalTime(struct tm* f) {
  int64_t y = f->tm_year + 1900LL + f->tm_mon / 12;
  int64_t mo = f->tm_mon % 12;
  if (mo < 0) {
    mo += 12;
    --y;
  }
  int64_t days = days_from_civil(y, static_cast<int>(mo) + 1, 1) + f->tm_mday - 1;
  int64_t t = days * 86400 + f->tm_hour * 3600LL + f->tm_min * 60LL + f->tm_sec - utc_offset;
  LocalTime(t, f);
  return t;
}

Env::FileInfo FakeEnv::Attributes(const char* path) {
  auto a = attributes.find(path);
  if (a != attributes.end()) return a->second;
  std::string settings =
      exe_path.substr(0, static_cast<size_t>(last_char_index(exe_path.c_str(), '\\') + 1)) +
      ini::kFileName;
  if (settings == path) {
    FileInfo info;
    info.exists = true;
    info.write_time = now * 10000000;
    return info;
  }
  return real_->Attributes(real_path(path).c_str());
}

bool FakeEnv::ProfileNames(const char*, const char* section, std::string* out) {
  out->clear();
  if (!section) {
    for (const auto& s : ini) out->append(s.first).push_back('\0');
    return true;
  }
  auto s = ini.find(section);
  if (s != ini.end())
    for (const auto& k : s->second) out->append(k.first).push_back('\0');
  return true;
}

}  // namespace vx
