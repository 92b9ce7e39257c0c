#pragma once

// SIGTERM and SIGINT (a desktop session ending, `kill`, Ctrl+C in a terminal) turned into a call on
// the GUI thread, so the program ends through its own shutdown instead of dying where it stands.
// The handler only writes the signal's number to a socket pair; a notifier in the event loop reads
// it. A second signal while the shutdown runs gets the default action.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ui::startup {

class TerminationSignals : public QObject {
 public:
  // `on_signal` runs on the GUI thread with the signal's number. One instance at a time.
  explicit TerminationSignals(std::function<void(int)> on_signal);
  // Puts the earlier handlers back.
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void read_signal();

  std::function<void(int)> on_signal_;
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

// Whether a termination signal has asked the program to end; the window then closes without its
// question and the start-up loop opens nothing more.
bool termination_requested();
void set_termination_requested(bool requested);

}  // namespace ui::startup
