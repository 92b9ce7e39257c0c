// Two installations of one shop through one cloud stand-in: A in this process with its real
// window, B in a second process of this executable with its own, each on its own database server.
// What one books reaches the other, a conflicting edit ends with the first push's value on both,
// and edits made after a server's zone went back all arrive.

#include "acceptance_window.h"
#include "peer_protocol.h"
#include "profile_rows.h"
#include "scrap_posting.h"
#include "scrap_sale.h"

#include "core/account/profile_sync_service.h"
#include "core/records/records_people.h"
#include "modules/crm/person_manager.h"
#include "support/server_clock.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>

namespace {

using acceptance::kWaitLimitMs;

class TwoInstallations : public acceptance::AcceptanceWindow {
 protected:
  // A creates "Merkez" as the program does, so that it enters the account's catalogue.
  void make_profile() override {
    db().execute_non_query(QStringLiteral("DELETE FROM profiles WHERE id = %s"), {profile_id});
    profile_id = core::ProfileSyncService(db()).create_local_profile(QStringLiteral("Merkez")).value("id").toString();
  }
  void TearDown() override {
    b.stop();
    AcceptanceWindow::TearDown();
  }

  QJsonObject b_state() { return b.ask({QStringLiteral("state")}, kWaitLimitMs); }
  // B's reconciliation brings "Merkez"; B opens it and its rows become A's.
  void open_on_b() {
    ASSERT_TRUE(eventually([&] {
      return b.ask({QStringLiteral("bootstrap")}, kWaitLimitMs).value("profiles").toArray().contains(QStringLiteral("Merkez"));
    }));
    ASSERT_TRUE(b.ask({QStringLiteral("open"), QStringLiteral("Merkez")}, kWaitLimitMs).value("ok").toBool());
    QJsonObject state;
    const bool same = eventually([&] {
      state = b_state();
      return state.value("rows").toObject() == acceptance::profile_rows(db(), profile_id);
    });
    EXPECT_TRUE(same) << "A: " << QJsonDocument(acceptance::profile_rows(db(), profile_id)).toJson().toStdString()
                      << "\nB: " << QJsonDocument(state.value("rows").toObject()).toJson().toStdString();
  }
  // Waits (A's window running) until `ready` holds; false after the limit.
  static bool eventually(const std::function<bool()>& ready) { return QTest::qWaitFor(ready, kWaitLimitMs); }
  double scrap_grams(core::BaseDBAdapter& database, const QString& item) {
    return database
        .fetch_one(QStringLiteral("SELECT COALESCE(SUM(s.quantity), 0) AS v FROM stock_items s JOIN depots d "
                                  "ON d.id = s.depot_id WHERE s.profile_id = %s AND s.item_type_name = %s "
                                  "AND d.name = 'Merkez' AND COALESCE(s.is_deleted, 0) = 0"),
                   {profile_id, item})
        ->value("v")
        .toDouble();
  }
  static double b_grams(const QJsonObject& state, const QString& item) {
    double grams = 0;
    for (const QJsonValue& row : state.value("rows").toObject().value("stock").toArray()) {
      const QStringList cells = row.toString().split(QLatin1Char('|'));
      if (cells.value(1) == item && cells.value(2) == QLatin1String("Merkez")) grams += cells.value(3).toDouble();
    }
    return grams;
  }
  void set_phone(const QString& name, const QString& number) {
    auto& people = *testsupport::part<AppServices>(*win).person_manager;
    const auto person = people.find_by_attribute(QStringLiteral("full_name"), name);
    ASSERT_TRUE(person.has_value()) << name.toStdString();
    people.update_item(person->id, {{QStringLiteral("phone_number"), number}});
  }
  QString phone(const QString& name) {
    const auto person =
        testsupport::part<AppServices>(*win).person_manager->find_by_attribute(QStringLiteral("full_name"), name);
    return person ? person->phone_number : QStringLiteral("<none>");
  }
  static QString b_phone(const QJsonObject& state, const QString& name) {
    for (const QJsonValue& row : state.value("rows").toObject().value("persons").toArray()) {
      const QStringList cells = row.toString().split(QLatin1Char('|'));
      if (cells.value(1) == name) return cells.value(2);
    }
    return QStringLiteral("<none>");
  }

