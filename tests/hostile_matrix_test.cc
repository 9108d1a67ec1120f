// Every export, called with hostile call records whose arrays lie against
// no-access guard pages: absent arguments, no bars or one bar, first valid
// indexes before and past the arrays, NaN and infinities everywhere, windows
// and look-backs of 0, negative and 10^9, odd labels and period codes. Any
// read or write outside the host's arrays faults at once; the fault handler
// names the case and ends the program with a failure. On a 32-bit build,
// the stack pointer around calls of every export shows that each pops its
// arguments as stdcall (a 64-bit build has one convention and skips that,
// saying so; tools/check-shipped checks the shipped 32-bit DLLs for it).
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame/callinfo.h"
#include "host/testing/guarded.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"

#if defined(__i386__)
// vx_call_counting_pops(fn, args, nargs, popped) calls fn with nargs 32-bit
// arguments (args[0] first, pushed right to left, the stack 16-byte aligned
// at the call) and stores in *popped how far the stack pointer moved over
// the call: the argument bytes for a stdcall function, 0 for a cdecl one.
// Returns what fn returned.
extern "C" int vx_call_counting_pops(const void* fn, const uint32_t* args, int nargs, int* popped);
asm(R"(
  .text
  .globl _vx_call_counting_pops
_vx_call_counting_pops:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  movl 12(%ebp), %esi
  movl 16(%ebp), %ecx
  leal 0(,%ecx,4), %eax
  movl %esp, %edx
  subl %eax, %edx
  andl $-16, %edx
  addl %eax, %edx
  movl %edx, %esp
1:
  testl %ecx, %ecx
  jz 2f
  decl %ecx
  pushl (%esi,%ecx,4)
  jmp 1b
2:
  movl %esp, %ebx
  call *8(%ebp)
  movl %esp, %ecx
  subl %ebx, %ecx
  movl 20(%ebp), %edx
  movl %ecx, (%edx)
  leal -8(%ebp), %esp
  popl %esi
  popl %ebx
  popl %ebp
  ret
)");
#endif

