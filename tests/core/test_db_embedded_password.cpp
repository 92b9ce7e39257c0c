// A server folder on the built-in superuser password gets one of its own at start. A start that
// cannot make the change says why and goes on with the old one; a later start that makes it,
// also the supervisor's restart, hands the new one to every connection of the adapter.

#include "core/database/db_adapters.h"
#include "core/database/db_connector.h"
#include "core/database/db_embedded.h"
#include "core/database/server_supervisor.h"
#include "core/errors.h"
#include "local_server_root.h"
#include "scoped_env.h"
#include "support/test_database.h"
#include "test_db_log_capture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

using core::EmbeddedDBManager;
using core::MariaDBAdapter;

const QString kBuiltinPassword = QStringLiteral("qzvx");
const QString kServerUp = QStringLiteral("MariaDB basariyla ayaga kalkti");
const QString kNotReplaced = QStringLiteral("yerlesik parolasi degistirilemedi");
const QString kReplaced = QStringLiteral("yerlesik parolasi bu kuruluma ozel");

// Runs each action once, on the thread that logs, when a line holding its text is logged; every
// line also goes on to the handler installed before (a LogCapture).
class OnLogLine {
 public:
  using Actions = std::vector<std::pair<QString, std::function<void()>>>;
  explicit OnLogLine(Actions actions) : actions_(std::move(actions)) {
    instance() = this;
    previous_ = qInstallMessageHandler(&OnLogLine::handle);
  }
  ~OnLogLine() {
    qInstallMessageHandler(previous_);
    instance() = nullptr;
  }
  OnLogLine(const OnLogLine&) = delete;
  OnLogLine& operator=(const OnLogLine&) = delete;

 private:
  static OnLogLine*& instance() {
    static OnLogLine* current = nullptr;
    return current;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    OnLogLine* self = instance();
    if (!self) return;
    if (self->previous_) self->previous_(type, context, message);
    std::function<void()> action;
    {
      const std::lock_guard lock(self->mutex_);
      for (auto it = self->actions_.begin(); it != self->actions_.end(); ++it) {
        if (!message.contains(it->first)) continue;
        action = std::move(it->second);
        self->actions_.erase(it);
        break;
      }
    }
    if (action) action();
  }

  std::mutex mutex_;
  Actions actions_;
  QtMessageHandler previous_ = nullptr;
};

// Ways a server that has just come up fails a sign-in over its socket.
enum class Breakage { SocketMovedAway, ServerStalled };

const char* name_of(Breakage breakage) {
  return breakage == Breakage::SocketMovedAway ? "socket moved away" : "server stalled";
}

// Breaks the socket sign-in once the server says it is up; mends it once the start gave up on
// the new password. `server` is read when the server is up.
OnLogLine::Actions break_sign_in_until_given_up(Breakage breakage, EmbeddedDBManager* const& server) {
  if (breakage == Breakage::SocketMovedAway) {
    const auto away = [&server] { return server->socket_path() + QStringLiteral(".away"); };
    return {{kServerUp, [&server, away] { QFile::rename(server->socket_path(), away()); }},
            {kNotReplaced, [&server, away] { QFile::rename(away(), server->socket_path()); }}};
  }
  // Stopped, the server still takes connections into its socket's queue but answers none.
  return {{kServerUp, [&server] { ::kill(static_cast<pid_t>(server->child_pid()), SIGSTOP); }},
          {kNotReplaced, [&server] { ::kill(static_cast<pid_t>(server->child_pid()), SIGCONT); }}};
}

std::optional<unsigned int> tcp_login_error(int port, const QString& password) {
  return localserver::tcp_login_error(port, QStringLiteral("root"), password);
}

