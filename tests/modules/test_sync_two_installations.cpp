// Two installations of one shop, each on its own database with its own data manager and sync
// worker, signed in to one account at the stand-in: what one books reaches the other.

#include "../core/profile_sync_cloud_fixture.h"

#include "core/errors.h"
#include "core/ids.h"
#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "core/sync/sync_worker.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/server_clock.h"
#include "support/synced_row.h"
#include "support/test_database.h"

#include <atomic>
#include <memory>

using json = profiletest::Json;
using namespace std::chrono_literals;

namespace {

class TwoInstallations : public profiletest::ProfileSyncCloud {
 protected:
  // One installation's open profile: its data manager, its stock of scrap and its worker.
  struct Side {
    std::unique_ptr<core::db::DataManager> data;
    std::unique_ptr<core::db::BaseManager<core::db::Person>> persons;
    std::unique_ptr<stock::StockManager> scrap;
    std::unique_ptr<core::SyncWorker> worker;
    std::atomic<int> applied_events{0};

    void open(core::BaseDBAdapter& db, const QString& profile_id) {
      worker = std::make_unique<core::SyncWorker>(db, profile_id, nullptr, 1, 8);
      QObject::connect(
          worker.get(), &core::SyncWorker::events_applied, worker.get(),
          [this](const QVariantList& events) { applied_events += static_cast<int>(events.size()); },
          Qt::DirectConnection);
    }
    void load(core::BaseDBAdapter& db) {
      data = std::make_unique<core::db::DataManager>(db, QStringLiteral("Merkez"));
      persons = std::make_unique<core::db::BaseManager<core::db::Person>>(*data, QStringLiteral("persons"));
      scrap = std::make_unique<stock::StockManager>(*data, core::StockType::SCRAP);
    }
    void close() {
      worker.reset();  // stops a running thread first
      scrap.reset();
      persons.reset();
      data.reset();
    }
  };

  void TearDown() override {
    A.close();
    B.close();
    ProfileSyncCloud::TearDown();
  }

  static std::string person_row(core::BaseDBAdapter& db, const QString& id) {
    const auto row = db.fetch_one("SELECT * FROM persons WHERE id = %s", {id});
    return (row ? core::db::SyncJSONEncoder::dumps_q(*row) : QStringLiteral("<none>")).toStdString();
  }
  // The installation's own scrap rows of "Has": (id, quantity).
  static QList<std::pair<QString, double>> has_rows(core::BaseDBAdapter& db) {
    QList<std::pair<QString, double>> out;
    for (const auto& row : db.fetch_all("SELECT id, quantity FROM stock_items WHERE item_type_name = 'Has' "
                                        "AND stock_type = 'Scrap' AND COALESCE(is_deleted, 0) = 0"))
      out.append({row.value("id").toString(), row.value("quantity").toDouble()});
    return out;
  }

  static QString column(core::BaseDBAdapter& db, const QString& person_id, const char* name) {
    return db.fetch_one(QStringLiteral("SELECT %1 AS v FROM persons WHERE id = %s").arg(QLatin1String(name)), {person_id})
        ->value("v")
        .toString();
  }
  static QString phone(core::BaseDBAdapter& db, const QString& person_id) {
    return column(db, person_id, "phone_number");
  }

  // A creates the profile with a depot; it reaches B through the catalogue reconciliation.
  QString open_shop() {
    const QString pa = a().create_local_profile(QStringLiteral("Merkez")).value("id").toString();
    A.load(db_a());
    stock::DepotManager(*A.data).add_item(core::db::Depot{.name = QStringLiteral("Ana Depo")});
    A.open(db_a(), pa);
    B.open(db_b(), pa);
    A.worker->_run_profile_reconciliation_if_due(true);
    B.worker->_run_profile_reconciliation_if_due(true);
    EXPECT_EQ(names(db_b()), QStringList{"Merkez"});
    B.load(db_b());
    return pa;
  }

  // A and B both hold Ayşe with the phone 0531.
  core::db::Person shared_person() {
    open_shop();
    core::db::Person ayse{.full_name = QStringLiteral("Ayşe Kaya"), .phone_number = QStringLiteral("0531")};
    A.persons->add_item(ayse);
    A.worker->push_to_vps();
    B.worker->pull_from_vps();
    EXPECT_EQ(phone(db_b(), ayse.id), "0531");
    return ayse;
  }
  // Every pending change of both sides out, then every pulled change in.
  void settle() { testsupport::settle_sides(A, B, 2); }

