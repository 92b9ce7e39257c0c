/*
 * Starts programs in two ways and answers simple file checks. Short tools go through QProcess:
 * execute starts one, waits up to a limit and returns its output in a ProcessResult, reporting
 * failure there instead of throwing. Long-running children go through spawn, which forks on one
 * permanent thread, learns through a pipe whether exec worked, and hands back a ForkedChild that
 * owns the pid. The default runner and file probe are created on first use and shared by later
 * callers.
 */
#include "core/database/process_runner.h"

#include "core/error_number_text.h"
#include "core/errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace core {
namespace {

// Owns one forked pid and has to reap it. Once reaped_ is set the system may give the number to
// another process, so no signal is sent after that. Destroying the object kills a child that still
// runs.
class ForkedChild : public ChildProcess {
 public:
  explicit ForkedChild(pid_t pid) : pid_(pid) {}
  ~ForkedChild() override {
    if (is_running()) {
      ::kill(pid_, SIGKILL);
      wait_for_finished(5000);
    }
  }
  qint64 pid() const override { return pid_; }
  bool is_running() override {
    if (reaped_) return false;
    // waitpid returns 0 while the child runs and its pid once it has ended; ECHILD means there is
    // no such child left to wait for, which also counts as ended.
    const pid_t got = ::waitpid(pid_, nullptr, WNOHANG);
    if (got == pid_ || (got < 0 && errno == ECHILD)) reaped_ = true;
    return !reaped_;
  }
  void terminate() override {
    if (!reaped_) ::kill(pid_, SIGTERM);
  }
  void kill() override {
    if (!reaped_) ::kill(pid_, SIGKILL);
  }
  bool wait_for_finished(int msecs) override {
    QElapsedTimer timer;
    timer.start();
    while (is_running()) {
      // A negative limit waits until the child ends; 0 checks once without sleeping. Polling goes
      // in 20 ms steps, so the return can come a little after the limit.
      if (msecs >= 0 && timer.elapsed() >= msecs) return false;
      QThread::msleep(20);
    }
    return true;
  }

 private:
  pid_t pid_;
  bool reaped_ = false;
};

class QtProcessRunner : public ProcessRunner {
 public:
  ProcessResult run(const QString& program, const QStringList& arguments,
                    const QString& working_directory, int timeout_ms) override {
    return execute(program, arguments, working_directory, timeout_ms, nullptr);
  }

  ProcessResult run_with_input(const QString& program, const QStringList& arguments,
                               const QByteArray& standard_input, int timeout_ms) override {
    return execute(program, arguments, QString(), timeout_ms, &standard_input);
  }

