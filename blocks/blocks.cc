#include "blocks/blocks.h"

#include <cstdio>
#include <string>
#include <vector>

#include "blocks/block_file.h"
#include "blocks/save2blk0.h"
#include "frame/args.h"
#include "frame/env.h"
#include "frame/file.h"
#include "frame/log.h"
#include "frame/paths.h"
#include "frame/snapshot.h"
#include "frame/text.h"

namespace vx {

AddResult add_to_block(const char* path, const std::string& entry_code, bool front) {
  const BlockEntry entry = make_block_entry(entry_code);
  // The callback only returns an edit and cannot see whether writing it succeeds, so each branch
  // that writes first records here which outcome a failure would be.
  AddOutcome failed = AddOutcome::kOpenFailed;  // what a failed write of the chosen change means
  bool present = false;
  size_t n = 0;
  FileStatus st = update_file(path, [&](const FileView& f) {
    if (!f.exists()) {
      failed = AddOutcome::kCreateFailed;
      return FileEdit::replace(encode_block(BLOCK_MAGIC, {entry}));
    }
    std::string bytes;
    // A block is never rewritten from a partial read.
    if (!f.read_all(&bytes)) return FileEdit::unreadable();
    BlockFile block = parse_block(bytes.data(), bytes.size());
    n = block.entries.size();
    // Covers a file too short for a header, one with a header alone and one holding nothing but
    // zero entries. Replacing it whole also gives it a proper header, which an append would not.
    if (n == 0) {
      failed = AddOutcome::kRecreateFailed;
      return FileEdit::replace(encode_block(BLOCK_MAGIC, {entry}));
    }
    // Checked before the front flag, so adding a listed code at the front does not move it there.
    if (find_block_entry(block.entries, entry_code) >= 0) {
      present = true;
      return FileEdit::none();
    }
    if (front) {
      failed = AddOutcome::kFrontFailed;
      block.entries.insert(block.entries.begin(), entry);
      // A front insert rewrites the header as BLOCK_MAGIC whatever it was before; an append leaves
      // the header bytes as found.
      return FileEdit::replace(encode_block(BLOCK_MAGIC, block.entries));
    }
    failed = AddOutcome::kAppendFailed;
    // The entry goes right after the last one in one write; a tail behind
    // it (a partial entry, zero entries of an append a power cut stopped)
    // is written over or cut.
    return FileEdit::append_at(static_cast<int64_t>(kBlockHeaderSize + n * kBlockEntrySize),
                               std::string(reinterpret_cast<const char*>(&entry), sizeof entry));
  });
  switch (st) {
    case FileStatus::kDone:
      if (present) return {AddOutcome::kPresent, n};
      // Here n is the count before the edit, so a new or recreated file, where n is 0, reports 1.
      return {AddOutcome::kAdded, n + 1};
    case FileStatus::kBusy:
      return {AddOutcome::kBusy, 0};
    case FileStatus::kOpenFailed:
      return {AddOutcome::kOpenFailed, 0};
    case FileStatus::kWriteFailed:
    default:
      return {failed, 0};
  }
}

RemoveOutcome remove_from_block(const char* path, const std::string& entry_code) {
  bool listed = false;
  FileStatus st = update_file(path, [&](const FileView& f) {
    std::string bytes;
    // A missing file is refused here, not created as it is by add_to_block.
    if (!f.exists() || !f.read_all(&bytes)) return FileEdit::unreadable();
    BlockFile block = parse_block(bytes.data(), bytes.size());
    long at = find_block_entry(block.entries, entry_code);
    if (at < 0) return FileEdit::none();
    listed = true;
    // Removing the sole entry leaves a file of just the header, which the next add recreates.
    block.entries.erase(block.entries.begin() + at);
    return FileEdit::replace(encode_block(BLOCK_MAGIC, block.entries));
  });
  // kDone also covers the case where no edit was asked for; the listed flag tells a removal from a
  // code that was not found.
  if (st == FileStatus::kDone) return listed ? RemoveOutcome::kRemoved : RemoveOutcome::kNotListed;
  if (st == FileStatus::kBusy) return RemoveOutcome::kBusy;
  return st == FileStatus::kOpenFailed ? RemoveOutcome::kOpenFailed : RemoveOutcome::kWriteFailed;
}

namespace {

// A block file kept while it is unchanged, with the number of its entries:
// a tail of zero entries or a partial entry (a write a power cut stopped) is
// not counted, so the entries themselves are read.
class BlockCountSnapshot : public FileSnapshot {
 public:
  // Keeps just the number, not the bytes, counted by the same rule as the direct read in
  // Sknumber_in_block, so both routes give the same answer for the same content.
  explicit BlockCountSnapshot(const std::string& bytes)
      : count_(block_real_entry_count(bytes.data(), bytes.size())) {}
  long count() const { return static_cast<long>(count_); }