  Side A, B;
};

TEST_F(TwoInstallations, BookingsMeetAndAConflictingEditIsUndoneOnTheLoser) {
  open_shop();
  core::db::Person ayse{.full_name = QStringLiteral("Ayşe Kaya"), .phone_number = QStringLiteral("0532")};
  A.persons->add_item(ayse);
  A.scrap->add_or_update_stock(QStringLiteral("Has"), 5, 100, QStringLiteral("Ana Depo"));
  B.scrap->add_or_update_stock(QStringLiteral("Has"), 3, 100, QStringLiteral("Ana Depo"));
  const QString a_row = has_rows(db_a()).value(0).first;
  const QString b_row = has_rows(db_b()).value(0).first;

  A.worker->push_to_vps();
  B.worker->push_to_vps();
  A.worker->pull_from_vps();
  B.worker->pull_from_vps();

  EXPECT_EQ(person_row(db_b(), ayse.id), person_row(db_a(), ayse.id));
  EXPECT_NE(person_row(db_b(), ayse.id), "<none>");
  EXPECT_EQ(a_row, b_row);  // one position, one id
  EXPECT_EQ(has_rows(db_a()), (QList<std::pair<QString, double>>{{a_row, 8.0}}));
  EXPECT_EQ(has_rows(db_b()), (QList<std::pair<QString, double>>{{b_row, 8.0}}));
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    EXPECT_EQ(testsupport::count_of(*db, "local_sync_queue"), 0);
    EXPECT_EQ(testsupport::count_of(*db, "conflict_logs"), 0);
  }

  // Both edit the same person from the same base: the first push wins.
  A.persons->update_item(ayse.id, {{"phone_number", QStringLiteral("0533")}});
  B.persons->update_item(ayse.id, {{"phone_number", QStringLiteral("0544")}});
  A.worker->push_to_vps();
  B.worker->push_to_vps();
  EXPECT_EQ(phone(db_b(), ayse.id), "0532");  // undone
  EXPECT_EQ(testsupport::count_of(db_b(), "conflict_logs WHERE is_read = 0"), 1);
  const int seen_on_b = B.applied_events;
  A.worker->pull_from_vps();
  B.worker->pull_from_vps();
  EXPECT_EQ(phone(db_b(), ayse.id), "0533");
  EXPECT_EQ(person_row(db_b(), ayse.id), person_row(db_a(), ayse.id));
  EXPECT_GT(B.applied_events, seen_on_b);
  EXPECT_EQ(testsupport::count_of(db_a(), "conflict_logs"), 0);
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) EXPECT_EQ(testsupport::count_of(*db, "local_sync_queue"), 0);
}

// Both put coins back into a depot that holds none of that position at that price, before they
// meet: one row with one id on both, and the later sales from it are counted once. Each side's
// put-back also waits queued while the other's arrives.
TEST_F(TwoInstallations, PutBackOnBothAtOnceIsOneRowCountedOnce) {
  open_shop();
  A.scrap->add_or_update_stock(QStringLiteral("Has"), 2, 100, QStringLiteral("Ana Depo"));
  B.scrap->add_or_update_stock(QStringLiteral("Has"), 2, 100, QStringLiteral("Ana Depo"));
  A.worker->push_to_vps();
  B.worker->pull_from_vps();  // B's put-back still queued here
  EXPECT_EQ(has_rows(db_b()).value(0).second, 4.0);
  settle();
  const QString row = has_rows(db_a()).value(0).first;
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()})
    EXPECT_EQ(has_rows(*db), (QList<std::pair<QString, double>>{{row, 4.0}}));
  EXPECT_TRUE(A.scrap->remove_stock(QStringLiteral("Has"), 1, QStringLiteral("Ana Depo")));
  EXPECT_TRUE(B.scrap->remove_stock(QStringLiteral("Has"), 2, QStringLiteral("Ana Depo")));
  settle();
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    EXPECT_EQ(has_rows(*db), (QList<std::pair<QString, double>>{{row, 1.0}}));
    EXPECT_EQ(testsupport::count_of(*db, "local_sync_queue"), 0);
    EXPECT_TRUE(testsupport::conflict_notices(*db).isEmpty());
  }
}

