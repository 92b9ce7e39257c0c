#include "core/config.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "support/held_answer.h"

#include "scoped_home.h"
#include "test_db_log_capture.h"
#include "test_sync_worker_fixture.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <mutex>

using cloud_standin::CannedReply;
using synctest::json;
using synctest::ScriptedWorker;
using namespace std::chrono_literals;

namespace {

const char* kThreadPush = "/api/sync/push/index.php";
const char* kPull = "/api/sync/pull/index.php";

class SyncWorkerThreadTest : public ::testing::Test {
 protected:
  void TearDown() override { core::TenantManager().clear_account_record(); }

  synctest::StandinScope scope;
  cloud_standin::CloudStandin& standin = scope.standin;
  core::MySQLAdapter adapter{QVariantMap{}, QStringLiteral("unused")};
};

// What the steps of a scripted worker saw, read from the test's thread.
struct Seen {
  std::mutex mutex;
  std::vector<json> replies;
  std::atomic<int> reconciles{0}, pushes{0}, pulls{0};

  void add(const json& reply) {
    const std::lock_guard lock(mutex);
    replies.push_back(reply);
  }
  std::vector<json> all() {
    const std::lock_guard lock(mutex);
    return replies;
  }
};

json post(ScriptedWorker& w, const QString& url) {
  return w._post_json(url, {{QStringLiteral("profile_id"), w.profile_id}}, w._auth_headers());
}

}  // namespace

TEST_F(SyncWorkerThreadTest, ConstructorRules) {
  struct Case {
    QVariant poll, timeout;
    int poll_seconds, timeout_seconds;
  };
  const Case cases[] = {
      {0, 0, 10, 8},       {QVariant(), QVariant(), 10, 8}, {-3, 1, 1, 2},        {2.7, 30, 2, 30},
      {0.4, 2.9, 1, 2},    {QStringLiteral("5"), QStringLiteral(" 12 "), 5, 12},  {QStringLiteral(""), -7, 10, 2},
  };
  for (const Case& c : cases) {
    const core::SyncWorker w(adapter, QStringLiteral("p-1"), nullptr, c.poll, c.timeout);
    EXPECT_EQ(w.poll_interval_seconds, c.poll_seconds) << c.poll.toString().toStdString();
    EXPECT_EQ(w.request_timeout_seconds, c.timeout_seconds) << c.timeout.toString().toStdString();
  }
  const core::SyncWorker defaults(adapter, QString());
  EXPECT_EQ(defaults.profile_id, QString());
  EXPECT_TRUE(defaults.profile_id.isEmpty());
  EXPECT_EQ(defaults.poll_interval_seconds, 10);
  EXPECT_EQ(defaults.request_timeout_seconds, 8);
  EXPECT_EQ(defaults._reconcile_interval_seconds, 60);
  EXPECT_EQ(defaults._last_reconcile_monotonic, 0.0);
  EXPECT_EQ(core::SyncWorker::PUSH_ENDPOINT(), QString::fromStdString(standin.base_url() + kThreadPush));
  EXPECT_EQ(core::SyncWorker::PULL_ENDPOINT(), QString::fromStdString(standin.base_url() + kPull));

  EXPECT_THROW(core::SyncWorker(adapter, QStringLiteral("p"), nullptr, QStringLiteral("sık")), core::ValidationError);
  EXPECT_THROW(core::SyncWorker(adapter, QStringLiteral("p"), nullptr, 10, QStringLiteral("2.5")), core::ValidationError);
  EXPECT_TRUE(standin.received().empty());
}

