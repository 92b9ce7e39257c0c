// An operation (the events of one transaction) travels whole: the cloud keeps a sale's events out
// of every pull until all of them have arrived, and a pull lands an operation in one transaction,
// whatever cuts the push or the pull. What the cloud takes from a depot's next rows to cover a
// sale reaches every till, the one that made the sale included, and a till far behind catches up
// to the books while the others go on selling.

#include "stock_sync_fixture.h"

#include "core/errors.h"
#include "support/test_database.h"

#include <atomic>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

class SyncOperations : public stocksync::StockConflicts {
 protected:
  void TearDown() override {
    C.worker.reset();
    C.ledger.reset();
    C.data.reset();
    if (c_db_) {
      c_db_->close();
      c_db_.reset();
      testsupport::drop_database(c_name_);
    }
    StockConflicts::TearDown();
  }

  core::BaseDBAdapter& db_c() {
    if (!c_db_) {
      c_name_ = testsupport::unique_database_name();
      c_db_ = make_adapter(c_name_);
      c_db_->connect();
    }
    return *c_db_;
  }
  // A third till gets the shop as it stands.
  void open_third_till() {
    C.worker = std::make_unique<core::SyncWorker>(db_c(), profile, nullptr, 1, 8);
    C.worker->_run_profile_reconciliation_if_due(true);
    load(C, db_c());
    C.worker->pull_from_vps();
    ASSERT_EQ(quantity(db_c()), quantity(db_a()));
  }

  // The sale taken back from the customer's statement with the till ticked, in one transaction:
  // its ledger line, its sale and its money go (those this till holds), its coins come back.
  void take_back(Side& side, const QString& sale_id, int coins_sold, const QString& coin_row) {
    side.db->transaction_scope([&](core::Cursor& cur) {
      const auto before = core::db::fetch_row_snapshot_by_id(*side.db, "stock_items", coin_row, profile, &cur);
      cur.execute("UPDATE stock_items SET quantity = quantity + %s WHERE id = %s", {coins_sold, coin_row});
      core::db::queue_row_sync_event(
          *side.db, "stock_items", profile, "UPDATE", coin_row, before,
          core::db::fetch_row_snapshot_by_id(*side.db, "stock_items", coin_row, profile, &cur), &cur);
      for (const auto& [table, key] : {std::pair{"customer_history_events", "related_id"}, std::pair{"sales", "id"},
                                       std::pair{"financial_transactions", "related_record_id"}}) {
        cur.execute(QStringLiteral("SELECT id FROM %1 WHERE %2 = %s").arg(QLatin1String(table), QLatin1String(key)),
                    {sale_id});
        for (const core::Row& row : cur.fetchall()) {
          const QString id = row.value("id").toString();
          const auto gone = core::db::fetch_row_snapshot_by_id(*side.db, table, id, profile, &cur);
          cur.execute(QStringLiteral("DELETE FROM %1 WHERE id = %s").arg(QLatin1String(table)), {id});
          core::db::queue_row_sync_event(*side.db, table, profile, "DELETE", id, gone, std::nullopt, &cur);
        }
      }
    });
  }
  // How many of the sale's rows (ledger line, sale, money) the till holds.
  static qint64 rows_of_sale(core::BaseDBAdapter& db, const QString& sale_id) {
    return testsupport::count_of(db, "customer_history_events WHERE related_id = %s", {sale_id}) +
           testsupport::count_of(db, "sales WHERE id = %s", {sale_id}) +
           testsupport::count_of(db, "financial_transactions WHERE related_record_id = %s", {sale_id});
  }
  void add_lines(Side& side, int lines) {
    other_lines += lines;
    for (int i = 0; i < lines; ++i)
      side.ledger->add_item(core::db::CustomerHistoryEvent{.person_full_name = QStringLiteral("Ayşe Kaya"),
                                                          .event_date = QStringLiteral("2026-12-30T09:00:00"),
                                                          .event_type = QStringLiteral("Not"),
                                                          .description = QString::number(i)});
  }
  void settle_three() {
    for (int round = 0; round < 4; ++round) {
      for (Side* side : {&A, &B, &C}) side->worker->push_to_vps();
      for (Side* side : {&A, &B, &C}) side->worker->pull_from_vps();
    }
  }
  static void run(const std::function<void()>& step) {
    try {
      step();
    } catch (const std::exception&) {
      // the pass fails; the next one goes on from what was committed
    }
  }