// The loser's undo runs in a later second than the edits, and the pulls in a later one still (the
// server's clock an hour on each time): both installations still end with the very same row, its
// stamp included, and the notice names only the columns the user changed. The cloud's rejection
// names no column (the loser's change is undone whole), then names the phone alone (the loser's
// address stays and travels on).
TEST_F(TwoInstallations, AnUndoneEditAndThePulledWinnerEndByteEqualInALaterSecond) {
  testsupport::ServerClock clock(db_a(), 4 * 60);
  const core::db::Person ayse = shared_person();
  struct Round {
    const char* winner_phone;
    core::db::ColumnMap loser_edit;
    bool cloud_names_the_phone;
    const char* notice_end;
    const char* address;
  };
  const Round rounds[] = {
      {"0533", {{"phone_number", QStringLiteral("0544")}}, false, "bütün alanları geri alındı: phone_number", ""},
      {"0555",
       {{"phone_number", QStringLiteral("0566")}, {"address", QStringLiteral("Çarşı 5")}},
       true,
       "yeniden gönderilecek: address",
       "Çarşı 5"},
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.winner_phone);
    A.persons->update_item(ayse.id, {{"phone_number", QString::fromLatin1(round.winner_phone)}});
    B.persons->update_item(ayse.id, round.loser_edit);
    A.worker->push_to_vps();
    ASSERT_TRUE(clock.move_by(60));
    if (round.cloud_names_the_phone)
      standin.queue_reply("/api/sync/push/index.php",
                          cloud_standin::CannedReply{200, {},
                                                     R"({"status": "conflict", "code": "CONFLICT_REJECTED", )"
                                                     R"("conflict_columns": ["phone_number"]})",
                                                     {}});
    B.worker->push_to_vps();
    const QStringList told = testsupport::conflict_notices(db_b());
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.back().endsWith(QString::fromUtf8(round.notice_end))) << told.back().toStdString();

    ASSERT_TRUE(clock.move_by(60));
    settle();
    EXPECT_EQ(person_row(db_b(), ayse.id), person_row(db_a(), ayse.id));
    for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
      EXPECT_EQ(phone(*db, ayse.id), QString::fromLatin1(round.winner_phone));
      EXPECT_EQ(column(*db, ayse.id, "address"), QString::fromUtf8(round.address));
      EXPECT_EQ(testsupport::count_of(*db, "local_sync_queue"), 0);
    }
  }
}

// The server's zone goes back an hour, then five more: every change after it stamps its row in a
// wall-clock time that sorts before the stamp the row had. Changes made in turn all arrive; of two
// made at once the first push wins, whole or (when the cloud names the phone) with the loser's
// address kept; and after each of them both installations hold the very same row.
TEST_F(TwoInstallations, ChangesAfterTheZoneWentBackAllArriveAndEndByteEqual) {
  testsupport::ServerClock clock(db_a(), -6 * 60);
  const core::db::Person ayse = shared_person();
  int n = 0;
  const auto next = [&](const char* prefix) { return QString::fromUtf8(prefix) + QString::number(++n); };
  const auto same_row = [&] {
    EXPECT_EQ(person_row(db_b(), ayse.id), person_row(db_a(), ayse.id));
    for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) EXPECT_EQ(testsupport::count_of(*db, "local_sync_queue"), 0);
  };
  QString address;
  for (const int back : {60, 5 * 60}) {
    SCOPED_TRACE(back);
    ASSERT_TRUE(clock.move_by(-back));
    for (Side* writer : {&A, &B, &A, &B}) {
      const QString number = next("05");
      writer->persons->update_item(ayse.id, {{"phone_number", number}});
      settle();
      EXPECT_EQ(phone(db_a(), ayse.id), number);
      same_row();
    }
    for (const bool cloud_names_the_phone : {false, true}) {
      SCOPED_TRACE(cloud_names_the_phone);
      const QString winner = next("05"), loser_address = next("Çarşı ");
      A.persons->update_item(ayse.id, {{"phone_number", winner}});
      B.persons->update_item(ayse.id, {{"phone_number", next("05")}, {"address", loser_address}});
      A.worker->push_to_vps();
      if (cloud_names_the_phone) {
        standin.queue_reply("/api/sync/push/index.php",
                            cloud_standin::CannedReply{200, {},
                                                       R"({"status": "conflict", "code": "CONFLICT_REJECTED", )"
                                                       R"("conflict_columns": ["phone_number"]})",
                                                       {}});
        address = loser_address;
      }
      B.worker->push_to_vps();
      settle();
      EXPECT_EQ(phone(db_a(), ayse.id), winner);
      EXPECT_EQ(column(db_a(), ayse.id, "address"), address);
      same_row();
    }
  }
  EXPECT_EQ(testsupport::count_of(db_a(), "conflict_logs"), 0);
  EXPECT_EQ(testsupport::count_of(db_b(), "conflict_logs"), 4);  // the two lost pushes of each step
}

