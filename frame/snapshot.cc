#include "frame/snapshot.h"

#include <cstring>
#include <list>
#include <map>
#include <mutex>

#include "frame/file.h"
#include "frame/text.h"

namespace vx {
namespace {

constexpr int64_t kTicksPerSecond = 10000000;
// File times may be as coarse as 2 s (FAT): a write within that span of a
// copy can leave size and time as they were.
constexpr int64_t kRacyTicks = 2 * kTicksPerSecond;
// Loads of a file whose attributes change while it is read.
constexpr int kLoadAttempts = 3;

bool settled_at(int64_t when, const Env::FileInfo& info) {
  return when * kTicksPerSecond - info.write_time >= kRacyTicks;
}

// The name a drop goes by: the file's canonical path, the one its lock goes
// by, so every spelling of one file drops its copies; the path case folded
// when no canonical path can be made of it.
std::string drop_name(const char* path) {
  std::string name;
  if (Env::Default()->CanonicalPath(path, &name)) return name;
  return fold_case(path, std::strlen(path));
}

}  // namespace

SnapshotStamp::SnapshotStamp(const std::string& path, const Env::FileInfo& info, int64_t taken,
                             bool steady)
    : env_(Env::Default()), path_(path), info_(info), trusted_(steady && settled_at(taken, info)) {}

bool SnapshotStamp::is_for(const std::string& path) const {
  return env_ == Env::Default() && path_ == path;
}

SnapshotStamp::Check SnapshotStamp::check(const std::string& path, const Env::FileInfo& now) const {
  if (!is_for(path) || now != info_) return Check::kChanged;
  return trusted_.load() ? Check::kHolds : Check::kConfirm;
}

void SnapshotStamp::confirmed(int64_t when) const {
  if (settled_at(when, info_)) trusted_.store(true);
}

// The snapshots of the process, by reader and path; the lock guards the
// table only, never a read of a file.
class SnapshotTable {
 public:
  static SnapshotTable& get() {
    static SnapshotTable* t = new SnapshotTable;  // outlives every caller
    return *t;
  }

  // The copy held for key, if any; every look counts as one use of the table.
  std::shared_ptr<const FileSnapshot> find(const std::string& key) {
    std::lock_guard<std::mutex> lock(mu_);
    ++uses_;
    auto it = slots_.find(key);
    if (it == slots_.end()) return nullptr;
    order_.splice(order_.end(), order_, it->second.use);
    it->second.last_use = uses_;
    return it->second.snap;
  }

  // True when key, held by no copy, was turned away before and would be
  // again now: the caller reads the file itself, without a load. It counts
  // as turned away once more.
  bool turned_away(const std::string& key) {
    std::lock_guard<std::mutex> lock(mu_);
    auto g = ghosts_.find(key);
    if (g == ghosts_.end() || room_for(g->second.size, g->second.refused_at)) return false;
    refuse(key, g->second.size);
    return true;
  }

  uint64_t drops() const { return drops_.load(); }

  // Holds snap for key unless a drop came after `since` or it cannot fit.
  // When the bound is reached, only copies unused since key was last turned
  // away make room for it; with none to spare (a key never turned away
  // included) it is turned away and serves its call only.
  void keep(const std::string& key, const std::string& name,
            std::shared_ptr<const FileSnapshot> snap, uint64_t since) {
    const size_t size = memory_of(*snap) + slot_bytes(key, name);
    std::lock_guard<std::mutex> lock(mu_);
    if (drops_.load() != since || size > kSnapshotMemoryCap) return;
    erase(key);
    auto g = ghosts_.find(key);
    if (memory_ + size > kSnapshotMemoryCap) {
      if (g == ghosts_.end() || !room_for(size, g->second.refused_at)) {
        refuse(key, size);
        return;
      }
      while (memory_ + size > kSnapshotMemoryCap) erase(order_.front());
    }
    if (g != ghosts_.end()) forget(g);
    order_.push_back(key);
    slots_[key] = {std::move(snap), name, std::prev(order_.end()), size, uses_};
    memory_ += size;
  }

