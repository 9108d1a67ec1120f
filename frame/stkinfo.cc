#include "frame/stkinfo.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "frame/args.h"
#include "frame/log.h"
#include "frame/paths.h"
#include "frame/snapshot.h"
#include "frame/text.h"

namespace vx {

const StkInfoLayout kStkInfo70 = {"STKINFO70.DAT", 17574, 320};
const StkInfoLayout kStkInfo60 = {"STKINFO60.DAT", 11259470, 273};

bool stkinfo_count(const void* head, size_t n, int32_t* count) {
  if (n < kStkInfoCountAt + 4) return false;
  const unsigned char* p = static_cast<const unsigned char*>(head) + kStkInfoCountAt;
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  *count = static_cast<int32_t>(v);
  return true;
}

bool stkinfo_matches(const char* record, const char* code) {
  size_t len = std::strlen(code);
  if (len >= kStkInfoRead) return false;  // its terminator would lie past the read part
  return record[0] == code[0] && std::memcmp(record, code, len + 1) == 0;
}

std::string stkinfo_code(const char* record) {
  size_t n = 0;
  while (n < kStkInfoRead && record[n]) ++n;
  return std::string(record, n);
}

namespace {

// Searches `got` bytes holding records first..., of which at most `limit`
// are wanted; a last record cut short still counts when its read part is
// whole. Returns the index within the bytes or -1.
long search_block(const char* bytes, size_t got, size_t record_size, size_t limit,
                  const char* code) {
  size_t usable = got / record_size;
  if (got % record_size >= kStkInfoRead) ++usable;
  if (usable > limit) usable = limit;
  for (size_t k = 0; k < usable; ++k)
    if (stkinfo_matches(bytes + k * record_size, code)) return static_cast<long>(k);
  return -1;
}

}  // namespace

long stkinfo_find_in_bytes(const void* image, size_t n, const StkInfoLayout& lay,
                           const char* code, char* out) {
  int32_t count = 0;
  if (!stkinfo_count(image, n, &count) || count <= 0 || lay.record_size < kStkInfoRead) return -1;
  if (lay.first_record < 0 || static_cast<unsigned long long>(lay.first_record) >= n) return -1;
  const char* bytes = static_cast<const char*>(image) + lay.first_record;
  long k = search_block(bytes, n - static_cast<size_t>(lay.first_record), lay.record_size,
                        static_cast<size_t>(count), code);
  if (k < 0) return -1;
  std::memcpy(out, bytes + static_cast<size_t>(k) * lay.record_size, kStkInfoRead);
  return k;
}

long stkinfo_find(File& f, const StkInfoLayout& lay, const char* code, char* out,
                  size_t chunk_bytes) {
  unsigned char head[kStkInfoCountAt + 4];
  int32_t count = 0;
  if (lay.record_size < kStkInfoRead || lay.first_record < 0) return -1;
  if (!f.seek(0, SEEK_SET) || f.read(head, sizeof head) != sizeof head) return -1;
  if (!stkinfo_count(head, sizeof head, &count) || count <= 0) return -1;
  if (!f.seek(lay.first_record, SEEK_SET)) return -1;

  size_t per = chunk_bytes / lay.record_size;
  if (per == 0) per = 1;
  // The default block lives on the stack: a large heap block allocated
  // anew on every call costs, in a host whose heap has been churned by
  // other work, more than the reads it serves.
  char stack_buf[kStkInfoChunk];
  std::vector<char> heap_buf;
  char* buf = stack_buf;
  if (per * lay.record_size > sizeof stack_buf) {
    heap_buf.resize(per * lay.record_size);
    buf = heap_buf.data();
  }
  size_t left = static_cast<size_t>(count);
  long first = 0;
  while (left > 0) {
    size_t recs = left < per ? left : per;
    size_t want = recs * lay.record_size;
    size_t got = f.read(buf, want);
    long k = search_block(buf, got, lay.record_size, recs, code);
    if (k >= 0) {
      std::memcpy(out, buf + static_cast<size_t>(k) * lay.record_size, kStkInfoRead);
      return first + k;
    }
    if (got < want) break;  // the end of the file
    first += static_cast<long>(recs);
    left -= recs;
  }
  return -1;
}

namespace {

const char kNoFile[] = "没找到文件";
const char kNoStock[] = "GetStockInfo 没有找到股票:";

// What the search reads of a stock information file, kept while the file is
// unchanged: its first 12 bytes (the count), then the bytes of its records
// up to the count or the end of the file; and the first record of each code.
class StkInfoSnapshot : public FileSnapshot {
 public:
  StkInfoSnapshot(const StkInfoLayout& lay, const std::string& bytes) : record_size_(lay.record_size) {
    int32_t count = 0;
    if (!stkinfo_count(bytes.data(), bytes.size(), &count) || count <= 0) return;
    const char* records = bytes.data() + kHead;
    const size_t n = bytes.size() - kHead;
    for (size_t i = 0; i < static_cast<size_t>(count) && i * record_size_ + kStkInfoRead <= n; ++i) {
      const char* r = records + i * record_size_;
      const void* end = std::memchr(r, '\0', kStkInfoRead);
      if (!end) continue;  // no code of a whole text: matches none
      codes_.emplace(std::string(r, static_cast<const char*>(end) - r), i);
    }
  }

