// Settings values as a user or another program may leave them in VORNEX.ini,
// and the names the library takes from outside, through the path builders:
// a builder either produces the whole path, within the path limit, starting
// with its root, or fails with an empty buffer; nothing is ever overrun.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/paths.h"
#include "frame/settings.h"
#include "frame/testing/fake_env.h"
#include "frame/text.h"

namespace {

void check(bool ok, const char* buf, const std::string& root) {
  size_t n = strnlen(buf, vx::kPathCap);
  if (n >= vx::kPathCap) std::abort();  // not terminated inside the buffer
  if (!ok && n != 0) std::abort();      // a failure leaves no path behind
  if (ok && buf[0] && root.size() <= n && std::strncmp(buf, root.c_str(), root.size()) != 0 &&
      !root.empty())
    std::abort();  // a path that does not start with its root
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input is up to ten values separated by newlines.
  std::vector<std::string> v(10);
  size_t k = 0;
  for (size_t i = 0; i < size && k < v.size(); ++i) {
    if (data[i] == '\n') {
      ++k;
      continue;
    }
    if (data[i] == 0) continue;  // a profile value never holds a zero byte
    v[k] += static_cast<char>(data[i]);
  }
  vx::FakeEnv env;
  if (!v[9].empty()) env.exe_path = v[9];
  env.ini[vx::ini::kPaths][vx::ini::kBlockPath] = v[0];
  env.ini[vx::ini::kPaths][vx::ini::kDataRoot] = v[1];
  env.ini[vx::ini::kPaths][vx::ini::kDataPath] = v[2];
  env.ini[vx::ini::kPaths][vx::ini::kInvPath] = v[3];
  env.ini[vx::ini::kBlockNames]["3"] = v[4];
  env.ini[vx::ini::kBlockNames][v[8]] = v[5];
  env.ini[vx::ini::kDataNames]["12"] = v[6];
  env.ini[vx::ini::kFileNames]["5"] = v[7];
  env.ini[vx::ini::kAccounts]["1"] = v[7];

  char buf[vx::kPathCap];
  std::memset(buf, 'x', sizeof buf);
  check(vx::block_path_by_number(buf, 3), buf, v[0]);
  check(vx::block_path_by_name(buf, v[8].c_str()), buf, v[0]);
  check(vx::make_selfdata_fn(buf, 12, v[8].c_str(), false) != vx::SelfDataPath::kTooLong, buf, v[1]);
  check(vx::make_selfdata_fn_by_name(buf, v[6].c_str(), "600000", false) != vx::SelfDataPath::kTooLong, buf, v[1]);
  check(vx::data_file_path(buf, 5), buf, v[2]);
  check(vx::account_file_path(buf, 1), buf, v[3]);

  char small[24];
  vx::copy_cut(small, sizeof small, v[8].c_str());
  if (strnlen(small, sizeof small) >= sizeof small) std::abort();
  if (vx::is_plain_name(v[8].c_str())) {
    for (size_t i = 0; i < v[8].size(); ++i) {
      unsigned char c = static_cast<unsigned char>(v[8][i]);
      if (vx::is_gbk_lead(c)) {
        ++i;
        continue;
      }
      if (c == '\\' || c == '/' || c == ':') std::abort();  // a separator let through
    }
  }
  vx::market_prefix(v[8].c_str(), v[9].size() & 1, vx::PrefixForm::kFull);
  return 0;
}