  // Loads under way are kept from holding what they read at once; the
  // file's name is made only when copies are held.
  void drop(const char* path) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      ++drops_;
      if (slots_.empty()) return;
    }
    const std::string name = drop_name(path);
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = slots_.begin(); it != slots_.end();) {
      auto next = std::next(it);
      if (it->second.drop_name == name) erase(it->first);
      it = next;
    }
  }

  void drop_all() {
    std::lock_guard<std::mutex> lock(mu_);
    ++drops_;
    slots_.clear();
    order_.clear();
    memory_ = 0;
    ghosts_.clear();
    ghost_order_.clear();
  }

  size_t memory() {
    std::lock_guard<std::mutex> lock(mu_);
    return memory_;
  }

  static size_t memory_of(const FileSnapshot& s) { return s.bytes_.size() + s.extra_memory(); }

  // Fills in what the table keeps with every snapshot.
  static void finish(FileSnapshot* s, std::string bytes, const std::string& path,
                     const Env::FileInfo& info, int64_t taken) {
    s->bytes_ = std::move(bytes);
    s->stamp_.reset(new SnapshotStamp(path, info, taken));
  }
  static const SnapshotStamp& stamp(const FileSnapshot& s) { return *s.stamp_; }

  std::atomic<bool> enabled{true};

 private:
  struct Slot {
    std::shared_ptr<const FileSnapshot> snap;
    std::string drop_name;  // drop_name() of the path
    std::list<std::string>::iterator use;  // place in order_
    size_t size;
    uint64_t last_use;  // uses_ at its last use
  };
  // A key turned away for want of room: when, and the memory it asked for.
  struct Ghost {
    uint64_t refused_at;
    size_t size;
    std::list<std::string>::iterator age;  // place in ghost_order_
  };

  // What a copy's place in the table takes beyond the copy: its key and
  // name, the nodes and the stamp.
  static size_t slot_bytes(const std::string& key, const std::string& name) {
    return 2 * key.size() + name.size() + 256;
  }

  // Whether size fits once the copies unused since `since` are dropped
  // (least recently used first, so those lead the order).
  bool room_for(size_t size, uint64_t since) const {
    size_t free = kSnapshotMemoryCap - memory_;
    for (auto k = order_.begin(); free < size && k != order_.end(); ++k) {
      const Slot& s = slots_.find(*k)->second;
      if (s.last_use >= since) break;
      free += s.size;
    }
    return free >= size;
  }

  void refuse(const std::string& key, size_t size) {
    auto g = ghosts_.find(key);
    if (g != ghosts_.end()) forget(g);
    ghost_order_.push_back(key);
    ghosts_[key] = {uses_, size, std::prev(ghost_order_.end())};
    while (ghosts_.size() > kGhostCap) forget(ghosts_.find(ghost_order_.front()));
  }

  void forget(std::map<std::string, Ghost>::iterator g) {
    ghost_order_.erase(g->second.age);
    ghosts_.erase(g);
  }

  void erase(const std::string& key) {
    auto it = slots_.find(key);
    if (it == slots_.end()) return;
    memory_ -= it->second.size;
    order_.erase(it->second.use);
    slots_.erase(it);
  }

  // Keys remembered as turned away: two sweeps of a whole market's data
  // files, about 7 MB at most with paths of 100 characters.
  static constexpr size_t kGhostCap = 16384;

  std::mutex mu_;
  std::map<std::string, Slot> slots_;
  std::list<std::string> order_;  // least recently used first
  size_t memory_ = 0;
  uint64_t uses_ = 0;  // looks into the table so far
  std::map<std::string, Ghost> ghosts_;
  std::list<std::string> ghost_order_;  // longest turned away first
  std::atomic<uint64_t> drops_{0};
};

std::shared_ptr<const FileSnapshot> file_snapshot(const SnapshotReader& reader, const char* path,
                                                  Env::FileInfo* seen) {
  SnapshotTable& table = SnapshotTable::get();
  Env::FileInfo none;
  if (!seen) seen = &none;
  *seen = Env::FileInfo();
  if (!path || !path[0]) return nullptr;
  Env* env = Env::Default();
  Env::FileInfo now = env->Attributes(path);
  *seen = now;
  if (!table.enabled.load()) return nullptr;
  const std::string p = path;
  if (!now.exists || now.is_dir || now.size > kSnapshotMemoryCap) return nullptr;
  const std::string key = std::string(reader.kind) + '\0' + p;
  std::shared_ptr<const FileSnapshot> held = table.find(key);
  SnapshotStamp::Check check =
      held ? SnapshotTable::stamp(*held).check(p, now) : SnapshotStamp::Check::kChanged;
  if (check == SnapshotStamp::Check::kHolds) return held;
  if (!held && table.turned_away(key)) return nullptr;

  const uint64_t since = table.drops();
  for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
    if (attempt > 0) {
      now = env->Attributes(path);
      if (!now.exists || now.is_dir || now.size > kSnapshotMemoryCap) return nullptr;
    }
    const int64_t taken = env->Now();
    std::string bytes;
    if (!reader.read(path, &bytes)) return nullptr;
    // The attributes after the read tell whether it saw one version.
    if (env->Attributes(path) != now) continue;
    if (check == SnapshotStamp::Check::kConfirm && attempt == 0 && bytes == held->bytes()) {
      SnapshotTable::stamp(*held).confirmed(taken);
      return held;
    }
    std::shared_ptr<FileSnapshot> fresh = reader.parse(bytes);
    SnapshotTable::finish(fresh.get(), std::move(bytes), p, now, taken);
    table.keep(key, drop_name(path), fresh, since);
    return fresh;
  }
  return nullptr;
}

bool read_file_for_snapshot(const char* path, const char* mode, std::string* bytes,
                            size_t max_bytes) {
  File f;
  if (!f.open(path, mode)) return false;
  const long size = f.size();
  if (size < 0) return false;
  const size_t want = static_cast<size_t>(size) < max_bytes ? static_cast<size_t>(size) : max_bytes;
  bytes->resize(want);
  const size_t got = want ? f.read(&(*bytes)[0], want) : 0;
  bytes->resize(got);
  // The position counts the bytes of the file, whatever text mode made of them.
  return static_cast<size_t>(f.tell()) == want;
}

void drop_file_snapshots(const char* path) {
  if (path) SnapshotTable::get().drop(path);
}

void drop_all_file_snapshots() { SnapshotTable::get().drop_all(); }

void set_file_snapshots_enabled(bool on) { SnapshotTable::get().enabled.store(on); }

size_t file_snapshot_memory() { return SnapshotTable::get().memory(); }

}  // namespace vx
