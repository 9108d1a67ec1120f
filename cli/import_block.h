// vxhost import block: a list of security codes becomes entries of a block,
// in file order, each listed once. Plain code over Env.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "blocks/block_file.h"

namespace cli {

struct CodeRow {
  std::string entry_code;  // SH600000, SZ000001, HK00700
  int32_t reserved;        // 0, or the reserved field a dump --csv row gives
  int line;
};

// The codes of a text or CSV file, one a line: six digits (the market by
// the host's block rule), five digits (Hong Kong), or either behind its
// market prefix SH, SZ or HK (any letter case). Only the first field of a
// line counts, and of it the part before a space or tab (a name may
// follow). A first line that holds no code but names a code column
// (code, 代码, 证券代码, 股票代码) is a header, and the codes are then taken
// from that column; the CSV that `vxhost dump --csv` writes for a block
// (index,code,reserved) keeps its reserved fields. False, with "PATH:LINE:
// why", for the first line that is not such a code, or when there is none.
bool parse_code_rows(const std::string& text, const std::string& path, std::vector<CodeRow>* rows,
                     std::string* error);

struct BlockImport {
  std::string block;  // a block number in decimal, or a block name
  bool replace = false;
};

struct BlockImportResult {
  bool written = false;
  std::string path;
  std::string message;
  size_t added = 0;    // new entries
  size_t present = 0;  // codes already listed (or repeated in the file)
  size_t entries = 0;  // entries of the block afterwards
};

// The entries after the import: those of the block (none with replace),
// then each row's code that is not yet listed.
std::vector<vx::BlockEntry> entries_after_import(const std::vector<vx::BlockEntry>& existing,
                                                 const std::vector<CodeRow>& rows, bool replace,
                                                 size_t* added, size_t* present);

// Finds the block's file as save2blk does (by number, or by name through
// [板块名]), and writes the new entries beside it and renames them into
// place, keeping the file's header (BLOCK_MAGIC for a new file). Nothing is
// changed when anything fails.
BlockImportResult import_block(const BlockImport& what, const std::vector<CodeRow>& rows);

}  // namespace cli
