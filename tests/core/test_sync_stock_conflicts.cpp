// Two installations selling from one coin row before they meet, each on its own database with
// its own worker (B also on a server of its own), through the stand-in: both end at what every
// sale that stands leaves, with every sale's rows once on both, also when B's connection or its
// server dies during the push or the pull; a sale the cloud's row cannot carry is undone whole on
// its installation, with one notice.

#include "profile_sync_cloud_fixture.h"

#include "core/database/commit_notifier.h"
#include "core/database/db_embedded.h"
#include "core/database/server_supervisor.h"
#include "core/errors.h"
#include "core/ids.h"
#include "core/records/base_manager.h"
#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "core/sync/sync_worker.h"
#include "support/test_database.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <tuple>
#include <utility>

namespace {

class StockConflicts : public profiletest::ProfileSyncCloud {
 protected:
  struct Side {
    core::BaseDBAdapter* db = nullptr;
    std::unique_ptr<core::db::DataManager> data;
    std::unique_ptr<core::db::BaseManager<core::db::CustomerHistoryEvent>> ledger;
    std::unique_ptr<core::SyncWorker> worker;
  };

  void TearDown() override {
    for (Side* side : {&A, &B}) {
      side->worker.reset();
      side->ledger.reset();
      side->data.reset();
    }
    ProfileSyncCloud::TearDown();
  }

  void load(Side& side, core::BaseDBAdapter& db) {
    side.db = &db;
    side.data = std::make_unique<core::db::DataManager>(db, QStringLiteral("Merkez"));
    side.ledger = std::make_unique<core::db::BaseManager<core::db::CustomerHistoryEvent>>(
        *side.data, QStringLiteral("customer_history_events"));
    side.worker = std::make_unique<core::SyncWorker>(db, profile, nullptr, 1, 8);
  }

  // A opens the shop with 400 coins in one row; B gets the profile and the row.
  void open_shop() {
    profile = a().create_local_profile(QStringLiteral("Merkez")).value("id").toString();
    load(A, db_a());
    db_a().transaction_scope([&](core::Cursor& cur) {
      for (const auto& [id, name, held] : {std::tuple{coins, "Çeyrek", 400}, std::tuple{bars, "Gram Külçe", 10}}) {
        cur.execute("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                    "purchase_price_base, unique_barcode) VALUES (%s, %s, %s, 'Ziynet', %s, %s, 1000, '')",
                    {id, profile, depot, QString::fromUtf8(name), held});
        core::db::queue_row_sync_event(db_a(), "stock_items", profile, "ADD", id, std::nullopt,
                                       core::db::fetch_row_snapshot_by_id(db_a(), "stock_items", id, profile, &cur),
                                       &cur);
      }
    });
    A.worker->_run_profile_reconciliation_if_due(true);
    B.worker.reset();
    B.worker = std::make_unique<core::SyncWorker>(db_b(), profile, nullptr, 1, 8);
    B.worker->_run_profile_reconciliation_if_due(true);
    ASSERT_EQ(names(db_b()), QStringList{"Merkez"});
    load(B, db_b());
    settle();
    ASSERT_EQ(quantity(db_b()), 400.0);
  }

  // A counter sale as the posting writes it, in one transaction: its ledger line, the coins out of
  // the row, then the sale.
  QString sell(Side& side, int coins_sold, int bars_sold = 0) {
    const QString sale_id = core::new_uuid();
    side.db->transaction_scope([&](core::Cursor& cur) {
      core::ChangedTables::as_one_operation(cur);
      core::db::CustomerHistoryEvent line{.person_full_name = QStringLiteral("Ayşe Kaya"),
                                          .event_date = QStringLiteral("2026-12-30T10:00:00"),
                                          .event_type = QStringLiteral("Ziynet Satis (POS)"),
                                          .description = QStringLiteral("Çeyrek"),
                                          .related_id = sale_id};
      side.ledger->add_item(line, &cur);
      for (const auto& [row, sold] : {std::pair{coins, coins_sold}, std::pair{bars, bars_sold}}) {
        if (sold == 0) continue;
        const auto before = core::db::fetch_row_snapshot_by_id(*side.db, "stock_items", row, profile, &cur);
        cur.execute("UPDATE stock_items SET quantity = quantity - %s WHERE id = %s", {sold, row});
        core::db::queue_row_sync_event(*side.db, "stock_items", profile, "UPDATE", row, before,
                                       core::db::fetch_row_snapshot_by_id(*side.db, "stock_items", row, profile, &cur),
                                       &cur);
      }
      cur.execute("INSERT INTO sales (id, profile_id, sale_date, customer_full_name, products_json, total_amount, "
                  "currency, payment_method_summary) VALUES (%s, %s, '2026-12-30', 'Ayşe Kaya', '[]', %s, 'TRY', 'Ana Kasa')",
                  {sale_id, profile, 100 * coins_sold});
      core::db::queue_row_sync_event(*side.db, "sales", profile, "ADD", sale_id, std::nullopt,
                                     core::db::fetch_row_snapshot_by_id(*side.db, "sales", sale_id, profile, &cur), &cur);
    });
    return sale_id;
  }

