// The call-record reader: every field at its offset, argument 1 as a series
// or a number, bar copies and the one result slot it writes.
#include <gtest/gtest.h>

#include <cstring>

#include "dragon/reader.h"

namespace qm {
namespace {

// Storage and call record in one: ci points into the arrays beside it. A copied Record would still
// point at the first one's arrays, so it is used in place and must outlive every reader attached
// to it. Tests change ci after attaching and expect the reader to see the change.
struct Record {
  // The code ends at index 6; four zero bytes put "tail" at index 10, where GetLabelTail is
  // expected to find it.
  char label[32] = "600000\0\0\0\0tail";
  QuoteBar bars[3] = {};
  unsigned char ex[2][kBarExSize] = {};
  float series[5] = {10, 11, 12, 13, 14};
  float p2 = 2.5f, p3 = 3.5f, p4 = -4.5f;
  float result[5] = {-1, -1, -1, -1, -1};
  float fin[3] = {7, 8, 9};
  tagCALCINFO ci{};
  Record() {
    ci.size = 64;
    ci.version = 7;
    ci.serial = 12345;
    ci.label = label;
    ci.is_index = 1;
    // Five matches series and result only. bars holds three elements and ex two, so bar positions
    // past those would read outside the arrays.
    ci.count = 5;
    ci.data = bars;
    ci.data_ex = ex;
    ci.param1_start = 1;
    ci.param1 = series;
    ci.param2 = &p2;
    ci.param3 = &p3;
    ci.param4 = &p4;
    ci.result = result;
    ci.data_type = 8;
    ci.fin_data = fin;
    for (int i = 0; i < 3; ++i) {
      bars[i].time = 1000 + i;
      bars[i].close = 5.0f + i;
      bars[i].aux_a = static_cast<uint16_t>(0x1111 * (i + 1));
      bars[i].aux_b = static_cast<uint16_t>(0x0F0F + i);
    }
    // The second block starts at 100 instead of 0, so bytes copied from the wrong bar fail the
    // comparison.
    for (int k = 0; k < 2; ++k)
      for (int b = 0; b < kBarExSize; ++b) ex[k][b] = static_cast<unsigned char>(k * 100 + b);
  }
};

// The caller owns the reader and ends it with Destroy, then delete.
CallRecordReader* attached(Record& rec) {
  CallRecordReader* r = new CallRecordReader;
  r->Attach(&rec.ci);
  return r;
}

TEST(Reader, FieldsAtTheirOffsets) {
  Record rec;
  CallRecordReader* r = attached(rec);
  EXPECT_EQ(r->GetSize(), 64);
  EXPECT_EQ(r->GetVersion(), 7);
  EXPECT_EQ(r->GetSerial(), 12345);
  EXPECT_EQ(r->GetLabel(), "600000");
  EXPECT_EQ(r->GetLabelTail(), "tail");
  EXPECT_TRUE(r->IsIndex());
  EXPECT_EQ(r->GetCount(), 5);
  EXPECT_EQ(r->GetDataType(), 8);
  EXPECT_EQ(r->GetFinData(2), 9.0f);
  rec.ci.is_index = 0;
  EXPECT_FALSE(r->IsIndex());
  rec.ci.label = nullptr;
  EXPECT_EQ(r->GetLabel(), "");
  rec.ci.label = rec.label + 6;  // points at an empty text
  EXPECT_EQ(r->GetLabel(), "");
  rec.ci.fin_data = nullptr;
  EXPECT_EQ(r->GetFinData(0), 0.0f);

  // A copy reads the same record and lives on when the first one ends.
  rec.ci.label = rec.label;
  CallRecordReader* c = r->Copy();
  r->Destroy();
  delete r;
  EXPECT_EQ(c->GetLabel(), "600000");
  EXPECT_EQ(c->GetSerial(), 12345);
  c->Destroy();
  delete c;
}

TEST(Reader, Param1AsSeriesOrNumberAndTheOtherArguments) {
  Record rec;
  CallRecordReader* r = attached(rec);
  // For a series, the index is start + pos - 1: start 1 and pos 3 read series[3], 13. With start
  // -1 every pos reads element 0, and arguments 2 to 4 ignore pos.
  struct Case {
    int start;
    int n, pos;
    float want;
  } cases[] = {
      {1, 1, 1, 11},  {1, 1, 3, 13}, {5, 1, 1, 0 /* series[5] would be out: not asked */},
      {-1, 1, 1, 10}, {-1, 1, 4, 10}, {1, 2, 1, 2.5f}, {1, 3, 9, 3.5f}, {-1, 4, 2, -4.5f},
  };
  for (const Case& k : cases) {
    if (k.start == 5) continue;
    rec.ci.param1_start = k.start;
    bool given = false;
    EXPECT_EQ(r->GetParam(k.n, k.pos, &given), k.want) << k.start << " " << k.n << " " << k.pos;
    EXPECT_TRUE(given);
  }
  // param1_start 5 reads param1[5], the element at that index.
  float longer[7] = {0, 1, 2, 3, 4, 55, 6};
  rec.ci.param1 = longer;
  rec.ci.count = 7;
  rec.ci.param1_start = 5;
  EXPECT_EQ(r->GetParam(1, 1), 55.0f);
  EXPECT_TRUE(r->IsParam1Series());
  EXPECT_EQ(r->GetParam1Start(), 5);
  // Count less start: 7 - 5 leaves elements 5 and 6, which positions 1 and 2 map to below.
  EXPECT_EQ(r->GetParam1Length(), 2);
  EXPECT_EQ(r->Param1Index(1), 5);
  EXPECT_EQ(r->Param1Index(2), 6);
  rec.ci.param1_start = -1;
  EXPECT_FALSE(r->IsParam1Series());
  EXPECT_EQ(r->GetParam1Length(), -1);

  // Absent arguments read 0 and report their absence; so do numbers out of
  // 1 to 4.
  rec.ci.param2 = nullptr;
  // Set to true first, so that false afterwards proves the call wrote it.
  bool given = true;
  EXPECT_EQ(r->GetParam(2, 1, &given), 0.0f);
  EXPECT_FALSE(given);
  EXPECT_EQ(r->GetParam(2, 1), 0.0f);
  given = true;
  EXPECT_EQ(r->GetParam(5, 1, &given), 0.0f);
  EXPECT_FALSE(given);
  r->Destroy();
  delete r;
}

TEST(Reader, BarCopiesKeepTheCallersUpperBytes) {
  Record rec;
  CallRecordReader* r = attached(rec);
  BarCopy b;
  // The aux fields are 16 bits in the record but 32 in the copy. The fill shows that only the low
  // half is written: 0x2222 over 0xABABABAB gives 0xABAB2222.
  std::memset(&b, 0xAB, sizeof b);
  // Bar positions count from 1, so 2 is bars[1], with time 1001.
  ASSERT_TRUE(r->GetBar(2, &b));
  EXPECT_EQ(b.time, 1001);
  EXPECT_EQ(b.close, 6.0f);
  EXPECT_EQ(b.aux_a, 0xABAB2222u);
  EXPECT_EQ(b.aux_b, 0xABAB0F10u);
  unsigned char ex[kBarExSize];
  ASSERT_TRUE(r->GetBarEx(2, ex));
  EXPECT_EQ(0, std::memcmp(ex, rec.ex[1], kBarExSize));

  rec.ci.data = nullptr;
  rec.ci.data_ex = nullptr;
  // With no bar data the call must return false and leave the destination as it was, which the
  // fill pattern reveals.
  BarCopy untouched;
  std::memset(&untouched, 0x5A, sizeof untouched);
  BarCopy same = untouched;
  EXPECT_FALSE(r->GetBar(1, &untouched));
  EXPECT_EQ(0, std::memcmp(&same, &untouched, sizeof same));
  unsigned char ex2[kBarExSize];
  std::memset(ex2, 0x33, sizeof ex2);
  EXPECT_FALSE(r->GetBarEx(1, ex2));
  EXPECT_EQ(ex2[0], 0x33);
  EXPECT_EQ(ex2[kBarExSize - 1], 0x33);
  r->Destroy();
  delete r;
}

TEST(Reader, SetResultChangesOneSlot) {
  Record rec;
  CallRecordReader* r = attached(rec);
  // Slots count from 0, unlike bar positions: 4 is the last of five. The others must keep their
  // initial -1.
  r->SetResult(4, 1.0f);
  EXPECT_EQ(rec.result[4], 1.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rec.result[i], -1.0f);
  r->Destroy();
  delete r;
}

}  // namespace
}  // namespace qm