  // Stops A's sync worker (B's with its command), so that what each books stays there.
  void pause_a() {
    if (QThread* worker = win->_sync_worker) {
      worker->requestInterruption();
      ASSERT_TRUE(worker->wait(kWaitLimitMs));
    }
  }
  QString sell_on_a(double grams) {
    return acceptance::post_scrap_sale(*testsupport::part<AppServices>(*win).transaction_service, db(), profile_id,
                                       QStringLiteral("22 Ayar Hurda"), grams);
  }
  QString sell_on_b(double grams) {
    return b.ask({QStringLiteral("sell_scrap"), QStringLiteral("22 Ayar Hurda"), QString::number(grams)}, kWaitLimitMs)
        .value("sale_id")
        .toString();
  }
  // Both sides run their workers until each has sent everything and both hold the same rows,
  // stamps included; then both hold `grams` of the scrap and exactly the sales `sold`.
  void expect_equal_at(double grams, const QStringList& sold) {
    static const QStringList tables{QStringLiteral("stock_items"), QStringLiteral("sales"),
                                    QStringLiteral("customer_history_events"), QStringLiteral("financial_transactions")};
    QJsonObject a_rows, b_rows;
    const bool same = eventually([&] {
      if (count(QStringLiteral("local_sync_queue")) != 0 || b_state().value("queue").toInt() != 0) return false;
      for (const QString& table : tables) {
        a_rows.insert(table, acceptance::stamped_rows(db(), table, profile_id));
        b_rows.insert(table, b.ask({QStringLiteral("stamped_rows"), table}, kWaitLimitMs).value("rows").toArray());
      }
      return a_rows == b_rows && scrap_grams(db(), QStringLiteral("22 Ayar Hurda")) == grams;
    });
    EXPECT_TRUE(same) << "A: " << QJsonDocument(a_rows).toJson().toStdString()
                      << "\nB: " << QJsonDocument(b_rows).toJson().toStdString();
    EXPECT_EQ(b_grams(b_state(), QStringLiteral("22 Ayar Hurda")), grams);
    EXPECT_EQ(count(QStringLiteral("sales")), sold.size());
    EXPECT_EQ(b_state().value("sales").toInt(), sold.size());
    for (const QString& id : sold) EXPECT_EQ(count(QStringLiteral("sales WHERE id = '") + id + QLatin1Char('\'')), 1);
  }

