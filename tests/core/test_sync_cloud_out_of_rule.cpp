// A cloud that answers out of its rule: a push answered otherwise than "ok" for one change of an
// operation, a pull that gives an operation's first changes alone or never its last one, changes
// the database refuses, replies without operation sizes. Every till's pull goes on, nothing of an
// operation stays half-applied, and a sale ends on both tills or on neither.

#include "stock_sync_fixture.h"

#include <atomic>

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
       "DİKKAT: Merkez bu işlemi kabul etmedi; işlemin bu kasadaki 5 değişikliğinin hepsi geri alındı: Ayşe Kaya"},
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

}  // namespace
