#include "frame/settings_snapshot.h"

#include <cstring>

#include "frame/file.h"
#include "frame/settings_encoding.h"
#include "frame/text.h"

namespace vx {
namespace {

// Values up to this size are held whole; longer ones are refused.
constexpr size_t kValueCap = 128 * 1024;

// Blanks the reader drops around section and key names.
bool is_reader_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == 0x1A;
}

// The form in which names are compared: without the blanks around them,
// case folded (fold_case).
std::string lookup_form(const char* s) {
  size_t b = 0, e = std::strlen(s);
  while (b < e && is_reader_blank(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && is_reader_blank(static_cast<unsigned char>(s[e - 1]))) --e;
  return fold_case(s + b, e - b);
}

// Calls fn for each name of a list of zero-terminated names.
template <class Fn>
void each_name(const std::string& list, Fn&& fn) {
  size_t at = 0;
  while (at < list.size()) {
    const char* name = list.c_str() + at;
    size_t n = std::strlen(name);
    if (n) fn(name);
    at += n + 1;
  }
}

// The file's bytes up to kHeadCap; *whole tells whether that was all.
bool read_head(const std::string& path, std::string* bytes, bool* whole) {
  File f;
  bool ok = f.open(path.c_str(), "rb");
  bytes->clear();
  if (ok) f.read_all(bytes, SettingsSnapshot::kHeadCap + 1);
  *whole = ok && bytes->size() <= SettingsSnapshot::kHeadCap;
  if (bytes->size() > SettingsSnapshot::kHeadCap) bytes->resize(SettingsSnapshot::kHeadCap);
  return ok;
}

}  // namespace

std::shared_ptr<const SettingsSnapshot> SettingsSnapshot::Load(const std::string& path,
                                                               int attempts) {
  Env* env = Env::Default();
  for (int attempt = 1;; ++attempt) {
    std::shared_ptr<SettingsSnapshot> s(new SettingsSnapshot);
    s->env_ = env;
    s->path_ = path;
    int64_t taken = env->Now();
    Env::FileInfo info = env->Attributes(path.c_str());
    if (!info.exists || info.is_dir) {
      // The reader finds nothing there; any file that appears changes the
      // attributes.
      s->stamp_.reset(new SnapshotStamp(path, info, taken));
      return s;
    }
    bool head_ok = read_head(path, &s->head_, &s->head_whole_);
    s->looks_utf8_ = settings_look_utf8(s->head_);
    s->fill(env);
    std::string again;
    bool again_whole = false;
    bool again_ok = read_head(path, &again, &again_whole);
    bool steady = env->Attributes(path.c_str()) == info && head_ok == again_ok &&
                  again == s->head_;
    if (steady || attempt >= attempts) {
      s->steady_ = steady;
      s->head_whole_ = s->head_whole_ && head_ok && steady;
      s->stamp_.reset(new SnapshotStamp(path, info, taken, steady));
      return s;
    }
  }
}

void SettingsSnapshot::fill(Env* env) {
  const char* file = path_.c_str();
  std::string sections;
  bool listed = env->ProfileNames(file, nullptr, &sections);
  each_name(sections, [&](const char* section) {
    if (!listed) return;
    std::string form = lookup_form(section);
    // The reader answers for the first section of a name; so do we.
    if (form.empty() || sections_.count(form)) return;
    Keys& keys = sections_[form];
    std::string names;
    if (!env->ProfileNames(file, section, &names)) {
      listed = false;
      return;
    }
    each_name(names, [&](const char* key) {
      std::string key_form = lookup_form(key);
      if (key_form.empty() || keys.count(key_form)) return;
      Value& v = keys[key_form];
      // The value as the reader gives it, whole; a default no value can
      // have tells a key without one.
      std::string buf;
      bool fits = false;
      for (size_t cap = 512; cap <= kValueCap && !fits; cap *= 4) {
        buf.assign(cap, '\0');
        size_t n = env->ProfileString(file, section, key, "\x01", &buf[0], cap, &fits);
        buf.resize(fits ? n : 0);
      }
      if (!fits) {
        v.whole = false;
        return;
      }
      if (buf == "\x01") {
        char probe[4];
        env->ProfileString(file, section, key, "\x02", probe, sizeof probe, &fits);
        if (std::strcmp(probe, "\x02") == 0) v.has_value = false;
      }
      v.text = std::move(buf);
    });
  });
  if (!listed) {
    direct_ = true;
    sections_.clear();
  }
}

const SettingsSnapshot::Value* SettingsSnapshot::find(const char* section, const char* key) const {
  if (!section || !key) return nullptr;
  auto s = sections_.find(lookup_form(section));
  if (s == sections_.end()) return nullptr;
  auto k = s->second.find(lookup_form(key));
  return k == s->second.end() ? nullptr : &k->second;
}

bool SettingsSnapshot::read(const char* section, const char* key, const char* def, char* out,
                            size_t cap) const {
  if (cap == 0) return false;
  out[0] = '\0';
  if (!def) def = "";
  if (direct_) {
    bool fits = false;
    env_->ProfileString(path_.c_str(), section, key, def, out, cap, &fits);
    if (!fits) out[0] = '\0';
    return fits;
  }
  const Value* v = find(section, key);
  if (v && !v->whole) return false;
  const char* text = def;
  size_t n = std::strlen(def);
  if (v && v->has_value) {
    text = v->text.data();
    n = v->text.size();
  } else {
    while (n && def[n - 1] == ' ') --n;
  }
  if (n + 1 >= cap) return false;
  std::memcpy(out, text, n);
  out[n] = '\0';
  return true;
}

bool SettingsSnapshot::is_for(const std::string& path) const { return stamp_->is_for(path); }

bool SettingsSnapshot::still_holds(const std::string& path, const Env::FileInfo& now) const {
  SnapshotStamp::Check check = stamp_->check(path, now);
  if (check != SnapshotStamp::Check::kConfirm) return check == SnapshotStamp::Check::kHolds;
  if (!head_whole_) return false;
  int64_t when = env_->Now();
  std::string bytes;
  bool whole = false;
  if (!read_head(path, &bytes, &whole) || !whole || bytes != head_) return false;
  stamp_->confirmed(when);
  return true;
}

}  // namespace vx
