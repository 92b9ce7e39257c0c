/*
 * Starts other programs through QProcess and answers whether paths exist. run blocks until the
 * program ends and collects its output, while spawn returns after the start with a handle for
 * polling, stopping or waiting. Both connect the child's standard input to the null device.
 * Callers get the implementations through the two functions at the end, each of which hands out
 * one shared object.
 */
#include "core/process_runner.h"

#include "core/errors.h"

#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace core {
namespace {

// Owns the QProcess of a spawned program. Destroying it kills a program that still runs and waits
// up to 5 seconds for its end, so the handle must live as long as the program is needed.
class QtChildProcess : public ChildProcess {
 public:
  explicit QtChildProcess(std::unique_ptr<QProcess> process) : process_(std::move(process)) {}
  ~QtChildProcess() override {
    if (is_running()) {
      process_->kill();
      process_->waitForFinished(5000);
    }
  }
  qint64 pid() const override { return process_->processId(); }
  bool is_running() override {
    if (process_->state() == QProcess::NotRunning) return false;
    // Without an event loop the state only moves on when asked.
    return !process_->waitForFinished(0);
  }
  void terminate() override { process_->terminate(); }
  void kill() override { process_->kill(); }
  bool wait_for_finished(int msecs) override {
    // waitForFinished returns false for a process that has already ended, so that case is answered
    // first.
    if (process_->state() == QProcess::NotRunning) return true;
    return process_->waitForFinished(msecs);
  }

 private:
  std::unique_ptr<QProcess> process_;
};

class QtProcessRunner : public ProcessRunner {
 public:
  ProcessResult run(const QString& program, const QStringList& arguments,
                    const QString& working_directory, int timeout_ms) override {
    ProcessResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!working_directory.isEmpty()) process.setWorkingDirectory(working_directory);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(30000)) {
      result.error_text = process.errorString();
      return result;
    }
    result.started = true;
    // Any negative timeout means no limit. A false result can also mean that the program had ended
    // before the call, so the state decides whether this is a timeout.
    if (!process.waitForFinished(timeout_ms < 0 ? -1 : timeout_ms)) {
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
    // A crashed program has no meaningful exit code, so -1 stands in for it and error_text tells
    // the cause.
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (process.exitStatus() != QProcess::NormalExit) result.error_text = process.errorString();
    return result;
  }

  std::unique_ptr<ChildProcess> spawn(const QString& program, const QStringList& arguments,
                                      const SpawnOptions& options) override {
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    if (!options.working_directory.isEmpty()) process->setWorkingDirectory(options.working_directory);
    process->setStandardInputFile(QProcess::nullDevice());
    // No one reads the output of a spawned program through the handle; the null device keeps
    // QProcess from buffering it in memory.
    process->setStandardOutputFile(QProcess::nullDevice());
    if (options.standard_error_file.isEmpty())
      process->setStandardErrorFile(QProcess::nullDevice());
    else
      process->setStandardErrorFile(options.standard_error_file, QIODevice::Append);
    if (options.die_with_parent) {
      // Read before the fork: the child needs the parent's id to notice that getppid has changed.
      const pid_t parent = getpid();
      // Runs in the child between fork and exec, so it has to keep to plain system calls.
      process->setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died between fork and prctl.
        if (getppid() != parent) raise(SIGTERM);
      });
    }
    process->start();
    if (!process->waitForStarted(30000))
      throw RidodaError(process->errorString());
    return std::make_unique<QtChildProcess>(std::move(process));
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

std::shared_ptr<ProcessRunner> default_process_runner() {
  static const auto runner = std::make_shared<QtProcessRunner>();
  return runner;
}

std::shared_ptr<FileProbe> default_file_probe() {
  static const auto probe = std::make_shared<RealFileProbe>();
  return probe;
}

}  // namespace core
