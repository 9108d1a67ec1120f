// Loading the list: the probe, the walk back over days without a list, the
// pages in order, and the bounds of one load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dragon/load.h"
#include "dragon/tests/fake_interface.h"

namespace qm {
namespace {

// The want list names page 1 twice because the probe fetches it only to learn whether the day has
// a list, and the load then starts again from page 1. Field 6 is scaled down by 10000 and the
// number is taken out of field 44, so "30000" and "成功率3%" become "600002 3 3".
TEST(Load, PagesInOrderAfterTheProbe) {
  FakeSource src;
  src.days["2024-05-14"] = {{record("600000", "10000", "成功率1%")},
                            {record("600001", "20000", "成功率2%")},
                            {record("600002", "30000", "成功率3%")}};
  std::string date = "2024-05-14";
  EntryList list;
  EXPECT_EQ(LoadEntryList(src, &date, &list), LoadEnd::kLoaded);
  std::vector<std::string> want = {"2024-05-14 1", "2024-05-14 1", "2024-05-14 2", "2024-05-14 3"};
  EXPECT_EQ(src.asked, want);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.at(0), "600000 1 1");
  EXPECT_EQ(list.at(2), "600002 3 3");
  EXPECT_EQ(date, "2024-05-14");
}

// The 12th and 11th answer with 0 pages, so the date steps back to the 10th and stays there for
// the caller.
TEST(Load, WalksBackAndKeepsTheDayWithAList) {
  FakeSource src;
  src.days["2024-05-10"] = {{record("600000", "10000", "成功率1%")}};
  std::string date = "2024-05-12";
  EntryList list;
  EXPECT_EQ(LoadEntryList(src, &date, &list), LoadEnd::kLoaded);
  std::vector<std::string> want = {"2024-05-12 1", "2024-05-11 1", "2024-05-10 1", "2024-05-10 1"};
  EXPECT_EQ(src.asked, want);
  EXPECT_EQ(date, "2024-05-10");
}

// Ten probes cover the 12th down to the 3rd, so the list on the 1st is never reached.
TEST(Load, GivesUpAfterTenProbesAndPutsTheDateBack) {
  FakeSource src;
  src.days["2024-05-01"] = {{record("600000", "1", "成功率1%")}};  // eleven days back
  std::string date = "2024-05-12";
  EntryList list;
  EXPECT_EQ(LoadEntryList(src, &date, &list), LoadEnd::kNoList);
  ASSERT_EQ(src.asked.size(), 10u);
  EXPECT_EQ(src.asked.front(), "2024-05-12 1");
  EXPECT_EQ(src.asked.back(), "2024-05-03 1");
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(date, "2024-05-12");
}

// A record of 43 fields has no field 44 and gives no entry. The probe still succeeds on the 11th,
// as the page count is 1, so the date must be put back even after a day was found.
TEST(Load, PagesWithoutEntriesLeaveTheListEmptyAndTheDateAsItWas) {
  FakeSource src;
  src.days["2024-05-11"] = {{record("600000", "1", "x", 43)}};
  std::string date = "2024-05-12";
  EntryList list;
  EXPECT_EQ(LoadEntryList(src, &date, &list), LoadEnd::kNoList);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(date, "2024-05-12");
}

// No answer differs from an answer with 0 pages: the walk back doesn't go on.
TEST(Load, AnUnreachableInterfaceEndsTheLoadAtOnce) {
  FakeSource src;
  src.unreachable = true;
  std::string date = "2024-05-12";
  EntryList list;
  EXPECT_EQ(LoadEntryList(src, &date, &list), LoadEnd::kUnreachable);
  EXPECT_EQ(src.asked.size(), 1u);
  EXPECT_EQ(date, "2024-05-12");
}

// Pages past the first come back without records and don't end the load; only kMaxPages does. The
// extra 1 is the probe.
TEST(Load, AHugePageCountIsBounded) {
  FakeSource src;
  src.days["2024-05-12"] = {{record("600000", "1", "成功率1%")}};
  src.total_pages_override = 2000000000;
  std::string date = "2024-05-12";
  EntryList list;
  EXPECT_EQ(LoadEntryList(src, &date, &list), LoadEnd::kLoaded);
  EXPECT_EQ(src.asked.size(), 1u + kMaxPages);
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
}  // namespace qm
