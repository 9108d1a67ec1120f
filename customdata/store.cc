#include "customdata/store.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "customdata/savedata0.h"
#include "frame/args.h"
#include "frame/bar_search.h"
#include "frame/bytes.h"
#include "frame/exchange_time.h"
#include "frame/env.h"
#include "frame/file.h"
#include "frame/log.h"
#include "frame/paths.h"
#include "frame/settings.h"
#include "frame/snapshot.h"
#include "frame/text.h"

namespace vx {
namespace {


constexpr char kInitFailed[] = "savedate 初始化文件失败：";
constexpr char kOpenFailed[] = "savedate 打开历史文件失败：";

// Reads at most max_bytes from the start of the file at path, opened for
// update as the data files always are. False when it cannot be opened.
bool read_head(const char* path, size_t max_bytes, std::string* out) {
  File f;
  if (!f.open(path, "r+b")) return false;
  f.read_all(out, max_bytes);  // what arrived is what there is to place
  return true;
}

// The head of a custom data file as readdata reads it, kept while the file
// is unchanged: its records (the bytes themselves, decoded as they are
// used) and whether their days never go back, which lets the daily layout
// start at the first record inside the bars.
class DataFileSnapshot : public FileSnapshot {
 public:
  explicit DataFileSnapshot(const std::string& bytes)
      : count_(record_count(bytes.data(), bytes.size())), in_order_(true) {
    if (count_ > kMaxRecords) count_ = kMaxRecords;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 1; i < count_ && in_order_; ++i)
      in_order_ = decode_record(p + (i - 1) * kRecordBytes).day <= decode_record(p + i * kRecordBytes).day;
  }
  size_t count() const { return count_; }
  bool in_order() const { return in_order_; }

 private:
  size_t count_;
  bool in_order_;
};

const SnapshotReader kDataFileReader = {
    "readdata",
    [](const char* path, std::string* bytes) {
      return read_file_for_snapshot(path, "r+b", bytes, kMaxRecords * kRecordBytes);
    },
    [](const std::string& bytes) -> std::shared_ptr<FileSnapshot> {
      return std::make_shared<DataFileSnapshot>(bytes);
    }};

// A numbered data file as readfile reads it (at most 4,000 floats), kept
// while the file is unchanged; the floats are its bytes.
const SnapshotReader kNumberedFileReader = {
    "readfile",
    [](const char* path, std::string* bytes) { return read_file_for_snapshot(path, "r+b", bytes, kMaxRecords * 4); },
    [](const std::string&) -> std::shared_ptr<FileSnapshot> { return std::make_shared<FileSnapshot>(); }};

// The records of a data file's head: raw bytes, decoded one at a time.
struct RecordBytes {
  const unsigned char* p;
  DataRecord operator[](size_t i) const { return decode_record(p + i * kRecordBytes); }
};

// The bar whose time equals day exactly among pos..count-1, or -1: the
// first bar at or after day, when it is day itself. The host's day bars
// ascend one a day, so that is the one bar of that time.
int find_bar(const QuoteBar* data, int pos, int count, int32_t day) {
  const int i = find_bar_by_time(data, count, day, pos, count - 1);
  return i >= 0 && data[i].time == day ? i : -1;
}

// place_by_date over the records recs[0..r-1]. in_order: their days never
// go back, so those before the first bar and after the last (which the
// layout skips) are found by halving.
template <class Records>
void place_records(const Records& recs, size_t r, bool in_order, const QuoteBar* data, int start,
                   int count, float* result) {
  if (start < 0 || start >= count) return;
  const int32_t t_first = data[start].time, t_last = data[count - 1].time;
  size_t j = 0;
  if (in_order) {
    size_t lo = 0, hi = r;
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (recs[mid].day < t_first) lo = mid + 1; else hi = mid;
    }
    j = lo;
  }
  int pos = start;
  for (; j < r; ++j) {
    const DataRecord rec = recs[j];
    if (rec.day > t_last && in_order) break;
    if (rec.day < t_first || rec.day > t_last || rec.value == 0) continue;
    int idx = find_bar(data, pos, count, rec.day);
    if (idx < 0) continue;
    result[idx] = rec.value;
    pos = idx + 1;
  }
}

}  // namespace

void place_by_date(const DataRecord* recs, size_t r, const QuoteBar* data, int start, int count,
                   float* result) {
  place_records(recs, r, false, data, start, count, result);
}