QByteArray read_all(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void expect_no_secret(const QStringList& lines, const QStringList& secrets) {
  for (const QString& line : lines)
    for (const QString& secret : secrets) EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

TEST(LocalServerPassword, FailedFirstReplacementIsLoggedAndTheSupervisedRestartSignsInWithTheNewPassword) {
  const ScopedEnv no_password("RIDODA_DB_PASSWORD");
  for (const Breakage breakage : {Breakage::SocketMovedAway, Breakage::ServerStalled}) {
    SCOPED_TRACE(name_of(breakage));
    QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
    EmbeddedDBManager::Options options = testsupport::seeded_server_options(folder.path());
    options.password_timeout_seconds = 1;
    EmbeddedDBManager* server = nullptr;
    auto adapter = std::make_shared<MariaDBAdapter>(QStringLiteral("Velmr"), QString(), [&] {
      auto made = std::make_unique<EmbeddedDBManager>(options);
      server = made.get();
      return made;
    });
    dbtest::LogCapture logs("core.db_embedded");
    {
      OnLogLine broken(break_sign_in_until_given_up(breakage, server));
      adapter->connect();
    }
    ASSERT_NE(server, nullptr);
    // The first start kept the built-in password, said why, and the program works on it.
    const QStringList failed = logs.warnings().filter(kNotReplaced);
    ASSERT_EQ(failed.size(), 1) << logs.warnings().join(u'|').toStdString();
    EXPECT_TRUE(failed.first().contains(QStringLiteral("yanit vermedi"))) << failed.first().toStdString();
    EXPECT_EQ(server->password(), kBuiltinPassword);
    EXPECT_FALSE(QFileInfo::exists(server->password_file()));
    adapter->execute(QStringLiteral("CREATE TABLE sales_probe (id INT PRIMARY KEY)"));
    EXPECT_EQ(adapter->execute(QStringLiteral("INSERT INTO sales_probe VALUES (1)")), 1);

    // The killed server comes back through the supervisor, now on a password of its own.
    std::atomic<int> restarted{0};
    std::atomic<int> lost{0};
    {
      core::ServerSupervisor supervisor(adapter, 50);
      QObject::connect(&supervisor, &core::ServerSupervisor::server_restarted, [&] { ++restarted; });
      QObject::connect(&supervisor, &core::ServerSupervisor::server_lost, [&] { ++lost; });
      ::kill(static_cast<pid_t>(server->child_pid()), SIGKILL);
      QElapsedTimer timer;
      timer.start();
      while (restarted == 0 && lost == 0 && timer.elapsed() < 90000) QThread::msleep(20);
    }
    ASSERT_EQ(restarted.load(), 1);
    EXPECT_EQ(lost.load(), 0);
    const QString password = server->password();
    EXPECT_NE(password, kBuiltinPassword);
    EXPECT_EQ(read_all(server->password_file()), password.toLatin1());
    EXPECT_EQ(logs.infos().filter(kReplaced).size(), 1) << logs.infos().join(u'|').toStdString();
    EXPECT_EQ(adapter->db_config().value(QStringLiteral("password")).toString(), password);
    EXPECT_EQ(adapter->execute(QStringLiteral("INSERT INTO sales_probe VALUES (2)")), 1);
    EXPECT_TRUE(adapter->fetch_one(QStringLiteral("SELECT id FROM sales_probe WHERE id = 2")));
    EXPECT_EQ(tcp_login_error(server->port, kBuiltinPassword), 1045u);
    expect_no_secret(logs.all(), {password, kBuiltinPassword});
    adapter->close();
  }
}

TEST(LocalServerPassword, SignInThatFailsWhileTheServerComesUpIsTriedAgain) {
  const ScopedEnv no_password("RIDODA_DB_PASSWORD");
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  EmbeddedDBManager server(testsupport::seeded_server_options(folder.path()));
  const QString away = server.socket_path() + QStringLiteral(".away");
  std::thread back;
  dbtest::LogCapture logs("core.db_embedded");
  {
    OnLogLine broken({{kServerUp, [&] {
                         QFile::rename(server.socket_path(), away);
                         // Back long before the start stops asking.
                         back = std::thread([&] {
                           QThread::msleep(300);
                           QFile::rename(away, server.socket_path());
                         });
                       }}});
    server.start();
  }
  ASSERT_TRUE(back.joinable());
  back.join();
  EXPECT_EQ(logs.warnings().filter(kNotReplaced), QStringList());
  EXPECT_EQ(logs.infos().filter(kReplaced).size(), 1) << logs.infos().join(u'|').toStdString();
  const QString password = server.password();
  EXPECT_NE(password, kBuiltinPassword);
  EXPECT_EQ(read_all(server.password_file()), password.toLatin1());
  EXPECT_EQ(tcp_login_error(server.port, password), std::nullopt);
  EXPECT_EQ(tcp_login_error(server.port, kBuiltinPassword), 1045u);
  expect_no_secret(logs.all(), {password, kBuiltinPassword});
  server.stop();
}

TEST(LocalServerPassword, ServerThatRefusesTheBuiltinPasswordIsAskedOnceAndTheLogSaysWhy) {
  const ScopedEnv no_password("RIDODA_DB_PASSWORD");
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  const EmbeddedDBManager::Options options = testsupport::seeded_server_options(folder.path());
  const QString unknown = QStringLiteral("0123456789abcdef0123456789abcdef");
  // Someone gave the server another password, kept nowhere the program looks.
  localserver::give_root_password(options, kBuiltinPassword, unknown);
  dbtest::LogCapture logs("core.db_embedded");
  EmbeddedDBManager server(options);
  server.start();
  EXPECT_TRUE(server.is_running());
  EXPECT_EQ(server.password(), kBuiltinPassword);
  EXPECT_FALSE(QFileInfo::exists(server.password_file()));
  EXPECT_FALSE(QFileInfo::exists(server.password_file() + QStringLiteral(".new")));
  const QStringList failed = logs.warnings().filter(kNotReplaced);
  ASSERT_EQ(failed.size(), 1) << logs.warnings().join(u'|').toStdString();
  EXPECT_TRUE(failed.first().contains(QStringLiteral("kabul etmedi"))) << failed.first().toStdString();
  EXPECT_TRUE(failed.first().contains(QStringLiteral("1045"))) << failed.first().toStdString();
  expect_no_secret(logs.all(), {unknown, kBuiltinPassword});
  // A refusal is final: one refused sign-in, no second try.
  core::detail::ConnectOptions root;
  root.unix_socket = server.socket_path();
  root.user = QStringLiteral("root");
  root.password = unknown;
  core::detail::DirectConnection connection(root);
  auto cursor = connection.cursor();
  cursor->execute(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Access_denied_errors'"));
  EXPECT_EQ(cursor->fetchone()->value(QStringLiteral("Value")).toLongLong(), 1);
  server.stop();
}

}  // namespace
