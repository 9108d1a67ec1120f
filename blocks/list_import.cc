/*
 * Merges listed codes into a block's entries and has update_file write the result. Name and path
 * are settled first, and a refusal there returns before any file work. The merge runs inside
 * update_file's callback, on the file content handed to it, and fills the result's counts on the
 * way.
 */
#include "blocks/list_import.h"

#include "frame/paths.h"
#include "frame/text.h"

namespace vx {

std::vector<BlockEntry> entries_after_import(const std::vector<BlockEntry>& existing,
                                             const std::vector<ListEntry>& list, bool replace, size_t* added,
                                             size_t* present) {
  std::vector<BlockEntry> out;
  if (!replace) out = existing;
  *added = *present = 0;
  for (const ListEntry& l : list) {
    // Searching out, not existing, also catches repeats within the list: block {A} with list {A,
    // B, B} gives added 1, present 2.
    if (find_block_entry(out, l.entry_code) >= 0) {
      ++*present;
      continue;
    }
    BlockEntry e = make_block_entry(l.entry_code);
    e.reserved = l.reserved;
    out.push_back(e);
    ++*added;
  }
  return out;
}

ListImportResult import_list(const ListImport& what, const std::vector<ListEntry>& list) {
  ListImportResult r;
  if (!what.by_number && !is_plain_name(what.name.c_str())) {
    r.outcome = ListOutcome::kBadName;
    return r;
  }
  char path[kPathCap];
  bool built = what.by_number ? block_path_by_number(path, what.number) : block_path_by_name(path, what.name.c_str());
  // The outcome still holds its default, kPathTooLong.
  if (!built) return r;
  r.path = path;
  FileStatus st = update_file(path, [&](const FileView& view) {
    std::string old;
    // Going on with an empty old would replace the block by the listed codes alone.
    if (view.exists() && !view.read_all(&old)) return FileEdit::unreadable();
    BlockFile block = parse_block(old.data(), old.size());
    std::vector<BlockEntry> entries = entries_after_import(block.entries, list, what.replace, &r.added, &r.present);
    r.entries = entries.size();
    return FileEdit::replace(encode_block(block.header, entries));  // BLOCK_MAGIC when there was none
  });
  r.file_status = st;
  r.outcome = st == FileStatus::kDone ? ListOutcome::kWritten : ListOutcome::kFileFailed;
  return r;
}

}  // namespace vx
