#include "ui/startup/termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace ui::startup {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

volatile std::sig_atomic_t g_write_fd = -1;
struct sigaction g_previous[2];
std::atomic<bool> g_requested{false};

void on_termination_signal(int signal_number) {
  const int saved_errno = errno;
  const char byte = static_cast<char>(signal_number);
  if (g_write_fd >= 0) {
    // Nothing to do when the pipe is full: a signal is already waiting to be read.
    [[maybe_unused]] const ssize_t written = ::write(g_write_fd, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) {
    fds_[0] = fds_[1] = -1;
    return;  // the signals keep their default action
  }
  g_write_fd = fds_[0];
  notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { read_signal(); });
  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  // The first signal starts the orderly end; a second one ends the program the usual way.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals() {
  if (fds_[0] < 0) return;
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  g_write_fd = -1;
  notifier_.reset();
  ::close(fds_[0]);
  ::close(fds_[1]);
}

void TerminationSignals::read_signal() {
  char byte = 0;
  while (::read(fds_[1], &byte, 1) == 1) on_signal_(static_cast<unsigned char>(byte));
}

bool termination_requested() { return g_requested.load(); }
void set_termination_requested(bool requested) { g_requested.store(requested); }

}  // namespace ui::startup
