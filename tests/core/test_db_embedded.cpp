/*
 * Runs real MariaDB servers in temporary folders and follows them from first installation through
 * login, restart and takeover to shutdown. fast_options() prepares a folder and a port, an
 * EmbeddedDBManager or a MariaDBAdapter runs the server there, and tcp_login() opens a separate
 * root connection to check it from outside. Whether a server is really gone is judged by its
 * process id, through pid_alive() and wait_gone(). Managers built from the same options share
 * folder and port, so their start and stop order matters. The process checks rely on Linux's
 * /proc.
 */
#include "config/database.h"
#include "core/database/db_adapters.h"
#include "core/database/db_connector.h"
#include "core/database/db_embedded.h"
#include "core/errors.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

namespace {

using core::EmbeddedDBManager;

// Signal 0 delivers nothing and only asks whether the process exists. A finished child that has
// not been reaped still answers, so the state in /proc decides and Z counts as dead. Ids of 0 and
// below are rejected first, because kill() would address process groups with them.
bool pid_alive(qint64 pid) {
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  // The state letter stands two characters after the bracket that closes the program name. The
  // last bracket is used because the name may contain brackets itself. In "42 (mariadbd) Z 1" it
  // is at index 12, so the state is at 14.
  return line.at(line.lastIndexOf(')') + 2) != 'Z';
}

// Polls every 50 ms up to the limit. The result comes from a fresh check, so a process that ends
// right at the limit still counts as gone.
bool wait_gone(qint64 pid, int msecs) {
  QElapsedTimer timer;
  timer.start();
  while (pid_alive(pid) && timer.elapsed() < msecs) QThread::msleep(50);
  return !pid_alive(pid);
}

// Seeds the folder and picks a free port once. A test that needs several managers on one server
// folder copies the returned options instead of calling this again.
EmbeddedDBManager::Options fast_options(const QString& base) {
  testsupport::seed_server_folder(base);
  EmbeddedDBManager::Options options;
  options.base_path = base;
  options.port = testsupport::free_tcp_port();
  options.platform = QStringLiteral("linux");
  options.extra_install_arguments = testsupport::fast_install_arguments();
  options.extra_server_arguments = testsupport::fast_server_arguments();
  return options;
}

core::detail::ConnectOptions tcp_login(int port, const QString& password) {
  core::detail::ConnectOptions options;
  // The numeric address forces TCP; MySQL clients take the name localhost as a request for the
  // Unix socket.
  options.host = QStringLiteral("127.0.0.1");
  options.port = static_cast<unsigned int>(port);
  options.user = QStringLiteral("root");
  options.password = password;
  return options;
}

TEST(LocalServer, ProgramConnectsWithNothingSetUpAndLeavesNoServerBehind) {
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const int port = testsupport::free_tcp_port();
  // Port and folder reach the adapter only through the environment, so both are set before it is
  // constructed.
  qputenv("RIDODA_DB_PORT", QByteArray::number(port));
  qputenv("RIDODA_DB_SERVER_DIR", folder.path().toUtf8());
  // A scope guard: the deleter of a shared_ptr runs even for a null pointer, so the variables are
  // also removed when an ASSERT leaves the test early.
  const std::shared_ptr<void> unset(nullptr, [](void*) {
    qunsetenv("RIDODA_DB_PORT");
    qunsetenv("RIDODA_DB_SERVER_DIR");
  });
  qint64 server_pid = 0;
  {
    core::MariaDBAdapter adapter;
    adapter.connect();
    ASSERT_TRUE(adapter.embedded_started());
    // Noted now, because the check after close() needs the id of a server that is no longer
    // running.
    server_pid = adapter.embedded_db_server()->child_pid();
    EXPECT_TRUE(pid_alive(server_pid));
    // The mysql system database exists on disk only after an installation, so this shows that the
    // empty folder was set up first.
    EXPECT_TRUE(QFileInfo::exists(folder.path() + QStringLiteral("/mariadb/data/mysql")));
    const auto schema = adapter.fetch_one(
        QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME AS cs, DEFAULT_COLLATION_NAME AS co FROM "
                       "INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = DATABASE()"));
    ASSERT_TRUE(schema);
    EXPECT_EQ(adapter.fetch_one(QStringLiteral("SELECT DATABASE() AS d"))->value(QStringLiteral("d")).toString(),
              QStringLiteral("Velmr"));
    EXPECT_EQ(schema->value(QStringLiteral("cs")).toString(), QStringLiteral("utf8mb4"));
    EXPECT_EQ(schema->value(QStringLiteral("co")).toString(), QStringLiteral("utf8mb4_unicode_ci"));
    // A CREATE TABLE affects no rows and reports 0, while the INSERT reports its single row.
    EXPECT_EQ(adapter.execute(QStringLiteral("CREATE TABLE probe (id INT)")), 0);
    EXPECT_EQ(adapter.execute(QStringLiteral("INSERT INTO probe VALUES (%s)"), {1}), 1);

    // Every root account needs the password, over TCP from any loopback address.
    for (const QString& wrong : {QString(), QStringLiteral("wrong")}) {
      try {
        core::detail::DirectConnection open(tcp_login(port, wrong));
        ADD_FAILURE() << "root logged in with password '" << wrong.toStdString() << "'";
      } catch (const core::DatabaseError& error) {
        // 1045 is the server's access-denied error. An unreachable server would give another
        // number and fail here, so the refusal must come from the login itself.
        EXPECT_EQ(error.server_errno(), 1045u) << error.what();
      }
    }
    const QString password = adapter.embedded_db_server()->password();
    core::detail::DirectConnection ok(tcp_login(port, password));
    auto cursor = ok.cursor();
    cursor->execute(QStringLiteral("SELECT COUNT(*) AS n FROM mysql.global_priv WHERE User = 'root' AND "
                                   "JSON_VALUE(priv, '$.authentication_string') = %s"),
                    {EmbeddedDBManager::native_password_hash(password)});
    // IFNULL turns a missing authentication string into an empty one, so accounts without the
    // entry are counted as open too.
    cursor->execute(QStringLiteral("SELECT COUNT(*) AS open_rows FROM mysql.global_priv WHERE User = 'root' AND "
                                   "IFNULL(JSON_VALUE(priv, '$.authentication_string'), '') = ''"));
    EXPECT_EQ(cursor->fetchone()->value(QStringLiteral("open_rows")).toLongLong(), 0);
    cursor->execute(QStringLiteral("SELECT @@bind_address AS b"));
    EXPECT_EQ(cursor->fetchone()->value(QStringLiteral("b")).toString(), QStringLiteral("127.0.0.1"));
    // close() ends both the connection and the server that connect() started.
    adapter.close();
    EXPECT_FALSE(adapter.embedded_started());
    EXPECT_TRUE(wait_gone(server_pid, 60000));
  }
}

