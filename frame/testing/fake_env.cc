/*
 * Stands in for the process environment in tests: settings, clock and process number come from
 * memory, while file work goes to the real file system with D: paths moved under fs_root.
 * Creating, writing, cutting, flushing, renaming and removing files pass through step(), which
 * decides when the power goes. Before such a change remember() stores the file's content in disk_,
 * a flush or rename updates that entry, and restore_power() writes the entries back. The order
 * step, remember, real operation must hold, or disk_ would record content that was never flushed.
 */
#include "frame/testing/fake_env.h"

#include <cstring>

#include "frame/exchange_time.h"
#include "frame/settings.h"
#include "frame/snapshot.h"
#include "frame/testing/files.h"
#include "frame/text.h"

namespace vx {

namespace {

// Where the monotonic clock of the next fake (or start) begins: an hour
// after the last one, so what the code under test remembers by that clock
// (a folder checked a moment ago) is old news to the next.
int64_t next_clock_start() {
  static int64_t next = 0;
  return next += 3600 * 1000;
}

}  // namespace

FakeEnv::FakeEnv() : EnvWrapper(BuiltinEnv()), clock_start_(next_clock_start()) {
  Env::Install(this);
  forget_settings();
  drop_all_file_snapshots();
}

// This installs the built-in environment, not whichever was installed before, so fakes do not
// nest.
FakeEnv::~FakeEnv() { Env::Install(nullptr); }

bool FakeEnv::ExecutablePath(char* buf, size_t cap) {
  if (exe_path.size() + 1 > cap) return false;
  std::memcpy(buf, exe_path.c_str(), exe_path.size() + 1);
  return true;
}

// The path is compared byte for byte, so different case or slashes miss. The settings path is
// built anew on each call and follows changes to exe_path.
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
  // One byte is kept for the terminator: with cap 4 the value "12345" gives "123", returns 3 and
  // sets *fits to false.
  size_t n = v.size() < cap ? v.size() : cap - 1;
  *fits = n == v.size();
  std::memcpy(out, v.data(), n);
  out[n] = '\0';
  return n;
}

