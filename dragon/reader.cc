/*
 * Reads the host's call record by copying bytes at field offsets, and writes single slots of its
 * result array. Attach must come before the getters, which go through word and pointer and cache
 * nothing, so a change in the record shows at the next call. Callers keep positions and indices
 * inside the host's arrays.
 */
#include "dragon/reader.h"

#include <cstring>

namespace qm {

// memcpy reads the field without asking for alignment or breaking the aliasing rules, as a cast
// pointer could.
int32_t CallRecordReader::word(int offset) const {
  int32_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(record_) + offset, sizeof v);
  return v;
}

const void* CallRecordReader::pointer(int offset) const {
  const void* p;
  std::memcpy(&p, reinterpret_cast<const char*>(record_) + offset, sizeof p);
  return p;
}

void CallRecordReader::Destroy() { record_ = nullptr; }

// The copy shares the record's address, so Destroy on one reader leaves the other attached.
CallRecordReader* CallRecordReader::Copy() const {
  CallRecordReader* r = new CallRecordReader;
  r->record_ = record_;
  return r;
}

void CallRecordReader::Attach(tagCALCINFO* record) { record_ = record; }

int32_t CallRecordReader::GetSize() const { return word(offsetof(tagCALCINFO, size)); }
int32_t CallRecordReader::GetVersion() const { return word(offsetof(tagCALCINFO, version)); }
int32_t CallRecordReader::GetSerial() const { return word(offsetof(tagCALCINFO, serial)); }

std::string CallRecordReader::GetLabel() const {
  const char* label = static_cast<const char*>(pointer(offsetof(tagCALCINFO, label)));
  return label ? std::string(label) : std::string();
}

std::string CallRecordReader::GetLabelTail() const {
  const char* label = static_cast<const char*>(pointer(offsetof(tagCALCINFO, label)));
  return label ? std::string(label + 10) : std::string();
}

bool CallRecordReader::IsIndex() const { return word(offsetof(tagCALCINFO, is_index)) != 0; }
int32_t CallRecordReader::GetCount() const { return word(offsetof(tagCALCINFO, count)); }

// Three copies are needed because the two 16-bit fields sit side by side in the bar, at bytes 28
// and 30, but in separate 32-bit slots of the copy, at bytes 28 and 32.
bool CallRecordReader::GetBar(int position, BarCopy* out) const {
  const char* data = static_cast<const char*>(pointer(offsetof(tagCALCINFO, data)));
  if (!data) return false;
  const char* bar = data + static_cast<ptrdiff_t>(position - 1) * sizeof(QuoteBar);
  char* dst = reinterpret_cast<char*>(out);
  std::memcpy(dst, bar, 28);
  std::memcpy(dst + 28, bar + 28, 2);
  std::memcpy(dst + 32, bar + 30, 2);
  return true;
}

bool CallRecordReader::GetBarEx(int position, void* out52) const {
  const char* ex = static_cast<const char*>(pointer(offsetof(tagCALCINFO, data_ex)));
  if (!ex) return false;
  std::memcpy(out52, ex + static_cast<ptrdiff_t>(position - 1) * kBarExSize, kBarExSize);
  return true;
}

int32_t CallRecordReader::GetParam1Start() const {
  return word(offsetof(tagCALCINFO, param1_start));
}

bool CallRecordReader::IsParam1Series() const { return GetParam1Start() >= 0; }

// With 7 bars and a first valid index of 5, two values are valid: 7 - 5 = 2. Without a series the
// length is -1.
int32_t CallRecordReader::GetParam1Length() const {
  int32_t start = GetParam1Start();
  return start < 0 ? -1 : GetCount() - start;
}

int32_t CallRecordReader::Param1Index(int position) const {
  return GetParam1Start() + position - 1;
}

float CallRecordReader::GetParam(int n, int position, bool* given) const {
  // The four argument pointers lie one after the other, one pointer apart.
  static_assert(offsetof(tagCALCINFO, param4) - offsetof(tagCALCINFO, param1) == 3 * sizeof(float*),
                "the argument pointers are adjacent");
  const float* arg = nullptr;
  // Any other n leaves arg null and so reads like an absent argument.
  if (n >= 1 && n <= 4)
    arg = static_cast<const float*>(pointer(
        static_cast<int>(offsetof(tagCALCINFO, param1) + sizeof(float*) * static_cast<size_t>(n - 1))));
  if (given) *given = arg != nullptr;
  if (!arg) return 0.0f;
  // Only argument 1 can be a series: with start 5, position 1 reads element 5. The other arguments
  // ignore position.
  if (n == 1 && IsParam1Series()) return arg[GetParam1Start() + position - 1];
  return *arg;
}

// The record's result pointer must not be null here.
void CallRecordReader::SetResult(int index, float value) {
  float* result = static_cast<float*>(const_cast<void*>(pointer(offsetof(tagCALCINFO, result))));
  std::memcpy(result + index, &value, sizeof value);
}

int32_t CallRecordReader::GetDataType() const { return word(offsetof(tagCALCINFO, data_type)); }

float CallRecordReader::GetFinData(int index) const {
  const float* fin = static_cast<const float*>(pointer(offsetof(tagCALCINFO, fin_data)));
  return fin ? fin[index] : 0.0f;
}

}  // namespace qm
