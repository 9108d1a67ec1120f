#include "dragon/sorting.h"

#include <cmath>
#include <string>

#include "dragon/reader.h"

namespace qm {

int mode_of(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}

int answer_sorting(tagCALCINFO* ci, Qumat* q, Platform* platform) {
  CallRecordReader reader;
  CallRecordReader* r = &reader;
  r->Attach(ci);
  std::string code = r->GetLabel();
  int count = r->GetCount();
  int last = count - 1;
  // A series whose first valid index lies past the last bar has no valid
  // value: reading it would run off the host's array.
  int mode = 0;
  if (!r->IsParam1Series() || r->GetParam1Start() < count) mode = mode_of(r->GetParam(1, 1));

  const EntryList* list = ensure_loaded(q, platform);
  double value = list ? list->answer(code, mode) : 0.0;
  if (last >= 0) r->SetResult(last, static_cast<float>(value));
  r->Destroy();
  return 0;
}

}  // namespace qm
