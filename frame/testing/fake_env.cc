#include "frame/testing/fake_env.h"

#include <cstring>

#include "frame/exchange_time.h"
#include "frame/settings.h"
#include "frame/snapshot.h"
#include "frame/text.h"

namespace vx {

FakeEnv::FakeEnv() {
  Env::Install(nullptr);
  real_ = Env::Default();
  previous_ = real_;
  Env::Install(this);
  forget_settings();
  drop_all_file_snapshots();
}

FakeEnv::~FakeEnv() { Env::Install(previous_ == real_ ? nullptr : previous_); }

bool FakeEnv::ExecutablePath(char* buf, size_t cap) {
  if (exe_path.size() + 1 > cap) return false;
  std::memcpy(buf, exe_path.c_str(), exe_path.size() + 1);
  return true;
}

const FakeEnv::Sections* FakeEnv::profile_of(const char* path) const {
  std::string settings =
      exe_path.substr(0, static_cast<size_t>(last_char_index(exe_path.c_str(), '\\') + 1)) +
      ini::kFileName;
  if (settings == path) return &ini;
  auto p = profiles.find(path);
  return p == profiles.end() ? nullptr : &p->second;
}

size_t FakeEnv::ProfileString(const char* file, const char* section, const char* key,
                              const char* def, char* out, size_t cap, bool* fits) {
  ++profile_reads;
  std::string v = def;
  if (const Sections* sections = profile_of(file)) {
    auto s = sections->find(section);
    if (s != sections->end()) {
      auto k = s->second.find(key);
      if (k != s->second.end()) v = k->second;
    }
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

namespace {

// A real file whose operations fail as the environment orders.
class FakeFile : public EnvFile {
 public:
  FakeFile(std::unique_ptr<EnvFile> real, FakeEnv* env) : real_(std::move(real)), env_(env) {}
  size_t ReadAt(int64_t offset, void* data, size_t n) override {
    return env_->fail_read ? 0 : real_->ReadAt(offset, data, n);
  }
  size_t WriteAt(int64_t offset, const void* data, size_t n) override {
    long long& budget = env_->write_budget;
    if (budget < 0) return real_->WriteAt(offset, data, n);
    size_t allowed = n < static_cast<size_t>(budget) ? n : static_cast<size_t>(budget);
    size_t put = allowed ? real_->WriteAt(offset, data, allowed) : 0;
    budget -= static_cast<long long>(put);
    if (put < n && env_->budget_once) budget = -1;
    return put;
  }
  int64_t Size() override { return env_->fail_size ? -1 : real_->Size(); }
  bool Truncate(int64_t size) override { return !env_->fail_truncate && real_->Truncate(size); }
  bool Close() override { return real_->Close() && !env_->fail_close; }

 private:
  std::unique_ptr<EnvFile> real_;
  FakeEnv* env_;
};

}  // namespace

std::unique_ptr<EnvFile> FakeEnv::OpenFile(const char* path, FileMode mode, OpenError* why) {
  if (locked.count(path) ||
      (fail_create && (mode == FileMode::kCreate || mode == FileMode::kCreateNew))) {
    if (why) *why = OpenError::kOther;
    return nullptr;
  }
  std::unique_ptr<EnvFile> f = real_->OpenFile(real_path(path).c_str(), mode, why);
  if (!f) return nullptr;
  return std::make_unique<FakeFile>(std::move(f), this);
}

bool FakeEnv::AppendText(const char* path, const char* text, size_t n) {
  return real_->AppendText(real_path(path).c_str(), text, n);
}

RenameResult FakeEnv::Rename(const char* from, const char* to) {
  if (fail_rename) return RenameResult::kFailed;
  if (busy_renames > 0) {
    --busy_renames;
    return RenameResult::kBusy;
  }
  return real_->Rename(real_path(from).c_str(), real_path(to).c_str());
}

bool FakeEnv::Remove(const char* path) { return real_->Remove(real_path(path).c_str()); }

std::unique_ptr<EnvLock> FakeEnv::LockFile(const char* path, int wait_ms) {
  if (lock_busy.count(path)) {
    slept_ms += wait_ms;
    return nullptr;
  }
  return real_->LockFile(real_path(path).c_str(), wait_ms);
}

bool FakeEnv::LocalTime(int64_t t, struct tm* out) {
  // A fixed-offset zone, computed without the C library's zone data.
  const int64_t s = t + utc_offset;
  const CivilTime c = civil_time(s);
  std::memset(out, 0, sizeof *out);
  out->tm_hour = c.hour;
  out->tm_min = c.minute;
  out->tm_sec = c.second;
  out->tm_wday = static_cast<int>((day_number(s) % 7 + 11) % 7);  // 1970-01-01 was a Thursday
  out->tm_year = static_cast<int>(c.year - 1900);
  out->tm_mon = c.month - 1;
  out->tm_mday = c.day;
  return true;
}

int64_t FakeEnv::MakeLocalTime(struct tm* f) {
  int64_t t = civil_seconds(f->tm_year + 1900LL, f->tm_mon + 1, f->tm_mday, f->tm_hour, f->tm_min,
                            f->tm_sec) -
              utc_offset;
  LocalTime(t, f);
  return t;
}

Env::FileInfo FakeEnv::Attributes(const char* path) {
  auto a = attributes.find(path);
  if (a != attributes.end()) return a->second;
  if (profile_of(path) == &ini) {
    FileInfo info;
    info.exists = true;
    info.write_time = now * 10000000;
    return info;
  }
  return real_->Attributes(real_path(path).c_str());
}

bool FakeEnv::ProfileNames(const char* file, const char* section, std::string* out) {
  out->clear();
  const Sections* sections = profile_of(file);
  if (!sections) return true;
  if (!section) {
    for (const auto& s : *sections) out->append(s.first).push_back('\0');
    return true;
  }
  auto s = sections->find(section);
  if (s != sections->end())
    for (const auto& k : s->second) out->append(k.first).push_back('\0');
  return true;
}

}  // namespace vx
