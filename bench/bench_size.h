#pragma once

// A benchmark's sizes: the measured one, or with RIDODA_BENCH_SMALL set a small one that only
// shows the program still runs to the end (CTest runs every benchmark so).

#include <QtGlobal>

inline int bench_size(int full, int small) {
  return qEnvironmentVariableIsSet("RIDODA_BENCH_SMALL") ? small : full;
}
