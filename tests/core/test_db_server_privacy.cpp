// The local server is private to the account that runs the program: its own password per
// installation, owner-only folders and files, no file access for statements, and a watch that
// brings a dead server back.

#include "core/account/account_store.h"
#include "core/database/db_adapters.h"
#include "core/database/db_connector.h"
#include "core/database/db_embedded.h"
#include "core/database/server_files.h"
#include "core/database/server_supervisor.h"
#include "core/errors.h"
#include "local_server_root.h"
#include "scoped_env.h"
#include "support/test_database.h"
#include "test_db_log_capture.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using core::EmbeddedDBManager;

// A seeded folder is still on this password until its first start, while a fresh install must
// refuse it.
const QString kBuiltinPassword = QStringLiteral("qzvx");

// With seeded true the server folder exists before any start, which lets the rotation test put
// files into it; with false, start() has to install from nothing.
EmbeddedDBManager::Options private_options(const QString& base, bool seeded) {
  return testsupport::seeded_server_options(base, seeded);
}

using localserver::tcp_login_error;

// lstat looks at a link itself, not its target. A failed call returns 07777, which no masked
// result can equal, so a missing path never passes for 0700 or 0600.
mode_t mode_of(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 07777;
  return info.st_mode & 0777;
}

// Every entry under the server folder that someone else than its owner could read or enter.
QStringList open_entries(const QString& root) {
  QStringList open;
  // The iterator below yields only what is inside the root, so the root is checked here.
  if (mode_of(root) != 0700) open << root;
  // Hidden brings in dot files and System brings in sockets, which a plain listing would leave
  // out.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // A link's own mode is normally 0777 on Linux and protects nothing, so checking it would
    // report every link.
    if (it.fileInfo().isSymLink()) continue;
    const mode_t wanted = it.fileInfo().isDir() ? 0700 : 0600;
    // The match is exact, so a stricter mode such as 0400 is reported too. The mode is printed in
    // octal: a folder left at 0755 appears as its path followed by 755.
    if (mode_of(path) != wanted) open << QStringLiteral("%1 %2").arg(path).arg(mode_of(path), 0, 8);
  }
  return open;
}

// A file that cannot be opened reads the same as an empty one.
QByteArray read_all(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(LocalServerPrivacy, FreshInstallGetsItsOwnPasswordAndNothingOpenToOthers) {
  // A password in this variable takes the place of the folder's own, as
  // PasswordFromTheEnvironmentWins shows, so it has to be out of the way.
  const ScopedEnv no_password("RIDODA_DB_PASSWORD");
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  // Capturing begins before start(), so that lines logged during the install are part of the
  // password search further down.
  dbtest::LogCapture logs("core.db_embedded");
  EmbeddedDBManager server(private_options(folder.path(), false));
  server.start();
  const QString password = server.password();

  EXPECT_EQ(password.size(), 48);
  EXPECT_NE(password, kBuiltinPassword);
  EXPECT_EQ(read_all(server.password_file()), password.toLatin1());
  EXPECT_FALSE(QFileInfo::exists(server.mariadb_dir + QStringLiteral("/init-root.sql")));
  EXPECT_EQ(open_entries(server.mariadb_dir), QStringList());

  // 1045 is the server's access-denied error. Asking for that number keeps an unreachable server
  // from passing as a refusal; nullopt stands for a login that worked.
  EXPECT_EQ(tcp_login_error(server.port, QStringLiteral("root"), kBuiltinPassword), 1045u);
  EXPECT_EQ(tcp_login_error(server.port, QStringLiteral("root"), QString()), 1045u);
  EXPECT_EQ(tcp_login_error(server.port, QStringLiteral("nobody"), QString()), 1045u);
  EXPECT_EQ(tcp_login_error(server.port, QStringLiteral("root"), password), std::nullopt);

  // The superuser cannot turn the server into a file writer or reader for this account.
  core::detail::ConnectOptions root;
  root.host = QStringLiteral("127.0.0.1");
  root.port = static_cast<unsigned int>(server.port);
  root.user = QStringLiteral("root");
  root.password = password;
  core::detail::DirectConnection connection(root);
  auto cursor = connection.cursor();
  const QString outside = folder.path() + QStringLiteral("/outfile.txt");
  for (const QString& statement : {QStringLiteral("SELECT 1 INTO OUTFILE '/tmp/ridoda-outfile-%1'").arg(getpid()),
                                   QStringLiteral("SELECT 1 INTO OUTFILE '%1'").arg(outside),
                                   QStringLiteral("SELECT LOAD_FILE('/etc/passwd') IS NULL AS refused")}) {
    // Refusal shows in two ways: error 1290, given when a server option forbids the statement, or
    // LOAD_FILE quietly yielding NULL, which makes "refused" 1.
    try {
      cursor->execute(statement);
      const auto row = cursor->fetchone();
      EXPECT_TRUE(row && row->value(QStringLiteral("refused")).toLongLong() == 1) << statement.toStdString();
    } catch (const core::DatabaseError& error) {
      EXPECT_EQ(error.server_errno(), 1290u) << error.what();
    }
  }
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/ridoda-outfile-%1").arg(getpid())));
  EXPECT_FALSE(QFileInfo::exists(outside));
  cursor->execute(QStringLiteral("SELECT @@local_infile AS l, @@secure_file_priv AS s"));
  const auto settings = cursor->fetchone();
  EXPECT_EQ(settings->value(QStringLiteral("l")).toLongLong(), 0);
  // cleanPath drops a trailing slash, so a folder the server reports with one still compares
  // equal.
  EXPECT_EQ(QDir::cleanPath(settings->value(QStringLiteral("s")).toString()), server.secure_files_dir());

  // Nowhere in sight of other accounts: the command line, the server's output, the log.
  QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(server.child_pid()));
  // An unread file would contain no password either, so failing to open it must end the test
  // before the search.
  ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
  EXPECT_FALSE(cmdline.readAll().contains(password.toLatin1()));
  EXPECT_FALSE(read_all(server.mariadb_dir + QStringLiteral("/server.err")).contains(password.toLatin1()));
  for (const QString& line : logs.all()) EXPECT_FALSE(line.contains(password)) << line.toStdString();

  // The next start reads the same password back.
  server.stop();
  // The first manager is stopped by now, since both work on the same folder and its data.
  EmbeddedDBManager again(private_options(folder.path(), false));
  again.start();
  EXPECT_EQ(again.password(), password);
  EXPECT_EQ(tcp_login_error(again.port, QStringLiteral("root"), password), std::nullopt);
  again.stop();
}