namespace {

using th::GuardedBlock;
using th::GuardedText;
using th::GuardSide;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// kSeries gives one float per bar, kNumber a single float, kAbsent a null pointer.
enum class Arg1 { kSeries, kNumber, kAbsent };
enum class Bars { kNormal, kNaN, kInf, kNegInf, kTimesExtreme, kTimesZero };

// The defaults make an ordinary call, and a case changes only what it is about. An empty p2, p3 or
// p4 becomes a null pointer, whereas an empty fill1 means that argument 1 keeps its usual values.
struct Shape {
  std::string name;
  int count = 30;
  int data_type = 8;
  std::string label = "600000";
  bool index = false;
  Arg1 arg1 = Arg1::kSeries;
  int start = 0;
  std::optional<float> fill1;  // every element of argument 1
  std::optional<float> p2 = 5.0f, p3 = 1.01f, p4 = 240.0f;
  Bars bars = Bars::kNormal;
};

// What the fault handler needs to name the case.
struct Current {
  // Kept in a global because the handler receives nothing but the exception pointers.
  const char* export_name = "";
  std::string shape;
  const char* side = "";
  // Not owned. Each call puts its own arrays here before the export runs.
  std::vector<const GuardedBlock*> blocks;
  std::vector<const GuardedText*> texts;
} g_current;

// Vectored handlers run before frame-based ones, so a __try block inside a DLL cannot swallow the
// fault before it is reported. The process then ends with exit code 3.
LONG CALLBACK on_fault(EXCEPTION_POINTERS* ep) {
  DWORD code = ep->ExceptionRecord->ExceptionCode;
  // Other codes, such as the one a C++ throw raises, go on to their usual handlers, since they may
  // be caught in the normal way.
  if (code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_STACK_OVERFLOW &&
      code != EXCEPTION_INT_DIVIDE_BY_ZERO && code != EXCEPTION_ILLEGAL_INSTRUCTION)
    return EXCEPTION_CONTINUE_SEARCH;
  // For an access violation the second information value is the address touched; the other codes
  // are reported with a null address.
  const void* addr = code == EXCEPTION_ACCESS_VIOLATION
                         ? reinterpret_cast<const void*>(ep->ExceptionRecord->ExceptionInformation[1])
                         : nullptr;
  bool guard = false;
  for (auto* b : g_current.blocks) guard = guard || b->in_guard(addr);
  for (auto* t : g_current.texts) guard = guard || t->in_guard(addr);
  std::fprintf(stderr, "\nFAULT 0x%08lx in %s, shape '%s', guard %s: %s at %p\n",
               static_cast<unsigned long>(code), g_current.export_name, g_current.shape.c_str(),
               g_current.side, guard ? "access outside the host's arrays" : "crash", addr);
  std::fflush(stderr);
  // Ends the process without running destructors or exit handlers, which could fault again in a
  // damaged state.
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_CONTINUE_SEARCH;
}

std::vector<Shape> shapes() {
  std::vector<Shape> out;
  // The whole list of changes is repeated for each data type, so a branch on the type meets the
  // same odd input.
  for (int dt : {8, 1, 2, 9, 3, 0, 11, -1}) {
    // Each case starts from a fresh Shape, so changes do not add up from one case to the next.
    auto add = [&](const std::string& what, auto change) {
      Shape s;
      s.data_type = dt;
      s.name = "type " + std::to_string(dt) + ", " + what;
      change(s);
      out.push_back(s);
    };
    add("plain", [](Shape&) {});
    add("no argument 1", [](Shape& s) { s.arg1 = Arg1::kAbsent; });
    add("no argument 2", [](Shape& s) { s.p2.reset(); });
    add("no argument 3", [](Shape& s) { s.p3.reset(); });
    add("no argument 4", [](Shape& s) { s.p4.reset(); });
    add("no arguments", [](Shape& s) {
      s.arg1 = Arg1::kAbsent;
      s.p2.reset();
      s.p3.reset();
      s.p4.reset();
    });
    for (int n : {0, 1, 2}) add("count " + std::to_string(n), [n](Shape& s) { s.count = n; });
    // With no bars the bar and result arrays are empty, yet argument 1 still holds one float.
    add("count 0, number", [](Shape& s) {
      s.count = 0;
      s.arg1 = Arg1::kNumber;
      s.start = -1;
    });
    // A negative start goes with a one-float argument 1 throughout this list. An export that took
    // it for a series would hit the guard page at index 1 when the block ends there.
    for (int st : {-1, -100}) {
      add("start " + std::to_string(st), [st](Shape& s) {
        s.arg1 = Arg1::kNumber;
        s.start = st;
      });
    }
    // With the default 30 bars the start is 30, the first index past the arrays, and in the next
    // case 35.
    add("start count", [](Shape& s) { s.start = s.count; });
    add("start count+5", [](Shape& s) { s.start = s.count + 5; });
    add("count 1, start 1", [](Shape& s) {
      s.count = 1;
      s.start = 1;
    });
    const std::pair<const char*, float> odd[] = {{"NaN", kNaN}, {"+inf", kInf}, {"-inf", -kInf}};
    for (auto [n, v] : odd) {
      // A lambda cannot capture a structured binding in C++17, hence the plain copy.
      float x = v;
      add(std::string("argument 1 all ") + n, [x](Shape& s) { s.fill1 = x; });
      add(std::string("number argument 1 ") + n, [x](Shape& s) {
        s.arg1 = Arg1::kNumber;
        s.start = -1;
        s.fill1 = x;
      });
      add(std::string("argument 2 ") + n, [x](Shape& s) { s.p2 = x; });
      add(std::string("argument 3 ") + n, [x](Shape& s) { s.p3 = x; });
      add(std::string("argument 4 ") + n, [x](Shape& s) { s.p4 = x; });
    }
    // 1e9 still fits a 32-bit int but four times it does not, so indexes or byte sizes computed
    // from it can overflow.
    for (float w : {0.0f, -3.0f, 1e9f, -1e9f}) {
      add("W " + std::to_string(w), [w](Shape& s) { s.p2 = w; });
      add("L " + std::to_string(w), [w](Shape& s) { s.p4 = w; });
    }
    add("ratio 0", [](Shape& s) { s.p3 = 0.0f; });
    add("ratio -3", [](Shape& s) { s.p3 = -3.0f; });
    add("bars NaN", [](Shape& s) { s.bars = Bars::kNaN; });
    add("bars +inf", [](Shape& s) { s.bars = Bars::kInf; });
    add("bars -inf", [](Shape& s) { s.bars = Bars::kNegInf; });
    add("bar times extreme", [](Shape& s) { s.bars = Bars::kTimesExtreme; });
    add("bar times zero", [](Shape& s) { s.bars = Bars::kTimesZero; });
    add("empty label", [](Shape& s) { s.label = ""; });
    add("20-character label", [](Shape& s) { s.label = "12345678901234567890"; });
    add("GBK label", [](Shape& s) { s.label = "中国平安"; });
    // The second byte of a GBK character may be 0x5c, the code of a backslash, so code that splits
    // paths byte by byte would cut this character in half.
    add("GBK label with backslash byte", [](Shape& s) { s.label = "\x95\x5c..\\x"; });
    add("five-character label", [](Shape& s) { s.label = "00700"; });
    add("index", [](Shape& s) {
      s.index = true;
      s.label = "000001";
    });
    // More bars than the 240 of the default argument 4, which the usual 30 bars stay below.
    add("many bars", [](Shape& s) { s.count = 700; });
  }
  return out;
}

// The host's arrays of one call, each against a guard page.
class GuardedCall {
 public:
  // Every block has exactly the size the record promises, so the first element beyond it lies in a
  // guard page on the chosen side. The record points into these members, so the object must live
  // until the export returns.
  GuardedCall(const Shape& s, GuardSide side)
      : label_(s.label, side),
        bars_(sizeof(QuoteBar) * s.count, side),
        result_(sizeof(float) * s.count, side),
        p1_(sizeof(float) * (s.arg1 == Arg1::kNumber ? 1 : s.count), side),
        p2_(sizeof(float), side),
        p3_(sizeof(float), side),
        p4_(sizeof(float), side) {
    auto* bars = static_cast<QuoteBar*>(bars_.data());
    for (int i = 0; i < s.count; ++i) {
      // Gives prices that rise and fall: bars 0 to 3 get 10, 16.5, 12 and 20.
      float v = 10.0f + static_cast<float>((i * 7) % 11) - static_cast<float>(i % 3) * 0.5f;
      if (s.bars == Bars::kNaN) v = kNaN;
      if (s.bars == Bars::kInf) v = kInf;
      if (s.bars == Bars::kNegInf) v = -kInf;
      QuoteBar b{};
      // Starts at midnight of 2024-01-02 and steps by a day for types 8 and 9, by a minute for the
      // others.
      b.time = 1704153600 + i * (s.data_type == 8 || s.data_type == 9 ? 86400 : 60);
      // Times run INT_MIN, INT_MAX - 1, INT_MIN + 2 and so on, so the difference of two neighbours
      // does not fit in 32 bits.
      if (s.bars == Bars::kTimesExtreme) b.time = (i % 2) ? INT_MAX - i : INT_MIN + i;
      if (s.bars == Bars::kTimesZero) b.time = 0;
      b.open = b.high = b.low = b.close = v;
      b.volume = b.amount = v;
      bars[i] = b;
    }
    float* r = static_cast<float*>(result_.data());
    for (int i = 0; i < s.count; ++i) r[i] = -7777.0f;
    float* p1 = static_cast<float*>(p1_.data());
    int n1 = s.arg1 == Arg1::kNumber ? 1 : s.count;
    // A number argument never reads bars[i], which matters when count is 0 and this loop still
    // runs once. A series copies the closes, so NaN or infinite bars reach argument 1 too.
    for (int i = 0; i < n1; ++i)
      p1[i] = s.fill1 ? *s.fill1 : (s.arg1 == Arg1::kNumber ? 5.0f : bars[i].close);
    ci_.size = sizeof ci_;
    ci_.label = label_.c_str();
    ci_.is_index = s.index;
    ci_.count = s.count;
    ci_.data = bars;
    ci_.param1_start = s.start;
    // The block exists even for an absent argument; only the pointer is withheld.
    ci_.param1 = s.arg1 == Arg1::kAbsent ? nullptr : p1;
    ci_.param2 = set(p2_, s.p2);
    ci_.param3 = set(p3_, s.p3);
    ci_.param4 = set(p4_, s.p4);
    ci_.result = r;
    ci_.data_type = s.data_type;
    g_current.blocks = {&bars_, &result_, &p1_, &p2_, &p3_, &p4_};
    g_current.texts = {&label_};
  }
  tagCALCINFO* record() { return &ci_; }

