#include "automation/alarm.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "automation/alert_file.h"
#include "frame/file.h"
#include "frame/log.h"
#include "frame/paths.h"
#include "frame/snapshot.h"
#include "frame/text.h"

namespace vx {
namespace {

const char kCannotOpen[] = "almtime 不能打开告警文件";

// The security key the records are compared with: the code in its block
// form. Only 8 bytes take part in the comparison, so it is cut there, byte
// for byte as the records hold it (a longer label compares the same).
void security_key(const char* code, char* key) {
  std::string k = block_form_code(code).substr(0, alert::kSecurityKeySize);
  std::memcpy(key, k.c_str(), k.size() + 1);
}

// What almtime reads of the alert file (the head and at most 4000 records),
// kept while the file is unchanged, with the records of each security: the
// alert time and the mark (the kind's position + 1), in file order.
class AlertSnapshot : public FileSnapshot {
 public:
  struct Mark {
    int32_t time;
    float value;
  };

  explicit AlertSnapshot(const std::string& bytes) {
    AlertFile file;
    if (decode_alert_file(bytes.data(), bytes.size(), &file) != AlertStatus::kOk) return;
    usable_ = true;
    for (const AlertRecord& r : file.records) {
      const void* nul = std::memchr(r.security, '\0', alert::kSecurityKeySize);
      size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - r.security)
                     : alert::kSecurityKeySize;
      marks_[std::string(r.security, n)].push_back(
          {r.time, static_cast<float>(alert_kind_index(file.kinds, r) + 1)});
    }
    for (const auto& m : marks_) extra_ += 64 + m.second.size() * sizeof(Mark);
  }

  // False when the head is not whole or names no kinds or too many: the
  // call returns -1 without a log line.
  bool usable() const { return usable_; }

  // The marks of the security whose key is key, null when it has none.
  const std::vector<Mark>* marks(const char* key) const {
    auto it = marks_.find(key);
    return it == marks_.end() ? nullptr : &it->second;
  }

  size_t extra_memory() const override { return extra_; }

 private:
  bool usable_ = false;
  std::unordered_map<std::string, std::vector<Mark>> marks_;
  size_t extra_ = 0;
};

const SnapshotReader kAlertReader = {
    "almtime",
    // The mode almtime has always opened the file with.
    [](const char* path, std::string* bytes) { return read_file(path, "r+b", bytes, alert::kMaxReadSize); },
    [](const std::string& bytes) -> std::shared_ptr<FileSnapshot> {
      return std::make_shared<AlertSnapshot>(bytes);
    }};

}  // namespace

int almtime_impl(tagCALCINFO* ci) {
  if (ci->data_type != period::kMinuteSeries) return -1;
  // A negative count has no first bar either.
  if (ci->count <= 0) {
    log_text("almtime 参数个数为0");
    return -1;
  }
  char path[kPathCap];
  std::shared_ptr<const AlertSnapshot> snap;
  if (alert_file_path(path)) snap = file_snapshot_as<AlertSnapshot>(kAlertReader, path);
  if (!snap) {
    log_text(kCannotOpen);
    return -1;
  }
  if (!snap->usable()) return -1;
  char key[alert::kSecurityKeySize + 1];
  security_key(ci->label, key);
  const std::vector<AlertSnapshot::Mark>* marks = snap->marks(key);
  if (!marks) return -1;
  const int32_t first_bar = ci->data[0].time;
  bool marked = false;
  for (const AlertSnapshot::Mark& mk : *marks) {
    int m = alert_minute_slot(mk.time, first_bar);
    if (m < 0 || m >= ci->count) continue;
    ci->result[m] = mk.value;
    marked = true;
  }
  return marked ? 0 : -1;
}

int ClearAlarm_impl(tagCALCINFO*) {
  log_text("清除历史告警");
  char path[kPathCap];
  if (!alert_file_path(path)) {
    log_text(kCannotOpen);
    return -1;
  }
  // The head is read and written back in one change of the file, under its
  // lock.
  bool cleared = false;
  FileStatus st = update_file(path, [&](const FileView& f) {
    if (!f.exists()) {
      log_text(kCannotOpen);
      return FileEdit::none();
    }
    // The header, the kinds and the word: as much of them as the file holds.
    uint8_t head[alert::head_size(alert::kMaxKinds)];
    size_t got = f.size() < static_cast<int64_t>(sizeof head) ? static_cast<size_t>(f.size()) : sizeof head;
    if (!f.read(0, head, got)) got = 0;
    uint32_t k = alert_kind_count(head, got);
    if (k == 0 || k > alert::kMaxKinds) return FileEdit::none();
    log_text_int("预警类型个数", k);
    const size_t size = alert::head_size(k);
    // Only bytes that were read are written back: a file shorter than its
    // kind table claims is left alone.
    if (got < size) {
      log_text("almtime 告警文件不完整");
      return FileEdit::none();
    }
    cleared = true;
    return FileEdit::replace(std::string(reinterpret_cast<const char*>(head), size));
  });
  switch (st) {
    case FileStatus::kDone:
      return cleared ? 0 : -1;
    case FileStatus::kBusy:
      log_text2(kCannotOpen, busy_text(path).c_str());
      return -1;
    case FileStatus::kOpenFailed:
    case FileStatus::kReadOnly:  // a file marked read-only does not open for update
      log_text(kCannotOpen);
      return -1;
    case FileStatus::kWriteFailed:
      break;
  }
  log_text("almtime 不能重写告警文件");
  return -1;
}

}  // namespace vx