  // A change of the coins row by `by` as an operation of its own, the row stamped `stamp` (its own
  // stamp kept when empty).
  void change_stamped(Side& side, int by, const QString& stamp) {
    side.db->transaction_scope([&](core::Cursor& cur) {
      const auto before = core::db::fetch_row_snapshot_by_id(*side.db, "stock_items", coins, profile, &cur);
      if (stamp.isEmpty())
        cur.execute("UPDATE stock_items SET quantity = quantity + %s, updated_at = updated_at WHERE id = %s",
                    {by, coins});
      else
        cur.execute("UPDATE stock_items SET quantity = quantity + %s, updated_at = %s WHERE id = %s",
                    {by, stamp, coins});
      core::db::queue_row_sync_event(*side.db, "stock_items", profile, "UPDATE", coins, before,
                                     core::db::fetch_row_snapshot_by_id(*side.db, "stock_items", coins, profile, &cur),
                                     &cur);
    });
  }

  Side C;
  std::shared_ptr<core::BaseDBAdapter> c_db_;
  QString c_name_;
};

// A's push of a sale (its ledger line, its coins, the sale, the money) is cut after some of its
// requests: a lost reply, the cloud going down, the till's connection dying at the settle's commit.
// B's pull meanwhile holds none of the sale; once A has sent the rest B holds all of it, takes it
// back on its statement with the till ticked, and both end with no row of it and the coins back.
TEST_F(SyncOperations, ASaleCutMidPushReachesTheOtherTillWholeOrNotAtAll) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  enum class Cut { LostReply, CloudDown, SettleCommitLost };
  struct Case {
    const char* name;
    Cut cut;
    int after;  // requests answered before the cut
  };
  for (const Case& c : {Case{"reply lost, first", Cut::LostReply, 0}, Case{"reply lost, third", Cut::LostReply, 2},
                        Case{"cloud down after one", Cut::CloudDown, 1}, Case{"cloud down after three", Cut::CloudDown, 3},
                        Case{"settle lost, first", Cut::SettleCommitLost, 1},
                        Case{"settle lost, second", Cut::SettleCommitLost, 2}}) {
    SCOPED_TRACE(c.name);
    const QString sale = sell(A, 3);
    std::atomic<int> seen{0};
    if (c.cut == Cut::LostReply)
      standin.set_sync_faults(cloud_standin::SyncFaults{.lost_push_replies = 1, .answered_before_loss = c.after});
    if (c.cut == Cut::CloudDown)
      A.worker->_at_pass_point_for_tests = [&](core::SyncWorker::PassPoint point) {
        if (point == core::SyncWorker::PassPoint::PushAnswered && ++seen == c.after)
          standin.queue_reply("/api/sync/push/index.php", cloud_standin::CannedReply{503, {}, "Service Unavailable", {}});
      };
    if (c.cut == Cut::SettleCommitLost)
      db_a().set_commit_probe_for_tests([&](bool committed, unsigned long) {
        if (committed && ++seen == c.after)
          throw core::CommitOutcomeUnknownError(QStringLiteral("2013 (HY000): Lost connection to server during query"),
                                                2013);
      });
    run([&] { A.worker->push_to_vps(); });
    db_a().set_commit_probe_for_tests({});
    A.worker->_at_pass_point_for_tests = {};
    ASSERT_GT(testsupport::count_of(db_a(), "local_sync_queue"), 0);
    B.worker->push_to_vps();
    B.worker->pull_from_vps();
    // An operation's rows are settled once all its requests are answered: a settle cut short
    // leaves the sale whole at the cloud.
    const bool sent_whole = c.cut == Cut::SettleCommitLost;
    EXPECT_EQ(rows_of_sale(db_b(), sale), sent_whole ? 3 : 0);
    EXPECT_EQ(quantity(db_b()), sent_whole ? 397.0 : 400.0);

    settle();
    expect_equal_at(397.0, {sale});
    take_back(B, sale, 3, coins);
    settle();
    expect_equal_at(400.0, {});
    EXPECT_EQ(rows_of_sale(db_a(), sale), 0);
  }
  EXPECT_TRUE(testsupport::conflict_notices(db_a()).isEmpty());
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

