// Cancelling what another thread reads: the statement running on the server ends with an error,
// later statements of the watched thread are refused before they are sent, and the connections
// go on serving everyone else.

#include "core/database/db_adapters.h"
#include "core/errors.h"
#include "support/test_database.h"

#include <QTest>
#include <gtest/gtest.h>
#include <mysqld_error.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// Minutes of work for the server: a sum over ten billion joined rows, as a balance sums a ledger.
const QString kLongRead = QStringLiteral(
    "SELECT SUM(a.seq + b.seq) AS total FROM seq_1_to_100000 AS a, seq_1_to_100000 AS b WHERE a.seq <> b.seq");

class QueryCancelTest : public testsupport::DatabaseTest {
 protected:
  // Whether the long read is on the server now.
  bool long_read_running() { return long_reads(QString()) > 0; }
  // Whether it is past opening its tables, reading rows: a kill while the server still opens the
  // sequence tables ends it with a discovery error instead of an interruption.
  bool long_read_executing() { return long_reads(QStringLiteral(" AND STATE = 'Sending data'")) > 0; }
  qint64 long_reads(const QString& condition) {
    const auto row = db().fetch_one(
        QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE INFO LIKE %s") + condition,
        {QStringLiteral("SELECT SUM(a.seq + b.seq) AS total%")});
    return row ? row->value(QStringLiteral("n")).toLongLong() : 0;
  }
  // Every pooled connection answers, several times over.
  void expect_pool_serves() {
    for (int i = 0; i < 20; ++i) {
      const auto row = db().fetch_one(QStringLiteral("SELECT %s AS v"), {i});
      ASSERT_TRUE(row);
      EXPECT_EQ(row->value(QStringLiteral("v")).toLongLong(), i);
    }
  }
};

// The error number a statement of `block` failed with, or nothing when none failed.
template <class F>
std::optional<unsigned int> failure_of(F&& block) {
  try {
    block();
  } catch (const core::DatabaseError& e) {
    return e.server_errno();
  }
  return std::nullopt;
}

TEST_F(QueryCancelTest, RunningReadEndsAndLaterStatementsAreRefused) {
  core::QueryCancel cancel(db());
  std::atomic<bool> done{false};
  std::optional<unsigned int> running_failure, later_failure;
  std::thread reader([&] {
    const core::QueryCancel::Scope watch(cancel);
    running_failure = failure_of([&] { db().fetch_all(kLongRead); });
    later_failure = failure_of([&] { db().fetch_one(QStringLiteral("SELECT 1")); });
    done = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return long_read_executing(); }, 60000));
  cancel.cancel();
  const bool ended = QTest::qWaitFor([&] { return done.load(); }, 60000);
  reader.join();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(cancel.cancelled());
  EXPECT_EQ(running_failure, std::optional<unsigned int>(ER_QUERY_INTERRUPTED));
  EXPECT_EQ(later_failure, std::optional<unsigned int>(ER_QUERY_INTERRUPTED));
  EXPECT_FALSE(long_read_running());
  expect_pool_serves();
}

// A cancel with no statement running kills nothing on the server; only the watched thread's next
// statement is refused, and other threads and unwatched statements run as before.
TEST_F(QueryCancelTest, CancelBetweenStatementsRefusesOnlyTheWatchedThread) {
  core::QueryCancel cancel(db());
  std::optional<unsigned int> before, after, unwatched;
  {
    const core::QueryCancel::Scope watch(cancel);
    before = failure_of([&] { db().fetch_one(QStringLiteral("SELECT 1")); });
    std::thread other([&] { cancel.cancel(); });
    other.join();
    after = failure_of([&] { db().fetch_one(QStringLiteral("SELECT 1")); });
  }
  unwatched = failure_of([&] { db().fetch_one(QStringLiteral("SELECT 1")); });
  EXPECT_EQ(before, std::nullopt);
  EXPECT_EQ(after, std::optional<unsigned int>(ER_QUERY_INTERRUPTED));
  EXPECT_EQ(unwatched, std::nullopt);
  expect_pool_serves();
}

// A statement that ended just before the kill reached the server leaves no kill behind for the
// connection's next user: many short statements, each cancelled as it may be ending.
TEST_F(QueryCancelTest, KillsThatCameLateReachNoLaterStatement) {
  for (int round = 0; round < 30; ++round) {
    core::QueryCancel cancel(db());
    std::atomic<bool> go{false};
    std::thread reader([&] {
      const core::QueryCancel::Scope watch(cancel);
      go = true;
      for (int i = 0; i < 50 && !cancel.cancelled(); ++i) {
        try {
          db().fetch_one(QStringLiteral("SELECT SLEEP(0.001)"));
        } catch (const core::DatabaseError&) {
        }
      }
    });
    while (!go) std::this_thread::yield();
    cancel.cancel();
    reader.join();
    expect_pool_serves();
  }
}

}  // namespace