TEST_F(SyncWorkerThreadTest, AThrowingStepIsLoggedAndThePassGoesOn) {
  dbtest::LogCapture log("core.config");
  Seen seen;
  ScriptedWorker w(adapter, QStringLiteral("p-1"), nullptr, 1);
  w.on_reconcile = [&](ScriptedWorker&) {
    ++seen.reconciles;
    throw core::RidodaError(QStringLiteral("katalog okunamadı"));
  };
  w.on_push = [&](ScriptedWorker&) {
    ++seen.pushes;
    throw core::DatabaseError(QStringLiteral("kuyruk okunamadı"));
  };
  w.on_pull = [&](ScriptedWorker&) {
    ++seen.pulls;
    throw std::runtime_error("pull broke");
  };
  w.start();
  // A second pass starts after the pause: the loop outlived three failures.
  ASSERT_TRUE(synctest::eventually([&] { return seen.pulls >= 2; }, 60s));
  w.requestInterruption();
  ASSERT_TRUE(w.wait(60000));

  const QStringList errors = log.errors();
  ASSERT_GE(errors.size(), 6);
  EXPECT_EQ(errors.mid(0, 3), (QStringList{QStringLiteral("SyncWorker profile reconciliation failed: katalog okunamadı"),
                                           QStringLiteral("SyncWorker push failed: kuyruk okunamadı"),
                                           QStringLiteral("SyncWorker pull failed: pull broke")}));
  EXPECT_EQ(errors.mid(3, 3), errors.mid(0, 3));
  EXPECT_GE(seen.reconciles, 2);
  EXPECT_GE(seen.pushes, 2);
}

TEST_F(SyncWorkerThreadTest, AStopDuringThePauseSendsNothingMore) {
  synctest::sign_in(standin);
  Seen seen;
  ScriptedWorker w(adapter, QStringLiteral("p-1"), nullptr, 600);  // a pause of ten minutes
  w.on_reconcile = [&](ScriptedWorker&) { ++seen.reconciles; };
  w.on_push = [&](ScriptedWorker& self) { seen.add(post(self, core::SyncWorker::PUSH_ENDPOINT())); };
  w.on_pull = [&](ScriptedWorker& self) {
    seen.add(post(self, core::SyncWorker::PULL_ENDPOINT()));
    ++seen.pulls;
  };
  w.start();
  ASSERT_TRUE(synctest::eventually([&] { return seen.pulls == 1; }));
  std::this_thread::sleep_for(300ms);
  w.requestInterruption();
  // Generous, and far inside the pause: a worker that slept through it would not be done.
  ASSERT_TRUE(w.wait(120000));

  EXPECT_EQ(seen.reconciles, 1);
  EXPECT_EQ(standin.received(kThreadPush).size(), 1u);
  EXPECT_EQ(standin.received(kPull).size(), 1u);
  const auto replies = seen.all();
  ASSERT_EQ(replies.size(), 2u);
  // The real endpoints answered: the profile is not in the cloud catalogue yet.
  EXPECT_EQ(replies[0], (json{{"status", "deferred"}, {"code", "PROFILE_NOT_READY"}, {"http_status", 200}}));
  EXPECT_EQ(replies[1]["status"], "ok");
  EXPECT_EQ(replies[1]["profile_missing"], true);
}

TEST_F(SyncWorkerThreadTest, AStopAbandonsAHeldPull) {
  synctest::sign_in(standin);
  testsupport::HeldAnswer answer;
  standin.queue_reply(kPull, CannedReply{200, {}, R"({"status": "ok", "events": []})", 0s, answer.until()});
  Seen seen;
  // A request time-out beyond the hold: only the stop can end the pull.
  ScriptedWorker w(adapter, QStringLiteral("p-1"), nullptr, 10, 600);
  w.on_pull = [&](ScriptedWorker& self) { seen.add(post(self, core::SyncWorker::PULL_ENDPOINT())); };
  w.start();
  ASSERT_TRUE(synctest::eventually([&] { return standin.received(kPull).size() == 1; }));
  w.requestInterruption();
  ASSERT_TRUE(w.wait(150000));
  EXPECT_FALSE(answer.let_go_by_limit());
  const auto replies = seen.all();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["code"], "NETWORK_ERROR");
}