// The cloud's replies hold one event each, and B's pass fails after its first reply: the sale
// came whole in that reply. Behind 249 other changes, a failure at the second commit of B's pull
// leaves the sale whole or absent, never its first rows alone.
TEST_F(SyncOperations, APullNeverSplitsAnOperationBetweenRepliesOrBatches) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  standin.set_sync_faults(cloud_standin::SyncFaults{.pull_event_cap = 1});
  QStringList sold{sell(A, 3)};
  A.worker->push_to_vps();
  int replies = 0;
  B.worker->_at_pass_point_for_tests = [&](core::SyncWorker::PassPoint point) {
    if (point == core::SyncWorker::PassPoint::PullReceived && ++replies == 2) throw std::runtime_error("cut");
  };
  run([&] { B.worker->pull_from_vps(); });
  B.worker->_at_pass_point_for_tests = {};
  EXPECT_EQ(rows_of_sale(db_b(), sold.back()), 3);
  EXPECT_EQ(quantity(db_b()), 397.0);
  standin.set_sync_faults(cloud_standin::SyncFaults{});
  settle();
  expect_equal_at(397.0, sold);

  add_lines(A, 249);
  sold << sell(A, 2);
  while (testsupport::count_of(db_a(), "local_sync_queue") > 0) A.worker->push_to_vps();
  int commits = 0;
  db_b().set_commit_probe_for_tests([&](bool committed, unsigned long connection_id) {
    if (!committed && ++commits == 2) testsupport::run_admin_statement(QStringLiteral("KILL %1").arg(connection_id));
  });
  run([&] { B.worker->pull_from_vps(); });
  db_b().set_commit_probe_for_tests({});
  const qint64 held = rows_of_sale(db_b(), sold.back());
  EXPECT_TRUE(held == 0 || held == 3) << held;
  EXPECT_EQ(quantity(db_b()), held == 0 ? 397.0 : 395.0);
  settle();
  expect_equal_at(395.0, sold);
}

