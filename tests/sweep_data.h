// The files of the whole-market sweeps, all of them, for the test that
// checks that kept copies answer as reading the files would.
#pragma once

#include "automation/tests/alert_sweep.h"
#include "customdata/tests/data_sweep.h"
#include "frame/testing/sweep_data.h"
#include "trading/tests/trading_sweep.h"
