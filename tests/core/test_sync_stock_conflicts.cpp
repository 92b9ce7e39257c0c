// Two installations selling from one coin row before they meet, each on its own database with
// its own worker (B also on a server of its own), through the stand-in: every sale stands, and
// both end at what the sales leave, with every sale's rows once on both, also when B's connection
// or its server dies during the push or the pull, or a reply is lost after the cloud stored the
// change; sales that together take a position below zero stand, with one notice naming it.

#include "stock_sync_fixture.h"

#include "core/database/commit_notifier.h"
#include "core/database/db_embedded.h"
#include "core/database/server_supervisor.h"
#include "core/errors.h"
#include "support/test_database.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>

namespace {

using stocksync::StockConflicts;

// The events of a transaction that changes a stock row share one UUID, those queued before its
// first stock change included, with no mark its writer must remember; the events of any other
// transaction, and events written outside one, keep one each.
TEST_F(StockConflicts, TheEventsOfATransactionThatMovesStockShareItsUuid) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  struct Case {
    const char* name;
    bool in_transaction;
    QStringList tables;
    qsizetype uuids;
  };
  for (const Case& c : {Case{"stock only", true, {"stock_items", "stock_items", "stock_items"}, 1},
                        Case{"ledger, stock, sale", true, {"customer_history_events", "stock_items", "sales"}, 1},
                        Case{"no stock", true, {"customer_history_events", "sales", "sales"}, 3},
                        Case{"outside a transaction", false, {"stock_items", "stock_items", "stock_items"}, 3}}) {
    SCOPED_TRACE(c.name);
    db_a().execute_non_query("DELETE FROM local_sync_queue");
    const auto queue = [&](core::Cursor* cur) {
      for (const QString& table : c.tables)
        core::db::queue_row_sync_event(db_a(), table, profile, "UPDATE", core::new_uuid(), std::nullopt, std::nullopt,
                                       cur);
    };
    if (c.in_transaction) db_a().transaction_scope([&](core::Cursor& cur) { queue(&cur); });
    else queue(nullptr);
    QSet<QString> out;
    for (const auto& row : db_a().fetch_all("SELECT transaction_uuid FROM local_sync_queue"))
      out.insert(row.value("transaction_uuid").toString());
    EXPECT_EQ(out.size(), c.uuids);
  }
}

// Both sell before they meet; then B is a change behind (A sold again, B has not pulled it) when
// both sell once more. Either side may push first.
TEST_F(StockConflicts, SalesFromOneRowBeforeTheyMeetAllStand) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  QStringList sold{sell(A, 3), sell(B, 4)};
  A.worker->push_to_vps();
  B.worker->push_to_vps();
  EXPECT_EQ(quantity(db_b()), 396.0);  // until B pulls the cloud's count
  settle();
  expect_equal_at(393.0, sold);

  sold << sell(A, 2);
  A.worker->push_to_vps();
  sold << sell(B, 5) << sell(A, 1);
  B.worker->push_to_vps();
  A.worker->push_to_vps();
  settle();
  expect_equal_at(393.0 - 2 - 5 - 1, sold);
  EXPECT_TRUE(testsupport::conflict_notices(db_a()).isEmpty());
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

// A pull that gets no answer, or a reply cut midway, lands nothing; the next one lands the cloud's
// count.
TEST_F(StockConflicts, APullWithoutAWholeAnswerLandsNothingAndTheNextOneLandsTheCount) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  QStringList sold;
  double expected = 400;
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "502");
    sold << sell(A, 3) << sell(B, 4);
    A.worker->push_to_vps();
    B.worker->push_to_vps();
    if (cut) standin.set_sync_faults(cloud_standin::SyncFaults{.cut_pull_replies = 1});
    else standin.queue_reply("/api/sync/pull/index.php", cloud_standin::CannedReply{502, {}, "Bad Gateway", {}});
    B.worker->pull_from_vps();
    EXPECT_EQ(standin.sync_faults().cut_pull_replies, 0);
    EXPECT_EQ(quantity(db_b()), expected - 4);
    EXPECT_EQ(testsupport::count_of(db_b(), "local_sync_queue"), 0);
    expected -= 7;
    settle();
    expect_equal_at(expected, sold);
  }
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

