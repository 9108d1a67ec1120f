// CallRecordReader: reads the host's call record field by field at its byte
// offsets, copies bars out of it and writes one result value into it. It
// holds only the record's address and owns nothing the record points to.
// Positions count from 1, indices from 0.
#pragma once

#include <cstdint>
#include <string>

#include "frame/callinfo.h"

namespace qm {

// The caller's copy of one bar: nine 32-bit slots. aux_a and aux_b go into
// the low two bytes of the last two slots; their upper bytes are left as
// the caller had them.
struct BarCopy {
  int32_t time;
  float open;
  float high;
  float low;
  float close;
  float volume;
  float amount;
  uint32_t aux_a;
  uint32_t aux_b;
};
static_assert(sizeof(BarCopy) == 36, "bar copy is nine slots");

constexpr int kBarExSize = 52;

// The methods are declared in the order of the reader's method table.
// Destroy ends the reader's use (its address goes back to 0) and frees
// nothing, since the reader owns nothing; Copy gives a new reader on the
// heap that the caller deletes.
class CallRecordReader final {
 public:
  CallRecordReader() = default;
  ~CallRecordReader() = default;

  virtual void Destroy();
  virtual CallRecordReader* Copy() const;
  virtual void Attach(tagCALCINFO* record);
  virtual int32_t GetSize() const;
  virtual int32_t GetVersion() const;
  virtual int32_t GetSerial() const;
  virtual std::string GetLabel() const;
  virtual std::string GetLabelTail() const;
  virtual bool IsIndex() const;
  virtual int32_t GetCount() const;
  virtual bool GetBar(int position, BarCopy* out) const;
  virtual bool GetBarEx(int position, void* out52) const;
  virtual int32_t GetParam1Start() const;
  virtual bool IsParam1Series() const;
  virtual int32_t GetParam1Length() const;
  virtual int32_t Param1Index(int position) const;
  virtual float GetParam(int n, int position, bool* given = nullptr) const;
  virtual void SetResult(int index, float value);
  virtual int32_t GetDataType() const;
  virtual float GetFinData(int index) const;

 private:
  int32_t word(int offset) const;
  const void* pointer(int offset) const;

  tagCALCINFO* record_ = nullptr;
};

}  // namespace qm
