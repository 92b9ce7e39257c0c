// Two installations of one shop, each on its own database with its own data manager and sync
// worker, signed in to one account at the stand-in: what one books reaches the other.

#include "../core/profile_sync_cloud_fixture.h"

#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "core/sync/sync_worker.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"

#include <QMutex>

#include <atomic>
#include <memory>

using profiletest::Json;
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

  static qint64 count(core::BaseDBAdapter& db, const QString& sql, const core::Params& params = {}) {
    return db.fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql, params)->value("n").toLongLong();
  }
  static QString person_row(core::BaseDBAdapter& db, const QString& id) {
    const auto row = db.fetch_one("SELECT * FROM persons WHERE id = %s", {id});
    return row ? core::db::SyncJSONEncoder::dumps_q(*row) : QStringLiteral("<none>");
  }
  // The installation's own scrap rows of "Has": (id, quantity).
  static QList<std::pair<QString, double>> has_rows(core::BaseDBAdapter& db) {
    QList<std::pair<QString, double>> out;
    for (const auto& row : db.fetch_all("SELECT id, quantity FROM stock_items WHERE item_type_name = 'Has' "
                                        "AND stock_type = 'Scrap' AND COALESCE(is_deleted, 0) = 0"))
      out.append({row.value("id").toString(), row.value("quantity").toDouble()});
    return out;
  }
  static QString phone(core::BaseDBAdapter& db, const QString& person_id) {
    return db.fetch_one("SELECT phone_number FROM persons WHERE id = %s", {person_id})->value("phone_number").toString();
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
  EXPECT_EQ(has_rows(db_a()), (QList<std::pair<QString, double>>{{a_row, 8.0}}));
  EXPECT_EQ(has_rows(db_b()), (QList<std::pair<QString, double>>{{b_row, 8.0}}));
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    EXPECT_EQ(count(*db, "local_sync_queue"), 0);
    EXPECT_EQ(count(*db, "conflict_logs"), 0);
  }

  // Both edit the same person from the same base: the first push wins.
  A.persons->update_item(ayse.id, {{"phone_number", QStringLiteral("0533")}});
  B.persons->update_item(ayse.id, {{"phone_number", QStringLiteral("0544")}});
  A.worker->push_to_vps();
  B.worker->push_to_vps();
  EXPECT_EQ(phone(db_b(), ayse.id), "0532");  // undone
  EXPECT_EQ(count(db_b(), "conflict_logs WHERE is_read = 0"), 1);
  const int seen_on_b = B.applied_events;
  A.worker->pull_from_vps();
  B.worker->pull_from_vps();
  EXPECT_EQ(phone(db_b(), ayse.id), "0533");
  EXPECT_EQ(person_row(db_b(), ayse.id), person_row(db_a(), ayse.id));
  EXPECT_GT(B.applied_events, seen_on_b);
  EXPECT_EQ(count(db_a(), "conflict_logs"), 0);
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) EXPECT_EQ(count(*db, "local_sync_queue"), 0);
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
    return count(db_a(), "local_sync_queue") == 0 && count(db_b(), "local_sync_queue") == 0 &&
           person_row(db_a(), fatma.id) != "<none>" && person_row(db_b(), ayse.id) != "<none>" &&
           has_rows(db_a()).value(0).second == 8.0 && has_rows(db_b()).value(0).second == 8.0;
  };
  EXPECT_TRUE(synctest::eventually(settled, 60s));
  A.worker->requestInterruption();
  B.worker->requestInterruption();
  ASSERT_TRUE(A.worker->wait(30000));
  ASSERT_TRUE(B.worker->wait(30000));

  for (const QString& id : {ayse.id, fatma.id}) EXPECT_EQ(person_row(db_b(), id), person_row(db_a(), id));
  EXPECT_EQ(count(db_a(), "conflict_logs"), 0);
  EXPECT_EQ(count(db_b(), "conflict_logs"), 0);
  EXPECT_GT(A.applied_events, 0);
  EXPECT_GT(B.applied_events, 0);
}

}  // namespace
