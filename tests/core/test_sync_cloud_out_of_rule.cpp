// A cloud that answers out of its rule: a push answered otherwise than "ok" for one change of an
// operation, a pull that gives an operation's first changes alone or never its last one, changes
// the database refuses, replies without operation sizes. Every till's pull goes on, nothing of an
// operation stays half-applied, and a sale ends on both tills or on neither.

#include "stock_sync_fixture.h"

#include <atomic>
#include <map>
#include <tuple>

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kPush = "/api/sync/push/index.php";
constexpr const char* kPull = "/api/sync/pull/index.php";

class CloudOutOfRule : public stocksync::StockConflicts {
 protected:
  // The sale's five rows (ledger line, sale, money, movement) a till holds, the coins aside.
  static qint64 rows_of_sale(core::BaseDBAdapter& db, const QString& sale_id) {
    return testsupport::count_of(db, "customer_history_events WHERE related_id = %s", {sale_id}) +
           testsupport::count_of(db, "sales WHERE id = %s", {sale_id}) +
           testsupport::count_of(db, "financial_transactions WHERE related_record_id = %s", {sale_id}) +
           testsupport::count_of(db, "stock_movements WHERE description = %s", {sale_id});
  }
  // Both tills equal at `coins`, every sale of `sold` whole on both, its movement too, and B's
  // cursor at the cloud's last event.
  void expect_books(double coins, const QStringList& sold) {
    expect_equal_at(coins, sold);
    for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
      EXPECT_EQ(testsupport::count_of(*db, "stock_movements"), sold.size());
      for (const QString& sale : sold) EXPECT_EQ(rows_of_sale(*db, sale), 4) << sale.toStdString();
    }
    EXPECT_EQ(cursor_of(db_b(), profile), last_event_id());
  }
  qint64 last_event_id() {
    const Json events = standin.sync_events();
    return events.empty() ? 0 : events.back()["id"].get<qint64>();
  }
  // The cloud's logged events from the `from`-th on, as a pull reply gives them, each sized by its
  // operation's events in that stretch.
  Json pulled_since(std::size_t from) {
    const Json log = standin.sync_events();
    std::map<std::string, int> sizes;
    for (std::size_t i = from; i < log.size(); ++i) ++sizes[log[i].value("transaction_uuid", std::string())];
    Json events = Json::array();
    for (std::size_t i = from; i < log.size(); ++i) {
      const Json& event = log[i];
      events.push_back(Json{{"id", event["id"]},
                            {"table_name", event["table_name"]},
                            {"action_type", event["action_type"]},
                            {"record_id", event["record_id"]},
                            {"transaction_uuid", event["transaction_uuid"]},
                            {"operation_size", sizes[event.value("transaction_uuid", std::string())]},
                            {"payload_json", event["payload_json"]},
                            {"profile_id", event["profile_id"]}});
    }
    return events;
  }
  void reply_to_b(const Json& events, bool more = false) {
    const Json body{{"status", "ok"}, {"events", events}, {"profile_missing", false}, {"more_events", more}};
    queue(kPull, 200, body.dump());
  }
  // A's sale pushed whole; the index of its first event in the cloud's log.
  std::size_t sell_and_push(QStringList& sold, int coins_sold = 3) {
    const std::size_t from = standin.sync_events().size();
    sold << sell(A, coins_sold);
    A.worker->push_to_vps();
    return from;
  }
  // A pass that may fail (a refused event's first tries end the pass); the next goes on.
  static void pass(core::SyncWorker& worker) {
    try {
      worker.pull_from_vps();
    } catch (const std::exception&) {
    }
  }
};