  void settle() {
    for (int round = 0; round < 3; ++round) {
      A.worker->push_to_vps();
      B.worker->push_to_vps();
      A.worker->pull_from_vps();
      B.worker->pull_from_vps();
    }
  }

  double quantity(core::BaseDBAdapter& db, const QString& row_id = QString()) {
    const auto row = db.fetch_one("SELECT quantity FROM stock_items WHERE id = %s", {row_id.isEmpty() ? coins : row_id});
    return row ? row->value("quantity").toDouble() : -1;
  }
  static qint64 count(core::BaseDBAdapter& db, const QString& sql, const core::Params& params = {}) {
    return db.fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql, params)->value("n").toLongLong();
  }
  // The rows both installations must agree on, stamps included; the write order is each
  // installation's own numbering.
  static QStringList rows(core::BaseDBAdapter& db) {
    QStringList out;
    for (const char* table : {"stock_items", "sales", "customer_history_events"})
      for (core::Row row : db.fetch_all(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(table)))) {
        row.remove(QString::fromLatin1(core::db::ENTRY_ORDER_COLUMN));
        out << QString::fromLatin1(table) + QStringLiteral(": ") + core::db::SyncJSONEncoder::dumps_q(row);
      }
    return out;
  }
  static QStringList notices(core::BaseDBAdapter& db) {
    QStringList out;
    for (const auto& row : db.fetch_all("SELECT message FROM conflict_logs ORDER BY id")) out << row.value("message").toString();
    return out;
  }
  // Both at `expected` coins with every sale's rows once, nothing left to send, no notice.
  void expect_equal_at(double expected, const QStringList& sale_ids) {
    EXPECT_EQ(rows(db_a()), rows(db_b()));
    for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
      EXPECT_EQ(quantity(*db), expected);
      EXPECT_EQ(count(*db, "local_sync_queue"), 0);
      EXPECT_EQ(count(*db, "sales"), sale_ids.size());
      EXPECT_EQ(count(*db, "customer_history_events"), sale_ids.size());
      for (const QString& id : sale_ids) EXPECT_EQ(count(*db, "sales WHERE id = %s", {id}), 1) << id.toStdString();
    }
  }

  QString profile;
  const QString coins = core::new_uuid();
  const QString bars = core::new_uuid();
  const QString depot = core::new_uuid();
  Side A, B;
};

// The events of a transaction marked as one operation share one UUID; any other transaction's
// events keep one each.
TEST_F(StockConflicts, TheEventsOfOneOperationShareItsUuid) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const auto uuids = [&](bool one_operation) {
    db_a().execute_non_query("DELETE FROM local_sync_queue");
    db_a().transaction_scope([&](core::Cursor& cur) {
      if (one_operation) core::ChangedTables::as_one_operation(cur);
      for (int i = 0; i < 3; ++i)
        core::db::queue_row_sync_event(db_a(), "stock_items", profile, "UPDATE", coins, std::nullopt, std::nullopt, &cur);
    });
    QSet<QString> out;
    for (const auto& row : db_a().fetch_all("SELECT transaction_uuid FROM local_sync_queue"))
      out.insert(row.value("transaction_uuid").toString());
    return out.size();
  };
  EXPECT_EQ(uuids(true), 1);
  EXPECT_EQ(uuids(false), 3);
}