TEST(LocalServer, FailedConnectAfterTheServerStartedStopsIt) {
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  EmbeddedDBManager::Options options = fast_options(folder.path());
  qint64 server_pid = 0;
  // The callback builds a manager when the adapter needs one. Both adapters in this test use the
  // same options, hence the same folder and port. This one is constructed before the variable
  // below is set and so keeps the matching password.
  core::MariaDBAdapter adapter(QStringLiteral("Velmr"), QString(), [&] {
    auto server = std::make_unique<EmbeddedDBManager>(options);
    return server;
  });
  // The adapter signs in with another password than the server's: the pool cannot be made.
  qputenv("RIDODA_DB_PASSWORD", "not-the-server-password");
  const std::shared_ptr<void> unset(nullptr, [](void*) { qunsetenv("RIDODA_DB_PASSWORD"); });
  core::MariaDBAdapter wrong_password(QStringLiteral("Velmr"), QString(), [&] {
    auto server = std::make_unique<EmbeddedDBManager>(options);
    return server;
  });
  // The adapter took its password at construction and keeps the wrong one. The server is created
  // during connect(), after the variable is gone, so the two disagree.
  qunsetenv("RIDODA_DB_PASSWORD");
  EXPECT_THROW(wrong_password.connect(), core::DatabaseError);
  EXPECT_FALSE(wrong_password.embedded_started());
  EXPECT_EQ(wrong_password.embedded_db_server(), nullptr);
  EXPECT_FALSE(wrong_password.is_connected());
  // Its server is gone: the same folder and port serve the next adapter.
  adapter.connect();
  server_pid = adapter.embedded_db_server()->child_pid();
  adapter.connect();  // connected: nothing happens
  // An unchanged process id proves that the second connect() started no other server.
  EXPECT_EQ(adapter.embedded_db_server()->child_pid(), server_pid);
  adapter.close();
  EXPECT_TRUE(wait_gone(server_pid, 60000));
}