 private:
  // An empty value gives a null pointer, which is how the record says that an argument was not
  // passed.
  static float* set(GuardedBlock& b, const std::optional<float>& v) {
    if (!v) return nullptr;
    float* p = static_cast<float*>(b.data());
    *p = *v;
    return p;
  }
  GuardedText label_;
  GuardedBlock bars_, result_, p1_, p2_, p3_, p4_;
  tagCALCINFO ci_{};
};

// Files the exports find in the host folder, so the calls reach past their
// first checks: a block, custom data, an alert file, an account, a stock
// information file, numbered data files.
void lay_out_host_files() {
  th::make_dirs("userdata\\SelfData");
  std::string blk = th::bytes_of<uint32_t>(0xFF5100A5u);
  for (const char* c : {"SH600000", "SZ000001", "HK00700"}) {
    // An entry is 12 bytes with the code padded by zeros; appending by size keeps the padding,
    // which appending as a C string would drop.
    char e[12] = {};
    std::memcpy(e, c, std::strlen(c));
    blk.append(e, sizeof e);
  }
  // The 5 in this and later names is the default of argument 2 and the usual number for argument
  // 1.
  th::write_file("userdata\\block\\自选股5.BLK", blk);
  std::string alert = th::bytes_of<uint32_t>(7) + th::bytes_of<uint32_t>(1);
  std::string kind(146, '\0');
  // Four bytes are two GBK characters, so the length holds only while the literals are compiled to
  // GBK.
  std::memcpy(&kind[4], "突破", 4);
  alert += kind + th::bytes_of<uint32_t>(0);
  for (int i = 0; i < 3; ++i) {
    std::string rec(52, '\0');
    std::memcpy(&rec[0], "SH600000", 8);
    // Taking off 28800 seconds, eight hours, turns the start of the day in UTC+8 into UTC, while
    // the bars carry wall-clock times. The records are a minute apart.
    int32_t t = 1704153600 - 28800 + i * 60;
    std::memcpy(&rec[16], &t, 4);
    std::memcpy(&rec[28], "突破", 4);
    alert += rec;
  }
  th::write_file("userdata\\self\\ALERT.DAT", alert);
  std::string inv(520, '\0');
  // Two entries that differ only in the number at byte 12. The doubles at 20, 28 and 36 fill the
  // entry up to byte 44 and are copied bytewise because those offsets are not multiples of 8.
  for (int kind2 : {2, 3}) {
    std::string e(44, '\0');
    std::memcpy(&e[2], "600000", 6);
    std::memcpy(&e[12], &kind2, 4);
    int32_t t = 1704153600 + 86400;
    std::memcpy(&e[16], &t, 4);
    double price = 10.5, amount = 1000, rate = 0.01;
    std::memcpy(&e[20], &price, 8);
    std::memcpy(&e[28], &amount, 8);
    std::memcpy(&e[36], &rate, 8);
    inv += e;
  }
  th::write_file("USERDATA\\SELF\\账户5.inv", inv);
  // A head of 17574 bytes and two records of 320; the count stored at byte 8 must agree with the
  // number of records.
  std::string stk(17574 + 2 * 320, '\0');
  int32_t two = 2;
  std::memcpy(&stk[8], &two, 4);
  std::memcpy(&stk[17574], "600000", 6);
  stk[17574 + 271] = static_cast<char>(-3);
  std::memcpy(&stk[17574 + 320], "600001", 6);
  th::write_file("data\\SH\\STKINFO70.DAT", stk);
  // Sound rows stand beside a header, a row of empty fields and a row without commas. The last
  // code, 6000001, begins with 600000, so a comparison of prefixes alone would take it for a
  // match.
  th::write_file("5.dat",
                 "header\n2024-01-03 09:31,开多,12.5,3,600000\n,,,,600000\nbad line 600000\n"
                 "2024-01-04 10:00:00,平空,1,2,6000001\n");
  th::write_file("0.dat", th::bytes_of(1.5f) + th::bytes_of(2.5f) + th::bytes_of(3.5f));
}

class HostileMatrix : public th::HostTest {
 protected:
  void SetUp() override {
    th::HostTest::SetUp();
    lay_out_host_files();
    handler_ = AddVectoredExceptionHandler(1, on_fault);
  }
  // Without this, a fault in a later test would be reported under the last case named here.
  void TearDown() override { RemoveVectoredExceptionHandler(handler_); }
  void* handler_ = nullptr;
};

TEST_F(HostileMatrix, EveryFormulaExportStaysInsideTheHostsArrays) {
  th::Plugin vornex(th::vornex_path());
  ASSERT_TRUE(vornex.loaded());
  std::unique_ptr<th::Plugin> qumat;
  std::vector<std::pair<std::string, th::ExportFn>> fns;
  std::set<std::string> built = th::built_vornex_exports();
  ASSERT_FALSE(built.empty()) << "no export list beside the test";
  for (const auto& name : built) {
    if (name == "?savedata0@@YGHPADJ0M@Z") continue;  // not a formula function
    fns.emplace_back(name, vornex.fn(name.c_str()));
    ASSERT_NE(fns.back().second, nullptr) << name;
  }
  if (th::exists("QUMAT.dll")) {
    qumat = std::make_unique<th::Plugin>(th::qumat_path());
    ASSERT_TRUE(qumat->loaded());
    fns.emplace_back("_SORTING@4", qumat->fn("_SORTING@4"));
    ASSERT_NE(fns.back().second, nullptr);
  }
  std::vector<Shape> all = shapes();
  long calls = 0;
  for (GuardSide side : {GuardSide::kAfterEnd, GuardSide::kBeforeStart}) {
    g_current.side = side == GuardSide::kAfterEnd ? "after the end" : "before the start";
    for (const auto& [name, fn] : fns) {
      g_current.export_name = name.c_str();
      for (const Shape& s : all) {
        g_current.shape = s.name;
        GuardedCall call(s, side);
        fn(call.record());
        ++calls;
      }
    }
  }
  std::printf("hostile matrix: %zu exports x %zu shapes x 2 guard sides = %ld calls\n", fns.size(),
              all.size(), calls);
}

// What only a 32-bit build has: the test is skipped on others, with its
// name and the reason in one line.
#define VX_ONLY_ON_32_BITS(what)                                                            \
  if (sizeof(void*) != 4)                                                                 \
  GTEST_SKIP() << ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() \
               << "." << ::testing::UnitTest::GetInstance()->current_test_info()->name()     \
               << ": 32-bit only: " what

// The host calls every export as stdcall: each pops its arguments (4 bytes,
// 16 for savedata0) on every way out, refusals and work alike. A cdecl
// export would leave them on the host's stack at each call.
TEST_F(HostileMatrix, EveryExportPopsItsArguments) {
  VX_ONLY_ON_32_BITS("the stdcall stack balance; checked statically on the shipped i686 DLLs (tools/check-shipped)");
#if defined(__i386__)
  th::Plugin vornex(th::vornex_path());
  ASSERT_TRUE(vornex.loaded());
  std::unique_ptr<th::Plugin> qumat;
  std::vector<std::pair<std::string, void*>> fns;
  for (const auto& name : th::built_vornex_exports())
    if (name != "?savedata0@@YGHPADJ0M@Z") fns.emplace_back(name, vornex.symbol(name.c_str()));
  if (th::exists("QUMAT.dll")) {
    qumat = std::make_unique<th::Plugin>(th::qumat_path());
    fns.emplace_back("_SORTING@4", qumat->symbol("_SORTING@4"));
  }
  ASSERT_GT(fns.size(), 1u);
  // The shapes of the day and tick periods: refusals of each export and
  // its work, with and without its arguments.
  std::vector<Shape> some;
  for (const Shape& s : shapes())
    if (s.data_type == 8 || s.data_type == 2) some.push_back(s);
  g_current.side = "after the end";
  long calls = 0;
  for (const auto& [name, fn] : fns) {
    ASSERT_NE(fn, nullptr) << name;
    g_current.export_name = name.c_str();
    for (const Shape& s : some) {
      g_current.shape = s.name;
      GuardedCall call(s, GuardSide::kAfterEnd);
      uint32_t arg = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(call.record()));
      int popped = -1;
      vx_call_counting_pops(fn, &arg, 1, &popped);
      ++calls;
      if (popped != 4) {
        ADD_FAILURE() << name << " popped " << popped << " bytes, not 4, for '" << s.name << "'";
        break;
      }
    }
  }
  void* save = vornex.symbol("?savedata0@@YGHPADJ0M@Z");
  ASSERT_NE(save, nullptr);
  g_current.export_name = "savedata0";
  g_current.blocks.clear();
  g_current.texts.clear();
  const std::pair<const char*, const char*> texts[] = {{"VX", "600000"}, {"", ""}, {"..\\x", "600000"}};
  for (auto [folder, code] : texts) {
    for (float v : {1.5f, kNaN}) {
      std::string f = folder, c = code;
      uint32_t args[4] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&f[0])), 1704153600u,
                          static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&c[0])), 0};
      std::memcpy(&args[3], &v, 4);
      int popped = -1;
      int r = vx_call_counting_pops(save, args, 4, &popped);
      ++calls;
      EXPECT_TRUE(r == 0 || r == -1);
      EXPECT_EQ(popped, 16) << "savedata0('" << folder << "', '" << code << "', " << v << ")";
    }
  }
  std::printf("stack balance: %ld calls\n", calls);
