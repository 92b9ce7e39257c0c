#include "modules/file_opener.h"

#include "modules/prompts.h"

#include <QDir>

#include <atomic>

#ifdef Q_OS_LINUX
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#else
#include <QDesktopServices>
#include <QUrl>
#endif

namespace file_opener {
namespace {

#ifdef Q_OS_LINUX
// How long xdg-open has to tell whether a program took the file. A desktop's own opener hands the
// file over and ends within a fraction of a second; without a desktop, xdg-open runs the viewer
// itself and stays until the viewer is closed, so one still running after this counts as opened.
constexpr int kVerdictMs = 3000;
constexpr int kPollMs = 20;

// Openers still running after their verdict (viewers run by xdg-open), reaped once they end.
std::mutex& running_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<pid_t>& running() {
  static std::vector<pid_t> pids;
  return pids;
}

void reap_ended() {
  const std::lock_guard lock(running_mutex());
  std::erase_if(running(), [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// xdg-open with the file, in a session of its own and with no pipe of ours: the viewer it starts
// must neither die with the program nor stop on a write nobody reads. -1 when it cannot start.
pid_t start_xdg_open(const QString& path) {
  QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
  char program[] = "xdg-open";
  char* argv[] = {program, file.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, program, &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// The wait status once the child has ended, nothing while it still runs (or is no child of ours).
std::optional<int> ended(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == pid ? std::optional<int>(status) : std::nullopt;
}

// Waits for the verdict without holding up the window: on the GUI thread its events (but not the
// user's input) go on being served meanwhile.
std::optional<int> wait_for_verdict(pid_t pid) {
  std::optional<int> status = ended(pid);
  if (status) return status;
  QElapsedTimer timer;
  timer.start();
  const QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      status = ended(pid);
      if (status || timer.elapsed() >= kVerdictMs) loop.quit();
    });
    poll.start(kPollMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return status;
  }
  while (!status && timer.elapsed() < kVerdictMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    status = ended(pid);
  }
  return status;
}

// xdg-open ends with 0 once a program has the file and with 3 or 4 when none handles its type.
// QDesktopServices only says whether xdg-open could be started, so a save nobody opens went by
// without a word.
class DesktopFileOpener : public FileOpener {
 public:
  bool open(const QString& path) override {
    try {
      reap_ended();
      const pid_t pid = start_xdg_open(path);
      if (pid < 0) return false;
      const std::optional<int> status = wait_for_verdict(pid);
      if (!status) {
        const std::lock_guard lock(running_mutex());
        running().push_back(pid);
        return true;
      }
      return WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    } catch (...) {
      return false;
    }
  }
};
#else
class DesktopFileOpener : public FileOpener {
 public:
  bool open(const QString& path) override {
    try {
      return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    } catch (...) {
      return false;
    }
  }
};
#endif

std::atomic<FileOpener*>& installed() {
  static std::atomic<FileOpener*> opener{nullptr};
  return opener;
}

}  // namespace

FileOpener& active() {
  static DesktopFileOpener desktop;
  FileOpener* opener = installed().load();
  return opener ? *opener : desktop;
}

FileOpener* install(FileOpener* opener) { return installed().exchange(opener); }

bool open_saved(QWidget* parent, const QString& path, const QString& saved_what) {
  if (active().open(path)) return true;
  prompts::warning(parent, QStringLiteral("Uyarı"),
                   saved_what + QStringLiteral(" kaydedildi: ") + QDir::toNativeSeparators(path) +
                       QStringLiteral(". Açacak bir program bulunamadı."));
  return false;
}

}  // namespace file_opener