  // Shared by run and run_with_input. A null input pointer means no input at all, while an empty
  // array still gives the child a pipe that is then closed.
  static ProcessResult execute(const QString& program, const QStringList& arguments,
                               const QString& working_directory, int timeout_ms, const QByteArray* input) {
    ProcessResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!working_directory.isEmpty()) process.setWorkingDirectory(working_directory);
    // The child reads end of file at once, so a tool that asks a question does not wait for an
    // answer.
    if (!input) process.setStandardInputFile(QProcess::nullDevice());
    // A tool still running when the program is killed goes with it (the caller's thread waits
    // for it, so that thread outlives the run).
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      // The parent may have died before prctl took effect, and then no signal would come; a
      // changed parent pid reveals that.
      if (::getppid() != parent) ::_exit(127);
    });
    process.start();
    if (!process.waitForStarted(30000)) {
      result.error_text = process.errorString();
      return result;
    }
    result.started = true;
    if (input) {
      process.write(*input);
      // Lets a child that reads to end of file finish; bytes still queued are written before the
      // channel closes.
      process.closeWriteChannel();
    }
    if (!process.waitForFinished(timeout_ms < 0 ? -1 : timeout_ms)) {
      // The wait can also return false because the process has already ended; then its output and
      // exit code are read as usual.
      if (process.state() != QProcess::NotRunning) {
        result.timed_out = true;
        result.error_text = QStringLiteral("zaman asimi");
        process.kill();
        process.waitForFinished(2000);
        return result;
      }
    }
    result.standard_output = process.readAllStandardOutput();
    result.standard_error = process.readAllStandardError();
    // A child ended by a signal has no exit code of its own, so -1 is reported.
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (process.exitStatus() != QProcess::NormalExit) result.error_text = process.errorString();
    return result;
  }

  std::unique_ptr<ChildProcess> spawn(const QString& program, const QStringList& arguments,
                                      const SpawnOptions& options) override {
    // The parent-death signal follows the thread that forked, not the process: fork from one
    // thread that lives as long as the program, so a server started by a short-lived worker
    // does not die with that worker.
    pid_t pid = -1;
    // The spawner's run blocks until the job is done, so the job may refer to these locals.
    int error = 0;
    spawner().run([&] { pid = fork_exec(program, arguments, options, &error); });
    if (pid < 0) throw RidodaError(QStringLiteral("Program baslatilamadi: ") + QString::fromStdString(error_number_text(error)));
    return std::make_unique<ForkedChild>(pid);
  }

 private:
  static pid_t fork_exec(const QString& program, const QStringList& arguments, const SpawnOptions& options,
                         int* error) {
    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    std::vector<QByteArray> args{QFile::encodeName(program)};
    // argv keeps raw pointers into these arrays, so args has to be complete before the first
    // pointer is taken; the same holds for added and envp.
    for (const QString& a : arguments) args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> added;
    for (const QString& entry : options.environment) added.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const char* equals = std::strchr(*entry, '=');
      const std::size_t name_length = equals ? static_cast<std::size_t>(equals - *entry) : std::strlen(*entry);
      // An inherited entry is dropped if an added one sets the same name. For PATH=/bin the name
      // length is 4: an added PATH=/opt has its = at index 4 and replaces it, while PATHEXT=x does
      // not.
      const bool replaced = std::any_of(added.begin(), added.end(), [&](const QByteArray& a) {
        return a.size() > static_cast<qsizetype>(name_length) && a.at(static_cast<qsizetype>(name_length)) == '=' &&
               std::strncmp(a.constData(), *entry, name_length) == 0;
      });
      if (!replaced) envp.push_back(*entry);
    }
    for (QByteArray& a : added) envp.push_back(a.data());
    envp.push_back(nullptr);
    const QByteArray dir = QFile::encodeName(options.working_directory);
    // Opened close-on-exec; the copies that dup2 makes for the child's standard streams lack that
    // flag and stay open in the new program.
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int err_fd = null_fd;
    if (!options.standard_error_file.isEmpty())
      err_fd = ::open(QFile::encodeName(options.standard_error_file).constData(),
                      O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (null_fd < 0 || err_fd < 0) {
      *error = errno;
      if (null_fd >= 0) ::close(null_fd);
      return -1;
    }
    const pid_t parent = getpid();
    const bool die_with_parent = options.die_with_parent;
    int report[2];
    // Close-on-exec is what turns a successful exec into end of file for the parent.
    if (::pipe2(report, O_CLOEXEC) != 0) {
      *error = errno;
      ::close(null_fd);
      if (err_fd != null_fd) ::close(err_fd);
      return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (die_with_parent) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
      }
      ::dup2(null_fd, 0);
      ::dup2(null_fd, 1);
      ::dup2(err_fd, 2);
      // The folder changes before exec, so a relative program path is looked up from there; execve
      // does not search PATH.
      if (!dir.isEmpty() && ::chdir(dir.constData()) != 0) {
        const int e = errno;
        (void)!::write(report[1], &e, sizeof e);
        ::_exit(127);
      }
      ::execve(argv[0], argv.data(), envp.data());
      const int e = errno;
      (void)!::write(report[1], &e, sizeof e);
      ::_exit(127);
    }
    // Saved first, because the close calls below may overwrite errno. The parent also has to close
    // its write end, or its read would never see end of file.
    const int fork_errno = errno;
    ::close(report[1]);
    ::close(null_fd);
    if (err_fd != null_fd) ::close(err_fd);
    if (pid < 0) {
      ::close(report[0]);
      *error = fork_errno;
      return -1;
    }
    // The report pipe closes on a successful exec; an errno arrives when exec failed.
    int child_errno = 0;
    ssize_t got;
    // A signal can interrupt the read; that says nothing about the child, so the read is tried
    // again.
    do {
      got = ::read(report[0], &child_errno, sizeof child_errno);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // A full errno means the child is already exiting. It is reaped here, since the caller gets no
    // ForkedChild that could do it.
    if (got == static_cast<ssize_t>(sizeof child_errno)) {
      ::waitpid(pid, nullptr, 0);
      *error = child_errno;
      return -1;
    }
    return pid;
  }

  // One thread that never ends and runs spawn requests one at a time.
  class Spawner {
   public:
    // The members have their initial values before this body runs, so the thread can use them at
    // once. It copies the job out, runs it without holding the lock, then clears job_ to tell run
    // that it is finished.
    Spawner() {
      std::thread([this] {
        for (;;) {
          std::function<void()> job;
          {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return job_ != nullptr; });
            job = *job_;
          }
          job();
          {
            const std::lock_guard lock(mutex_);
            job_ = nullptr;
          }
          done_.notify_all();
        }
      }).detach();
    }
    // serial_ keeps a second caller out until the first job is done, so job_ is not overwritten
    // while in use. The pointer to the caller's function stays valid because this call waits for
    // job_ to become null.
    void run(const std::function<void()>& job) {
      const std::lock_guard serial(serial_);
      std::unique_lock lock(mutex_);
      job_ = &job;
      ready_.notify_all();
      done_.wait(lock, [this] { return job_ == nullptr; });
    }

   private:
    std::mutex serial_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable done_;
    const std::function<void()>* job_ = nullptr;
  };

  static Spawner& spawner() {
    static Spawner* instance = new Spawner;  // never destroyed: its thread outlives main
    return *instance;
  }
};

class RealFileProbe : public FileProbe {
 public:
  bool exists(const QString& path) override {
    if (path.isEmpty()) return false;
    // QFileInfo follows links; a dangling link still names an entry.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
  }
  bool is_dir(const QString& path) override { return !path.isEmpty() && QFileInfo(path).isDir(); }
};

}  // namespace

ProcessResult ProcessRunner::run_with_input(const QString&, const QStringList&, const QByteArray&, int) {
  ProcessResult result;
  result.error_text = QStringLiteral("Bu calistirici standart girdi yazamiyor");
  return result;
}

std::shared_ptr<ProcessRunner> default_process_runner() {
  static const auto runner = std::make_shared<QtProcessRunner>();
  return runner;
}

std::shared_ptr<FileProbe> default_file_probe() {
  static const auto probe = std::make_shared<RealFileProbe>();
  return probe;
}

}  // namespace core
