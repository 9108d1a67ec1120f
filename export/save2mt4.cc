#include "export/save2mt4.h"

#include <exception>
#include <string>

#include "export/hst_file.h"
#include "frame/file.h"
#include "frame/log.h"
#include "frame/paths.h"
#include "frame/settings.h"
#include "frame/text.h"

namespace vx {

namespace {

const char kWriteFailed[] = "Save2Mt4 写文件失败";

}  // namespace

int save2mt4_impl(tagCALCINFO* ci) {
  // At most 99 characters; a longer value is refused, never cut into the
  // name of another folder.
  char folder[100];
  bool folder_ok = read_folder_setting(ini::kMt4Path, "", folder, sizeof folder);
  if (folder_ok && folder[0] == '\0') {
    log_text("MT4 路径未设置");
    return -1;
  }

  char symbol[kHstSymbolCap];
  const char* code = ci->label;
  // The symbol field holds 11 characters; a longer code is cut there.
  copy_cut(symbol, sizeof symbol, full_form_code(code, ci->is_index != 0).c_str());

  int minutes = hst_period_minutes(ci->data_type);
  if (minutes == 0) return -1;

  char path[kPathCap];
  if (!folder_ok || !history_file_path(path, folder, symbol, minutes)) {
    log_text2(kWriteFailed, (std::string(folder) + symbol + std::to_string(minutes) + ".HST").c_str());
    return -1;
  }

  int count = ci->count > 0 ? ci->count : 0;
  int first = ci->param1_start < 0 ? 0 : ci->param1_start;
  std::string bytes;
  try {
    bytes = build_hst(symbol, minutes, ci->data, first, count);
  } catch (const std::exception&) {
    log_text2(kWriteFailed, path);
    return -1;
  }
  // Written beside the old file and put in its place in one step: a failed
  // write leaves the previous history intact.
  FileStatus st = replace_file(path, bytes.data(), bytes.size());
  if (st != FileStatus::kDone) {
    log_text2(kWriteFailed, st == FileStatus::kBusy ? busy_text(path).c_str() : path);
    return -1;
  }
  for (int i = first; i < count; ++i) ci->result[i] = ci->data[i].high;
  return first;
}

}  // namespace vx
