#pragma once

// The outside effects of the platform layers (starting programs, looking at the file system),
// behind small interfaces so tests can script them: exact command lines and the order in which
// paths are probed are what the Windows and macOS layers promise, and this machine has neither.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace core {

struct ProcessResult {
  bool started = false;    // false: the program could not be launched at all
  bool timed_out = false;  // the limit passed; the child was killed
  int exit_code = -1;
  QByteArray standard_output;
  QByteArray standard_error;
  QString error_text;  // the launch or wait failure, never the arguments
};

// A child that keeps running after the call that started it (the database server).
class ChildProcess {
 public:
  virtual ~ChildProcess() = default;
  virtual qint64 pid() const = 0;
  virtual bool is_running() = 0;
  virtual void terminate() = 0;
  virtual void kill() = 0;
  // True when the child has ended within the limit.
  virtual bool wait_for_finished(int msecs) = 0;
};

struct SpawnOptions {
  QString working_directory;
  // The server's error output goes to this file (appended); empty: discarded. A file, not a pipe,
  // so a server that writes much can never block on a reader that is not there.
  QString standard_error_file;
  // "NAME=value" entries set on top of the inherited environment.
  QStringList environment;
  // The child gets SIGTERM when the thread that started it dies, so a killed program leaves no
  // server behind.
  bool die_with_parent = true;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs without a shell and waits; timeout_ms < 0 waits without a limit.
  virtual ProcessResult run(const QString& program, const QStringList& arguments,
                            const QString& working_directory, int timeout_ms) = 0;
  // As run, with `standard_input` written to the child, whose input is then closed. A runner that
  // cannot feed a child reports it as not started.
  virtual ProcessResult run_with_input(const QString& program, const QStringList& arguments,
                                       const QByteArray& standard_input, int timeout_ms);
  // Starts a long-running child; throws core::RidodaError when it cannot be launched.
  virtual std::unique_ptr<ChildProcess> spawn(const QString& program, const QStringList& arguments,
                                              const SpawnOptions& options) = 0;
};

class FileProbe {
 public:
  virtual ~FileProbe() = default;
  // Any kind of entry (file, folder, socket); a failing check counts as absent.
  virtual bool exists(const QString& path) = 0;
  virtual bool is_dir(const QString& path) = 0;
};

std::shared_ptr<ProcessRunner> default_process_runner();
std::shared_ptr<FileProbe> default_file_probe();

}  // namespace core
