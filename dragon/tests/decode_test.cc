// The body decoder on its own (Windows): UTF-8 in, GBK out, whichever way
// the system offers, with COM left on the calling thread as it was found.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>

#include "dragon/win/decode.h"

namespace {

TEST(DecodeUtf8, GivesTheHostsCodePage) {
  // u8 literals are UTF-8 bytes; plain literals are GBK in this build.
  EXPECT_EQ(qm::DecodeUtf8(u8"成功率41.18%", "UTF-8"), "成功率41.18%");
  EXPECT_EQ(qm::DecodeUtf8(u8"\"TotalPage\":3,", "UTF-8"), "\"TotalPage\":3,");
  EXPECT_EQ(qm::decode_with_codepages(u8"浦发银行|600000"), "浦发银行|600000");
  EXPECT_EQ(qm::decode_with_codepages("\xEF\xBB\xBF" "abc"), "abc");  // the mark is dropped
  EXPECT_EQ(qm::DecodeUtf8("", "UTF-8"), "");
  // Bytes that are not UTF-8 come out as some text, never as a failure.
  std::string odd = qm::DecodeUtf8("a\xFF\xC0z", "UTF-8");
  EXPECT_EQ(odd.front(), 'a');
  EXPECT_EQ(odd.back(), 'z');
}

TEST(DecodeUtf8, LeavesComOnTheThreadAsItWas) {
  // Not initialised before: not initialised after (a first initialise
  // answers S_OK again).
  qm::DecodeUtf8(u8"成功率1%", "UTF-8");
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  EXPECT_EQ(hr, S_OK);
  // Initialised by the caller: still initialised after, and one
  // uninitialise balances the caller's own.
  qm::DecodeUtf8(u8"成功率1%", "UTF-8");
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  CoUninitialize();
  // A thread in the other model still decodes.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
  EXPECT_EQ(qm::DecodeUtf8(u8"成功率2%", "UTF-8"), "成功率2%");
  CoUninitialize();
}

}  // namespace
