// Fuzzes the stock information record reader: the block reader over a file
// must agree with the byte reader over the same image for every layout and
// block size, and a record it reports must carry the code asked for.
//
// Input: bytes 0-1 the first record's offset (below 4096), byte 2 the record
// size (272 + 0..63), byte 3 the block size in records (1..16), bytes 4..11
// (up to a zero byte) the code, the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/file.h"
#include "frame/stkinfo.h"

namespace {

// A scratch file of this process, in memory where the system offers it;
// removed after each input.
struct Scratch {
  std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                     "/vx_stkinfo_fuzz_" + std::to_string(getpid()) + ".DAT";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  vx::StkInfoLayout lay = {"FUZZ.DAT", (data[0] | data[1] << 8) % 4096,
                           vx::kStkInfoRead + data[2] % 64};
  const size_t chunk = (1 + data[3] % 16) * lay.record_size;
  size_t code_len = 0;
  while (code_len < 8 && data[4 + code_len]) ++code_len;
  const std::string code(reinterpret_cast<const char*>(data) + 4, code_len);
  const char* image = reinterpret_cast<const char*>(data) + 12;
  const size_t n = size - 12;

  char want[vx::kStkInfoRead], got[vx::kStkInfoRead];
  long expect = vx::stkinfo_find_in_bytes(image, n, lay, code.c_str(), want);
  if (expect >= 0) {
    if (vx::stkinfo_code(want) != code) std::abort();
    long long at = vx::stkinfo_record_offset(lay, expect);
    if (at + static_cast<long long>(vx::kStkInfoRead) > static_cast<long long>(n)) std::abort();
    if (std::memcmp(want, image + at, vx::kStkInfoRead) != 0) std::abort();
  }

  static const Scratch scratch;
  const std::string& path = scratch.path;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(image, 1, n, f);
  std::fclose(f);
  vx::File in(path.c_str(), "rb");
  long found = vx::stkinfo_find(in, lay, code.c_str(), got, chunk);
  in.close();
  std::remove(path.c_str());
  if (found != expect) std::abort();
  if (found >= 0 && std::memcmp(got, want, vx::kStkInfoRead) != 0) std::abort();
  return 0;
}