TEST(LocalServerPrivacy, FolderOnTheBuiltinPasswordMovesToARandomOneOnce) {
  const ScopedEnv no_password("RIDODA_DB_PASSWORD");
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  EmbeddedDBManager::Options options = private_options(folder.path(), true);
  // An install cut short left its root statements behind; the old version left everything open.
  const QString mariadb = folder.path() + QStringLiteral("/mariadb");
  QFile leftover(mariadb + QStringLiteral("/init-root.sql"));
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  leftover.write("UPDATE mysql.global_priv SET priv = '{}';\n");
  leftover.close();
  ::chmod(QFile::encodeName(mariadb).constData(), 0755);
  ::chmod(QFile::encodeName(mariadb + QStringLiteral("/data")).constData(), 0755);

  // Kept outside the block because the second manager is compared with it after the first one is
  // gone.
  QString password;
  {
    dbtest::LogCapture logs("core.db_embedded");
    EmbeddedDBManager server(options);
    // The change happens inside start(). Before it the manager still answers with the built-in
    // password, so a value read early is stale and password() has to be asked again.
    EXPECT_EQ(server.password(), kBuiltinPassword);
    server.start();
    password = server.password();
    EXPECT_NE(password, kBuiltinPassword);
    // Exactly one info line marks the change. The second start below expects none, which shows
    // that the rotation is not repeated.
    EXPECT_EQ(logs.infos().filter(QStringLiteral("yerlesik parolasi")).size(), 1) << logs.infos().join(u'|').toStdString();
    for (const QString& line : logs.all()) {
      EXPECT_FALSE(line.contains(password)) << line.toStdString();
      EXPECT_FALSE(line.contains(kBuiltinPassword)) << line.toStdString();
    }
    EXPECT_EQ(read_all(server.password_file()), password.toLatin1());
    EXPECT_FALSE(QFileInfo::exists(server.password_file() + QStringLiteral(".new")));
    EXPECT_FALSE(QFileInfo::exists(leftover.fileName()));
    EXPECT_EQ(open_entries(server.mariadb_dir), QStringList());
    EXPECT_EQ(tcp_login_error(server.port, QStringLiteral("root"), kBuiltinPassword), 1045u);
    EXPECT_EQ(tcp_login_error(server.port, QStringLiteral("root"), password), std::nullopt);
    server.stop();
  }
  // A new capture, so the line from the first start is not counted again.
  dbtest::LogCapture logs("core.db_embedded");
  EmbeddedDBManager again(options);
  again.start();
  EXPECT_EQ(again.password(), password);
  EXPECT_EQ(logs.infos().filter(QStringLiteral("yerlesik parolasi")).size(), 0);
  again.stop();
}