// A reply that ends inside an operation, saying more events remain, lands the events before that
// operation only; the operation lands whole from the next reply.
TEST_F(SyncOperations, AReplyEndingInsideAnOperationLandsItFromTheNextReply) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const qint64 from = cursor_of(db_b(), profile);
  const auto line = [&](qint64 id, const char* uuid, const char* text) {
    const std::string line_id = core::new_uuid().toStdString();
    return Json{{"id", from + id},
                {"table_name", "customer_history_events"},
                {"action_type", "ADD"},
                {"record_id", line_id},
                {"transaction_uuid", uuid},
                {"profile_id", profile.toStdString()},
                {"payload_json",
                 Json{{"after", Json{{"id", line_id},
                                     {"profile_id", profile.toStdString()},
                                     {"person_full_name", "Ayşe Kaya"},
                                     {"event_date", "2026-12-30T09:00:00"},
                                     {"event_type", "Not"},
                                     {"description", text}}}}}};
  };
  const char* alone = "0b7c6b44-52a8-4c8f-9b1e-6f1d2a000001";
  const char* sale = "0b7c6b44-52a8-4c8f-9b1e-6f1d2a000002";
  const Json first{{"status", "ok"},
                   {"events", Json::array({line(1, alone, "tek"), line(2, sale, "satış 1")})},
                   {"more_events", true}};
  const Json second{{"status", "ok"},
                    {"events", Json::array({line(2, sale, "satış 1"), line(3, sale, "satış 2")})},
                    {"more_events", false}};
  queue("/api/sync/pull/index.php", 200, first.dump());
  queue("/api/sync/pull/index.php", 200, second.dump());
  QStringList seen;
  B.worker->_at_pass_point_for_tests = [&](core::SyncWorker::PassPoint point) {
    if (point != core::SyncWorker::PassPoint::PullReceived) return;
    QStringList held;
    for (const auto& row : db_b().fetch_all("SELECT description FROM customer_history_events ORDER BY description"))
      held << row.value("description").toString();
    seen << held.join(QLatin1Char(','));
  };
  B.worker->pull_from_vps();
  B.worker->_at_pass_point_for_tests = {};
  EXPECT_EQ(seen, (QStringList{QString(), QStringLiteral("tek")}));
  EXPECT_EQ(testsupport::count_of(db_b(), "customer_history_events"), 3);
  EXPECT_EQ(cursor_of(db_b(), profile), from + 3);
}

// An older cost row of 3 coins and a newer one of 397; B sells 1 from the older one, and A sells 3
// from it while it still holds 3 here. A pulls B's sale before its own has gone: in the same pass
// as its push, or because its sale waits behind 250 other changes. What the cloud takes from the
// newer row reaches A too: both end at 0 and 396.
TEST_F(SyncOperations, WhatTheCloudCoveredFromTheNextRowReachesTheTillThatSold) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  QStringList sold;
  for (const int lines_before : {0, 250}) {
    SCOPED_TRACE(lines_before);
    const QString older = core::new_uuid(), newer = core::new_uuid();
    const char* coin = lines_before == 0 ? "Yarım" : "Tam";
    add_row(A, older, coin, 3, 900, "2026-01-05 10:00:00");
    add_row(A, newer, coin, 397, 950, "2026-06-05 10:00:00");
    settle();
    sold << sell(B, 1, 0, older);
    B.worker->push_to_vps();
    A.worker->push_to_vps();
    add_lines(A, lines_before);
    sold << sell(A, 3, 0, older);
    if (lines_before > 0) A.worker->push_to_vps();
    A.worker->pull_from_vps();
    ASSERT_EQ(quantity(db_a(), older), -1.0);  // the cloud's 2, less the sale still queued here
    settle();
    expect_equal_at(400.0, sold);
    for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
      EXPECT_EQ(quantity(*db, older), 0.0);
      EXPECT_EQ(quantity(*db, newer), 396.0);
    }
  }
  EXPECT_TRUE(testsupport::conflict_notices(db_a()).isEmpty());
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