TEST_F(TwoInstallations, RunningWorkersEmptyBothQueues) {
  open_shop();
  core::db::Person ayse{.full_name = QStringLiteral("Ayşe Kaya")};
  core::db::Person fatma{.full_name = QStringLiteral("Fatma Demir")};
  A.persons->add_item(ayse);
  B.persons->add_item(fatma);
  A.scrap->add_or_update_stock(QStringLiteral("Has"), 5, 100, QStringLiteral("Ana Depo"));
  B.scrap->add_or_update_stock(QStringLiteral("Has"), 3, 100, QStringLiteral("Ana Depo"));

  A.worker->start();
  B.worker->start();
  const auto settled = [&] {
    return testsupport::count_of(db_a(), "local_sync_queue") == 0 && testsupport::count_of(db_b(), "local_sync_queue") == 0 &&
           person_row(db_a(), fatma.id) != "<none>" && person_row(db_b(), ayse.id) != "<none>" &&
           has_rows(db_a()).value(0).second == 8.0 && has_rows(db_b()).value(0).second == 8.0;
  };
  EXPECT_TRUE(synctest::eventually(settled, 60s));
  A.worker->requestInterruption();
  B.worker->requestInterruption();
  ASSERT_TRUE(A.worker->wait(30000));
  ASSERT_TRUE(B.worker->wait(30000));

  for (const QString& id : {ayse.id, fatma.id}) EXPECT_EQ(person_row(db_b(), id), person_row(db_a(), id));
  EXPECT_EQ(testsupport::count_of(db_a(), "conflict_logs"), 0);
  EXPECT_EQ(testsupport::count_of(db_b(), "conflict_logs"), 0);
  EXPECT_GT(A.applied_events, 0);
  EXPECT_GT(B.applied_events, 0);
}

// B's edit is still queued when its pull brings A's newer version of the row; the push that
// follows is rejected, and undoing it must not write B's stale row over the pulled one.
TEST_F(TwoInstallations, ARejectedPushAfterThePullKeepsThePulledRow) {
  const core::db::Person ayse = shared_person();
  A.persons->update_item(ayse.id, {{"phone_number", QStringLiteral("0533")}});
  A.worker->push_to_vps();
  B.persons->update_item(ayse.id, {{"phone_number", QStringLiteral("0532")}});

  B.worker->pull_from_vps();
  EXPECT_EQ(phone(db_b(), ayse.id), "0533");
  B.worker->push_to_vps();
  EXPECT_EQ(phone(db_b(), ayse.id), "0533");
  const QStringList told = testsupport::conflict_notices(db_b());
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told.front().startsWith("DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!\n")) << told.front().toStdString();
  EXPECT_TRUE(told.front().contains("o sürüm korundu")) << told.front().toStdString();

  settle();
  EXPECT_EQ(phone(db_a(), ayse.id), "0533");
  EXPECT_EQ(person_row(db_b(), ayse.id), person_row(db_a(), ayse.id));
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) EXPECT_EQ(testsupport::count_of(*db, "local_sync_queue"), 0);
}