TEST(LocalServerPrivacy, RotationCutShortAfterTheServerLearnedThePendingPasswordIsFinished) {
  const ScopedEnv no_password("RIDODA_DB_PASSWORD");
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  EmbeddedDBManager::Options options = private_options(folder.path(), true);
  const QString pending = QStringLiteral("0123456789abcdef0123456789abcdef");
  // The server already has the new password; only the pending file knows it.
  localserver::give_root_password(options, kBuiltinPassword, pending, [&](EmbeddedDBManager& server) {
    core::write_private_file_atomically(server.password_file() + QStringLiteral(".new"), pending.toLatin1());
  });
  // start() has to notice that the pending password is the one that works, adopt it and store it
  // in the final file. Generating another random one would fail the comparisons below.
  EmbeddedDBManager server(options);
  server.start();
  EXPECT_EQ(server.password(), pending);
  EXPECT_EQ(read_all(server.password_file()), pending.toLatin1());
  EXPECT_EQ(tcp_login_error(server.port, QStringLiteral("root"), pending), std::nullopt);
  server.stop();
}

TEST(LocalServerPrivacy, PasswordFromTheEnvironmentWins) {
  const ScopedEnv password("RIDODA_DB_PASSWORD", kBuiltinPassword.toLatin1());
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  EmbeddedDBManager server(private_options(folder.path(), true));
  server.start();
  EXPECT_EQ(server.password(), kBuiltinPassword);
  // The variable holds the value the seeded server already uses, so the login needs no change, and
  // the absent file shows that nothing was rotated or stored.
  EXPECT_FALSE(QFileInfo::exists(server.password_file()));
  EXPECT_EQ(tcp_login_error(server.port, QStringLiteral("root"), kBuiltinPassword), std::nullopt);
  server.stop();
}

TEST(LocalServerPrivacy, SharedSocketFolderIsUsedOnlyWhenItIsOursAndClosed) {
  QTemporaryDir runtime(QStringLiteral("/tmp/ridoda-xdg-XXXXXX"));
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  const ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  // Makes the path too long for a Unix socket: 21 characters of temporary folder, a slash and 90
  // letters give 112, above Linux's limit of 108 bytes. The socket therefore has to go to the
  // runtime folder.
  const QString deep = folder.path() + u'/' + QString(90, u'k');
  struct Case {
    mode_t mode;
    bool foreign;
    bool accepted;
  };
  std::vector<Case> cases{{0755, false, false}, {0700, false, true}};
  // Only root may give a folder to another user, so the foreign-owner case is left out for
  // ordinary accounts.
  if (::geteuid() == 0) cases.push_back({0700, true, false});
  for (const Case& c : cases) {
    ::chmod(QFile::encodeName(runtime.path()).constData(), c.mode);
    // Owner and mode are set afresh on each pass, so no case inherits them from the one before.
    // The -1 leaves the group unchanged.
    if (::chown(QFile::encodeName(runtime.path()).constData(), c.foreign ? 65534 : ::geteuid(), static_cast<gid_t>(-1)) != 0)
      FAIL() << "chown";
    EmbeddedDBManager server(private_options(deep, true));
    // Without this, a socket placed elsewhere would make the cases below say nothing about the
    // runtime folder.
    ASSERT_EQ(QFileInfo(server.socket_path()).absolutePath(), runtime.path());
    if (c.accepted) {
      server.start();
      EXPECT_EQ(mode_of(server.socket_path()), 0600u);
      server.stop();
    } else {
      try {
        server.start();
        ADD_FAILURE() << "socket folder with mode " << c.mode << " taken";
      } catch (const core::RidodaError& error) {
        EXPECT_TRUE(error.qmessage().contains(QStringLiteral("soket klasoru guvenli degil"))) << error.what();
      }
      EXPECT_FALSE(server.is_running());
    }
  }
}

// Counts what the supervisor signals from its own thread.
struct Outcomes {
  explicit Outcomes(core::ServerSupervisor& supervisor) {
    // No context object: called at once on the supervisor's thread.
    QObject::connect(&supervisor, &core::ServerSupervisor::server_restarted, [this] { ++restarted; });
    QObject::connect(&supervisor, &core::ServerSupervisor::server_lost, [this] { ++lost; });
  }
  // Polls until the first signal or the deadline. The result comes from a last look at the
  // counter, so a signal arriving just as time runs out still counts. No event loop is needed,
  // because the slots run directly on the supervisor's thread.
  static bool wait(const std::atomic<int>& counter, int msecs) {
    QElapsedTimer timer;
    timer.start();
    while (counter.load() == 0 && timer.elapsed() < msecs) QThread::msleep(20);
    return counter.load() > 0;
  }
  // Atomic because the supervisor's thread increments while the test's thread reads.
  std::atomic<int> restarted{0};
  std::atomic<int> lost{0};
};

