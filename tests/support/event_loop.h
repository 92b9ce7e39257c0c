#pragma once

// The application's event loop for code that ends it with QApplication::exit, as the main window
// does for a profile switch or a logout.

#include <functional>

namespace testsupport {

// Runs the loop, calling `start` from it, until something ends it; the code it ended with, or -1
// when nothing did within `timeout_ms`.
int run_until_exit(const std::function<void()>& start, int timeout_ms = 60000);

}  // namespace testsupport
