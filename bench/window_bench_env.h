#pragma once

// Settings of a benchmark that opens the main window: the program's own allocator settings, a
// temporary home, no screen, the rates refresh and cloud calls sent to a closed loopback port, and
// the window tests' scripted prompts, so a box the window puts up is answered (and counted)
// instead of ending the run. Call before the application is made.

#include "core/allocator_settings.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"

#include <QByteArray>

inline void set_window_bench_environment() {
  core::settle_allocator();
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("RIDODA_RATES_URL", "http://127.0.0.1:9/kurlar.json");
  qputenv("RIDODA_RATES_FALLBACK_URL", "http://127.0.0.1:9/fallback.json");
  qputenv("RIDODA_CLOUD_URL", "http://127.0.0.1:9");
  // Answers every box until the program ends.
  static testsupport::ScriptedPrompts prompts;
}