// B changed only the address while A changed the phone. When the cloud names the phone as the
// conflict, B's address stays and reaches A; without names the whole change is undone, and the
// notice says so.
TEST_F(TwoInstallations, AnEditOfAnotherColumnSurvivesTheConflict) {
  testsupport::ServerClock clock(db_a(), 2 * 60);
  const core::db::Person ayse = shared_person();
  A.persons->update_item(ayse.id, {{"phone_number", QStringLiteral("0533")}});
  A.worker->push_to_vps();
  // B's edit stamps the row in a later second than A's.
  ASSERT_TRUE(clock.move_by(60));
  B.persons->update_item(ayse.id, {{"address", QStringLiteral("Çarşı 5")}});

  standin.queue_reply("/api/sync/push/index.php",
                      cloud_standin::CannedReply{200, {},
                                                 R"({"status": "conflict", "code": "CONFLICT_REJECTED", )"
                                                 R"("conflict_columns": ["phone_number"]})",
                                                 {}});
  B.worker->push_to_vps();
  EXPECT_EQ(column(db_b(), ayse.id, "address"), "Çarşı 5");
  ASSERT_EQ(testsupport::conflict_notices(db_b()).size(), 1);
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).front().contains("yeniden gönderilecek: address")) << testsupport::conflict_notices(db_b()).front().toStdString();
  EXPECT_EQ(testsupport::count_of(db_b(), "local_sync_queue"), 1);  // the address again, on its own

  settle();
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    EXPECT_EQ(phone(*db, ayse.id), "0533");
    EXPECT_EQ(column(*db, ayse.id, "address"), "Çarşı 5");
    EXPECT_EQ(testsupport::count_of(*db, "local_sync_queue"), 0);
  }
  EXPECT_EQ(person_row(db_b(), ayse.id), person_row(db_a(), ayse.id));

  // The cloud's own rejection names no column: the change is undone whole and recorded so.
  A.persons->update_item(ayse.id, {{"phone_number", QStringLiteral("0544")}});
  A.worker->push_to_vps();
  ASSERT_TRUE(clock.move_by(60));
  B.persons->update_item(ayse.id, {{"notes", QStringLiteral("altın müşterisi")}});
  B.worker->push_to_vps();
  EXPECT_EQ(column(db_b(), ayse.id, "notes"), "");
  ASSERT_EQ(testsupport::conflict_notices(db_b()).size(), 2);
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).back().contains("bütün alanları geri alındı: notes")) << testsupport::conflict_notices(db_b()).back().toStdString();
  settle();
  EXPECT_EQ(person_row(db_b(), ayse.id), person_row(db_a(), ayse.id));
}

// A row B's database refuses (is_deleted "yes" in a flag column) holds B's pull for two passes;
// the third sets it aside with one notice, and what A books later arrives.
TEST_F(TwoInstallations, ARefusedEventIsSetAsideAndLaterEventsArrive) {
  const QString pa = open_shop();
  const QString odd = core::new_uuid();
  const json after{{"id", odd.toStdString()}, {"profile_id", pa.toStdString()}, {"full_name", "Bozuk"}, {"is_deleted", "yes"}};
  db_a().execute_non_query(
      "INSERT INTO local_sync_queue (transaction_uuid, table_name, action_type, record_id, payload_json) "
      "VALUES (%s, 'persons', 'ADD', %s, %s)",
      {core::new_uuid(), odd,
       QString::fromStdString(json{{"profile_id", pa.toStdString()}, {"before", nullptr}, {"after", after}, {"meta", json::object()}}.dump())});
  A.worker->push_to_vps();
  core::db::Person later{.full_name = QStringLiteral("Sonra Gelen")};
  A.persons->add_item(later);
  A.worker->push_to_vps();
  EXPECT_EQ(testsupport::count_of(db_a(), "local_sync_queue"), 0);

  for (int pass = 1; pass <= 2; ++pass) {
    EXPECT_THROW(B.worker->pull_from_vps(), core::DatabaseError) << pass;
    EXPECT_EQ(person_row(db_b(), later.id), "<none>");
    EXPECT_EQ(testsupport::count_of(db_b(), "conflict_logs"), 0);
  }
  B.worker->pull_from_vps();
  EXPECT_EQ(person_row(db_b(), odd), "<none>");
  EXPECT_EQ(person_row(db_b(), later.id), person_row(db_a(), later.id));
  const QStringList told = testsupport::conflict_notices(db_b());
  ASSERT_EQ(told.size(), 1);
  for (const QString& part : {QStringLiteral(", kişi kaydı, "), QStringLiteral("kayıt no: ") + odd,
                              QStringLiteral("Veritabanı hatası: ")})
    EXPECT_TRUE(told.front().contains(part)) << told.front().toStdString();

  B.worker->pull_from_vps();
  core::db::Person third{.full_name = QStringLiteral("Üçüncü")};
  A.persons->add_item(third);
  A.worker->push_to_vps();
  B.worker->pull_from_vps();
  EXPECT_EQ(person_row(db_b(), third.id), person_row(db_a(), third.id));
  EXPECT_EQ(testsupport::count_of(db_b(), "conflict_logs"), 1);
}

