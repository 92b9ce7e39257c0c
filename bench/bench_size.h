#pragma once

// A benchmark's sizes: the measured one, or with RIDODA_BENCH_SMALL set a small one that only
// shows the program still runs to the end (CTest runs every benchmark so).

#include <QtGlobal>

inline int bench_size(int full, int small) {
  return qEnvironmentVariableIsSet("RIDODA_BENCH_SMALL") ? small : full;
}

// A size a benchmark takes from the environment variable `name` when it holds a whole number
// above 0, else `fallback`.
inline int size_from_env(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
}