// The connection of B's push or pull dies before its commit, or its commit's answer is lost.
TEST_F(StockConflicts, ALostConnectionDuringThePushOrThePullStillEndsEqual) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  QStringList sold;
  double expected = 400;
  for (const bool on_commit_answer : {false, true}) {
    for (const bool during_push : {true, false}) {
      SCOPED_TRACE(testing::Message() << on_commit_answer << during_push);
      sold << sell(A, 3) << sell(B, 4);
      expected -= 7;
      A.worker->push_to_vps();
      std::atomic<bool> armed{true};
      db_b().set_commit_probe_for_tests([&](bool committed, unsigned long connection_id) {
        if (committed != on_commit_answer || !armed.exchange(false)) return;
        if (committed)
          throw core::CommitOutcomeUnknownError(QStringLiteral("2013 (HY000): Lost connection to server during query"),
                                                2013);
        testsupport::run_admin_statement(QStringLiteral("KILL %1").arg(connection_id));
      });
      try {
        if (during_push) B.worker->push_to_vps();
        else B.worker->pull_from_vps();
      } catch (const std::exception&) {
        // the pass fails; the next one goes on from what was committed
      }
      db_b().set_commit_probe_for_tests({});
      EXPECT_FALSE(armed);
      settle();
      expect_equal_at(expected, sold);
    }
  }
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

// The cloud's row holds 5 coins when B, still seeing 400, sells 6; or B's sale of coins and bars
// meets bars A sold all of. Every sale stands whole on both, the position reads what the postings
// leave, and each installation is told once which position to count.
TEST_F(StockConflicts, SalesTogetherBeyondTheCountStandWithOneNoticeNamingThePosition) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QStringList sold{sell(A, 395), sell(A, 0, 10)};
  A.worker->push_to_vps();
  const QStringList on_b{sell(B, 6), sell(B, 3, 2)};
  B.worker->push_to_vps();
  settle();
  expect_equal_at(400.0 - 395 - 6 - 3, sold + on_b);
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    EXPECT_EQ(quantity(*db, bars), -2.0);
    const QStringList told = testsupport::conflict_notices(*db);
    ASSERT_EQ(told.size(), 2) << told.join(" | ").toStdString();
    EXPECT_TRUE(told.filter("Çeyrek").size() == 1 && told.filter("Çeyrek").front().contains("şu an -4."))
        << told.join(" | ").toStdString();
    EXPECT_TRUE(told.filter("Gram Külçe").size() == 1 && told.filter("Gram Külçe").front().contains("şu an -2."))
        << told.join(" | ").toStdString();
  }
  settle();
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) EXPECT_EQ(testsupport::conflict_notices(*db).size(), 2);
}

// A moves 2 coins out of the row and back while B sells 3: the cloud counts each change once in
// its order, so no change passes for being made on a count that only looks current.
TEST_F(StockConflicts, AChangeTakenBackOnOneSideLetsNoStaleCountThrough) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  change(A, -2);
  change(A, 2);
  const QStringList sold{sell(B, 3)};
  A.worker->push_to_vps();
  B.worker->push_to_vps();
  settle();
  expect_equal_at(397.0, sold);
  EXPECT_TRUE(testsupport::conflict_notices(db_a()).isEmpty());
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

// An older cost row of 3 coins and a newer one of 397 in the depot; each side sells 2 from the
// older one, as the counter takes stock. What the older row cannot carry comes from the newer one.
TEST_F(StockConflicts, WhatACostRowCannotCarryComesFromTheDepotsNextRow) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString older = core::new_uuid(), newer = core::new_uuid();
  add_row(A, older, "Yarım", 3, 900, "2026-01-05 10:00:00");
  add_row(A, newer, "Yarım", 397, 950, "2026-06-05 10:00:00");
  settle();
  ASSERT_EQ(quantity(db_b(), newer), 397.0);
  const QStringList sold{sell(A, 2, 0, older), sell(B, 2, 0, older)};
  A.worker->push_to_vps();
  B.worker->push_to_vps();
  settle();
  expect_equal_at(400.0, sold);
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    EXPECT_EQ(quantity(*db, older), 0.0);
    EXPECT_EQ(quantity(*db, newer), 396.0);
  }
  EXPECT_TRUE(testsupport::conflict_notices(db_a()).isEmpty());
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