// A's sale of five changes; the cloud answers its second change as the case says and the others by
// its rule. Refused for good, as a conflict or held from elsewhere, the sale is taken back whole on A
// with one notice; put off, unanswered or answered with no answer of the service, it stays queued
// whole and reaches B.
TEST_F(CloudOutOfRule, PushAnswersInsideOneOperationSettleItWhole) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  with_movement = true;
  struct Case {
    const char* name;
    int status;
    const char* body;  // nullptr: the stand-in answers by its rule
    bool stands;       // the sale ends on both tills, else on neither
    const char* notice;
  };
  const Case cases[] = {
      {"ok", 0, nullptr, true, nullptr},
      {"conflict", 200, R"({"status": "conflict", "code": "CONFLICT_REJECTED"})", false,
       "DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!"},
      {"already applied", 200, R"({"status": "ok", "code": "ALREADY_APPLIED"})", false,
       "DİKKAT: Bu kayıt başka bir kasada da geri alınmıştı"},
      {"refused for good", 200, R"({"status": "error", "code": "VALIDATION_FAILED"})", false,
       "DİKKAT: Merkez bu işlemi kabul etmedi; işlem bu kasada bütünüyle geri alındı: Ayşe Kaya"},
      {"deferred", 200, R"({"status": "deferred", "code": "PROFILE_NOT_READY"})", true, nullptr},
      {"empty object", 200, "{}", true, nullptr},
      {"unavailable", 503, "Service Unavailable", true, nullptr},
      {"no JSON", 200, "<html>Wi-Fi girişi</html>", true, nullptr},
  };
  QStringList sold;
  double coins = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qsizetype notices_before = testsupport::conflict_notices(db_a()).size();
    const QString sale = sell(A, 3);
    std::atomic<int> answered{0};
    A.worker->_at_pass_point_for_tests = [&](core::SyncWorker::PassPoint point) {
      if (c.body && point == core::SyncWorker::PassPoint::PushAnswered && ++answered == 1)
        standin.queue_reply(kPush, cloud_standin::CannedReply{c.status, {}, c.body, {}});
    };
    A.worker->push_to_vps();
    A.worker->_at_pass_point_for_tests = {};
    B.worker->pull_from_vps();
    EXPECT_EQ(rows_of_sale(db_b(), sale), c.name == std::string("ok") ? 4 : 0);
    settle();
    if (c.stands) {
      sold << sale;
      coins -= 3;
    }
    expect_books(coins, sold);
    const QStringList notices = testsupport::conflict_notices(db_a());
    ASSERT_EQ(notices.size(), notices_before + (c.notice ? 1 : 0));
    if (c.notice) {
      EXPECT_TRUE(notices.back().startsWith(QString::fromUtf8(c.notice))) << notices.back().toStdString();
    }
    EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
  }
}

// B is given the first change of A's sale alone once, its size left out, 1, 2 where the others
// say 5, or given as text; then B restarts and the cloud keeps its rule and gives the rest above
// B's cursor. The sale lands whole on B with every change of it counted, landed before or not, and
// A's next sale follows.
TEST_F(CloudOutOfRule, AFirstEventLandingAloneCountsWithTheRest) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  with_movement = true;
  QStringList sold;
  double coins = 400;
  for (const Json& size : {Json(), Json(1), Json(2), Json("5")}) {
    SCOPED_TRACE(size.dump());
    const std::size_t from = sell_and_push(sold);
    Json first = pulled_since(from).at(0);
    if (size.is_null()) first.erase("operation_size");
    else first["operation_size"] = size;
    reply_to_b(Json::array({first}));
    B.worker->pull_from_vps();
    const bool held = size == Json(2);
    EXPECT_EQ(cursor_of(db_b(), profile), held ? first["id"].get<qint64>() - 1 : first["id"].get<qint64>());
    // A new worker, as after a restart, knows what landed.
    B.worker = std::make_unique<core::SyncWorker>(db_b(), profile, nullptr, 1, 8);
    for (int round = 0; round < 3; ++round) B.worker->pull_from_vps();
    coins -= 3;
    EXPECT_EQ(rows_of_sale(db_b(), sold.back()), 4);
    EXPECT_EQ(quantity(db_b()), coins);
    EXPECT_EQ(cursor_of(db_b(), profile), last_event_id());
    sell_and_push(sold, 1);
    coins -= 1;
    settle();
    expect_books(coins, sold);
  }
  EXPECT_TRUE(testsupport::conflict_notices(db_a()).isEmpty());
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

// A's sale whose movement quantity the cloud gives as "NaN" and whose total as "abc": B's database
// refuses both. In its third pass B sets the whole sale aside with one notice naming it, nothing of
// it written, and A's next sale behind it lands; later passes add no notice.
TEST_F(CloudOutOfRule, AnOperationTheDatabaseRefusesIsSetAsideWhole) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  with_movement = true;
  QStringList sold;
  sold << sell(A, 3);
  for (const auto& [table, column, value] : {std::tuple{"stock_movements", "quantity", "NaN"},
                                             std::tuple{"sales", "total_amount", "abc"}})
    db_a().execute_non_query(QStringLiteral("UPDATE local_sync_queue SET payload_json = JSON_SET(payload_json, '$.after.%1', %s) "
                                            "WHERE table_name = %s")
                                 .arg(QLatin1String(column)),
                             {QString::fromLatin1(value), QString::fromLatin1(table)});
  A.worker->push_to_vps();
  sell_and_push(sold, 1);
  for (int round = 0; round < 5; ++round) pass(*B.worker);
  EXPECT_EQ(rows_of_sale(db_b(), sold[0]), 0);
  EXPECT_EQ(rows_of_sale(db_b(), sold[1]), 4);
  // The coins row lands as the cloud counts it, with the next sale's version of it.
  EXPECT_EQ(quantity(db_b()), 396.0);
  EXPECT_EQ(testsupport::count_of(db_b(), "sales"), 1);
  EXPECT_EQ(testsupport::count_of(db_b(), "financial_transactions"), 1);
  EXPECT_EQ(testsupport::count_of(db_b(), "customer_history_events"), 1);
  EXPECT_EQ(testsupport::count_of(db_b(), "stock_movements"), 1);
  EXPECT_EQ(cursor_of(db_b(), profile), last_event_id());
  const QStringList notices = testsupport::conflict_notices(db_b());
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices[0].startsWith(QStringLiteral("DİKKAT: Merkezden gelen bir işlem bu kasaya yazılamadı ve atlandı "
                                                   "(Ayşe Kaya, Ziynet Satis (POS), 30.12.2026 10:00); işlemin hiçbir "
                                                   "parçası bu kasaya yazılmadı.")))
      << notices[0].toStdString();
  EXPECT_EQ(quantity(db_a()), 396.0);
  EXPECT_TRUE(testsupport::conflict_notices(db_a()).isEmpty());
}

