#pragma once

// Runs a step on the GUI thread at the moment the program logs a line: a test that must start
// something exactly as the program reaches a point (a marker timer, a count) hooks the line the
// program writes there.

#include <QString>

#include <functional>

namespace testsupport {

// While alive, every log line of the GUI thread that contains `text` calls `on_line` before the
// line is handed on. One at a time.
class LogWatch {
 public:
  LogWatch(QString text, std::function<void()> on_line);
  ~LogWatch();
  LogWatch(const LogWatch&) = delete;
  LogWatch& operator=(const LogWatch&) = delete;
};

}  // namespace testsupport