#endif
}

// Checks the tool the matrix rests on, for without working guard pages a stray access would go
// unnoticed. The sizes cover an empty block, less than a page, exactly 4096 bytes and more than a
// page.
TEST(GuardPages, ArraysEndAndStartAtNoAccessPages) {
  for (size_t bytes : {0u, 4u, 120u, 4096u, 5000u}) {
    GuardedBlock after(bytes, GuardSide::kAfterEnd), before(bytes, GuardSide::kBeforeStart);
    const char* end = static_cast<const char*>(after.data()) + bytes;
    const char* below = static_cast<const char*>(before.data()) - 1;
    MEMORY_BASIC_INFORMATION mi;
    ASSERT_TRUE(VirtualQuery(end, &mi, sizeof mi));
    EXPECT_EQ(mi.Protect, static_cast<DWORD>(PAGE_NOACCESS)) << bytes;
    EXPECT_TRUE(after.in_guard(end));
    ASSERT_TRUE(VirtualQuery(below, &mi, sizeof mi));
    EXPECT_EQ(mi.Protect, static_cast<DWORD>(PAGE_NOACCESS)) << bytes;
    EXPECT_TRUE(before.in_guard(below));
    // An empty block has no last byte to look at.
    if (bytes) {
      ASSERT_TRUE(VirtualQuery(end - 1, &mi, sizeof mi));
      EXPECT_EQ(mi.Protect, static_cast<DWORD>(PAGE_READWRITE));
    }
  }
}

