#include "blocks/block_dump.h"

#include <cinttypes>

#include "blocks/block_file.h"

namespace vx {

void dump_block_file(const std::string& bytes, const DumpOptions& o, DumpResult* r) {
  BlockFile blk = parse_block(bytes.data(), bytes.size());
  if (!blk.has_header) {
    damage(r, 0,
           dump_fmt("文件只有 %" PRIu64 " 字节，短于 4 字节的文件头", static_cast<uint64_t>(bytes.size())));
    return;
  }
  uint32_t magic = blk.header;
  size_t n = blk.entries.size();
  if (o.csv) {
    r->text += csv_row({"index", "code", "reserved"});
  } else {
    r->text += dump_fmt("板块文件：文件头 %02X %02X %02X %02X%s，%" PRIu64 " 项\n", magic & 0xFF,
                        (magic >> 8) & 0xFF, (magic >> 16) & 0xFF, magic >> 24,
                        magic == BLOCK_MAGIC ? "（BLOCK_MAGIC）" : "（不是 BLOCK_MAGIC，读取时不检查）",
                        static_cast<uint64_t>(n));
    if (n > 2500) r->text += "（超过 2500 项）\n";
  }
  for (size_t i = 0; i < n; ++i) {
    const BlockEntry& e = blk.entries[i];
    std::string code = block_entry_text(e);
    if (!printable_code(code)) {
      damage(r, kBlockHeaderSize + i * kBlockEntrySize,
             dump_fmt("第 %" PRIu64 " 项的代码不是文字", static_cast<uint64_t>(i + 1)));
      return;
    }
    if (o.csv)
      r->text += csv_row({std::to_string(i + 1), code, std::to_string(e.reserved)});
    else
      r->text += dump_fmt("%6" PRIu64 "  %s\n", static_cast<uint64_t>(i + 1), code.c_str());
  }
  records_shown(bytes.size(), kBlockHeaderSize + n * kBlockEntrySize, kBlockHeaderSize, kBlockEntrySize, o,
                r, "板块项");
}

}  // namespace vx