// B was away while A wrote 600 changes before its sale: B's pull goes on until the cloud says no
// more remain, and both sales stand.
TEST_F(StockConflicts, ASaleBehindABacklogOfSixHundredChangesStands) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  other_lines = 600;
  A.db->transaction_scope([&](core::Cursor& cur) {
    for (int i = 0; i < other_lines; ++i)
      A.ledger->add_item(core::db::CustomerHistoryEvent{.person_full_name = QStringLiteral("Ayşe Kaya"),
                                                       .event_date = QStringLiteral("2026-12-30T09:00:00"),
                                                       .event_type = QStringLiteral("Not"),
                                                       .description = QString::number(i)},
                         &cur);
  });
  QStringList sold{sell(A, 1)};
  while (testsupport::count_of(db_a(), "local_sync_queue") > 0) A.worker->push_to_vps();
  sold << sell(B, 4);
  standin.set_sync_faults(cloud_standin::SyncFaults{.pull_event_cap = 100});
  B.worker->push_to_vps();
  B.worker->pull_from_vps();
  EXPECT_EQ(quantity(db_b()), 395.0);
  settle();
  expect_equal_at(395.0, sold);
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

// A removes a ledger line for good; B removes it too, and both hold the same rows.
TEST_F(StockConflicts, ARemovedRowEndsAlikeOnBoth) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString sale = sell(A, 1);
  settle();
  ASSERT_EQ(testsupport::count_of(db_b(), "customer_history_events WHERE related_id = %s", {sale}), 1);
  db_a().transaction_scope([&](core::Cursor& cur) {
    const auto line = db_a().fetch_one("SELECT id FROM customer_history_events WHERE related_id = %s", {sale});
    const QString id = line->value("id").toString();
    const auto before = core::db::fetch_row_snapshot_by_id(db_a(), "customer_history_events", id, profile, &cur);
    cur.execute("DELETE FROM customer_history_events WHERE id = %s", {id});
    core::db::queue_row_sync_event(db_a(), "customer_history_events", profile, "DELETE", id, before, std::nullopt, &cur);
  });
  settle();
  EXPECT_EQ(rows(db_a()), rows(db_b()));
  EXPECT_EQ(testsupport::count_of(db_b(), "customer_history_events"), 0);
}

// B on a database server of its own, watched as the program watches it; the server is killed
// at the first or the second commit of B's push (it pulls the cloud's row, then applies its sale
// again) or at the commit of its pull, comes back, and the next passes go on.
class StockConflictsOwnServer : public StockConflicts {
 protected:
  std::shared_ptr<core::BaseDBAdapter> make_adapter(const QString& name) override {
    if (adapters_made_++ == 0) return StockConflicts::make_adapter(name);
    core::EmbeddedDBManager::Options options = testsupport::seeded_server_options(folder_.path());
    // What was committed before the kill must survive it, as in the program.
    options.extra_server_arguments.removeAll(QStringLiteral("--innodb-flush-log-at-trx-commit=0"));
    own_ = std::make_shared<core::MariaDBAdapter>(name, QString(), [options] {
      return std::make_unique<core::EmbeddedDBManager>(options);
    });
    return own_;
  }
  void TearDown() override {
    supervisor_.reset();
    StockConflicts::TearDown();
  }
  void watch() { supervisor_ = std::make_unique<core::ServerSupervisor>(own_, 50); }
  qint64 server_pid() const { return own_->embedded_db_server()->child_pid(); }
  bool server_answers() {
    try {
      return db_b().fetch_one("SELECT 1 AS one").has_value();
    } catch (const std::exception&) {
      return false;
    }
  }

  int adapters_made_ = 0;
  QTemporaryDir folder_{QStringLiteral("/tmp/ridoda-ls-XXXXXX")};
  std::shared_ptr<core::MariaDBAdapter> own_;
  std::unique_ptr<core::ServerSupervisor> supervisor_;
};