StoreResult store_record(const char* path, const DataRecord& rec, bool single) {
  unsigned char raw[kRecordBytes];
  encode_record(rec, raw);
  const std::string bytes(reinterpret_cast<const char*>(raw), sizeof raw);
  // A file made afresh is written beside and then put in place, so a failed
  // write never leaves a truncated file (or a torn first record) behind.
  if (single) {
    switch (replace_file(path, bytes.data(), bytes.size())) {
      case FileStatus::kDone:
        return StoreResult::kOk;
      case FileStatus::kBusy:
        return StoreResult::kBusy;
      default:
        return StoreResult::kCreateFailed;
    }
  }

  bool created = false;
  FileStatus st = update_file(path, [&](const FileView& f) {
    if (!f.exists()) {
      created = true;
      return FileEdit::replace(bytes);
    }
    // The records end before a tail an unfinished append can leave (a
    // partial record, records of zeros): the new record goes on the last
    // record's boundary, where readers find it, and the tail is cut.
    constexpr int64_t kRec = static_cast<int64_t>(kRecordBytes);
    int64_t end = f.size() / kRec * kRec;
    unsigned char last[kRecordBytes] = {};
    if (end > 0) {
      if (!f.read(end - kRec, last, sizeof last)) return FileEdit::unreadable();
      if (record_count(last, sizeof last) == 0) {  // a zero record: find where the tail starts
        std::string all;
        if (!f.read_all(&all)) return FileEdit::unreadable();
        end = static_cast<int64_t>(record_count(all.data(), all.size()) * kRecordBytes);
        if (end > 0) std::memcpy(last, &all[static_cast<size_t>(end - kRec)], sizeof last);
      }
    }
    // A new day goes after the last record; the same day again overwrites
    // that record in one write of the whole record. Its first four bytes
    // are the same day, so a write that stops within them changes nothing,
    // and one that stops within the value is undone.
    if (end > 0 && decode_record(last).day == rec.day) return FileEdit::overwrite(end - kRec, bytes, end);
    return FileEdit::append_at(end, bytes);
  });
  if (st == FileStatus::kDone) return StoreResult::kOk;
  if (st == FileStatus::kBusy) return StoreResult::kBusy;
  // A write that failed on a file made afresh is a failed creation.
  return st == FileStatus::kWriteFailed && created ? StoreResult::kCreateFailed : StoreResult::kOpenFailed;
}

namespace {

// store_record with the log line of its failure; true when rec is stored.
bool store_and_report(const char* path, const DataRecord& rec, bool single, const char* code) {
  switch (store_record(path, rec, single)) {
    case StoreResult::kOk:
      return true;
    case StoreResult::kCreateFailed:
      log_text3(kInitFailed, code, path);
      return false;
    case StoreResult::kBusy:
      log_text3(kOpenFailed, code, busy_text(path).c_str());
      return false;
    case StoreResult::kOpenFailed:
    default:
      log_text3(kOpenFailed, code, path);
      return false;
  }
}

}  // namespace

int savedata_impl(tagCALCINFO* ci) {
  const char* code = ci->label;
  if (!ci->param1 || !ci->param2) {
    if (ci->param1_start < 0) log_text2("savedate 参数1 不是序列值", code);
    log_text2("savedate 参数错误 444 sk=", code);
    // With no argument 2 there is no number to show; -1 stands for it.
    log_text_int("savedate 参数错误 444 sno=", ci->param2 ? trunc_int(ci->param2[0]) : -1);
    return -1;
  }
  const int count = ci->count;
  if (count <= 0) return -1;  // no last bar, no last slot
  float v;
  if (!current_value(ci, &v)) return -1;
  if (ci->param3 && ci->param3[0] == v) return -1;

  int n = trunc_int(ci->param2[0]);
  char path[kPathCap];
  bool built = make_selfdata_fn(path, n, code, ci->is_index != 0) != SelfDataPath::kTooLong;
  if (!(ci->data[count - 1].close > 0)) {
    log_text2("savedata 收盘价<=0，文件=  ", path);
    return -1;
  }

  int64_t t;
  if (ci->data_type == period::kMinuteSeries) {
    // Dated from the bar where the series starts; a single number (or a
    // start past the bars) is dated from the nearest bar that exists.
    int at = ci->param1_start < 0 ? 0 : ci->param1_start >= count ? count - 1 : ci->param1_start;
    t = moment_of_bar_time(ci->data[at].time);
  } else if (ci->data_type >= period::kTick && ci->data_type <= period::kDay) {
    t = ci->data[count - 1].time;
  } else {
    // Weeks, months and other periods have no day to store under.
    log_text_int("savedata 周期不支持存盘 data_type=", ci->data_type);
    return -1;
  }
  DataRecord rec{day_of(t), v};

  ci->result[count - 1] = v;
  if (!built) {
    log_text3(kInitFailed, code, path);
    return -1;
  }
  if (!store_and_report(path, rec, keeps_one_record(n), code)) return -1;
  ci->result[count - 1] = v;
  return count - 1;
}