  // The record of code, as stkinfo_find would find it: copied to out, true;
  // false when there is none.
  bool find(const char* code, char* out) const {
    auto it = codes_.find(code);
    if (it == codes_.end()) return false;
    std::memcpy(out, bytes().data() + kHead + it->second * record_size_, kStkInfoRead);
    return true;
  }

  size_t extra_memory() const override { return codes_.size() * 64; }

  static constexpr size_t kHead = kStkInfoCountAt + 4;

 private:
  size_t record_size_;
  std::unordered_map<std::string, size_t> codes_;  // the first record of each code
};

// The count, then the records up to the count or the end of the file, as
// stkinfo_find reads them: a read that stops short keeps what arrived.
FileRead read_stkinfo(const StkInfoLayout& lay, const char* path, std::string* bytes) {
  bytes->clear();
  File f;
  if (!f.open(path, "rb")) return FileRead::kNotOpened;
  const long size = f.size();
  char head[StkInfoSnapshot::kHead];
  const size_t got = f.read(head, sizeof head);
  bytes->assign(head, got);
  if (got < sizeof head && (size < 0 || static_cast<long>(got) < size)) return FileRead::kShort;
  int32_t count = 0;
  if (!stkinfo_count(head, got, &count) || count <= 0 || (size >= 0 && size <= lay.first_record))
    return size < 0 ? FileRead::kShort : FileRead::kWhole;
  if (!f.seek(lay.first_record, SEEK_SET)) return FileRead::kShort;
  const long long end = stkinfo_record_offset(lay, count);
  if (size < 0) {
    // No size to bound the count by: the records in pieces, to a short read.
    char piece[kStkInfoChunk];
    for (long long left = end - lay.first_record; left > 0;) {
      const size_t want = left < static_cast<long long>(sizeof piece) ? static_cast<size_t>(left) : sizeof piece;
      const size_t n = f.read(piece, want);
      bytes->append(piece, n);
      if (n < want) break;
      left -= static_cast<long long>(n);
    }
    return FileRead::kShort;
  }
  const size_t want = static_cast<size_t>((end > size ? size : end) - lay.first_record);
  bytes->resize(got + want);
  const size_t n = f.read(&(*bytes)[got], want);
  bytes->resize(got + n);
  return n == want ? FileRead::kWhole : FileRead::kShort;
}

template <const StkInfoLayout& kLayout>
const SnapshotReader& stkinfo_reader() {
  static const SnapshotReader r = {
      kLayout.file_name,
      [](const char* path, std::string* bytes) { return read_stkinfo(kLayout, path, bytes); },
      [](const std::string& bytes) -> std::shared_ptr<FileSnapshot> {
        return std::make_shared<StkInfoSnapshot>(kLayout, bytes);
      }};
  return r;
}

}  // namespace

float GetStockInfo(const char* code, char* buf) {
  const char* exchange = market_prefix(code, false, PrefixForm::kExchange);
  char p70[kPathCap], p60[kPathCap] = "";
  stock_info_path(p70, exchange, kStkInfo70.file_name);
  // STKINFO70.DAT when it can be opened, else STKINFO60.DAT.
  const SnapshotReader* readers[] = {&stkinfo_reader<kStkInfo70>(), &stkinfo_reader<kStkInfo60>()};
  const char* paths[] = {p70, p60};
  for (int k = 0; k < 2; ++k) {
    if (k == 1) stock_info_path(p60, exchange, kStkInfo60.file_name);
    if (!paths[k][0]) continue;
    auto snap = file_snapshot_as<StkInfoSnapshot>(*readers[k], paths[k]);
    if (!snap) continue;
    if (snap->find(code, buf)) return 0;
    log_text2(kNoStock, code);
    return -1;
  }
  log_text2(kNoFile, p60);
  return -1;
}

int LableGet_impl(tagCALCINFO* ci) {
  if (ci->is_index) return -1;
  if (ci->count <= 0) return -1;  // no last slot
  char record[kStkInfoRead];
  if (GetStockInfo(ci->label, record) != 0) return -1;
  set_last(ci, static_cast<float>(stkinfo_label(record)));
  return last_index(ci);
}

}  // namespace vx
