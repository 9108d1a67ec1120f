// The custom data store: the bodies of savedata, savedata0, readdata,
// readfile, saveS and FB, in plain code over Env.
#pragma once

#include "customdata/data_file.h"
#include "frame/callinfo.h"

namespace vx {

int savedata_impl(tagCALCINFO* ci);
int readdata_impl(tagCALCINFO* ci);
int readfile_impl(tagCALCINFO* ci);
int saves_impl(tagCALCINFO* ci);
int fb_impl(tagCALCINFO* ci);

// savedata0: one value for the day of `time` into the named data set.
// 0 on success, -1 on failure.
int store_named(const char* folder, long long time, const char* code, float value);

// Daily bars: each record onto the bar whose time is its day exactly, in
// file order, each searched only among the bars after the one placed before
// it; records outside the bars start..count-1 and stored zeros are skipped.
void place_by_date(const DataRecord* recs, size_t r, const QuoteBar* data, int start, int count,
                   float* result);

enum class StoreResult {
  kOk,
  kCreateFailed,  // the file was missing (or is made afresh) and could not be made
  kOpenFailed,    // the existing file could not be opened, read or updated
  kBusy,          // another writer kept the file too long; nothing written
};

// Stores rec as the last record of the data file at path. single: the file
// is made afresh holding rec alone. Otherwise rec replaces the last record
// when that has the same day and is appended when not; a missing file is
// created. On a failure the file is left as it was: a failed append is cut
// back, a failed overwrite of the last record is undone by writing the old
// record back, and a file made afresh is written beside and renamed. The
// whole read and change hold the file's lock.
StoreResult store_record(const char* path, const DataRecord& rec, bool single);

}  // namespace vx