// The pull's transaction dies mid-way, by a deadlock on the event's row or by the server dropping
// the connection before the commit or after it: the pass fails, nothing is set aside, and the
// next pass applies the events once.
TEST_F(TwoInstallations, ALostConnectionOrDeadlockIsRetriedAndAppliedOnce) {
  open_shop();
  // B's own scrap positions; A's bookings of the same positions add to them when they arrive.
  for (const char* name : {"Has", "Bilezik", "Yüzük"})
    B.scrap->add_or_update_stock(QString::fromUtf8(name), 3, 100, QStringLiteral("Ana Depo"));
  const auto grams_on_b = [&](const char* name) {
    return db_b()
        .fetch_one("SELECT SUM(quantity) AS q FROM stock_items WHERE item_type_name = %s AND stock_type = 'Scrap'",
                   {QString::fromUtf8(name)})
        ->value("q")
        .toDouble();
  };
  const auto book_on_a = [&](const char* name, double grams) {
    A.scrap->add_or_update_stock(QString::fromUtf8(name), grams, 100, QStringLiteral("Ana Depo"));
    A.worker->push_to_vps();
  };

  // A trigger answers as a deadlock does, in more passes than a refused event is given.
  book_on_a("Has", 5);
  db_b().execute_non_query("CREATE TRIGGER deadlocked BEFORE UPDATE ON stock_items FOR EACH ROW "
                           "SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found'");
  for (int pass = 0; pass < 4; ++pass) EXPECT_THROW(B.worker->pull_from_vps(), core::DatabaseError) << pass;
  db_b().execute_non_query("DROP TRIGGER deadlocked");
  EXPECT_EQ(grams_on_b("Has"), 3.0);
  B.worker->pull_from_vps();
  EXPECT_EQ(grams_on_b("Has"), 8.0);

  // The server drops the connection before its COMMIT.
  book_on_a("Bilezik", 2);
  std::atomic<bool> armed{true};
  db_b().set_commit_probe_for_tests([&](bool committed, unsigned long connection_id) {
    if (!committed && armed.exchange(false))
      testsupport::run_admin_statement(QStringLiteral("KILL %1").arg(connection_id));
  });
  EXPECT_THROW(B.worker->pull_from_vps(), core::DatabaseError);
  EXPECT_EQ(grams_on_b("Bilezik"), 3.0);
  B.worker->pull_from_vps();
  EXPECT_EQ(grams_on_b("Bilezik"), 5.0);

  // The COMMIT went through but its answer was lost.
  book_on_a("Yüzük", 1);
  armed = true;
  db_b().set_commit_probe_for_tests([&](bool committed, unsigned long) {
    if (committed && armed.exchange(false))
      throw core::CommitOutcomeUnknownError(QStringLiteral("2013 (HY000): Lost connection to server during query"), 2013);
  });
  EXPECT_THROW(B.worker->pull_from_vps(), core::DatabaseError);
  db_b().set_commit_probe_for_tests({});
  B.worker->pull_from_vps();
  B.worker->pull_from_vps();
  EXPECT_EQ(grams_on_b("Yüzük"), 4.0);
  EXPECT_EQ(grams_on_b("Has"), 8.0);
  EXPECT_EQ(grams_on_b("Bilezik"), 5.0);
  EXPECT_EQ(testsupport::count_of(db_b(), "conflict_logs"), 0);
}

}  // namespace