// Both sell before they meet; then B is a change behind (A sold again, B has not pulled it) when
// both sell once more. Either side may push first.
TEST_F(StockConflicts, SalesFromOneRowBeforeTheyMeetAllStand) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  QStringList sold{sell(A, 3), sell(B, 4)};
  A.worker->push_to_vps();
  B.worker->push_to_vps();
  EXPECT_EQ(quantity(db_b()), 393.0);
  settle();
  expect_equal_at(393.0, sold);

  sold << sell(A, 2);
  A.worker->push_to_vps();
  sold << sell(B, 5) << sell(A, 1);
  B.worker->push_to_vps();
  A.worker->push_to_vps();
  settle();
  expect_equal_at(393.0 - 2 - 5 - 1, sold);
  EXPECT_TRUE(notices(db_a()).isEmpty());
  EXPECT_TRUE(notices(db_b()).isEmpty());
}

// The pull that should bring the cloud's row gets no answer: the refused sale waits in the queue
// as it is, and goes once a pull has brought the row.
TEST_F(StockConflicts, ARefusedSaleWaitsForAPullThatBringsTheCloudsRow) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QStringList sold{sell(A, 3), sell(B, 4)};
  A.worker->push_to_vps();
  standin.queue_reply("/api/sync/pull/index.php", cloud_standin::CannedReply{502, {}, "Bad Gateway", {}});
  B.worker->push_to_vps();
  EXPECT_EQ(quantity(db_b()), 396.0);
  EXPECT_EQ(count(db_b(), "local_sync_queue"), 3);
  EXPECT_TRUE(notices(db_b()).isEmpty());
  settle();
  expect_equal_at(393.0, sold);
  EXPECT_TRUE(notices(db_b()).isEmpty());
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
  EXPECT_TRUE(notices(db_b()).isEmpty());
}

// The cloud's row holds 5 coins when B, still seeing 400, sells 6: B's sale cannot stand there
// and goes whole on B (its ledger line, the coins, the sale), with one notice; A's sales stand.
TEST_F(StockConflicts, ASaleTheCloudsRowCannotCarryIsUndoneWhole) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString on_a = sell(A, 395);
  A.worker->push_to_vps();
  const QString on_b = sell(B, 6);
  B.worker->push_to_vps();
  EXPECT_EQ(quantity(db_b()), 5.0);
  EXPECT_EQ(count(db_b(), "sales WHERE id = %s", {on_b}), 0);
  EXPECT_EQ(count(db_b(), "customer_history_events WHERE related_id = %s", {on_b}), 0);
  const QStringList told = notices(db_b());
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told.front().startsWith("DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!\n")) << told.front().toStdString();
  EXPECT_TRUE(told.front().contains("işlemin bütün kayıtları geri alındı (3 kayıt)")) << told.front().toStdString();
  settle();
  expect_equal_at(5.0, {on_a});
  EXPECT_EQ(count(db_a(), "sales WHERE id = %s", {on_b}), 0);
  EXPECT_TRUE(notices(db_a()).isEmpty());
  EXPECT_EQ(notices(db_b()), told);
}

// B's sale takes coins and bars in one operation; its coins reach the cloud, then its bars are
// refused where A has sold them all: the sale goes whole on B, and its coins are given back on
// both installations.
TEST_F(StockConflicts, AnOperationUndoneAfterPartOfItReachedTheCloudIsUndoneOnBoth) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString on_a = sell(A, 0, 10);
  A.worker->push_to_vps();
  const QString on_b = sell(B, 3, 2);
  B.worker->push_to_vps();
  ASSERT_EQ(notices(db_b()).size(), 1);
  EXPECT_TRUE(notices(db_b()).front().contains("işlemin bütün kayıtları geri alındı (4 kayıt)"))
      << notices(db_b()).front().toStdString();
  settle();
  expect_equal_at(400.0, {on_a});
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) EXPECT_EQ(quantity(*db, bars), 0.0);
  EXPECT_EQ(count(db_a(), "sales WHERE id = %s", {on_b}), 0);
  EXPECT_TRUE(notices(db_a()).isEmpty());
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
  EXPECT_TRUE(notices(db_b()).isEmpty());
}

}  // namespace