int store_named(const char* folder, long long time, const char* code, float value) {
  if (!folder || !code) return -1;
  char path[kPathCap];
  // Folder and code come from the host's alert window: each must stay a
  // single name inside the custom data tree.
  if (!is_plain_name(folder) || !is_plain_name(code) ||
      make_selfdata_fn_by_name(path, folder, code, false) == SelfDataPath::kTooLong) {
    log_text3(kInitFailed, code, folder);
    return -1;
  }
  return store_and_report(path, DataRecord{day_of(time), value}, false, code) ? 0 : -1;
}

int readdata_impl(tagCALCINFO* ci) {
  if (!ci->param1 || !ci->param2) {
    log_text("readdata 参数错误\n");
    return -1;
  }
  const int count = ci->count;
  if (count <= 0) return -1;
  // A single number in argument 1 counts as a series valid from bar 0.
  const int first = ci->param1_start < 0 ? 0 : ci->param1_start;
  int start = first;
  if (ci->param3) {
    int k = trunc_int(ci->param3[0]);
    if (k > 0 && start < count - k) start = count - k;
  }
  if (start >= count) return -1;  // no slot to fill
  for (int i = start; i < count; ++i) ci->result[i] = 0;

  int n = trunc_int(ci->param2[0]);
  char path[kPathCap];
  const Settings settings = Settings::Current();
  // A file kept in memory is there, and so is its folder; otherwise the
  // folder is made (when missing) and the file read, as they always were.
  std::shared_ptr<const DataFileSnapshot> kept;
  if (selfdata_fn_path(path, settings, n, ci->label, ci->is_index != 0) == SelfDataPath::kBuilt)
    kept = file_snapshot_as<DataFileSnapshot>(kDataFileReader, path);
  std::string raw;
  if (!kept) {
    if (make_selfdata_fn(path, settings, n, ci->label, ci->is_index != 0) == SelfDataPath::kTooLong) return -1;
    if (!read_head(path, kMaxRecords * kRecordBytes, &raw)) return -1;
  }
  const std::string& head = kept ? kept->bytes() : raw;
  size_t r_all = kept ? kept->count() : record_count(head.data(), head.size());
  if (r_all > kMaxRecords) r_all = kMaxRecords;
  const RecordBytes recs{reinterpret_cast<const unsigned char*>(head.data())};
  const int r = static_cast<int>(r_all);
  if (r == static_cast<int>(kMaxRecords)) log_text("readdata1 数据太多，超过4000，数据可能有误\n");

  const QuoteBar* data = ci->data;
  if (ci->data_type >= period::kMinuteSeries && ci->data_type <= period::kMin60) {
    // Intraday: the latest records onto the latest bars, as many as the
    // data set number says (all of them for 0).
    int m = n;
    if (m == 0 || m > r) m = r;
    if (m > count - first) m = count - first;
    if (m <= 0) return -1;
    int i = 0;
    for (; i < m && count - 1 - i > first; ++i) ci->result[count - 1 - i] = recs[r - 1 - i].value;
    return count - 1 - i;
  }
  if (ci->data_type != period::kDay) return start;

  place_records(recs, r_all, kept && kept->in_order(), data, start, count, ci->result);
  return start;
}

