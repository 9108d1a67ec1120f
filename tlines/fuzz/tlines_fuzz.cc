// Every trend-line export on a fuzzed series and arguments, compared bit for
// bit with the plain step-by-step form of the rules; any difference, crash
// or access outside the arrays is a finding.
//
// Input: byte 0 the export (low 2 bits) and the series form (bits 2..3),
// byte 1 W, byte 2 the ratio, byte 3 the look-back, byte 4 the first valid
// index; the rest the series: a walk of byte-sized steps, or raw floats.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tlines/tests/reference.h"
#include "tlines/tlines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int which = data[0] & 3, form = (data[0] >> 2) & 3;
  const float ratios[] = {1.01f, 1.0f, 1.003f, 1.05f, 0.99f, 1.5f, 0.0f, -1.0f};
  float W = static_cast<float>(data[1] % 32) - 2.0f;
  float R = ratios[data[2] % 8];
  const uint8_t* p = data + 5;
  size_t left = size - 5;
  std::vector<float> P;
  if (form == 3) {
    for (; left >= 4 && P.size() < 4000; left -= 4, p += 4) {
      float f;
      std::memcpy(&f, p, 4);
      P.push_back(f);
    }
  } else {
    // Steps of whole ticks (form 0), of cents (1), or around 20000 (2).
    float x = form == 2 ? 20000.0f : 100.0f;
    const float tick = form == 1 ? 0.01f : 1.0f;
    for (; left > 0 && P.size() < 4000; --left, ++p) {
      x += static_cast<float>(static_cast<int8_t>(*p) % 8) * tick;
      P.push_back(x);
    }
  }
  const int n = static_cast<int>(P.size());
  float L = data[3] == 255 ? static_cast<float>(n) : static_cast<float>(data[3]) * 2.0f;
  const int S = n > 0 ? data[4] % (n + 2) - 1 : data[4] % 3 - 1;
  std::vector<float> a(P.size(), -7777.0f), b = a;
  auto record = [&](std::vector<float>& r) {
    tagCALCINFO ci{};
    ci.count = n;
    ci.param1_start = S;
    ci.param1 = P.data();
    ci.param2 = &W;
    ci.param3 = &R;
    ci.param4 = &L;
    ci.result = r.data();
    ci.data_type = 8;
    return ci;
  };
  tagCALCINFO ca = record(a), cb = record(b);
  int ra, rb;
  switch (which) {
    case 0: ra = vx::tline(&ca); rb = ref::tline(&cb); break;
    case 1: ra = vx::tline_all(&ca); rb = ref::tline_all(&cb); break;
    case 2: ra = vx::tline_near(&ca); rb = ref::tline_near(&cb); break;
    default: ra = vx::tline_low(&ca); rb = ref::tline_low(&cb); break;
  }
  if (ra != rb || (n > 0 && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) != 0))
    std::abort();
  return 0;
}
