/*
 * Runs one throw-away MariaDB server for the test process and gives tests databases on it. The
 * first call to test_server() clears leftover folders, copies prepared system tables into a new
 * folder and starts the server there; connection settings are then built from the TestServer kept
 * in state(). use_program_server() has to come before that call, because the flag is read during
 * the start. The server is stopped by a step handed to at_finish(), and DatabaseTest puts a
 * connected adapter on top for each test.
 */
#include "support/test_database.h"

#include "config/database.h"
#include "core/database/db_connector.h"
#include "core/database/db_embedded.h"
#include "core/database/db_factory.h"
#include "core/errors.h"
#include "support/kept_schema.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <mutex>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {
namespace {

// Filled by start_server() and emptied at the finish. The manager is declared after the folder, so
// it is also destroyed before it: the server's files lie in that folder.
struct ServerState {
  std::unique_ptr<QTemporaryDir> folder;
  std::unique_ptr<core::EmbeddedDBManager> manager;
  TestServer server;
};

ServerState& state() {
  static ServerState s;
  return s;
}

std::atomic<bool> g_program_server{false};

void print_plan(const char* when, const core::EmbeddedDBManager& manager) {
  const core::ServerMemoryPlan plan = manager.running_memory_plan();
  const char* zone = std::getenv("TZ");
  std::fprintf(stderr,
               "database server (%s): the program's own arguments, durable; buffer pool %lld MB, redo log %lld MB; "
               "TZ=%s\n",
               when, static_cast<long long>(plan.buffer_pool_bytes / core::kMiB),
               static_cast<long long>(plan.log_file_bytes / core::kMiB), zone ? zone : "(unset)");
}

// Grows the program server's memory as a benchmark loads its shop.
class MemoryFollower {
 public:
  // The thread starts in the body, when the mutex, the condition variable and the flag it uses
  // already exist.
  explicit MemoryFollower(core::EmbeddedDBManager& manager) : manager_(manager) {
    thread_ = std::thread([this] { follow(); });
  }
  ~MemoryFollower() {
    {
      // The flag changes under the mutex, so the thread cannot test it, miss the notification and
      // then sleep on. The join keeps the members alive until the thread has left them.
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  MemoryFollower(const MemoryFollower&) = delete;
  MemoryFollower& operator=(const MemoryFollower&) = delete;

 private:
  void follow() {
    std::unique_lock lock(mutex_);
    // A second without a stop makes wait_for return false and runs the body; a set flag ends the
    // loop at once. The lock is held while the memory is fitted, so the destructor waits for a
    // growth step that has begun.
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
      try {
        if (manager_.fit_memory_to_data()) print_plan("grown with its data", manager_);
      } catch (const std::exception& error) {
        // A failed step is only reported: an exception leaving the thread would end the process.
        // The next second tries again.
        std::fprintf(stderr, "database server could not grow: %s\n", error.what());
      }
    }
  }

  core::EmbeddedDBManager& manager_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// Empty unless the program's server runs. It refers to the manager in state(), so it has to be
// reset before that manager is stopped.
std::unique_ptr<MemoryFollower>& follower() {
  static std::unique_ptr<MemoryFollower> f;
  return f;
}

}  // namespace

void use_program_server() { g_program_server = true; }
bool program_server_in_use() { return g_program_server; }

namespace {

// The ports the kernel hands to outgoing connections, as it says; its usual range when unreadable.
std::pair<int, int> outgoing_port_range() {
  QFile file(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
  if (file.open(QIODevice::ReadOnly)) {
    // The file holds two numbers parted by white space, which simplified() turns into one blank:
    // "32768 60999" gives {32768, 60999}. A missing part reads as an empty string, fails toInt and
    // leads to the fallback.
    const QStringList parts = QString::fromLatin1(file.readAll()).simplified().split(QLatin1Char(' '));
    bool low_ok = false;
    bool high_ok = false;
    const int low = parts.value(0).toInt(&low_ok);
    const int high = parts.value(1).toInt(&high_ok);
    if (low_ok && high_ok && low <= high) return {low, high};
  }
  return {32768, 60999};
}

// A TCP socket bound to `port` on 127.0.0.1 (0: one the kernel picks), or -1.
int bound_loopback_socket(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  ::close(fd);
  return -1;
}

// Holds `port` for this process by an abstract socket named after it, which goes with the
// process; -1 when another process holds it.
int hold_port(int port) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QByteArrayLiteral("ridoda-test-port-") + QByteArray::number(port);
  // The first byte of sun_path stays zero, which marks the name as abstract: no file appears, and
  // the kernel frees the name with its last descriptor.
  std::memcpy(address.sun_path + 1, name.constData(), static_cast<std::size_t>(name.size()));
  // An abstract name is as long as the length says, so only the bytes used are counted; port 15000
  // gives 2 + 1 + 22 = 25. With the whole structure's size the trailing zeros would belong to the
  // name.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int free_tcp_port() {
  // Outside the outgoing range, so a killed server's port is not a client socket's by the time it
  // starts again; held for the process, so no other test process picks it meanwhile.
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  const auto [outgoing_low, outgoing_high] = outgoing_port_range();
  int low = 15000;
  int high = outgoing_low - 1;
  // With outgoing ports 32768 to 60999 the search runs from 15000 to 32767. If the outgoing range
  // begins lower, say at 1024, high falls below low and the ports above the range are taken
  // instead, here 61000 to 65535.
  if (high - low < 1000) {
    low = outgoing_high + 1;
    high = 65535;
  }
  if (high - low >= 1000) {
    const int span = high - low + 1;
    // A random start keeps test processes started together from trying the same ports in the same
    // order. The modulo wraps round, so each port is tried once at most: with low 15000 and span
    // 17768, port 32767 is followed by 15000.
    const int first = static_cast<int>(QRandomGenerator::system()->bounded(span));
    for (int step = 0; step < span; ++step) {
      const int port = low + (first + step) % span;
      const int held = hold_port(port);
      if (held < 0) continue;
      // The hold only keeps out processes that use the same naming. The bind shows whether some
      // other program has the port, and the hold is given up again if so.
      const int probe = bound_loopback_socket(port);
      if (probe >= 0) {
        ::close(probe);
        return port;  // the holding socket stays open until the process ends
      }
      ::close(held);
    }
  }
  // No range beside the outgoing one: a port the kernel picks.
  const int fd = bound_loopback_socket(0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  int port = 0;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

// The same redo log size as in fast_server_arguments(), so a fast server finds the log at the size
// it asks for. The list is part of the template's key, so changing it makes a new template.
QStringList fast_install_arguments() { return {QStringLiteral("--innodb-log-file-size=8M")}; }

QStringList fast_server_arguments() {
  return {QStringLiteral("--innodb-log-file-size=8M"),        QStringLiteral("--innodb-buffer-pool-size=64M"),
          QStringLiteral("--innodb-flush-log-at-trx-commit=0"), QStringLiteral("--innodb-doublewrite=0"),
          QStringLiteral("--skip-name-resolve"),               QStringLiteral("--max-connections=500"),
          QStringLiteral("--log-warnings=0")};
}

namespace {

// Stops at the first failure and leaves what was copied so far. QFile::copy does not overwrite, so
// the target must not hold the same files yet.
bool copy_tree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    const QString target = to + u'/' + QDir(from).relativeFilePath(source);
    if (it.fileInfo().isDir()) {
      if (!QDir().mkpath(target)) return false;
    } else if (!QFile::copy(source, target)) {
      return false;
    }
  }
  return true;
}

// The installed system tables, made once per build folder and copied into each process's server
// folder: the install tool takes seconds, a copy a few milliseconds.
QString template_data_dir() {
  const QString root = QCoreApplication::applicationDirPath() + QStringLiteral("/test-db-template");
  QDir().mkpath(root);
  const QFileInfo server(QStringLiteral("/usr/sbin/mariadbd"));
  // The key covers what the installed tables depend on here: the password's hash, the server
  // binary's size and time, and the install arguments. A change in one of them leads to another
  // folder, and the old template is not used.
  const QByteArray key =
      QCryptographicHash::hash(core::EmbeddedDBManager::native_password_hash(config::database_password()).toUtf8() +
                                   QByteArray::number(server.size()) +
                                   QByteArray::number(server.lastModified().toSecsSinceEpoch()) +
                                   fast_install_arguments().join(u' ').toUtf8(),
                               QCryptographicHash::Sha1)
          .toHex()
          .left(12);
  const QString data = root + u'/' + QString::fromLatin1(key) + QStringLiteral("/data");
  // The mysql folder marks a finished template: the data folder gets its name by a rename only
  // after the install, so a half-made one is not found here.
  if (QFileInfo::exists(data + QStringLiteral("/mysql"))) return data;
  QLockFile lock(root + QStringLiteral("/create.lock"));
  // With 0 a lock does not go stale by age, so a slow install keeps it. One left by a process that
  // is gone can still be taken over.
  lock.setStaleLockTime(0);
  if (!lock.lock()) return QString();
  // Looked up again under the lock, since another process may have made the template while this
  // one waited.
  if (QFileInfo::exists(data + QStringLiteral("/mysql"))) return data;
  QTemporaryDir stage(root + QStringLiteral("/stage-XXXXXX"));
  core::EmbeddedDBManager::Options options;
  options.base_path = stage.path();
  options.platform = QStringLiteral("linux");
  options.user = QStringLiteral("root");
  options.password = config::database_password();
  options.password_given = true;
  options.extra_install_arguments = fast_install_arguments();
  core::EmbeddedDBManager installer(options);
  installer.initialize_db();
  // The rename needs the parent folder to exist. The stage lies under the same root, so the folder
  // is moved and not copied.
  QDir().mkpath(QFileInfo(data).absolutePath());
  if (!QDir().rename(installer.data_dir, data)) return QString();
  return data;
}

// Folders of test processes that were killed: their lock is free (its owner is gone).
void remove_abandoned_server_folders() {
  const QDir tmp(QStringLiteral("/tmp"));
  for (const QFileInfo& entry : tmp.entryInfoList({QStringLiteral("ridoda-db-*"), QStringLiteral("ridoda-ls-*")},
                                                  QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString lock_path = entry.filePath() + QStringLiteral("/mariadb/server.lock");
    // A lock that can be taken without waiting has no living owner. It is released before the
    // folder that holds it is removed.
    bool abandoned = false;
    if (QFileInfo::exists(lock_path)) {
      QLockFile lock(lock_path);
      lock.setStaleLockTime(0);
      abandoned = lock.tryLock(0);
      if (abandoned) lock.unlock();
    } else {
      // Without a lock file the folder may belong to a server that is just being set up, so only
      // one unchanged for over an hour counts as abandoned.
      abandoned = entry.lastModified().secsTo(QDateTime::currentDateTime()) > 3600;
    }
    if (abandoned) QDir(entry.filePath()).removeRecursively();
  }
}

// Makes up to four attempts, each with a new folder and a new port, and throws with the last error
// when all fail. A folder that cannot be made ends it at once, without another attempt.
void start_server() {
  remove_abandoned_server_folders();
  auto& s = state();
  QString last_error;
  // A free port can be taken by another process between the probe and the server's bind.
  for (int attempt = 0; attempt < 4; ++attempt) {
    s.folder = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/ridoda-db-XXXXXX"));
    if (!s.folder->isValid()) throw std::runtime_error("no temporary folder for the test server");
    core::EmbeddedDBManager::Options options;
    options.base_path = s.folder->path();
    // Has to come before start(), which then finds the system tables in place.
    seed_server_folder(s.folder->path());
    options.port = free_tcp_port();
    options.platform = QStringLiteral("linux");
    options.user = QStringLiteral("root");
    options.password = config::database_password();
    options.password_given = true;
    options.extra_install_arguments = fast_install_arguments();
    // Durability is worth nothing in a throw-away server; speed is. Only the benchmarks' server
    // runs as the program's does (room for their many sessions is no speed setting).
    options.extra_server_arguments =
        g_program_server ? QStringList{QStringLiteral("--max-connections=500")} : fast_server_arguments();
    options.ready_timeout_seconds = 60;
    try {
      s.manager = std::make_unique<core::EmbeddedDBManager>(options);
      s.manager->start();
      // The port and the socket path are read from the started manager, not from the options.
      s.server = TestServer{QStringLiteral("127.0.0.1"), s.manager->port, QStringLiteral("root"),
                            config::database_password(), s.manager->socket_path()};
      if (g_program_server) {
        print_plan("started", *s.manager);
        follower() = std::make_unique<MemoryFollower>(*s.manager);
      }
      return;
    } catch (const std::exception& error) {
      last_error = QString::fromUtf8(error.what());
      // The manager goes first, as its files lie in the folder.
      s.manager.reset();
      s.folder.reset();
    }
  }
  throw std::runtime_error("test MariaDB server did not start: " + last_error.toStdString());
}

}  // namespace

// Ignores `broken`: only spawn() fails once it is set.
core::ProcessResult BreakableRunner::run(const QString& program, const QStringList& arguments, const QString& folder,
                                         int timeout_ms) {
  return core::default_process_runner()->run(program, arguments, folder, timeout_ms);
}

std::unique_ptr<core::ChildProcess> BreakableRunner::spawn(const QString& program, const QStringList& arguments,
                                                           const core::SpawnOptions& options) {
  if (broken) throw core::RidodaError(QStringLiteral("Program baslatilamadi: test"));
  return core::default_process_runner()->spawn(program, arguments, options);
}

// Sets no user or password, so those keep the defaults of Options, unlike the process's own
// server. Each call takes another port, which stays held until the process ends.
core::EmbeddedDBManager::Options seeded_server_options(const QString& base, bool seeded) {
  if (seeded) seed_server_folder(base);
  core::EmbeddedDBManager::Options options;
  options.base_path = base;
  options.port = free_tcp_port();
  options.platform = QStringLiteral("linux");
  options.extra_install_arguments = fast_install_arguments();
  options.extra_server_arguments = fast_server_arguments();
  return options;
}

bool seed_server_folder(const QString& base_path) {
  const QString prepared = template_data_dir();
  return !prepared.isEmpty() && copy_tree(prepared, base_path + QStringLiteral("/mariadb/data"));
}

const TestServer& test_server() {
  static std::once_flag once;
  // If start_server() throws, call_once does not count the call as done, and the next caller tries
  // again. The finish step is therefore registered only for a server that runs.
  std::call_once(once, [] {
    start_server();
    at_finish([] {
      // The order matters: the process-wide adapter is dropped while the server still answers, the
      // follower ends before the manager it refers to, and the folder goes when nothing uses it.
      core::_reset_database_adapter_for_tests();
      auto& s = state();
      if (follower()) {
        follower().reset();
        print_plan("at the end", *s.manager);
        const core::ServerMemoryPlan restart = s.manager->memory_plan();
        std::fprintf(stderr,
                     "database server: a restart on this data would get buffer pool %lld MB, redo log %lld MB\n",
                     static_cast<long long>(restart.buffer_pool_bytes / core::kMiB),
                     static_cast<long long>(restart.log_file_bytes / core::kMiB));
      }
      if (s.manager) s.manager->stop();
      s.manager.reset();
      s.folder.reset();
    });
  });
  return state().server;
}

core::EmbeddedDBManager& test_server_manager() {
  // Makes sure the manager exists. The reference holds until the finish step resets it.
  test_server();
  return *state().manager;
}

QVariantMap test_db_config() {
  const TestServer& server = test_server();
  // Starts from the program's settings for a fixed platform, so the result does not depend on the
  // machine; only the address and the sign-in are replaced.
  QVariantMap config = config::get_unified_db_config_for(QStringLiteral("Linux"), QStringLiteral("x86_64"));
  config.insert(QStringLiteral("host"), server.host);
  config.insert(QStringLiteral("port"), server.port);
  config.insert(QStringLiteral("user"), server.user);
  config.insert(QStringLiteral("password"), server.password);
  return config;
}

QString unique_database_name() {
  static std::atomic<int> counter{0};
  // The process id keeps processes apart and the counter keeps calls apart, from any thread:
  // process 4242 gets t_4242_1, then t_4242_2.
  return QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

core::detail::ConnectOptions admin_connect_options(const QString& database) {
  const TestServer& server = test_server();
  core::detail::ConnectOptions options;
  options.host = server.host;
  options.port = static_cast<unsigned int>(server.port);
  options.user = server.user;
  options.password = server.password;
  options.database = database;
  return options;
}

void run_admin_statement(const QString& statement) {
  core::detail::DirectConnection connection(admin_connect_options());
  auto cursor = connection.cursor();
  cursor->execute(statement);
  connection.commit();
}

void drop_database(const QString& name) {
  run_admin_statement(QStringLiteral("DROP DATABASE IF EXISTS `") + name + u'`');
}

void DatabaseTest::SetUp() {
  // A name from take() is paired with give_back() in TearDown, a unique one with drop_database(),
  // so fresh_database() must give the same answer both times.
  name_ = fresh_database() ? unique_database_name() : KeptSchema::instance().take();
  adapter_ = make_adapter(name_);
  adapter_->connect();
  // Installed only after connect() has succeeded, so code that asks for the process-wide adapter
  // gets a connected one.
  core::reset_database_adapter(adapter_);
}

// GoogleTest calls this even when SetUp failed, hence the checks for a null adapter and an empty
// name. The adapter is closed before its database is dropped or given back.
void DatabaseTest::TearDown() {
  core::_reset_database_adapter_for_tests();
  if (adapter_) {
    adapter_->close();
    adapter_.reset();
  }
  if (name_.isEmpty()) return;
  if (fresh_database())
    drop_database(name_);
  else
    KeptSchema::instance().give_back();
}

std::shared_ptr<core::BaseDBAdapter> DatabaseTest::make_adapter(const QString& name) {
  return std::make_shared<core::MySQLAdapter>(test_db_config(), name);
}

// Valid only between SetUp and TearDown; outside them the pointer is null.
core::BaseDBAdapter& DatabaseTest::db() { return *adapter_; }

}  // namespace testsupport