 private:
  size_t count_;
};

const SnapshotReader kBlockCountReader = {
    "bknumb",
    [](const char* path, std::string* bytes) { return read_file(path, "rb", bytes); },
    [](const std::string& bytes) -> std::shared_ptr<FileSnapshot> {
      return std::make_shared<BlockCountSnapshot>(bytes);
    }};

}  // namespace

long Sknumber_in_block(const char* path) {
  auto snap = file_snapshot_as<BlockCountSnapshot>(kBlockCountReader, path);
  if (!snap) {
    log_text3("Sknumber_in_block 打开文件", path, "失败");
    return 0;
  }
  return snap->count();
}

namespace {

// The condition of save2blk and del2blk: true when the call goes on. Writes
// 0 into the last slot when the condition is below 1 or not a number.
bool condition_holds(tagCALCINFO* ci) {
  float v = 0;
  // A NaN fails v >= 1 like any comparison, so it needs no test of its own.
  if (current_value(ci, &v) && v >= 1) return true;
  set_last(ci, 0);
  return false;
}

}  // namespace

// Most failures put 0 in the last slot and return the last index, so the caller still gets a
// result to show. Bad arguments, an empty series, a failed append and a busy block return -1
// instead and leave the slot alone.
int save2blk_impl(tagCALCINFO* ci) {
  if (!ci->param1 || !ci->param2) {
    log_text("\nsave2blk 参数错误");
    return -1;
  }
  if (ci->count <= 0) return -1;  // no last slot to report in
  if (!condition_holds(ci)) return last_index(ci);

  const std::string code = block_form_code(ci->label);
  char path[kPathCap];
  if (!block_path_by_number(path, trunc_int(ci->param2[0]))) {
    log_text3(path, code.c_str(), "save2blk 打开失败:");
    set_last(ci, 0);
    return last_index(ci);
  }
  // The third parameter is optional: when it is absent or its first value is not above 0, the
  // entry goes to the end.
  AddResult r = add_to_block(path, code, ci->param3 && ci->param3[0] > 0);
  switch (r.outcome) {
    case AddOutcome::kAdded:
    case AddOutcome::kPresent:
      // Both outcomes report the size of the block as it now stands: adding to five entries gives
      // 6, while a code already among the five gives 5.
      set_last(ci, static_cast<float>(r.count));
      break;
    case AddOutcome::kCreateFailed:
      log_text3(" save2blk 重建板块失败:", code.c_str(), path);
      set_last(ci, 0);
      break;
    case AddOutcome::kOpenFailed:
      log_text3(path, code.c_str(), "save2blk 打开失败:");
      set_last(ci, 0);
      break;
    case AddOutcome::kRecreateFailed:
      log_text3(code.c_str(), path, " +NG 重新打开失败0");
      set_last(ci, 0);
      break;
    case AddOutcome::kFrontFailed:
      log_text3(path, code.c_str(), " +NG 重建板块失败3");
      set_last(ci, 0);
      break;
    case AddOutcome::kAppendFailed:
      log_text2(path, " save2blk 重新打开 添加失败3");
      return -1;
    case AddOutcome::kBusy:
      log_text3(busy_text(path).c_str(), code.c_str(), "save2blk 打开失败:");
      return -1;
  }
  return last_index(ci);
}

// Returns 0 after a removal, not the last index, and writes nothing to the last slot once the
// condition has held. A condition that does not hold is no error: it sets the slot to 0 and
// returns the last index.
int del2blk_impl(tagCALCINFO* ci) {
  if (!ci->param1 || !ci->param2) {
    log_text("\nsave2blk 参数错误");
    return -1;
  }
  if (ci->count <= 0) return -1;
  if (!condition_holds(ci)) return last_index(ci);

  const std::string code = block_form_code(ci->label);
  char path[kPathCap];
  if (!block_path_by_number(path, trunc_int(ci->param2[0]))) {
    log_text3(path, code.c_str(), " -NG 打开板块失败");
    return -1;
  }
  // A code that is not listed returns -1 like the failures, but without a log line.
  switch (remove_from_block(path, code)) {
    case RemoveOutcome::kRemoved:
      return 0;
    case RemoveOutcome::kOpenFailed:
      log_text3(path, code.c_str(), " -NG 打开板块失败");
      return -1;
    case RemoveOutcome::kNotListed:
      return -1;
    case RemoveOutcome::kWriteFailed:
      log_text2("Del2blk 写文件失败", path);
      return -1;
    case RemoveOutcome::kBusy:
      log_text3(busy_text(path).c_str(), code.c_str(), " -NG 打开板块失败");
      return -1;
  }
  return -1;
}

int bknumb_impl(tagCALCINFO* ci) {
  if (ci->count <= 0) return -1;
  long long n = 0;
  float v = 0;
  // A missing first parameter or one without a current value leaves n at 0, and block number 0 is
  // then looked up.
  if (ci->param1 && current_value(ci, &v)) n = trunc_int(v);
  char path[kPathCap];
  block_path_by_number(path, n);  // an empty path fails to open and is logged as such
  set_last(ci, static_cast<float>(Sknumber_in_block(path)));
  return last_index(ci);
}

}  // namespace vx