struct SupervisedServer {
  explicit SupervisedServer(const QString& base) {
    options = private_options(base, true);
    options.runner = runner;
    // The factory captures this and copies options on each call, so the struct must stay in place
    // while the adapter can still create managers. The copies share one runner, so setting its
    // broken flag reaches them all.
    adapter = std::make_shared<core::MariaDBAdapter>(QStringLiteral("Velmr"), QString(), [this] {
      return std::make_unique<EmbeddedDBManager>(options);
    });
    adapter->connect();
    adapter->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS sales_probe (id INT PRIMARY KEY)"));
  }
  // The tests declare the supervisor after this object, so it is destroyed first and is gone
  // before close() runs.
  ~SupervisedServer() { adapter->close(); }
  void kill_server() {
    const qint64 pid = adapter->embedded_db_server()->child_pid();
    // The pid is 0 when no server runs, and kill() with 0 would signal the test's own process
    // group.
    ASSERT_GT(pid, 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
  }

  std::shared_ptr<testsupport::BreakableRunner> runner = std::make_shared<testsupport::BreakableRunner>();
  EmbeddedDBManager::Options options;
  std::shared_ptr<core::MariaDBAdapter> adapter;
};

TEST(ServerSupervisor, KilledServerIsStartedAgainAndWorkGoesOn) {
  const ScopedEnv no_password("RIDODA_DB_PASSWORD");
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  SupervisedServer server(folder.path());
  // Port and pid are noted before the kill, because afterwards the adapter reports those of the
  // new process.
  const int port = server.adapter->embedded_db_server()->port;
  const qint64 first_pid = server.adapter->embedded_db_server()->child_pid();
  dbtest::LogCapture logs("core.config");
  core::ServerSupervisor supervisor(server.adapter, 50);
  // Connected before the kill, so that a quick restart cannot signal unheard.
  Outcomes seen(supervisor);
  server.kill_server();
  ASSERT_TRUE(Outcomes::wait(seen.restarted, 90000));
  EXPECT_EQ(seen.lost.load(), 0);
  EXPECT_EQ(logs.warnings().size(), 1) << logs.warnings().join(u'|').toStdString();
  EXPECT_EQ(server.adapter->embedded_db_server()->port, port);
  EXPECT_NE(server.adapter->embedded_db_server()->child_pid(), first_pid);
  // Succeeds only if the data outlived the kill, since the table was created before it; the result
  // 1 is the number of inserted rows.
  EXPECT_EQ(server.adapter->execute(QStringLiteral("INSERT INTO sales_probe VALUES (1)")), 1);
  EXPECT_EQ(server.adapter->check_server(), core::MariaDBAdapter::ServerCheck::Running);
}

TEST(ServerSupervisor, FailedRestartStopsAllWork) {
  const ScopedEnv no_password("RIDODA_DB_PASSWORD");
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  SupervisedServer server(folder.path());
  core::ServerSupervisor supervisor(server.adapter, 50);
  Outcomes seen(supervisor);
  // Set before the kill; the other way round, the supervisor could restart the server before the
  // runner breaks.
  server.runner->broken = true;
  server.kill_server();
  ASSERT_TRUE(Outcomes::wait(seen.lost, 60000));
  EXPECT_TRUE(server.adapter->server_lost());
  EXPECT_EQ(server.adapter->check_server(), core::MariaDBAdapter::ServerCheck::Lost);
  // Nothing is written, and the user is told why instead of nothing happening.
  server.runner->broken = false;
  // Tried twice, so that a first refusal which quietly reset the state would show up in the second
  // write.
  for (int i = 0; i < 2; ++i) {
    try {
      server.adapter->execute(QStringLiteral("INSERT INTO sales_probe VALUES (2)"));
      ADD_FAILURE() << "a write went through after the server was lost";
    } catch (const core::DatabaseError& error) {
      EXPECT_TRUE(error.qmessage().startsWith(QStringLiteral("Veritabanı sunucusu durdu"))) << error.what();
    }
  }
  // The refused writes must not have started a server process behind the supervisor's back.
  EXPECT_EQ(server.adapter->embedded_db_server()->child_pid(), 0);
}

}  // namespace