// The cloud gives A's sale without its last change, with A's next sale behind it, pass after pass.
// B holds the first sale back for three passes, then sets it aside whole with one notice and lands
// the next sale; its cursor moves on. When the missing change comes after all, the first sale lands
// whole and both tills hold the same books.
TEST_F(CloudOutOfRule, AnOperationWhoseLastEventNeverComesIsSetAsideAndTheRestLands) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  with_movement = true;
  QStringList sold;
  const std::size_t from = sell_and_push(sold);
  sell_and_push(sold, 1);
  const Json logged = pulled_since(from);
  ASSERT_EQ(logged.size(), 10u);
  Json cut = logged;
  const Json last_change = cut[4];
  cut.erase(4);
  for (int round = 0; round < 5; ++round) reply_to_b(cut);
  for (int round = 0; round < 2; ++round) {
    B.worker->pull_from_vps();
    EXPECT_EQ(testsupport::count_of(db_b(), "sales"), 0);
    EXPECT_EQ(cursor_of(db_b(), profile), logged[0]["id"].get<qint64>() - 1);
  }
  for (int round = 0; round < 3; ++round) B.worker->pull_from_vps();
  EXPECT_EQ(rows_of_sale(db_b(), sold[0]), 0);
  EXPECT_EQ(rows_of_sale(db_b(), sold[1]), 4);
  // The coins row lands as the cloud counts it, with the next sale's version of it.
  EXPECT_EQ(quantity(db_b()), 396.0);
  EXPECT_EQ(testsupport::count_of(db_b(), "stock_movements"), 1);
  EXPECT_EQ(cursor_of(db_b(), profile), last_event_id());
  const QStringList notices = testsupport::conflict_notices(db_b());
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0], QStringLiteral("DİKKAT: Merkezden gelen bir işlem eksik geldi ve bekletiliyor (Ayşe Kaya, Ziynet "
                                       "Satis (POS), 30.12.2026 10:00). İşlem bu kasaya yazılmadı; eksiği gelirse "
                                       "bütünüyle yazılacak. Diğer kasaların işlemleri gelmeye devam ediyor."));
  // The missing change, logged again above the cursor, reaches a new worker, as after a restart.
  B.worker = std::make_unique<core::SyncWorker>(db_b(), profile, nullptr, 1, 8);
  Json late = last_change;
  late["id"] = last_event_id() + 1;
  reply_to_b(Json::array({late}));
  B.worker->pull_from_vps();
  EXPECT_EQ(rows(db_a()), rows(db_b()));
  for (const QString& sale : sold) EXPECT_EQ(rows_of_sale(db_b(), sale), 4);
  EXPECT_EQ(quantity(db_b()), 396.0);
  EXPECT_EQ(cursor_of(db_b(), profile), last_event_id() + 1);
  EXPECT_EQ(testsupport::conflict_notices(db_b()).size(), 1);
}

// A cloud that gives no operation sizes ends a reply inside A's sale, saying more follow, with
// nothing before it. B lands none of it: when the next reply fails the pass ends with nothing of the
// sale; when it brings the rest the sale lands whole.
TEST_F(CloudOutOfRule, AReplyWithoutSizesCutInItsLastOperationLandsNoneOfIt) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  with_movement = true;
  QStringList sold;
  double coins = 400;
  for (const bool rest_comes : {false, true}) {
    SCOPED_TRACE(rest_comes ? "rest comes" : "next reply fails");
    const std::size_t from = sell_and_push(sold);
    Json events = pulled_since(from);
    for (Json& event : events) event.erase("operation_size");
    const qint64 before = cursor_of(db_b(), profile);
    reply_to_b(Json{events[0], events[1]}, true);
    if (rest_comes) reply_to_b(Json{events[2], events[3], events[4]});
    else queue(kPull, 503, "Service Unavailable");
    B.worker->pull_from_vps();
    coins -= 3;
    EXPECT_EQ(rows_of_sale(db_b(), sold.back()), rest_comes ? 4 : 0);
    EXPECT_EQ(quantity(db_b()), rest_comes ? coins : coins + 3);
    EXPECT_EQ(testsupport::count_of(db_b(), "stock_movements"), rest_comes ? sold.size() : sold.size() - 1);
    EXPECT_EQ(cursor_of(db_b(), profile), rest_comes ? events[4]["id"].get<qint64>() : before);
    settle();
    expect_books(coins, sold);
  }
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

}  // namespace
