// vxhost import block: a list of security codes becomes entries of a block
// through the blocks' list import (blocks/list_import.h). This side reads
// the list and words the outcome. Plain code over Env.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "blocks/list_import.h"

namespace cli {

struct CodeRow {
  vx::ListEntry entry;  // SH600000, SZ000001, HK00700, and its reserved field
  int line;
};

// The codes of a text or CSV file (comma, tab or semicolon parted), one a
// line: six digits (the market by the host's block rule), five digits
// (Hong Kong), or either with its market SH, SZ or HK in front (SH600000,
// sh600000) or behind (600000.SH), in any letter case. The market is kept
// as written: a host's block lists the index SH000001 beside the stock
// SZ000001. Only the first field of a line counts, and of it the part
// before a space or tab (a name may follow). A first line that holds no
// code but names a code column (code, 代码, 证券代码, 股票代码) is a header,
// and the codes are then taken from that column; the CSV that `vxhost dump
// --csv` writes for a block (index,code,reserved) keeps its reserved
// fields. A title line and a footer are left out with a note in *notes.
// False, with "PATH:LINE: why", for the first line that is not such a code,
// or when there is none.
bool parse_code_rows(const std::string& text, const std::string& path, std::vector<CodeRow>* rows,
                     std::string* error, std::vector<std::string>* notes = nullptr);

struct BlockImport {
  std::string block;  // a block number in decimal, or a block name
  bool replace = false;
};

struct BlockImportResult {
  bool written = false;
  bool bad_block = false;  // the block is neither a number nor a plain name
  std::string path;
  std::string message;  // why nothing was written
  size_t added = 0;     // new entries
  size_t present = 0;   // codes already listed (or repeated in the file)
  size_t entries = 0;   // entries of the block afterwards
};

// Finds the block's file as save2blk does (by number, or by name through
// [板块名]) and imports the rows into it; nothing is changed when anything
// fails.
BlockImportResult import_block(const BlockImport& what, const std::vector<CodeRow>& rows);

}  // namespace cli