TEST_F(SyncWorkerThreadTest, APushInFlightRunsToItsReplyAndNothingStartsAfterTheStop) {
  synctest::sign_in(standin);
  struct Case {
    CannedReply first;
    std::string follow_up;  // where the call would have gone next
    json push_reply;
  };
  const Case cases[] = {
      {CannedReply{200, {}, R"({"status": "ok"})", 800ms}, "", json{{"status", "ok"}, {"http_status", 200}}},
      {CannedReply{302, {{"Location", "/api/sync/push/"}}, "", 800ms}, "/api/sync/push/", json()},
      {CannedReply{405, {}, "", 800ms}, std::string(kThreadPush) + "/", json()},
  };
  for (const Case& c : cases) {
    standin.queue_reply(kThreadPush, c.first);
    Seen seen;
    ScriptedWorker w(adapter, QStringLiteral("p-1"));
    w.on_push = [&](ScriptedWorker& self) { seen.add(post(self, core::SyncWorker::PUSH_ENDPOINT())); };
    w.on_pull = [&](ScriptedWorker& self) { seen.add(post(self, core::SyncWorker::PULL_ENDPOINT())); };
    const std::size_t pushes_before = standin.received(kThreadPush).size();
    w.start();
    ASSERT_TRUE(synctest::eventually([&] { return standin.received(kThreadPush).size() == pushes_before + 1; }));
    w.requestInterruption();
    ASSERT_TRUE(w.wait(10000));

    const auto replies = seen.all();
    ASSERT_EQ(replies.size(), 2u) << c.first.status;
    if (c.push_reply.is_null()) {
      EXPECT_EQ(replies[0]["code"], "NETWORK_ERROR") << c.first.status;
      EXPECT_TRUE(standin.received(c.follow_up).empty()) << c.first.status;
    } else {
      EXPECT_EQ(replies[0], c.push_reply);
    }
    EXPECT_EQ(replies[1]["code"], "NETWORK_ERROR");
    EXPECT_EQ(replies[1]["message"], "Sync worker is stopping; request not sent.");
    EXPECT_TRUE(standin.received(kPull).empty());
  }
}

TEST_F(SyncWorkerThreadTest, AppLogHoldsNoToken) {
  ScopedHome home;
  core::initialize_config();
  const QString log_dir = home.path() + QStringLiteral("/Documents/ReridarOduLogs");
  ASSERT_TRUE(QDir().mkpath(log_dir));
  core::reopen_log_file();

  const QString token = synctest::sign_in(standin);
  ASSERT_FALSE(token.isEmpty());
  cloud_standin::CloudStandin other{cloud_standin::StandinSettings{}};
  other.start();
  standin.queue_reply(kThreadPush, CannedReply{502, {}, "<html>upstream down</html>", {}});
  standin.queue_reply(kThreadPush, CannedReply{302, {{"Location", other.base_url() + kThreadPush}}, "", {}});

  Seen seen;
  ScriptedWorker w(adapter, QStringLiteral("p-1"), nullptr, 1);
  // Log the replies as the push and pull do, and fail one step with a reply in its message.
  w.on_push = [&](ScriptedWorker& self) {
    for (int i = 0; i < 2; ++i) {
      const json reply = post(self, core::SyncWorker::PUSH_ENDPOINT());
      qCWarning(lc_config).noquote() << "Sync push ertelendi: " << core::json::value_text(reply);
    }
  };
  w.on_pull = [&](ScriptedWorker& self) {
    const json reply = post(self, core::SyncWorker::PULL_ENDPOINT());
    ++seen.pulls;
    throw core::RidodaError(QStringLiteral("unexpected pull reply ") + core::json::value_text(reply));
  };
  w.start();
  ASSERT_TRUE(synctest::eventually([&] { return seen.pulls >= 1; }));
  w.requestInterruption();
  ASSERT_TRUE(w.wait(60000));

  QFile file(core::log_file_path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("HTTP_502")));
  EXPECT_TRUE(text.contains(QStringLiteral("another origin")));
  EXPECT_TRUE(text.contains(QStringLiteral("SyncWorker pull failed: unexpected pull reply")));
  EXPECT_FALSE(text.contains(token));
  EXPECT_TRUE(other.received().empty());

  QDir(log_dir).removeRecursively();
  core::reopen_log_file();
}