using SaveData0 = int(__stdcall*)(char*, long, char*, float);

TEST_F(HostileMatrix, Savedata0WithHostileTexts) {
  th::Plugin vornex(th::vornex_path());
  auto fn = reinterpret_cast<SaveData0>(vornex.symbol("?savedata0@@YGHPADJ0M@Z"));
  ASSERT_NE(fn, nullptr);
  const std::vector<std::string> folders = {"VX", "", "..", "..\\x", "a\\b", "C:x", "中文数据",
                                            std::string(300, 'f')};
  const std::vector<std::string> codes = {"600000", "", "00700", "12345678901234567890", "中国",
                                          "..\\..\\x"};
  const long times[] = {0, -1, 1704153600, LONG_MAX, LONG_MIN};
  const float values[] = {1.5f, kNaN, kInf};
  // Eight folders, six codes, five times and three values make 720 calls for each guard side, 1440
  // in all.
  long calls = 0;
  for (GuardSide side : {GuardSide::kAfterEnd, GuardSide::kBeforeStart}) {
    g_current.side = side == GuardSide::kAfterEnd ? "after the end" : "before the start";
    g_current.export_name = "savedata0";
    for (const auto& f : folders)
      for (const auto& c : codes)
        for (long t : times)
          for (float v : values) {
            GuardedText folder(f, side), code(c, side);
            // Pointers left by an earlier test's last call would refer to arrays that are gone,
            // and the handler would still look into them.
            g_current.blocks.clear();
            g_current.texts = {&folder, &code};
            g_current.shape = "folder '" + f.substr(0, 20) + "', code '" + c + "'";
            int r = fn(folder.c_str(), t, code.c_str(), v);
            // Either answer will do for a hostile name; what counts is that no other value comes
            // back and nothing faults.
            EXPECT_TRUE(r == 0 || r == -1);
            ++calls;
          }
    // A name that would leave the data folder never creates anything outside it.
    EXPECT_FALSE(th::exists("x")) << "a path outside the data folder was written";
  }
  std::printf("savedata0: %ld calls\n", calls);
}

}  // namespace