// Takes the block by name instead of by number and has no series to report in, so the return value
// carries the whole result: 0 when the entry was added, -1 for everything else. A code already
// listed is thus -1 too, unlike in save2blk, and it is not logged.
int save2blk0(const char* code, const char* block_name, int front) {
  using namespace vx;
  if (!code || !code[0]) {
    log_text("save2blk0 参数错误");
    return -1;
  }
  // The name is checked before it becomes part of a path; a null name is logged as empty text.
  if (!is_plain_name(block_name)) {
    log_text2("save2blk0 板块名不合法:", block_name ? block_name : "");
    return -1;
  }
  const std::string entry = block_form_code(code);
  char path[kPathCap];
  if (!block_path_by_name(path, block_name)) {
    log_text3(path, entry.c_str(), "save2blk0 打开失败:");
    return -1;
  }
  // Any non-zero value means the front, negative ones included, whereas save2blk asks for a value
  // above 0.
  AddResult r = add_to_block(path, entry, front != 0);
  switch (r.outcome) {
    case AddOutcome::kAdded:
      return 0;
    case AddOutcome::kPresent:
      return -1;
    case AddOutcome::kCreateFailed:
      log_text3(" save2blk0 重建板块失败:", entry.c_str(), path);
      return -1;
    case AddOutcome::kOpenFailed:
      log_text3(path, entry.c_str(), "save2blk0 打开失败:");
      return -1;
    case AddOutcome::kRecreateFailed:
      log_text3(entry.c_str(), path, " +NG save2blk0 重新打开失败0");
      return -1;
    case AddOutcome::kFrontFailed:
      log_text3(path, entry.c_str(), " +NG 重建板块失败3");
      return -1;
    case AddOutcome::kAppendFailed:
      log_text2(path, " save2blk 重新打开 添加失败3");
      return -1;
    case AddOutcome::kBusy:
      log_text3(busy_text(path).c_str(), entry.c_str(), "save2blk0 打开失败:");
      return -1;
  }
  return -1;
}
