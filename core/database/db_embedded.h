#pragma once

// The program's own MariaDB server, run as a child process on 127.0.0.1 (Windows and Linux).

#include "core/database/process_runner.h"
#include "core/database/server_memory.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLockFile;

namespace core {

namespace detail {
class DirectConnection;
}

class EmbeddedDBManager {
 public:
  struct Options {
    QString base_path;    // holds the server folder "mariadb"; empty: the settings' server folder
                          // (Linux) or the program folder (Windows)
    int port = 0;         // 0: the settings' port (default 3308)
    QString platform;     // "windows" or "linux"; empty: the running system's
    QString program_dir;  // where a bundled "mariadb" folder is looked for; empty: the program's
    QString user;         // empty: the connection defaults' user and password
    QString password;
    bool password_given = false;
    QStringList extra_server_arguments;   // appended to the server's command line (tests tune it)
    QStringList extra_install_arguments;  // appended to the install tool's (Linux)
    int ready_timeout_seconds = 30;
    // Linux: how long a start keeps asking a server that does not answer yet to take its own
    // password in place of the built-in one (a refusal is not asked again).
    int password_timeout_seconds = 30;
    std::shared_ptr<ProcessRunner> runner;  // empty: the real ones
    std::shared_ptr<FileProbe> probe;
    std::function<bool(int port)> tcp_probe;  // empty: a real connect to 127.0.0.1:port
    // Windows only: sets the superuser password on a freshly installed data directory, over a
    // connection to the just-started server (its install tool would want it on a command line).
    std::function<void(EmbeddedDBManager&)> secure_root;
    // Linux: what the memory plan is made from; empty: the real data folder, machine and disk.
    std::function<qint64(const QString& data_dir)> data_size;
    std::function<qint64()> physical_memory;
    std::function<qint64(const QString& folder)> free_disk;
    // Linux: how far the plan must be over the running pool before it is grown; 0: an eighth of
    // the pool, at least 32 MiB (tests lower it to grow for a small bundle).
    qint64 least_pool_growth = 0;
  };

  EmbeddedDBManager();
  explicit EmbeddedDBManager(Options options);
  ~EmbeddedDBManager();
  EmbeddedDBManager(const EmbeddedDBManager&) = delete;
  EmbeddedDBManager& operator=(const EmbeddedDBManager&) = delete;

  void start();
  void stop();  // never throws
  bool is_initialized();
  void initialize_db();
  bool is_running();

  QString base_path;
  QString mariadb_dir;
  int port = 3308;
  QString bin_dir;
  QString data_dir;
  QString share_dir;
  QString plugin_dir;
  QString mysqld_exe;
  QString install_db_exe;

  const QString& platform() const { return options_.platform; }
  QString socket_path() const { return socket_path_; }  // Linux: the server's Unix socket
  QString pid_file() const;
  QString tmp_dir() const;  // Linux: the server's temporary tables
  QString user() const { return options_.user; }
  // The superuser password the server was started with; never logged.
  QString password() const { return options_.password; }
  // Linux: where an installation's own password is kept (when the environment sets none).
  QString password_file() const { return mariadb_dir + QStringLiteral("/root-password"); }
  // Linux: the one folder the server may read or write files in on a statement's behalf.
  QString secure_files_dir() const { return mariadb_dir + QStringLiteral("/files"); }
  qint64 child_pid() const;
  // The data directory as the server reports it in @@datadir (absolute, canonical, ending in "/").
  QString expected_datadir() const;

  // Exposed for tests.
  QString _pick_existing_path(const QStringList& names) const;
  void _refresh_runtime_paths();
  bool _runtime_layout_ready(const QString& base_dir) const;
  QStringList _iter_bundle_candidates() const;
  void _ensure_runtime_layout();
  bool _wait_for_ready(int timeout_seconds = 30);
  QStringList server_arguments() const;
  // Linux: the pool and redo log for the table data as it is now, plus `incoming_bytes` more.
  ServerMemoryPlan memory_plan(qint64 incoming_bytes = 0) const;
  // What the running server was given (or grown to); empty before the first start.
  ServerMemoryPlan running_memory_plan() const { return running_plan_; }
  // Linux: grows the running server's pool and redo log when the data outgrew them (a long day),
  // or would outgrow them once `incoming_bytes` more table data is in (a restore, before its first
  // row); never shrinks them while running. Each resize has a cost (a new redo log is a new file),
  // so the pool grows once the plan is an eighth (at least 32 MiB) over it, the log once the plan
  // doubles it or reaches its largest size. False when nothing changed. Not while the caller's own
  // arguments fix them.
  bool fit_memory_to_data(qint64 incoming_bytes = 0);
  QStringList install_arguments(const QString& extra_file) const;
  QString admin_tool() const;  // Windows: the tool `stop` shuts the server down with
  static QString _get_runtime_base_path();
  // Windows: the password hash on every root row of a fresh data directory.
  void secure_root_accounts();
  // "*" + upper-case hex of SHA1(SHA1(password)): the stored form of the native password plugin.
  static QString native_password_hash(const QString& password);

 private:
  bool linux_layout() const { return options_.platform == QLatin1String("linux"); }
  void _copy_runtime_layout(const QString& source_dir);
  void resolve_linux_binaries();
  void stop_stale_server();
  bool our_server_answers();
  bool shutdown_over_socket();
  bool shutdown_with_admin_tool();
  void prepare_private_folders();
  void adopt_stored_password();
  void replace_builtin_password();
  void replace_builtin_password_once(std::optional<QString>& pending, const QString& pending_file);
  static void set_root_password(detail::DirectConnection& connection, const QString& password);
  std::unique_ptr<detail::DirectConnection> socket_connection(const QString& password) const;
  QString read_error_output() const;

  Options options_;
  std::unique_ptr<ChildProcess> process_;
  std::unique_ptr<QLockFile> lock_;
  QString socket_path_;
  // Linux without a password in the environment: the installation's own password is used.
  bool own_password_ = false;
  QString error_file_;
  qint64 error_offset_ = 0;
  ServerMemoryPlan running_plan_;
};

}  // namespace core
