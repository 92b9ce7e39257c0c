/*
 * Drives the embedded server manager in its Windows mode against a fake process runner, so
 * launches are recorded and their exact command lines can be compared while no program runs. The
 * fixture puts empty program files in a temporary bundle, which the manager is expected to copy
 * into the app folder before it installs and launches. The runner's child_running flag is shared
 * by the fake child and the TCP probe, so one assignment makes the server look up or down to both.
 * A test sets on_run before the start to play what a launched tool would do on disk.
 */
#include "core/database/db_adapters.h"
#include "core/database/db_embedded.h"
#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using core::EmbeddedDBManager;

// Changes a copy, so the caller's path keeps the forward slashes the file checks use:
// "/prog/mariadb/bin" comes back as "\prog\mariadb\bin".
QString win(const QString& path) { return QString(path).replace(u'/', u'\\'); }

// Holds no state of its own: it reads and clears a flag that the runner owns, so the runner must
// outlive the child. Terminate and kill take effect at once.
class FakeChild : public core::ChildProcess {
 public:
  explicit FakeChild(bool* running) : running_(running) {}
  qint64 pid() const override { return 4242; }
  bool is_running() override { return *running_; }
  void terminate() override { *running_ = false; }
  void kill() override { *running_ = false; }
  // Ignores the timeout and answers from the flag without blocking; a child nobody stopped looks
  // like one whose wait ran out.
  bool wait_for_finished(int) override { return !*running_; }

 private:
  bool* running_;
};

struct Call {
  QString program;
  QStringList arguments;
};

// Keeps runs, which finish before returning, apart from spawns, which leave a child behind. A run
// succeeds with exit code 0 unless the hook changes the result.
class FakeRunner : public core::ProcessRunner {
 public:
  core::ProcessResult run(const QString& program, const QStringList& arguments, const QString&, int) override {
    runs.push_back({program, arguments});
    core::ProcessResult result;
    result.started = true;
    result.exit_code = 0;
    // Called after the defaults are filled in, so the hook has the last word on the result, as
    // with exit code 3 in the failure test.
    if (on_run) on_run(program, result);
    return result;
  }
  std::unique_ptr<core::ChildProcess> spawn(const QString& program, const QStringList& arguments,
                                            const core::SpawnOptions&) override {
    spawns.push_back({program, arguments});
    // Set again at every spawn, so a start after a shutdown sees a live child. With
    // child_starts_running false, the child is already dead when the manager first looks.
    child_running = child_starts_running;
    return std::make_unique<FakeChild>(&child_running);
  }
  std::vector<Call> runs;
  std::vector<Call> spawns;
  bool child_running = false;
  bool child_starts_running = true;
  std::function<void(const QString&, core::ProcessResult&)> on_run;
};

// Creates missing parent folders too. ASSERT_TRUE needs a function returning void, and a failure
// leaves this helper, not the caller.
void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class WindowsServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    app_ = root_.path() + QStringLiteral("/app");
    bundle_ = root_.path() + QStringLiteral("/prog/mariadb");
    // No install tool is put in the bundle; the first start is still expected to launch
    // mariadb-install-db.exe, which the fake runner accepts without looking for the file.
    touch(bundle_ + QStringLiteral("/bin/mariadbd.exe"));
    touch(bundle_ + QStringLiteral("/bin/mysqladmin.exe"));
    touch(bundle_ + QStringLiteral("/bin/mariadb-admin.exe"));
    touch(bundle_ + QStringLiteral("/share/english/errmsg.sys"));
    QDir().mkpath(bundle_ + QStringLiteral("/lib/plugin"));
    runner_ = std::make_shared<FakeRunner>();
  }
  EmbeddedDBManager::Options options() {
    EmbeddedDBManager::Options o;
    o.platform = QStringLiteral("windows");
    o.base_path = app_;
    o.program_dir = root_.path() + QStringLiteral("/prog");
    o.port = 3308;
    o.user = QStringLiteral("root");
    // The space and the single quote make quoting matter: the option file must hold password="p@ss
    // w'rd" in double quotes.
    o.password = QStringLiteral("p@ss w'rd");
    o.password_given = true;
    o.runner = runner_;
    // Answers from the child's flag whatever the port, so the server accepts connections exactly
    // as long as the fake child lives.
    o.tcp_probe = [this](int) { return runner_->child_running; };
    // Takes the place of securing the root account and counts the calls, as there is no server to
    // sign in to.
    o.secure_root = [this](EmbeddedDBManager&) { ++secured_; };
    o.ready_timeout_seconds = 2;
    return o;
  }
  // Looks for the fragment "p@ss" and not the whole password, so an argument that quotes or
  // escapes the rest is caught as well.
  void expect_no_password_anywhere() {
    for (const auto* calls : {&runner_->runs, &runner_->spawns})
      for (const Call& call : *calls)
        for (const QString& arg : call.arguments) EXPECT_FALSE(arg.contains(QStringLiteral("p@ss"))) << arg.toStdString();
  }

  QTemporaryDir root_;
  QString app_;
  QString bundle_;
  std::shared_ptr<FakeRunner> runner_;
  int secured_ = 0;
};

