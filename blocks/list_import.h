// The import of a list of securities into a block: the codes added in list
// order, each listed once, written as one replacement of the block file
// under its lock, so save2blk or another import writing the block at the
// same time never loses an entry. Plain code over Env.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "blocks/block_file.h"
#include "frame/file.h"

namespace vx {

// One security of the list: its entry code (SH600000, SZ000001, HK00700)
// and the reserved field to store with it (0, or what a dump of a block
// gave).
struct ListEntry {
  std::string entry_code;
  int32_t reserved = 0;
};

// The entries after the import: those of the block (none with replace),
// then each listed code that is not yet there. *added counts the new
// entries, *present the codes already there (or listed twice).
std::vector<BlockEntry> entries_after_import(const std::vector<BlockEntry>& existing,
                                             const std::vector<ListEntry>& list, bool replace, size_t* added,
                                             size_t* present);

struct ListImport {
  bool by_number = true;
  long long number = 0;  // the block by number, as save2blk finds it
  std::string name;      // or by name, through [板块名] (a plain file name)
  bool replace = false;  // start from an empty block
};

enum class ListOutcome {
  kWritten,
  kBadName,      // the name is not a plain file name
  kPathTooLong,  // the block file's path cannot be built
  kFileFailed,   // the file's update failed (file_status says how)
};

struct ListImportResult {
  ListOutcome outcome = ListOutcome::kPathTooLong;
  std::string path;  // the block file (GBK)
  FileStatus file_status = FileStatus::kDone;
  size_t added = 0;
  size_t present = 0;
  size_t entries = 0;  // entries of the block afterwards
};

// Writes the block's new entries beside its file and renames them into
// place, keeping the file's header (BLOCK_MAGIC for a new file). Nothing is
// changed unless the outcome is kWritten.
ListImportResult import_list(const ListImport& what, const std::vector<ListEntry>& list);

}  // namespace vx