  acceptance::PeerProcess b;
};

TEST_F(TwoInstallations, BookingsMeetAndTheFirstPushWinsAConflict) {
  ASSERT_TRUE(b.start(kWaitLimitMs));
  acceptance::ScrapSale sale(win);
  ASSERT_NO_FATAL_FAILURE(sale.fill());
  ASSERT_TRUE(sale.complete());
  ASSERT_TRUE(queue_drained());

  ASSERT_NO_FATAL_FAILURE(open_on_b());
  QJsonObject state;

  // What B books reaches A.
  ASSERT_TRUE(b.ask({QStringLiteral("add_person"), QStringLiteral("Veli Can")}, kWaitLimitMs).value("ok").toBool());
  ASSERT_TRUE(b.ask({QStringLiteral("stock_in"), QStringLiteral("Scrap"), QStringLiteral("14 Ayar Hurda"),
                     QStringLiteral("Merkez"), QStringLiteral("3")},
                    kWaitLimitMs)
                  .value("ok")
                  .toBool());
  EXPECT_TRUE(eventually([&] { return phone(QStringLiteral("Veli Can")) != QLatin1String("<none>"); }));
  EXPECT_TRUE(eventually([&] { return scrap_grams(db(), QStringLiteral("14 Ayar Hurda")) == 7.0; }))
      << scrap_grams(db(), QStringLiteral("14 Ayar Hurda"));
  EXPECT_TRUE(eventually([&] { return b_grams(b_state(), QStringLiteral("14 Ayar Hurda")) == 7.0; }));

  // Both change Veli Can's phone from the same base; A's push comes first.
  ASSERT_TRUE(eventually([&] { return count(QStringLiteral("local_sync_queue")) == 0 && b_state().value("queue").toInt() == 0; }));
  ASSERT_TRUE(b.ask({QStringLiteral("pause_sync")}, kWaitLimitMs).value("ok").toBool());
  const auto veli = testsupport::part<AppServices>(*win).person_manager->find_by_attribute(QStringLiteral("full_name"),
                                                                                          QStringLiteral("Veli Can"));
  ASSERT_TRUE(veli.has_value());
  testsupport::part<AppServices>(*win).person_manager->update_item(
      veli->id, {{QStringLiteral("phone_number"), QStringLiteral("0532 111 22 33")}});
  ASSERT_TRUE(b.ask({QStringLiteral("set_phone"), QStringLiteral("Veli Can"), QStringLiteral("0544 999 88 77")},
                    kWaitLimitMs)
                  .value("ok")
                  .toBool());
  ASSERT_TRUE(queue_drained());
  ASSERT_TRUE(b.ask({QStringLiteral("resume_sync")}, kWaitLimitMs).value("ok").toBool());

  EXPECT_TRUE(eventually([&] {
    state = b_state();
    return b_phone(state, QStringLiteral("Veli Can")) == QLatin1String("0532 111 22 33") &&
           state.value("queue").toInt() == 0 && state.value("conflict_boxes").toInt() == 1;
  })) << QJsonDocument(state).toJson().toStdString();
  EXPECT_EQ(state.value("conflicts").toInt(), 1);
  EXPECT_EQ(phone(QStringLiteral("Veli Can")), QStringLiteral("0532 111 22 33"));
  EXPECT_EQ(count(QStringLiteral("conflict_logs")), 0);
  EXPECT_EQ(count(QStringLiteral("local_sync_queue")), 0);
}

// A's server's zone goes back an hour, then five more, while the two installations change one
// person in turn and another at the same time: each change stamps its row in a wall-clock time
// that sorts before the row's stamp elsewhere. Every change still arrives, none is taken for a
// conflict, and both end with the very same rows, stamps included.
TEST_F(TwoInstallations, EditsAfterAZoneWentBackAllArriveAndEndByteEqual) {
  ASSERT_TRUE(b.start(kWaitLimitMs));
  ASSERT_TRUE(queue_drained());
  ASSERT_NO_FATAL_FAILURE(open_on_b());
  const QString ayse = QStringLiteral("Ayşe Kaya"), veli = QStringLiteral("Veli Can");
  ASSERT_TRUE(b.ask({QStringLiteral("add_person"), veli}, kWaitLimitMs).value("ok").toBool());
  ASSERT_TRUE(eventually([&] { return phone(veli) != QLatin1String("<none>"); }));

  testsupport::ServerClock clock(db(), -6 * 60);
  int edit = 0;
  QString ayse_last, veli_last;
  for (const int back : {60, 5 * 60}) {
    SCOPED_TRACE(back);
    ASSERT_TRUE(clock.move_by(-back));
    for (int round = 0; round < 2; ++round) {
      const QString on_a = QStringLiteral("0532 000 00 %1").arg(++edit, 2, 10, QLatin1Char('0'));
      ASSERT_NO_FATAL_FAILURE(set_phone(ayse, on_a));
      ASSERT_TRUE(eventually([&] { return b_phone(b_state(), ayse) == on_a; })) << on_a.toStdString();

      ayse_last = QStringLiteral("0544 000 00 %1").arg(++edit, 2, 10, QLatin1Char('0'));
      veli_last = QStringLiteral("0555 000 00 %1").arg(++edit, 2, 10, QLatin1Char('0'));
      ASSERT_TRUE(b.ask({QStringLiteral("set_phone"), ayse, ayse_last}, kWaitLimitMs).value("ok").toBool());
      ASSERT_NO_FATAL_FAILURE(set_phone(veli, veli_last));
      ASSERT_TRUE(eventually([&] { return phone(ayse) == ayse_last && b_phone(b_state(), veli) == veli_last; }))
          << ayse_last.toStdString();
    }
  }

  QJsonArray on_a, on_b;
  EXPECT_TRUE(eventually([&] {
    on_a = acceptance::stamped_rows(db(), QStringLiteral("persons"), profile_id);
    on_b = b.ask({QStringLiteral("stamped_rows"), QStringLiteral("persons")}, kWaitLimitMs).value("rows").toArray();
    return count(QStringLiteral("local_sync_queue")) == 0 && b_state().value("queue").toInt() == 0 && on_a == on_b;
  })) << "A: " << QJsonDocument(on_a).toJson().toStdString() << "\nB: " << QJsonDocument(on_b).toJson().toStdString();
  EXPECT_EQ(phone(ayse), ayse_last);
  EXPECT_EQ(phone(veli), veli_last);
  EXPECT_EQ(count(QStringLiteral("conflict_logs")), 0);
  EXPECT_EQ(b_state().value("conflicts").toInt(), 0);
}

// Both sell scrap from the one row of "22 Ayar Hurda" before they meet, then again with B a sale
// behind: every sale stands on both, and the row ends at what they all leave. Last B, still seeing
// what A has sold out since, sells more than is left: that sale goes whole on B, with one notice.
TEST_F(TwoInstallations, SalesFromOneStockRowBeforeTheyMeetAllStandOnBoth) {
  ASSERT_TRUE(b.start(kWaitLimitMs));
  ASSERT_TRUE(queue_drained());
  ASSERT_NO_FATAL_FAILURE(open_on_b());
  ASSERT_TRUE(eventually([&] { return b_grams(b_state(), QStringLiteral("22 Ayar Hurda")) == 20.0; }));

  ASSERT_NO_FATAL_FAILURE(pause_a());
  ASSERT_TRUE(b.ask({QStringLiteral("pause_sync")}, kWaitLimitMs).value("ok").toBool());
  QStringList sold{sell_on_a(3), sell_on_b(4)};
  win->_start_sync_worker();
  ASSERT_TRUE(b.ask({QStringLiteral("resume_sync")}, kWaitLimitMs).value("ok").toBool());
  ASSERT_NO_FATAL_FAILURE(expect_equal_at(20 - 3 - 4, sold));

  // A's next sale is at the cloud before B, which has not pulled it, sells again; A sells too.
  ASSERT_TRUE(b.ask({QStringLiteral("pause_sync")}, kWaitLimitMs).value("ok").toBool());
  sold << sell_on_a(2);
  ASSERT_TRUE(queue_drained());
  ASSERT_NO_FATAL_FAILURE(pause_a());
  sold << sell_on_b(1) << sell_on_a(1);
  win->_start_sync_worker();
  ASSERT_TRUE(b.ask({QStringLiteral("resume_sync")}, kWaitLimitMs).value("ok").toBool());
  ASSERT_NO_FATAL_FAILURE(expect_equal_at(13 - 2 - 1 - 1, sold));

  // A sells the 9 g left while B, cut off, sells 5 of them: both sales stand, the position reads
  // what they leave, and each installation is told once to count it.
  ASSERT_TRUE(b.ask({QStringLiteral("pause_sync")}, kWaitLimitMs).value("ok").toBool());
  sold << sell_on_a(9);
  ASSERT_TRUE(queue_drained());
  sold << sell_on_b(5);
  ASSERT_FALSE(sold.back().isEmpty());
  ASSERT_TRUE(b.ask({QStringLiteral("resume_sync")}, kWaitLimitMs).value("ok").toBool());
  ASSERT_NO_FATAL_FAILURE(expect_equal_at(-5, sold));
  const QJsonArray notices = b_state().value("notices").toArray();
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices.first().toString().contains(QStringLiteral("22 Ayar Hurda (Merkez deposu) stoğu şu an -5.")))
      << notices.first().toString().toStdString();
  ASSERT_TRUE(eventually([&] { return count(QStringLiteral("conflict_logs")) == 1; }));
  EXPECT_EQ(db().fetch_one("SELECT message FROM conflict_logs")->value("message").toString(),
            notices.first().toString());
}

}  // namespace