int readfile_impl(tagCALCINFO* ci) {
  const float* arg = ci->param1_start < 0 ? ci->param1 : ci->param2;
  if (!arg) return -1;
  const int count = ci->count;
  if (count <= 0) return -1;
  char path[kPathCap];
  if (!data_file_path(path, trunc_int(arg[0]))) return -1;
  std::shared_ptr<const FileSnapshot> kept = file_snapshot(kNumberedFileReader, path);
  std::string raw;
  if (!kept && !read_head(path, kMaxRecords * 4, &raw)) return -1;
  const std::string& head = kept ? kept->bytes() : raw;
  const size_t k = head.size() / 4;  // whole floats only
  if (k == 0) return -1;
  ci->result[count - 1] = static_cast<float>(k);
  // The slots below the last, newest first: at most count - 1 of them.
  const size_t filled = k < static_cast<size_t>(count - 1) ? k : static_cast<size_t>(count - 1);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(head.data());
  for (size_t i = 0; i < filled; ++i) ci->result[count - 2 - static_cast<int>(i)] = load_f32(p + i * 4);
  if (filled == 0) return -1;
  return count - 1 - static_cast<int>(filled);
}

int saves_impl(tagCALCINFO* ci) {
  const char* code = ci->label;
  if (!ci->param1 || !ci->param2 || ci->param1_start < 0) {
    log_text2("saveS  参数错误 sk=", code);
    return -1;
  }
  if (ci->data_type >= period::kMinuteSeries && ci->data_type <= period::kMin60) {
    log_text("saveS 不支持非日线数据存盘");
    return -1;
  }
  char path[kPathCap];
  bool built = make_selfdata_fn(path, trunc_int(ci->param2[0]), code, ci->is_index != 0) != SelfDataPath::kTooLong;
  const int count = ci->count;
  const int first = ci->param1_start;
  std::string content;
  if (first < count) {
    content.resize(static_cast<size_t>(count - first) * kRecordBytes);
    unsigned char* out = reinterpret_cast<unsigned char*>(&content[0]);
    for (int i = first; i < count; ++i, out += kRecordBytes)
      encode_record(DataRecord{day_of(ci->data[i].time), ci->param1[i]}, out);
  }
  // The whole series replaces the file in one step: a failed write leaves
  // the previous file as it was.
  FileStatus st = built ? replace_file(path, content.data(), content.size()) : FileStatus::kWriteFailed;
  if (st != FileStatus::kDone) {
    log_text2("saveS 初始化文件失败：", st == FileStatus::kBusy ? busy_text(path).c_str() : path);
    return -1;
  }
  for (int i = first; i < count; ++i) ci->result[i] = ci->param1[i];
  return first;
}

int fb_impl(tagCALCINFO* ci) {
  const int count = ci->count;
  if (ci->data_type != period::kTick || !ci->param1 || !ci->param2 || count <= 0) return -1;
  const float d = ci->param2[0];
  const int32_t today = day_of(ci->data[count - 1].time);
  // A single number in argument 1 is the same factor on every bar, from bar 0.
  const bool series = ci->param1_start >= 0;
  const int first = series ? ci->param1_start : 0;

  char path[kPathCap];
  bool built = fb_state_path(path, ci->label, ci->is_index != 0);
  // The state is read, carried on and written back by one caller at a time:
  // two callers adding the same bars would count them twice.
  std::unique_ptr<FileLock> lock;
  if (built) {
    lock = std::make_unique<FileLock>(path);
    if (!lock->held()) {
      log_text2("FB 初始化文件失败：", busy_text(path).c_str());
      return -1;
    }
  }
  FbState st{};
  bool have = false;
  if (built) {
    std::string raw;
    if (read_head(path, kFbStateBytes, &raw) && decode_fb_state(raw.data(), raw.size(), &st))
      have = st.day == today && st.next >= first && st.next <= count;
  }
  if (!have) st = FbState{today, first, 0.0f};

  if (st.next < count) {
    float total = st.total;
    for (int i = st.next; i < count; ++i) {
      float p = series ? ci->param1[i] : ci->param1[0];
      if (p != 0) total = total + ci->data[i].volume * p / d * 100;
    }
    st.total = total;
    st.next = count;
    unsigned char bytes[kFbStateBytes];
    encode_fb_state(st, bytes);
    if (!built || replace_file(path, bytes, sizeof bytes) != FileStatus::kDone) {
      log_text2("FB 初始化文件失败：", path);
      return -1;
    }
  }
  ci->result[count - 1] = st.total;
  return count - 1;
}

}  // namespace vx

// Also called directly by the alert-window reader.
#if defined(_WIN32)
extern "C" int __stdcall savedata0(char* folder, long time, char* code, float value) {
#else
extern "C" int savedata0(char* folder, long time, char* code, float value) {
#endif
  return vx::store_named(folder, time, code, value);
}
