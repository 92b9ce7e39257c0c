#pragma once

// Settings of a benchmark that opens the main window: a temporary home, no screen, and the rates
// refresh and cloud calls sent to a closed loopback port. Call before the application is made.

#include "support/test_support.h"

#include <QByteArray>

inline void set_window_bench_environment() {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("RIDODA_RATES_URL", "http://127.0.0.1:9/kurlar.json");
  qputenv("RIDODA_RATES_FALLBACK_URL", "http://127.0.0.1:9/fallback.json");
  qputenv("RIDODA_CLOUD_URL", "http://127.0.0.1:9");
}