TEST_F(StockConflictsOwnServer, AServerKilledDuringThePushOrThePullStillEndsEqual) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  ASSERT_TRUE(own_);
  watch();
  QStringList sold;
  double expected = 400;
  for (const bool during_push : {true, false}) {
    for (int nth = 1; nth <= (during_push ? 2 : 1); ++nth) {
      SCOPED_TRACE(testing::Message() << (during_push ? "push " : "pull ") << nth);
      sold << sell(A, 3) << sell(B, 4);
      expected -= 7;
      A.worker->push_to_vps();
      std::atomic<int> commits{0};
      std::atomic<bool> killed{false};
      const qint64 pid = server_pid();
      db_b().set_commit_probe_for_tests([&](bool committed, unsigned long) {
        if (committed || ++commits != nth || killed.exchange(true)) return;
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        (void)synctest::eventually([&] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }, std::chrono::seconds(30));
      });
      try {
        if (during_push) B.worker->push_to_vps();
        else B.worker->pull_from_vps();
      } catch (const std::exception&) {
        // the pass fails; the next one goes on from what was committed
      }
      db_b().set_commit_probe_for_tests({});
      ASSERT_TRUE(killed);
      ASSERT_TRUE(synctest::eventually([&] { return server_answers(); }, std::chrono::seconds(90)));
      settle();
      expect_equal_at(expected, sold);
    }
  }
  settle();
  expect_equal_at(expected, sold);
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

// A change the cloud stored is counted once, whatever B loses on the way: the reply of its push,
// or its server between the cloud's answer and the settle of its queue row. B's pull of that pass
// waits, and every later sale of the row stands.
TEST_F(StockConflictsOwnServer, AChangeTheCloudStoredIsCountedOnceWhateverIsLost) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  ASSERT_TRUE(own_);
  watch();
  QStringList sold;
  double expected = 400;
  enum class Loss { Reply, ServerAfterTheAnswer, ServerAtTheSettlesCommit };
  // The sale queues its ledger line, its stock change and its sale row: the settle of each.
  for (const auto& [loss, nth] : {std::pair{Loss::Reply, 2}, std::pair{Loss::ServerAfterTheAnswer, 2},
                                  std::pair{Loss::ServerAtTheSettlesCommit, 1},
                                  std::pair{Loss::ServerAtTheSettlesCommit, 2},
                                  std::pair{Loss::ServerAtTheSettlesCommit, 3}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(loss) << " at " << nth);
    sold << sell(B, 1);
    std::atomic<bool> armed{loss != Loss::Reply};
    std::atomic<int> seen{0};
    const qint64 pid = server_pid();
    const auto kill_server = [pid] {
      ::kill(static_cast<pid_t>(pid), SIGKILL);
      (void)synctest::eventually([&] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }, std::chrono::seconds(30));
    };
    if (loss == Loss::ServerAfterTheAnswer)
      B.worker->_at_pass_point_for_tests = [&, kill_server](core::SyncWorker::PassPoint point) {
        if (point == core::SyncWorker::PassPoint::PushAnswered && ++seen == nth && armed.exchange(false))
          kill_server();
      };
    if (loss == Loss::ServerAtTheSettlesCommit)
      db_b().set_commit_probe_for_tests([&, kill_server](bool committed, unsigned long) {
        if (!committed && ++seen == nth && armed.exchange(false)) kill_server();
      });
    if (loss == Loss::Reply)
      standin.set_sync_faults(cloud_standin::SyncFaults{.lost_push_replies = 1, .answered_before_loss = nth - 1});
    try {
      B.worker->push_to_vps();
    } catch (const std::exception&) {
      // the settle failed with the server
    }
    db_b().set_commit_probe_for_tests({});
    B.worker->_at_pass_point_for_tests = {};
    EXPECT_EQ(standin.sync_faults().lost_push_replies, 0);
    EXPECT_FALSE(armed);
    sold << sell(A, 2);
    A.worker->push_to_vps();
    ASSERT_TRUE(synctest::eventually([&] { return server_answers(); }, std::chrono::seconds(90)));
    B.worker->pull_from_vps();
    // B's own sale alone while the outcome is unknown, the cloud's count once a retried settle
    // went through; never A's sale on top of a count that holds B's twice.
    EXPECT_TRUE(quantity(db_b()) == expected - 1 || quantity(db_b()) == expected - 3) << quantity(db_b());
    expected -= 3;
    settle();
    expect_equal_at(expected, sold);
    sold << sell(A, 1) << sell(B, 2);
    expected -= 3;
    settle();
    expect_equal_at(expected, sold);
  }
  EXPECT_TRUE(testsupport::conflict_notices(db_a()).isEmpty());
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

}  // namespace