Env::DirResult FakeEnv::CreateDir(const char* path) {
  if (missing_parent.count(path)) return DirResult::kMissingParent;
  if (!fs_root.empty()) {
    if (!step()) return DirResult::kFailed;
    DirResult r = target()->CreateDir(real_path(path).c_str());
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
    // In GBK the second byte of a character may be 0x5C, the same as a backslash. Copying lead and
    // trail byte together keeps such a character from being split by a '/'.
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

bool FakeEnv::PathExists(const char* path) { return target()->PathExists(real_path(path).c_str()); }

bool FakeEnv::ListFiles(const char* folder, const char* prefix, const char* suffix,
                        std::vector<std::string>* names) {
  return !power_off && target()->ListFiles(real_path(folder).c_str(), prefix, suffix, names);
}

bool FakeEnv::step() {
  if (power_off) return false;
  // With cut_after 2, two steps succeed and the third turns the power off. A negative value never
  // cuts but still counts steps.
  if (cut_after == 0) {
    power_off = true;
    return false;
  }
  if (cut_after > 0) --cut_after;
  ++steps;
  return true;
}

void FakeEnv::remember(const std::string& real) {
  // Only the first change is recorded; a later call would replace the flushed content with bytes
  // that are not yet flushed.
  if (cut_after < 0 || disk_.count(real)) return;
  disk_[real] = testing::read_bytes(real);
}

void FakeEnv::flushed(const std::string& real) {
  if (cut_after >= 0) disk_[real] = testing::read_bytes(real);
}

void FakeEnv::restore_power(Loss how) {
  for (const auto& [real, held] : disk_) {
    std::optional<std::string> now = testing::read_bytes(real);
    std::optional<std::string> after = held;
    // A file with 100 flushed bytes that had grown to 150 comes back as those 100 bytes and 50
    // zeros. One that had not grown is restored as flushed.
    if (how == Loss::kZeroed && held && now && now->size() > held->size())
      after = *held + std::string(now->size() - held->size(), '\0');
    if (after)
      testing::write_bytes(real, *after);
    else
      target()->Remove(real.c_str());
  }
  disk_.clear();
  cut_after = -1;
  power_off = false;
  // The current number must be retired before the next is derived from the set's size: the first
  // restart gives 0x7F000001, the second 0x7F000002.
  ended_pids_.insert(ProcessId());
  // MonotonicMs adds slept_ms, which is not reset, so it is subtracted here to make the clock read
  // exactly the new start.
  clock_start_ = next_clock_start() - slept_ms;
  boot_pid_ = 0x7F000000u + static_cast<uint32_t>(ended_pids_.size());
}

uint32_t FakeEnv::ProcessId() { return boot_pid_ ? boot_pid_ : target()->ProcessId(); }

bool FakeEnv::ThreadRuns(uint32_t pid, uint32_t tid) {
  if (ended_pids_.count(pid)) return false;
  // The made-up number of a restarted process means nothing to the real system, so it is
  // translated back to the real one.
  return target()->ThreadRuns(pid == boot_pid_ ? target()->ProcessId() : pid, tid);
}

namespace {

// A real file whose operations fail as the environment orders.
class FakeFile : public EnvFile {
 public:
  // env is borrowed, so the FakeEnv must outlive the files it opened.
  FakeFile(std::unique_ptr<EnvFile> real, FakeEnv* env, std::string path)
      : real_(std::move(real)), env_(env), path_(std::move(path)) {}
  size_t ReadAt(int64_t offset, void* data, size_t n) override {
    return env_->fail_read || env_->power_off ? 0 : real_->ReadAt(offset, data, n);
  }
  size_t WriteAt(int64_t offset, const void* data, size_t n) override {
    if (!env_->step()) return 0;
    env_->remember(path_);
    long long& budget = env_->write_budget;
    // The budget is shared by all files. With 10 left, a 16-byte write puts 10 and returns 10, and
    // later writes put 0; with budget_once the short write lifts the limit instead.
    if (budget < 0) return real_->WriteAt(offset, data, n);
    size_t allowed = n < static_cast<size_t>(budget) ? n : static_cast<size_t>(budget);
    size_t put = allowed ? real_->WriteAt(offset, data, allowed) : 0;
    budget -= static_cast<long long>(put);
    if (put < n && env_->budget_once) budget = -1;
    return put;
  }
  int64_t Size() override { return env_->fail_size || env_->power_off ? -1 : real_->Size(); }
  bool Truncate(int64_t size) override {
    // A failure ordered by fail_truncate is tested first and so takes no step.
    if (env_->fail_truncate || !env_->step()) return false;
    env_->remember(path_);
    return real_->Truncate(size);
  }
  bool Flush() override {
    // The disk's content advances only after the real flush succeeds.
    if (!env_->step() || !real_->Flush()) return false;
    env_->flushed(path_);
    return true;
  }
  // The real file is closed first, so its handle is released even when a failure is reported.
  bool Close() override { return real_->Close() && !env_->fail_close && !env_->power_off; }

 private:
  std::unique_ptr<EnvFile> real_;
  FakeEnv* env_;
  std::string path_;  // the real one
};

}  // namespace

std::unique_ptr<EnvFile> FakeEnv::OpenFile(const char* path, FileMode mode, OpenError* why) {
  if (locked.count(path) ||
      (fail_create && (mode == FileMode::kCreate || mode == FileMode::kCreateNew))) {
    if (why) *why = OpenError::kOther;
    return nullptr;
  }
  const std::string real = real_path(path);
  const bool creates = mode == FileMode::kCreate || mode == FileMode::kCreateNew;
  if (creates) {
    if (!step()) {
      if (why) *why = OpenError::kOther;
      return nullptr;
    }
    // This must precede the open, which may empty an existing file. That file's old content stays
    // the disk's version until a flush.
    remember(real);
  } else if (power_off) {
    if (why) *why = OpenError::kOther;
    return nullptr;
  }
  std::unique_ptr<EnvFile> f = target()->OpenFile(real.c_str(), mode, why);
  if (!f) return nullptr;
  // A new name is on the disk from its creation on, empty.
  if (creates && cut_after >= 0 && !disk_[real]) disk_[real] = std::string();
  return std::make_unique<FakeFile>(std::move(f), this, real);
}

bool FakeEnv::AppendText(const char* path, const char* text, size_t n) {
  return !power_off && target()->AppendText(real_path(path).c_str(), text, n);
}

RenameResult FakeEnv::Rename(const char* from, const char* to) {
  if (fail_rename) return RenameResult::kFailed;
  // Ordered failures return before step(), so they do not shift the point of a power cut.
  if (busy_renames > 0) {
    --busy_renames;
    return RenameResult::kBusy;
  }
  const std::string src = real_path(from), dst = real_path(to);
  if (!step()) return RenameResult::kFailed;
  remember(src);
  remember(dst);
  RenameResult r = target()->Rename(src.c_str(), dst.c_str());
  // A file created, given 100 bytes and renamed without a flush comes back under its new name
  // empty, or as 100 zeros with kZeroed.
  if (r == RenameResult::kDone && cut_after >= 0) {
    // Written through: the new name holds what was flushed of the file.
    disk_[dst] = disk_[src];
    disk_[src] = std::nullopt;
  }
  return r;
}

bool FakeEnv::Remove(const char* path) {
  const std::string real = real_path(path);
  if (!step()) return false;
  remember(real);
  bool ok = target()->Remove(real.c_str());
  if (ok && cut_after >= 0) disk_[real] = std::nullopt;
  return ok;
}

bool FakeEnv::CanonicalPath(const char* path, std::string* out) {
  return target()->CanonicalPath(real_path(path).c_str(), out);
}

std::unique_ptr<EnvLock> FakeEnv::LockFile(const char* path, int wait_ms) {
  if (lock_busy.count(path)) {
    // The whole wait is added to the clock, so the caller sees its timeout pass without a real
    // delay.
    slept_ms += wait_ms;
    return nullptr;
  }
  return target()->LockFile(real_path(path).c_str(), wait_ms);
}

bool FakeEnv::LocalTime(int64_t t, struct tm* out) {
  // A fixed-offset zone, computed without the C library's zone data.
  const int64_t s = t + utc_offset;
  const CivilTime c = civil_time(s);
  std::memset(out, 0, sizeof *out);
  out->tm_hour = c.hour;
  out->tm_min = c.minute;
  out->tm_sec = c.second;
  // Day 0 gives 11 % 7 = 4, Thursday. Adding 11 rather than 4 keeps the result from going negative
  // before 1970: day -1 gives 3, Wednesday.
  out->tm_wday = static_cast<int>((day_number(s) % 7 + 11) % 7);  // 1970-01-01 was a Thursday
  out->tm_year = static_cast<int>(c.year - 1900);
  out->tm_mon = c.month - 1;
  out->tm_mday = c.day;
  return true;
}

Env::FileInfo FakeEnv::Attributes(const char* path) {
  auto a = attributes.find(path);
  if (a != attributes.end()) return a->second;
  // Only the settings file is answered from memory here; paths in profiles go to the real file
  // system unless attributes has an entry.
  if (profile_of(path) == &ini) {
    FileInfo info;
    info.exists = true;
    info.write_time = now * 10000000;
    return info;
  }
  return target()->Attributes(real_path(path).c_str());
}

// A null section lists the section names, otherwise the keys of that section, in sorted order and
// each ended by a zero byte. A missing file or section gives an empty list and still true.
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