TEST_F(WindowsServer, CandidatesInOrderWithoutDuplicates) {
  EmbeddedDBManager server(options());
  const QStringList candidates = server._iter_bundle_candidates();
  ASSERT_GE(candidates.size(), 3);
  EXPECT_EQ(candidates.first(), app_ + QStringLiteral("/mariadb"));
  EXPECT_LT(candidates.indexOf(app_ + QStringLiteral("/mariadb")), candidates.indexOf(bundle_));
  EXPECT_TRUE(candidates.contains(QDir::currentPath() + QStringLiteral("/mariadb")));
  // Windows paths that differ only in case name the same folder. Two entries such as "C:/App" and
  // "c:/app" would merge here and make the sizes differ.
  QStringList lowered;
  for (const QString& c : candidates) lowered << c.toLower();
  lowered.removeDuplicates();
  EXPECT_EQ(lowered.size(), candidates.size());
}

TEST_F(WindowsServer, FirstStartCopiesInstallsAndLaunchesWithTheExactCommandLines) {
  EmbeddedDBManager server(options());
  runner_->on_run = [&](const QString& program, core::ProcessResult&) {
    // Plays the install tool by creating the data directory's mysql folder, so that the second
    // start below finds it and launches no install.
    if (program.endsWith(QStringLiteral("install-db.exe"))) QDir().mkpath(server.data_dir + QStringLiteral("/mysql"));
    if (program.endsWith(QStringLiteral("mysqladmin.exe"))) {
      // The password travels in an owner-only option file that exists only for the run.
      QFile file(server.mariadb_dir + QStringLiteral("/admin.cnf"));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                          QFile::WriteOther | QFile::ExeOther;
      EXPECT_FALSE(file.permissions() & others);
      EXPECT_TRUE(file.permissions() & QFile::ReadOwner);
      EXPECT_TRUE(file.readAll().contains("password=\"p@ss w'rd\""));
      // Plays the shutdown itself: from here the child counts as finished and the probe fails. An
      // assertion that fails above leaves the lambda before this point, so the child would still
      // look alive.
      runner_->child_running = false;
    }
  };
  server.start();
  const QString dir = app_ + QStringLiteral("/mariadb");
  EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/bin/mariadbd.exe")));
  EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/share/english/errmsg.sys")));
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/data/mysql/../../bin/mysqld.exe")));
  ASSERT_EQ(runner_->runs.size(), 1u);
  EXPECT_EQ(runner_->runs[0].program, win(dir + QStringLiteral("/bin/mariadb-install-db.exe")));
  EXPECT_EQ(runner_->runs[0].arguments, QStringList{QStringLiteral("--datadir=") + win(dir + QStringLiteral("/data"))});
  ASSERT_EQ(runner_->spawns.size(), 1u);
  EXPECT_EQ(runner_->spawns[0].program, win(dir + QStringLiteral("/bin/mariadbd.exe")));
  // The whole list is compared, so order counts too: MariaDB accepts --no-defaults only as the
  // first option.
  EXPECT_EQ(runner_->spawns[0].arguments,
            QStringList({QStringLiteral("--no-defaults"), QStringLiteral("--console"),
                         QStringLiteral("--basedir=") + win(dir), QStringLiteral("--datadir=") + win(dir + QStringLiteral("/data")),
                         QStringLiteral("--lc-messages-dir=") + win(dir + QStringLiteral("/share")),
                         QStringLiteral("--plugin-dir=") + win(dir + QStringLiteral("/lib/plugin")),
                         QStringLiteral("--port=3308"), QStringLiteral("--bind-address=127.0.0.1"),
                         QStringLiteral("--enable-named-pipe")}));
  EXPECT_EQ(secured_, 1);
  EXPECT_TRUE(server.is_running());

  server.stop();
  ASSERT_EQ(runner_->runs.size(), 2u);
  EXPECT_EQ(runner_->runs[1].program, win(dir + QStringLiteral("/bin/mysqladmin.exe")));
  // --defaults-file must also come first. It names the option file, which keeps the password
  // itself off the command line.
  EXPECT_EQ(runner_->runs[1].arguments,
            QStringList({QStringLiteral("--defaults-file=") + win(dir + QStringLiteral("/admin.cnf")),
                         QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=3308"), QStringLiteral("shutdown")}));
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/admin.cnf")));
  EXPECT_FALSE(server.is_running());

  // Later starts find the files and the data directory in place.
  server.start();
  // Still the install and the shutdown from before: the second start adds a spawn but no run, and
  // the root account is not secured again.
  EXPECT_EQ(runner_->runs.size(), 2u);
  EXPECT_EQ(runner_->spawns.size(), 2u);
  EXPECT_EQ(secured_, 1);
  server.stop();
  expect_no_password_anywhere();
}

// Both blocks share one runner and one app folder. The first must fail before any spawn, which
// leaves the spawn list empty.
TEST_F(WindowsServer, FailuresAndTheirMessages) {
  {
    EmbeddedDBManager server(options());
    runner_->on_run = [](const QString&, core::ProcessResult& result) { result.exit_code = 3; };
    try {
      server.start();
      FAIL();
    } catch (const core::RidodaError& error) {
      EXPECT_STREQ(error.what(), "MariaDB initialize edilemedi: kurulum araci 3 cikis koduyla bitti");
    }
    EXPECT_TRUE(runner_->spawns.empty());
  }
  {
    // Replaces the hook that returned 3. The install now succeeds and leaves its folder, so the
    // start gets as far as the spawn and fails there.
    runner_->on_run = [&](const QString&, core::ProcessResult&) { QDir().mkpath(app_ + QStringLiteral("/mariadb/data/mysql")); };
    runner_->child_starts_running = false;  // the server exits at once
    EmbeddedDBManager server(options());
    try {
      server.start();
      FAIL();
    } catch (const core::DatabaseError& error) {
      EXPECT_TRUE(error.qmessage().startsWith(QStringLiteral("MariaDB baslatilamadi. Detay:\n")));
    }
    EXPECT_FALSE(server.is_running());
  }
  expect_no_password_anywhere();
}

TEST_F(WindowsServer, MissingFilesAndTheAdaptersMessage) {
  // Takes away the bundle, and the program folder set below does not exist either. The working
  // directory is a candidate too, so the test relies on no usable mariadb folder there.
  QDir(bundle_).removeRecursively();
  EmbeddedDBManager::Options o = options();
  o.program_dir = root_.path() + QStringLiteral("/empty");
  {
    EmbeddedDBManager server(o);
    try {
      server.start();
      FAIL();
    } catch (const core::RidodaError& error) {
      EXPECT_STREQ(error.what(),
                   "Gomulu MariaDB runtime dosyalari eksik. Derleme ciktisinin yaninda 'mariadb' klasoru "
                   "bulunmali (bin/lib/share alt klasorleri ile birlikte).");
    }
  }
  int built = 0;
  core::MariaDBAdapter adapter(QStringLiteral("Velmr"), root_.path(), [&] {
    ++built;
    return std::make_unique<EmbeddedDBManager>(o);
  });
  // The second attempt shows that a failed connect leaves no half-started server behind: the
  // factory is called again, so built reaches 2.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      adapter.connect();
      FAIL();
    } catch (const core::RidodaError& error) {
      EXPECT_TRUE(error.qmessage().startsWith(QStringLiteral("Gomulu MariaDB baslatilamadi. ") + app_ +
                                              QStringLiteral("/mariadb klasorunu kontrol edin.")))
          << error.what();
    }
    EXPECT_FALSE(adapter.embedded_started());
    EXPECT_FALSE(adapter.is_connected());
  }
  EXPECT_EQ(built, 2);
  adapter.close();
  EXPECT_EQ(adapter.embedded_db_server(), nullptr);
}

// Stopping before a start, even twice, must not launch the admin tool, so no run is recorded.
TEST_F(WindowsServer, StopWithoutChildDoesNothing) {
  EmbeddedDBManager server(options());
  server.stop();
  server.stop();
  EXPECT_TRUE(runner_->runs.empty());
}

}  // namespace