TEST(LocalServer, PoolReconnectsAfterServerRestartAndFailsWhileItIsDown) {
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  EmbeddedDBManager server(fast_options(folder.path()));
  server.start();
  QVariantMap settings = testsupport::test_db_config();
  // Points an ordinary MySQLAdapter at the server that this test starts and stops itself.
  settings.insert(QStringLiteral("port"), server.port);
  settings.insert(QStringLiteral("password"), server.password());
  core::MySQLAdapter adapter(settings, QStringLiteral("restart_probe"));
  adapter.connect();
  adapter.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS r (id INT)"));
  // The pool now holds connections whose server is gone.
  server.stop();
  bool ran = false;
  // The failure must come before the callback runs, so no caller code works with a dead
  // connection.
  EXPECT_THROW(adapter.transaction_scope([&](core::Cursor&) { ran = true; }), core::DatabaseError);
  EXPECT_FALSE(ran);
  // The same manager starts again on the same port and data folder, so table r is still there.
  server.start();
  // The adapter is not told about the restart; it has to replace its dead connections by itself.
  adapter.transaction_scope([&](core::Cursor& cursor) {
    ran = true;
    cursor.execute(QStringLiteral("INSERT INTO r VALUES (1)"));
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(adapter.fetch_all(QStringLiteral("SELECT id FROM r")).size(), 1);
  adapter.close();
  server.stop();
}

TEST(LocalServer, PortTakenByAnotherProgramIsNotTakenForOurs) {
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  EmbeddedDBManager::Options options = fast_options(folder.path());
  // Bounds the wait for a server that cannot become ready here.
  options.ready_timeout_seconds = 20;
  // Something else listens on the port.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(options.port));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kernel completes connections up to the backlog although accept() is not called, so merely
  // reaching the port would look like success.
  ASSERT_EQ(::listen(fd, 4), 0);
  EmbeddedDBManager server(options);
  try {
    server.start();
    ADD_FAILURE() << "a foreign listener was taken for our server";
  } catch (const core::DatabaseError& error) {
    EXPECT_TRUE(error.qmessage().startsWith(QStringLiteral("MariaDB baslatilamadi. Detay:\n"))) << error.what();
  }
  EXPECT_FALSE(server.is_running());
  ::close(fd);
}

TEST(LocalServer, SecondInstanceOnTheSameFolderIsRefusedAndAStaleServerIsReplaced) {
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  const EmbeddedDBManager::Options options = fast_options(folder.path());
  EmbeddedDBManager first(options);
  first.start();
  EmbeddedDBManager second(options);
  // The first server still runs on this folder, so the second manager must refuse to start.
  EXPECT_THROW(second.start(), core::RidodaError);
  // The data folder must be free before the server below is started on it by hand.
  first.stop();

  // A server of ours left running by a killed program: same data directory, our pid file.
  std::vector<QByteArray> raw{QFile::encodeName(first.mysqld_exe)};
  for (const QString& arg : first.server_arguments()) raw.push_back(arg.toUtf8());
  std::vector<char*> argv;
  // The pointers refer to the buffers in raw, which must not grow any more: a reallocation could
  // leave them dangling.
  for (QByteArray& arg : raw) argv.push_back(arg.data());
  // posix_spawn() finds the end of the argument list by this null pointer.
  argv.push_back(nullptr);
  pid_t stale_pid = 0;
  ASSERT_EQ(posix_spawn(&stale_pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  QElapsedTimer timer;
  timer.start();
  // Fully up, as a server left by a killed run would be.
  while (timer.elapsed() < 60000) {
    // A successful login is the proof that the server is up; a failed one only means trying again
    // in 50 ms.
    try {
      core::detail::DirectConnection probe(tcp_login(first.port, first.password()));
      break;
    } catch (const core::DatabaseError&) {
      QThread::msleep(50);
    }
  }
  ASSERT_GT(stale_pid, 0);
  EmbeddedDBManager third(options);
  third.start();
  EXPECT_TRUE(wait_gone(stale_pid, 60000));
  // The server was spawned by this process, so it stays a zombie, which wait_gone() counts as
  // gone, until it is reaped here. Its id could not be reused before that, so the new server's id
  // is bound to differ.
  EXPECT_EQ(waitpid(stale_pid, nullptr, 0), stale_pid);
  EXPECT_NE(third.child_pid(), stale_pid);
  core::detail::DirectConnection login(tcp_login(third.port, third.password()));
  third.stop();
}

// Only builds the argument lists and compares them; no server is started.
TEST(LocalServer, LinuxCommandLines) {
  EmbeddedDBManager::Options options;
  options.platform = QStringLiteral("linux");
  // 125 characters, already beyond the 108 bytes that Linux allows for a socket path, before any
  // file name is added.
  options.base_path = QStringLiteral("/tmp/") + QString(120, u'd');
  options.port = 3399;
  EmbeddedDBManager server(options);
  const QStringList args = server.server_arguments();
  // MariaDB programs accept this option only in first place; elsewhere it is an error.
  EXPECT_EQ(args.first(), QStringLiteral("--no-defaults"));
  EXPECT_TRUE(args.contains(QStringLiteral("--bind-address=127.0.0.1")));
  EXPECT_TRUE(args.contains(QStringLiteral("--port=3399")));
  EXPECT_TRUE(args.contains(QStringLiteral("--pid-file=") + server.data_dir + QStringLiteral("/mariadbd.pid")));
  EXPECT_TRUE(args.contains(QStringLiteral("--tmpdir=") + server.mariadb_dir + QStringLiteral("/tmp")));
  for (const QString& arg : args) {
    EXPECT_FALSE(arg.startsWith(QStringLiteral("--basedir")) || arg.startsWith(QStringLiteral("--plugin-dir")) ||
                 arg.startsWith(QStringLiteral("--lc-messages-dir")) || arg == QStringLiteral("--enable-named-pipe"))
        << arg.toStdString();
    // Command lines can be read in the process list, so the password must not appear in an
    // argument.
    EXPECT_FALSE(arg.contains(config::database_password())) << arg.toStdString();
  }
  // The data folder is too deep for a socket path: a short one stands in.
  EXPECT_LT(QFile::encodeName(server.socket_path()).size(), 100);
  // The server must be given the same path that socket_path() hands to clients.
  EXPECT_TRUE(args.contains(QStringLiteral("--socket=") + server.socket_path()));
  const QStringList install = server.install_arguments(QStringLiteral("/x/init.sql"));
  // Only the first five arguments are fixed; others may follow them.
  EXPECT_EQ(install.mid(0, 5), QStringList({QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + server.data_dir,
                                            QStringLiteral("--auth-root-authentication-method=normal"),
                                            QStringLiteral("--skip-test-db"), QStringLiteral("--extra-file=/x/init.sql")}));
  // The server refuses to run as root unless that user is named explicitly, so this is checked
  // only when the test itself runs as root.
  if (geteuid() == 0) {
    EXPECT_TRUE(args.contains(QStringLiteral("--user=root")));
  }
  EXPECT_EQ(EmbeddedDBManager::native_password_hash(QStringLiteral("qzvx")),
            QStringLiteral("*831E0EB7FB24D536B6F4FA07C1075C48292A3650"));
}

// Run only as a child of KilledTestProcessLeavesNoServer: starts the process's test server, tells
// its pid and waits to be killed.
TEST(LocalServerHelper, StartServerAndWait) {
  const QString pid_path = qEnvironmentVariable("RIDODA_TEST_SERVER_PID_FILE");
  // In a normal run the variable is missing and the helper skips itself.
  if (pid_path.isEmpty()) GTEST_SKIP() << "helper for another test";
  testsupport::test_server();
  // Written under another name and renamed when complete: the parent waits for the final name and
  // could otherwise read an empty or partial number.
  QFile file(pid_path + QStringLiteral(".tmp"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::number(testsupport::test_server_manager().child_pid()));
  file.close();
  QFile::rename(pid_path + QStringLiteral(".tmp"), pid_path);
  // An upper limit, so the helper ends by itself if its parent disappears without killing it.
  QThread::sleep(120);
}

TEST(LocalServer, KilledTestProcessLeavesNoServer) {
  QTemporaryDir folder;
  const QString pid_path = folder.filePath(QStringLiteral("server.pid"));
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("RIDODA_TEST_SERVER_PID_FILE"), pid_path);
  // With sharding inherited, the single selected test could fall to another shard and the child
  // would run nothing.
  env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
  env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
  child.setProcessEnvironment(env);
  child.setProgram(QCoreApplication::applicationFilePath());
  child.setArguments({QStringLiteral("--gtest_filter=LocalServerHelper.StartServerAndWait")});
  child.setStandardOutputFile(QProcess::nullDevice());
  child.setStandardErrorFile(QProcess::nullDevice());
  child.start();
  ASSERT_TRUE(child.waitForStarted());
  QElapsedTimer timer;
  timer.start();
  // Ends when the pid file appears, the minute is over or the helper has exited. waitForFinished()
  // serves as the pause and also keeps state() up to date.
  while (!QFileInfo::exists(pid_path) && timer.elapsed() < 60000 && child.state() == QProcess::Running) {
    child.waitForFinished(100);
  }
  QFile file(pid_path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the helper did not start its server";
  const qint64 server_pid = file.readAll().toLongLong();
  // Without a server alive before the kill, its absence afterwards would prove nothing.
  ASSERT_TRUE(pid_alive(server_pid));
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  // Reaps the helper. SIGKILL cannot be caught, so none of its destructors or exit handlers could
  // stop the server.
  child.waitForFinished(5000);
  // The server gets SIGTERM and shuts down cleanly, which takes a while on a busy machine. What
  // matters is that it goes: the wait is ten minutes, beyond any loaded machine's shutdown and
  // inside the shard's own limit; a server left running is still there when it ends.
  EXPECT_TRUE(wait_gone(server_pid, 600000)) << "server " << server_pid << " outlived its killed test process";
  // Removes a survivor after the failure has been recorded, so it does not linger on the machine.
  if (pid_alive(server_pid)) ::kill(static_cast<pid_t>(server_pid), SIGKILL);
}

}  // namespace

namespace {

TEST(LocalServer, DeepDataFolderGetsAShortSocketAndStillStarts) {
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  // The 21 characters of the temporary folder, a slash and 90 more make 112, too long for a socket
  // path even without a file name.
  const QString deep = folder.path() + QStringLiteral("/") + QString(90, u'k');
  ASSERT_TRUE(QDir().mkpath(deep));
  EmbeddedDBManager server(fast_options(deep));
  // If the socket still lay in the data area, the rest would not test the short replacement path.
  ASSERT_NE(QFileInfo(server.socket_path()).absolutePath(), server.mariadb_dir);
  server.start();
  EXPECT_TRUE(QFileInfo::exists(server.socket_path()));
  // Host and port stay unset, so the connection depends on the socket alone.
  core::detail::ConnectOptions over_socket;
  over_socket.unix_socket = server.socket_path();
  over_socket.user = QStringLiteral("root");
  over_socket.password = server.password();
  core::detail::DirectConnection connection(over_socket);
  auto cursor = connection.cursor();
  cursor->execute(QStringLiteral("SELECT @@datadir AS d"));
  // The reported data folder proves that the server answering on the short socket is the one
  // started from the deep folder.
  EXPECT_EQ(cursor->fetchone()->value(QStringLiteral("d")).toString(), server.expected_datadir());
  server.stop();
}

}  // namespace