// A third till was away while it sold 120 coins one sale at a time, the last three from the older
// cost row the other two sold out meanwhile: 480 changes to send in batches of 200, so it pulls
// their sales of that row while its own still wait, and the cloud covers its three from the newer
// row. The cloud's replies hold 100 events and the other two go on selling between its passes. All
// three end at the books' count in both rows, with every sale once and no notice.
TEST_F(SyncOperations, ATillFarBehindCatchesUpWhileTheOthersSell) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString older = core::new_uuid(), newer = core::new_uuid();
  add_row(A, older, "Yarım", 3, 900, "2026-01-05 10:00:00");
  add_row(A, newer, "Yarım", 397, 950, "2026-06-05 10:00:00");
  settle();
  ASSERT_NO_FATAL_FAILURE(open_third_till());
  QStringList sold;
  for (int i = 0; i < 120; ++i) sold << sell(C, 1, 0, i >= 117 ? older : newer);
  sold << sell(A, 2, 0, older) << sell(B, 1, 0, older);
  settle();
  standin.set_sync_faults(cloud_standin::SyncFaults{.pull_event_cap = 100});
  int others = 3;
  for (int pass = 0; pass < 12; ++pass) {
    C.worker->push_to_vps();
    C.worker->pull_from_vps();
    sold << sell(pass % 2 == 0 ? A : B, 1, 0, newer);
    ++others;
    for (Side* side : {&A, &B}) side->worker->push_to_vps();
    for (Side* side : {&A, &B}) side->worker->pull_from_vps();
  }
  settle_three();
  const double left = 400.0 - 120 - others;
  EXPECT_EQ(rows(db_a()), rows(db_b()));
  EXPECT_EQ(rows(db_a()), rows(db_c()));
  for (core::BaseDBAdapter* db : {&db_a(), &db_b(), &db_c()}) {
    EXPECT_EQ(quantity(*db, older), 0.0);
    EXPECT_EQ(quantity(*db, newer), left);
    EXPECT_EQ(testsupport::count_of(*db, "local_sync_queue"), 0);
    EXPECT_EQ(testsupport::count_of(*db, "sales"), sold.size());
    EXPECT_EQ(testsupport::count_of(*db, "financial_transactions"), sold.size());
    EXPECT_EQ(testsupport::count_of(*db, "customer_history_events"), sold.size());
    EXPECT_TRUE(testsupport::conflict_notices(*db).isEmpty()) << testsupport::conflict_notices(*db).join(" | ").toStdString();
  }
}

// A's change of the coins row is still queued when A lands B's change of it: A's row ends with the
// stamp every till holds once A's change has gone, whether that change moved the row's stamp or
// fell within the second the row already had.
TEST_F(SyncOperations, ARowLandingUnderAQueuedChangeEndsWithTheStampEveryTillHolds) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  double expected = 400;
  for (const bool moved : {true, false}) {
    SCOPED_TRACE(moved ? "moved" : "same second");
    change_stamped(B, -1, QStringLiteral("2026-12-30 11:00:00"));
    B.worker->push_to_vps();
    A.worker->push_to_vps();
    change_stamped(A, -2, moved ? QStringLiteral("2026-12-30 12:00:00") : QString());
    A.worker->pull_from_vps();
    expected -= 3;
    EXPECT_EQ(quantity(db_a()), expected);
    settle();
    expect_equal_at(expected, {});
  }
}

// Both tills book one new position while apart, an hour and a few seconds apart by their clocks;
// B pulls A's booking while its own still waits. The row ends with the stamp of the booking the
// cloud counted last, on both.
TEST_F(SyncOperations, OnePositionBookedOnBothEndsWithOneStampOnBoth) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString row = core::new_uuid();
  const auto book = [&](Side& side, int held, const char* stamp) {
    side.db->transaction_scope([&](core::Cursor& cur) {
      cur.execute("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                  "purchase_price_base, unique_barcode, created_at, updated_at) VALUES (%s, %s, %s, 'Ziynet', "
                  "'Yarım', %s, 2000, '', %s, %s)",
                  {row, profile, depot, held, QString::fromLatin1(stamp), QString::fromLatin1(stamp)});
      core::db::queue_row_sync_event(*side.db, "stock_items", profile, "ADD", row, std::nullopt,
                                     core::db::fetch_row_snapshot_by_id(*side.db, "stock_items", row, profile, &cur),
                                     &cur);
    });
  };
  book(A, 2, "2026-12-30 10:00:00");
  A.worker->push_to_vps();
  book(B, 3, "2026-12-30 11:00:05");
  B.worker->pull_from_vps();
  EXPECT_EQ(quantity(db_b(), row), 5.0);
  settle();
  expect_equal_at(400.0, {});
  EXPECT_EQ(quantity(db_a(), row), 5.0);
  EXPECT_TRUE(testsupport::conflict_notices(db_a()).isEmpty());
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

}  // namespace
