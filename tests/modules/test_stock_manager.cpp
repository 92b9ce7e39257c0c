/*
 * Tests how stock is added, removed, transferred, listed and barcoded, and how default depots and
 * categories come into being. Most tests write rows with plain SQL so that price, age and barcode
 * are fixed, call StockManager, then check both the remaining quantities and the change events
 * queued for stock_items. Removal and transfer walk rows from oldest to newest, so row age decides
 * the expected numbers. Calls given a cursor run inside the caller's transaction, the others in
 * one of their own, and failures are checked to leave nothing half written in either case.
 */
#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "core/errors.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "modules/stock/category_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "test_profile_db.h"

#include <QSet>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using core::db::StockItem;
using managertest::LogCapture;
using stock::StockManager;

namespace {

// Gives each test a profile with two depots: "Merkez", which the DepotManager constructor creates,
// and "Vitrin", added in SetUp. Removals mostly use the first, transfers go to the second.
class StockDb : public managertest::ProfileDb {
 protected:
  StockDb() : ProfileDb(QStringLiteral("11111111-1111-4111-8111-111111111111"), QStringLiteral("Dükkan")) {}
  void SetUp() override {
    ProfileDb::SetUp();
    stock = std::make_unique<StockManager>(*dm);
    // Must precede the add below and any put_row call, since building the manager is what creates
    // "Merkez".
    depots = std::make_unique<stock::DepotManager>(*dm);
    depots->add_item(core::db::Depot{.name = QStringLiteral("Vitrin")});
  }
  void TearDown() override {
    // Both managers are built over *dm, so they go before the base fixture is torn down.
    depots.reset();
    stock.reset();
    ProfileDb::TearDown();
  }

  // An unknown name gives an empty string, not a failure, so a misspelt depot shows up only later
  // in the test.
  QString depot_id(const QString& name) { return depots->get_id_by_name(name).value_or(QString()); }

  // A plain or barcoded row written directly, with its age set so FIFO order is fixed.
  QString put_row(const QString& item, double qty, double price, const QString& depot = QStringLiteral("Merkez"),
                  int age_days = 0, const QString& barcode = QString(), double grams = 0.0,
                  const QString& type = QStringLiteral("Product")) {
    const QString id = core::new_uuid();
    // Plain SQL queues no change event, so stock_events() afterwards lists only what the manager
    // under test did. The age is subtracted from the database's own clock: age_days 3 is older
    // than 1 and is used up first.
    db().execute_non_query(
        QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                       "quantity_gr, purchase_price_base, unique_barcode, created_at) VALUES (%s, %s, %s, %s, %s, %s, "
                       "%s, %s, %s, NOW() - INTERVAL %s DAY)"),
        {id, pid, depot_id(depot), type, item, qty, grams, price, barcode, age_days});
    return id;
  }

  // Returns -1 when the row no longer exists, which tells a deleted row from one emptied to 0.
  // Soft-deleted rows are still read, because the query does not filter on is_deleted.
  double qty(const QString& id) {
    auto row = db().fetch_one(QStringLiteral("SELECT quantity FROM stock_items WHERE id = %s"), {id});
    return row ? row->value(QStringLiteral("quantity")).value<core::Decimal>().to_double() : -1.0;
  }

  // Ordered by queue id, so tests can rely on the events coming back in the order they were
  // written.
  core::Rows stock_events() {
    return db().fetch_all(QStringLiteral(
        "SELECT action_type, record_id, payload_json FROM local_sync_queue WHERE table_name = 'stock_items' ORDER BY id"));
  }

  // Parsing into an ordered type keeps the keys as stored, which lets a test check which column
  // comes first.
  static nlohmann::ordered_json payload(const core::Row& event) {
    return core::json::parse(event.value(QStringLiteral("payload_json")).toString().toStdString());
  }

  std::unique_ptr<StockManager> stock;
  std::unique_ptr<stock::DepotManager> depots;
};

TEST_F(StockDb, DefaultsAreCreatedOnceAndNotInTheBossView) {
  stock::CategoryManager first(*dm);
  // Building a second manager over the same profile must find the defaults and add none; the count
  // of 2 below proves it.
  stock::CategoryManager second(*dm);
  stock::DepotManager again(*dm);
  EXPECT_EQ(first.get_category_names(), (QStringList{QStringLiteral("Altın"), QStringLiteral("Gümüş")}));
  EXPECT_EQ(again.get_depot_names(), (QStringList{QStringLiteral("Merkez"), QStringLiteral("Vitrin")}));
  EXPECT_EQ(managertest::count(db(), QStringLiteral("categories")), 2);

  // A name that differs only in case already counts as the default.
  db().execute_non_query(QStringLiteral("UPDATE categories SET name = 'ALTIN' WHERE name = 'Altın'"));
  stock::CategoryManager third(*dm);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("categories")), 2);

  // A soft-deleted central depot comes back, and the lookup finds the new one.
  const QString old_id = depot_id(QStringLiteral("Merkez"));
  db().execute_non_query(QStringLiteral("UPDATE depots SET is_deleted = 1 WHERE id = %s"), {old_id});
  stock::DepotManager rebuilt(*dm);
  // Depot names are looked up without regard to case, so "merkez" finds the rebuilt depot.
  EXPECT_FALSE(depot_id(QStringLiteral("merkez")).isEmpty());
  // The old row stays soft-deleted and a new one with its own id takes over, so an id kept from
  // before no longer leads to the central depot.
  EXPECT_NE(depot_id(QStringLiteral("Merkez")), old_id);

  // The boss view over a profile without defaults neither writes nor fails.
  managertest::add_profile(db(), QStringLiteral("22222222-2222-4222-8222-222222222222"), QStringLiteral("Şube"));
  core::db::AggregateDataManager boss(db(), {QStringLiteral("22222222-2222-4222-8222-222222222222"), pid}, {});
  // Setup has already queued events of its own, so the check compares before and after instead of
  // expecting zero.
  const qint64 events_before = managertest::count(db(), QStringLiteral("local_sync_queue"));
  stock::CategoryManager boss_categories(boss);
  stock::DepotManager boss_depots(boss);
  StockManager boss_stock(boss);
  // The second profile has no depots at all, so building the managers over the boss view would
  // have created one here if they tried to write.
  EXPECT_EQ(db().fetch_all(QStringLiteral("SELECT id FROM depots WHERE profile_id = '22222222-2222-4222-8222-222222222222'"))
                .size(),
            0);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("local_sync_queue")), events_before);
}

TEST_F(StockDb, BossViewRefusesStockWrites) {
  // Enough stock for each call below, so that a refusal can come only from the read-only view and
  // not from a shortage.
  put_row(QStringLiteral("Gram"), 5, 10);
  core::db::AggregateDataManager boss(db(), {pid}, {});
  StockManager boss_stock(boss);
  EXPECT_THROW(boss_stock.add_or_update_stock(QStringLiteral("Gram"), 1, 10, QStringLiteral("Merkez")),
               core::ReadOnlyError);
  EXPECT_THROW(boss_stock.remove_stock(QStringLiteral("Gram"), 1, QStringLiteral("Merkez")), core::ReadOnlyError);
  EXPECT_THROW(boss_stock.transfer_stock_bulk(QStringLiteral("Gram"), 1, QStringLiteral("Merkez"), QStringLiteral("Vitrin")),
               core::ReadOnlyError);
  // Reading through the boss view still works, and the full 5 shows that none of the refused calls
  // took effect.
  EXPECT_EQ(boss_stock.get_stock_by_type_and_depot(QStringLiteral("Gram"), QStringLiteral("Merkez"))->quantity, 5.0);
  EXPECT_TRUE(stock_events().isEmpty());
}

TEST_F(StockDb, TotalsWorkedExample) {
  // A plain row weighs into the average cost by its quantity, a barcoded one by its grams: 2 x 100
  // + 10 x 50 = 700, divided by 2 + 10 = 12, about 58.33. The quantity is simply 2 + 1 = 3.
  put_row(QStringLiteral("Bilezik"), 2, 100);
  put_row(QStringLiteral("Bilezik"), 1, 50, QStringLiteral("Merkez"), 0, QStringLiteral("BLZ/001"), 10);
  const auto total = stock->get_stock_by_type_and_depot(QStringLiteral("Bilezik"), QStringLiteral("Merkez"));
  ASSERT_TRUE(total);
  EXPECT_EQ(total->item_type, QStringLiteral("Bilezik"));
  EXPECT_EQ(total->quantity, 3.0);
  EXPECT_EQ(total->quantity_gr, 10.0);
  EXPECT_EQ(total->purchase_price_base, 700.0 / 12.0);
  EXPECT_EQ(total->depot_name, QStringLiteral("Merkez"));

  // An unknown depot, an unknown item and an item of another stock type each give no result, not a
  // total of zero.
  EXPECT_FALSE(stock->get_stock_by_type_and_depot(QStringLiteral("Bilezik"), QStringLiteral("Yok")));
  EXPECT_FALSE(stock->get_stock_by_type_and_depot(QStringLiteral("Yüzük"), QStringLiteral("Merkez")));
  StockManager scrap(*dm, core::StockType::SCRAP);
  EXPECT_FALSE(scrap.get_stock_by_type_and_depot(QStringLiteral("Bilezik"), QStringLiteral("Merkez")));
}

TEST_F(StockDb, NameResolutionMatchesTheStoredForm) {
  put_row(QStringLiteral("STERLIN"), 5, 10);
  const QString merkez = depot_id(QStringLiteral("Merkez"));
  EXPECT_EQ(stock->_resolve_item_type_name_for_depot(QStringLiteral("STERLİN"), merkez), QStringLiteral("STERLIN"));
  // A blank name is handed back untouched, spaces included.
  EXPECT_EQ(stock->_resolve_item_type_name_for_depot(QStringLiteral("   "), merkez), QStringLiteral("   "));
  // Two stored names of the same key that the database does not equate with the caller's:
  // no tie-break, the caller's name stays.
  put_row(QStringLiteral("Ceyrek  Altin"), 1, 10);
  put_row(QStringLiteral("CEYREK   ALTIN"), 1, 11);
  EXPECT_EQ(stock->_resolve_item_type_name_for_depot(QStringLiteral("çeyrek altin"), merkez),
            QStringLiteral("çeyrek altin"));
  // One stored name of the key: it wins.
  put_row(QStringLiteral("Yarim  Altin"), 1, 12);
  EXPECT_EQ(stock->_resolve_item_type_name_for_depot(QStringLiteral("YARIM ALTIN"), merkez),
            QStringLiteral("Yarim  Altin"));

  // The same resolution has to work inside removal and totals: 2 are taken from the stored
  // "STERLIN" row of 5 and 3 remain.
  EXPECT_TRUE(stock->remove_stock(QStringLiteral("STERLİN"), 2, QStringLiteral("Merkez")));
  const auto total = stock->get_stock_by_type_and_depot(QStringLiteral("STERLİN"), QStringLiteral("Merkez"));
  ASSERT_TRUE(total);
  EXPECT_EQ(total->quantity, 3.0);
}

TEST_F(StockDb, AddMergesWithinTolerance) {
  const QString row = put_row(QStringLiteral("Çeyrek"), 3, 100);
  stock->add_or_update_stock(QStringLiteral("Çeyrek"), 5, 100, QStringLiteral("Merkez"));
  // Name, depot and price agree, so 5 is added to the row of 3 and no second row appears; one
  // UPDATE event records it.
  EXPECT_EQ(qty(row), 8.0);
  const core::Rows events = stock_events();
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].value(QStringLiteral("action_type")).toString(), QStringLiteral("UPDATE"));
  const auto p = payload(events[0]);
  // Quantities travel in the payload as strings with four decimals, not as JSON numbers.
  EXPECT_EQ(p["before"]["quantity"], "3.0000");
  EXPECT_EQ(p["after"]["quantity"], "8.0000");
  EXPECT_EQ(p["meta"]["source"], "StockManager._execute_add_stock_sql");

  struct Case {
    double price;
    bool merges;
  };
  // The price may differ by less than 0.0001 in either direction: 99.99991 is 0.00009 away and
  // merges, 99.9999 is exactly 0.0001 away and gets a row of its own.
  for (const Case c : {Case{100.00004, true}, Case{99.99991, true}, Case{100.0001, false}, Case{99.9999, false}}) {
    const qint64 rows_before = managertest::count(db(), QStringLiteral("stock_items"));
    stock->add_or_update_stock(QStringLiteral("Çeyrek"), 1, c.price, QStringLiteral("Merkez"));
    const qint64 rows_after = managertest::count(db(), QStringLiteral("stock_items"));
    EXPECT_EQ(rows_after - rows_before, c.merges ? 0 : 1) << c.price;
    // the new rows take later merges themselves; clear them so every case meets only `row`
    db().execute_non_query(QStringLiteral("DELETE FROM stock_items WHERE id <> %s"), {row});
  }
  // 8 from the first addition plus one for each of the two merging cases.
  EXPECT_EQ(qty(row), 10.0);
}

TEST_F(StockDb, AddNeverMergesIntoPiecesOtherTypesAndRevivesEmptiedRows) {
  const QString piece = put_row(QStringLiteral("Künye"), 1, 100, QStringLiteral("Merkez"), 0, QStringLiteral("K/001"), 4);
  // Name, depot and price equal those of the barcoded piece, yet a separate plain row must be
  // made, because a barcode stands for one single piece.
  stock->add_or_update_stock(QStringLiteral("Künye"), 2, 100, QStringLiteral("Merkez"));
  EXPECT_EQ(qty(piece), 1.0);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("stock_items")), 2);

  const QString scrap_row = put_row(QStringLiteral("Hurda"), 3, 10, QStringLiteral("Merkez"), 0, QString(), 0,
                                    QStringLiteral("Scrap"));
  // Same name and price again, but the existing row is of the Scrap type and must be left alone by
  // the product manager.
  stock->add_or_update_stock(QStringLiteral("Hurda"), 2, 10, QStringLiteral("Merkez"));
  EXPECT_EQ(qty(scrap_row), 3.0);

  const QString old = put_row(QStringLiteral("Yarım"), 0, 50, QStringLiteral("Merkez"), 3);
  // Soft-deleted with 2 still on it, so the result shows whether the old quantity is kept.
  db().execute_non_query(QStringLiteral("UPDATE stock_items SET is_deleted = 1, quantity = 2 WHERE id = %s"), {old});
  stock->add_or_update_stock(QStringLiteral("Yarım"), 1, 50, QStringLiteral("Merkez"));
  auto row = db().fetch_one(QStringLiteral("SELECT quantity, is_deleted, created_at < NOW() - INTERVAL 1 DAY AS aged "
                                           "FROM stock_items WHERE id = %s"),
                            {old});
  // The revived row keeps its old 2 and gains 1. Its created_at is unchanged, so it also keeps its
  // place in the oldest-first order.
  EXPECT_EQ(row->value(QStringLiteral("quantity")).value<core::Decimal>().to_double(), 3.0);
  EXPECT_EQ(row->value(QStringLiteral("is_deleted")).toInt(), 0);
  EXPECT_EQ(row->value(QStringLiteral("aged")).toInt(), 1);
}

TEST_F(StockDb, AddRefusesUnknownDepotAndNegativeQuantity) {
  LogCapture log;
  EXPECT_THROW(stock->add_or_update_stock(QStringLiteral("Çeyrek"), 1, 10, QStringLiteral("Yok")), core::ValidationError);
  EXPECT_EQ(log.count_containing(QStringLiteral("Depo bulunamadı: Yok")), 1);
  // A negative addition is refused with an exception, whereas zero, tried next, is accepted and
  // simply writes nothing.
  EXPECT_THROW(stock->add_or_update_stock(QStringLiteral("Çeyrek"), -1, 10, QStringLiteral("Merkez")),
               core::ValidationError);
  stock->add_or_update_stock(QStringLiteral("Çeyrek"), 0, 10, QStringLiteral("Merkez"));
  EXPECT_EQ(managertest::count(db(), QStringLiteral("stock_items")), 0);

  // Inside a posting the refusal rolls back what the posting wrote before it.
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& cur) {
    // This first addition succeeds on the cursor; the unknown depot in the second then throws out
    // of the scope, and the rollback must take the first row and its event with it.
    stock->add_or_update_stock(QStringLiteral("Çeyrek"), 1, 10, QStringLiteral("Merkez"), &cur);
    stock->add_or_update_stock(QStringLiteral("Çeyrek"), 1, 10, QStringLiteral("Yok"), &cur);
  }),
               core::ValidationError);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("stock_items")), 0);
  EXPECT_TRUE(stock_events().isEmpty());
}

TEST_F(StockDb, TwoAdditionsOnOneCursorInsertThenMerge) {
  db().transaction_scope([&](core::Cursor& cur) {
    // The second call has to see the uncommitted row of the first. If it looked through another
    // connection it would insert a duplicate instead of merging.
    stock->add_or_update_stock(QStringLiteral("Gram"), 1, 10, QStringLiteral("Merkez"), &cur);
    stock->add_or_update_stock(QStringLiteral("Gram"), 2, 10, QStringLiteral("Merkez"), &cur);
  });
  const core::Rows events = stock_events();
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[0].value(QStringLiteral("action_type")).toString(), QStringLiteral("ADD"));
  EXPECT_EQ(events[1].value(QStringLiteral("action_type")).toString(), QStringLiteral("UPDATE"));
  EXPECT_EQ(stock->get_stock_by_type_and_depot(QStringLiteral("Gram"), QStringLiteral("Merkez"))->quantity, 3.0);
}

TEST_F(StockDb, FifoRemovalOverSeveralRows) {
  // Three rows aged 3, 2 and 1 days, each with its own price, plus a deleted one that is the
  // oldest of all and would be used first if it were not skipped.
  const QString a = put_row(QStringLiteral("Gram"), 3, 10, QStringLiteral("Merkez"), 3);
  const QString b = put_row(QStringLiteral("Gram"), 2, 10.5, QStringLiteral("Merkez"), 2);
  const QString c = put_row(QStringLiteral("Gram"), 4, 11, QStringLiteral("Merkez"), 1);
  const QString deleted = put_row(QStringLiteral("Gram"), 9, 12, QStringLiteral("Merkez"), 9);
  db().execute_non_query(QStringLiteral("UPDATE stock_items SET is_deleted = 1 WHERE id = %s"), {deleted});

  // At or below the walk's stop threshold nothing changes, yet the removal counts as done.
  EXPECT_TRUE(stock->remove_stock(QStringLiteral("Gram"), 0.0001, QStringLiteral("Merkez")));
  EXPECT_TRUE(stock_events().isEmpty());

  // Taking 4 uses up all 3 of the oldest row and 1 of the next, leaving 0, 1 and 4. The third row
  // is not touched and gets no event.
  EXPECT_TRUE(stock->remove_stock(QStringLiteral("Gram"), 4, QStringLiteral("Merkez")));
  EXPECT_EQ(qty(a), 0.0);
  EXPECT_EQ(qty(b), 1.0);
  EXPECT_EQ(qty(c), 4.0);
  EXPECT_EQ(qty(deleted), 9.0);
  const core::Rows events = stock_events();
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[0].value(QStringLiteral("record_id")).toString(), a);
  EXPECT_EQ(events[1].value(QStringLiteral("record_id")).toString(), b);
  EXPECT_EQ(payload(events[1])["meta"]["source"], "StockManager._execute_remove_stock_sql");
  EXPECT_EQ(payload(events[1])["after"]["quantity"], "1.0000");

  // The remaining 1 and 4 cover the 5 exactly.
  EXPECT_TRUE(stock->remove_stock(QStringLiteral("Gram"), 5, QStringLiteral("Merkez")));
  EXPECT_EQ(qty(b), 0.0);
  EXPECT_EQ(qty(c), 0.0);
  // Emptied rows stay in the table at quantity 0, which is what lets a later addition at the same
  // price use them again.
  EXPECT_EQ(managertest::count(db(), QStringLiteral("stock_items")), 4);
  // Nothing is left, so the result is false; a shortage here is a return value, not an exception.
  EXPECT_FALSE(stock->remove_stock(QStringLiteral("Gram"), 0.5, QStringLiteral("Merkez")));
}

TEST_F(StockDb, ShortageMessagesAndFalseResults) {
  // The shortage check has no tolerance: 4.9999 does not satisfy 5. The messages also fix the
  // number format, with "0" when there is no row at all but "2.0" for a stored 2.
  struct Case {
    double have;  // 0: no row at all
    double want;
    QString message;
  };
  const Case cases[] = {
      {0, 5, QStringLiteral("Stok düşme hatası: Yetersiz stok! İstenen: 5.0, Mevcut: 0")},
      {4.9999, 5, QStringLiteral("Stok düşme hatası: Yetersiz stok! İstenen: 5.0, Mevcut: 4.9999")},
      {2, 2.5, QStringLiteral("Stok düşme hatası: Yetersiz stok! İstenen: 2.5, Mevcut: 2.0")},
  };
  for (const Case& c : cases) {
    db().execute_non_query(QStringLiteral("DELETE FROM stock_items"));
    if (c.have > 0) put_row(QStringLiteral("Gram"), c.have, 10);
    // Created anew for each case, so the count covers this removal only.
    LogCapture log;
    EXPECT_FALSE(stock->remove_stock(QStringLiteral("Gram"), c.want, QStringLiteral("Merkez")));
    EXPECT_EQ(log.count_containing(c.message), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
  }
  // An unknown depot and a quantity of zero or less also give false, but without any log line,
  // unlike a real shortage.
  LogCapture quiet;
  EXPECT_FALSE(stock->remove_stock(QStringLiteral("Gram"), 1, QStringLiteral("Yok")));
  EXPECT_FALSE(stock->remove_stock(QStringLiteral("Gram"), 0, QStringLiteral("Merkez")));
  EXPECT_FALSE(stock->remove_stock(QStringLiteral("Gram"), -1, QStringLiteral("Merkez")));
  EXPECT_EQ(quiet.lines().size(), 0);
  EXPECT_TRUE(stock_events().isEmpty());
}

TEST_F(StockDb, RemovalOnCallersCursor) {
  const QString a = put_row(QStringLiteral("Gram"), 2, 10, QStringLiteral("Merkez"), 2);
  const QString b = put_row(QStringLiteral("Gram"), 2, 11, QStringLiteral("Merkez"), 1);
  // A shortage leaves the caller's transaction open and unchanged.
  db().transaction_scope([&](core::Cursor& cur) {
    // Asking for 9 when there are 4 must return false without throwing, so that the caller can go
    // on; the next line does so on the same cursor.
    EXPECT_FALSE(stock->remove_stock(QStringLiteral("Gram"), 9, QStringLiteral("Merkez"), &cur));
    EXPECT_TRUE(stock->remove_stock(QStringLiteral("Gram"), 1, QStringLiteral("Merkez"), &cur));
  });
  EXPECT_EQ(qty(a), 1.0);

  // A database error after the first row changed raises on the caller's cursor...
  db().execute_non_query(QStringLiteral("CREATE TRIGGER stop_second BEFORE UPDATE ON stock_items FOR EACH ROW "
                                        "BEGIN IF NEW.id = '") +
                         b + QStringLiteral("' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'engel'; END IF; END"));
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& cur) {
    // The first row has 1 left, so taking 2 changes it to 0 and then runs into the trigger on the
    // second.
    stock->remove_stock(QStringLiteral("Gram"), 2, QStringLiteral("Merkez"), &cur);
  }),
               core::DatabaseError);
  EXPECT_EQ(qty(a), 1.0);
  // ...and in a transaction of its own too, with everything rolled back: false means a shortage.
  EXPECT_THROW(stock->remove_stock(QStringLiteral("Gram"), 2, QStringLiteral("Merkez")), core::DatabaseError);
  EXPECT_EQ(qty(a), 1.0);
  EXPECT_EQ(qty(b), 2.0);
}

TEST_F(StockDb, BarcodedRowReachedByFifoIsLoggedAtWarning) {
  // The barcoded piece is the older row, so the removal reaches it first and takes the other unit
  // from the plain row. Plain removal does not skip pieces as a transfer does, hence the warning.
  put_row(QStringLiteral("Bilezik"), 1, 50, QStringLiteral("Merkez"), 2, QStringLiteral("BLZ/001"), 10);
  put_row(QStringLiteral("Bilezik"), 2, 100, QStringLiteral("Merkez"), 1);
  LogCapture log;
  EXPECT_TRUE(stock->remove_stock(QStringLiteral("Bilezik"), 2, QStringLiteral("Merkez")));
  EXPECT_EQ(log.count_containing(QStringLiteral("BLZ/001")), 1);
}

TEST_F(StockDb, TransferCarriesCostAndSkipsBarcodedPieces) {
  const QString older = put_row(QStringLiteral("Gram"), 2, 100, QStringLiteral("Merkez"), 3);
  // Lies between the two plain rows in age and has a very different price, so that including it by
  // mistake would show in both the quantities and the cost.
  const QString piece = put_row(QStringLiteral("Gram"), 1, 1, QStringLiteral("Merkez"), 2, QStringLiteral("G/001"), 5);
  const QString newer = put_row(QStringLiteral("Gram"), 3, 110, QStringLiteral("Merkez"), 1);
  // The transfer takes 2 at 100 from the older row and 2 at 110 from the newer, so the cost
  // carried over is 420 / 4 = 105. The call returns that unit cost.
  EXPECT_EQ(stock->transfer_stock_bulk(QStringLiteral("Gram"), 4, QStringLiteral("Merkez"), QStringLiteral("Vitrin")),
            105.0);
  EXPECT_EQ(qty(older), 0.0);
  EXPECT_EQ(qty(piece), 1.0);
  EXPECT_EQ(qty(newer), 1.0);
  const auto dest = stock->get_stock_by_type_and_depot(QStringLiteral("Gram"), QStringLiteral("Vitrin"));
  ASSERT_TRUE(dest);
  EXPECT_EQ(dest->quantity, 4.0);
  EXPECT_EQ(dest->purchase_price_base, 105.0);
  const core::Rows events = stock_events();
  // One update for each of the two source rows, then the addition at the destination; the skipped
  // piece produces no event.
  ASSERT_EQ(events.size(), 3);
  EXPECT_EQ(payload(events[0])["meta"]["source"], "StockManager._execute_transfer_stock_sql");
  EXPECT_EQ(events[2].value(QStringLiteral("action_type")).toString(), QStringLiteral("ADD"));

  // Only the plain row counts: 1 left, the piece is not moved.
  try {
    stock->transfer_stock_bulk(QStringLiteral("Gram"), 2, QStringLiteral("Merkez"), QStringLiteral("Vitrin"));
    ADD_FAILURE() << "no shortage";
  } catch (const core::ValidationError& e) {
    EXPECT_EQ(e.qmessage(), QStringLiteral("Yetersiz stok! İstenen: 2.0, Mevcut: 1.0"));
  }
  EXPECT_THROW(stock->transfer_stock_bulk(QStringLiteral("Gram"), 1, QStringLiteral("Yok"), QStringLiteral("Vitrin")),
               core::ValidationError);
  // Zero is settled before the depots are looked up, so even two unknown depots give 0.0 and no
  // exception.
  EXPECT_EQ(stock->transfer_stock_bulk(QStringLiteral("Gram"), 0, QStringLiteral("Yok"), QStringLiteral("Yok")), 0.0);
  EXPECT_EQ(qty(newer), 1.0);
}

TEST_F(StockDb, BarcodeRemovalIsAllOrNothing) {
  const QString b1 = put_row(QStringLiteral("Bilezik"), 1, 50, QStringLiteral("Merkez"), 0, QStringLiteral("B1"), 10);
  const QString b2 = put_row(QStringLiteral("Bilezik"), 1, 50, QStringLiteral("Merkez"), 0, QStringLiteral("B2"), 11);
  // Stands in the other depot, so asking for it in "Merkez" must fail the whole call.
  put_row(QStringLiteral("Bilezik"), 1, 50, QStringLiteral("Vitrin"), 0, QStringLiteral("B3"), 12);
  const QString gone = put_row(QStringLiteral("Bilezik"), 1, 50, QStringLiteral("Merkez"), 0, QStringLiteral("B4"), 9);
  db().execute_non_query(QStringLiteral("UPDATE stock_items SET is_deleted = 1 WHERE id = %s"), {gone});

  LogCapture log;
  try {
    stock->remove_stock_by_barcodes({QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")},
                                    QStringLiteral("Merkez"));
    ADD_FAILURE() << "no shortfall";
  } catch (const core::ValidationError& e) {
    // Three barcodes were asked for and only two match in this depot. The shortfall must undo the
    // two that did, as the unchanged quantities and the empty event list show.
    EXPECT_EQ(e.qmessage(), QStringLiteral("Barkod stok düşümü eksik: istenen=3, düşen=2"));
  }
  EXPECT_EQ(log.count_containing(QStringLiteral("Barkod silme hatası: Barkod stok düşümü eksik: istenen=3, düşen=2")), 1);
  EXPECT_EQ(qty(b1), 1.0);
  EXPECT_EQ(qty(b2), 1.0);
  EXPECT_TRUE(stock_events().isEmpty());

  // A piece no longer in stock cannot be sold.
  EXPECT_THROW(stock->remove_stock_by_barcodes({QStringLiteral("B4")}, QStringLiteral("Merkez")), core::ValidationError);
  // Naming the same barcode twice counts as two wanted but only one piece exists, so it is refused
  // as a shortfall.
  EXPECT_THROW(stock->remove_stock_by_barcodes({QStringLiteral("B1"), QStringLiteral("B1")}, QStringLiteral("Merkez")),
               core::ValidationError);

  EXPECT_TRUE(stock->remove_stock_by_barcodes({QStringLiteral("B1"), QStringLiteral("B2")}, QStringLiteral("Merkez")));
  // The helper's -1 means the row is gone: pieces are deleted outright, while plain rows are kept
  // at 0.
  EXPECT_EQ(qty(b1), -1.0);
  const core::Rows events = stock_events();
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[0].value(QStringLiteral("action_type")).toString(), QStringLiteral("DELETE"));
  // Compared as a set, because the order in which the two pieces are deleted is not promised.
  EXPECT_EQ((QSet<QString>{events[0].value(QStringLiteral("record_id")).toString(),
                           events[1].value(QStringLiteral("record_id")).toString()}),
            (QSet<QString>{b1, b2}));
  const auto p = payload(events[0]);
  EXPECT_EQ(p["before"]["quantity"], "1.0000");
  // A delete has no state afterwards, so "after" is null and "before" carries the full last row.
  EXPECT_TRUE(p["after"].is_null());
  EXPECT_EQ(p["meta"]["source"], "StockManager.remove_stock_by_barcodes");
  // Checks that the payload keeps the column order, starting with the id, and is not sorted by
  // key.
  EXPECT_EQ(p["before"].begin().key(), "id");

  EXPECT_FALSE(stock->remove_stock_by_barcodes({}, QStringLiteral("Merkez")));
  // An unknown depot gives false here, while a barcode missing from a known depot throws; callers
  // have to handle both.
  EXPECT_FALSE(stock->remove_stock_by_barcodes({QStringLiteral("B3")}, QStringLiteral("Yok")));
}

TEST_F(StockDb, NextBulkCodes) {
  // Each code covers a case: two numbered ones for the prefix, one with a suffix that is not a
  // number, one that "A_B" would match as a wildcard, and one in lower case that "AB%" would.
  for (const char* code : {"ABC/007", "ABC/012", "ABC/X1", "AXB/009", "abd/050"})
    put_row(QStringLiteral("Bilezik"), 1, 1, QStringLiteral("Merkez"), 0, QString::fromLatin1(code), 1);
  // The highest number of all, but of the Scrap type, so the product manager must not count on
  // from it.
  put_row(QStringLiteral("Hurda"), 1, 1, QStringLiteral("Merkez"), 0, QStringLiteral("ABC/500"), 1,
          QStringLiteral("Scrap"));
  // Numbering goes on from the highest, 12, and does not fill the gap between 7 and 12. "ABC/X1"
  // is passed over.
  EXPECT_EQ(stock->generate_bulk_barcodes(QStringLiteral("ABC"), 2),
            (QStringList{QStringLiteral("ABC/013"), QStringLiteral("ABC/014")}));
  // The wildcards of a prefix match only themselves.
  EXPECT_EQ(stock->generate_bulk_barcodes(QStringLiteral("A_B"), 1), QStringList{QStringLiteral("A_B/001")});
  EXPECT_EQ(stock->generate_bulk_barcodes(QStringLiteral("AB%"), 1), QStringList{QStringLiteral("AB%/001")});
  // A prefix with no codes yet starts at 001, padded to three digits.
  EXPECT_EQ(stock->generate_bulk_barcodes(QStringLiteral("XYZ"), 3),
            (QStringList{QStringLiteral("XYZ/001"), QStringLiteral("XYZ/002"), QStringLiteral("XYZ/003")}));
  // A removed piece's number is offered again.
  ASSERT_TRUE(stock->remove_stock_by_barcodes({QStringLiteral("ABC/012")}, QStringLiteral("Merkez")));
  // With 012 gone the highest is 007, so 008 comes next. Codes are worked out from the pieces in
  // stock, not from a stored counter.
  EXPECT_EQ(stock->generate_bulk_barcodes(QStringLiteral("ABC"), 1), QStringList{QStringLiteral("ABC/008")});
}

TEST_F(StockDb, ConcurrentRemovalsAreSerialisedByTheRowLock) {
  const QString row = put_row(QStringLiteral("Gram"), 5, 10);
  std::atomic<bool> locked{false};
  std::atomic<bool> first_result{false};
  // Set just before the first transaction ends: a removal that did not wait for the row lock
  // returns while it is still false, however late this thread is scheduled.
  std::atomic<bool> releasing{false};
  std::thread first([&] {
    db().transaction_scope([&](core::Cursor& cur) {
      // The removal leaves the row locked until this scope commits; the flag is set only
      // afterwards, so the main thread cannot start its own removal too early.
      first_result = stock->remove_stock(QStringLiteral("Gram"), 3, QStringLiteral("Merkez"), &cur);
      locked = true;
      // Keeps the transaction open long enough for the second removal to run into the lock.
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      releasing = true;
    });
  });
  while (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Without the lock this would read 5 and succeed; with it, it waits and then finds 2.
  const bool second_result = stock->remove_stock(QStringLiteral("Gram"), 3, QStringLiteral("Merkez"));
  // Has to be read before join: once the first thread has finished, the flag is true whether or
  // not the second removal waited.
  const bool waited = releasing;
  first.join();
  EXPECT_TRUE(first_result);
  EXPECT_FALSE(second_result);
  EXPECT_TRUE(waited);
  // Only the first removal counted, 5 - 3 = 2. The final call then takes exactly what is left.
  EXPECT_EQ(qty(row), 2.0);
  EXPECT_TRUE(stock->remove_stock(QStringLiteral("Gram"), 2, QStringLiteral("Merkez")));
}

TEST_F(StockDb, ListingPagingAndLookup) {
  put_row(QStringLiteral("Bilezik"), 2, 100);
  put_row(QStringLiteral("Bilezik"), 1, 50, QStringLiteral("Vitrin"), 0, QStringLiteral("BLZ/001"), 10);
  put_row(QStringLiteral("Hurda"), 3, 10, QStringLiteral("Merkez"), 0, QString(), 0, QStringLiteral("Scrap"));
  const QString orphan = put_row(QStringLiteral("Yüzük"), 1, 5);
  // A row without a depot, to see which depot name the reading side gives it.
  db().execute_non_query(QStringLiteral("UPDATE stock_items SET depot_id = NULL WHERE id = %s"), {orphan});

  EXPECT_EQ(stock->get_all().size(), 3u);
  core::db::ColumnMap filters;
  // Asks a product manager for Scrap rows: its own stock type must override the filter, so the
  // total stays at the three product rows.
  filters.insert(QStringLiteral("stock_type"), QStringLiteral("Scrap"));
  // A null filter value must mean no restriction; compared literally with NULL it would match no
  // row at all.
  filters.insert(QStringLiteral("item_type_name"), QVariant());
  auto [page, total] = stock->get_page(1, 2, filters);
  EXPECT_EQ(total, 3);
  // The total counts all matching rows, while the page is cut to the requested size of 2.
  EXPECT_EQ(page.size(), 2u);

  const auto piece = stock->find_by_attribute(QStringLiteral("unique_barcode"), QStringLiteral("BLZ/001"));
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->depot_name, QStringLiteral("Vitrin"));
  EXPECT_EQ(piece->quantity_gr, 10.0);
  // The lookup uses the record's field name, item_type, although the column is called
  // item_type_name. A missing depot id reads as "Merkez".
  EXPECT_EQ(stock->find_by_attribute(QStringLiteral("item_type"), QStringLiteral("Yüzük"))->depot_name,
            QStringLiteral("Merkez"));
  EXPECT_FALSE(stock->find_by_attribute(QStringLiteral("item_type"), QStringLiteral("Hurda")));

  // Differs from a missing depot id: here the row still points to a depot, but that depot is
  // deleted, so the name reads as "Unknown".
  db().execute_non_query(QStringLiteral("UPDATE depots SET is_deleted = 1 WHERE name = 'Vitrin'"));
  EXPECT_EQ(stock->find_by_attribute(QStringLiteral("unique_barcode"), QStringLiteral("BLZ/001"))->depot_name,
            QStringLiteral("Unknown"));
}

TEST_F(StockDb, PiecesWrittenThroughTheRecordManager) {
  StockItem piece;
  piece.item_type = QStringLiteral("Bilezik");
  piece.quantity = 1;
  piece.depot_name = QStringLiteral("Vitrin");
  // Wrong on purpose, since the manager must store its own stock type whatever the record says.
  piece.stock_type = QStringLiteral("Scrap");
  piece.unique_barcode = QStringLiteral("BLZ/002");
  piece.quantity_gr = 7.5;
  piece.purchase_price_base = 2500;
  stock->add_item(piece);
  auto row = db().fetch_one(QStringLiteral("SELECT * FROM stock_items WHERE id = %s"), {piece.id});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value(QStringLiteral("stock_type")).toString(), QStringLiteral("Product"));
  EXPECT_EQ(row->value(QStringLiteral("item_type_name")).toString(), QStringLiteral("Bilezik"));
  // The record carries only the depot's name; writing must turn it into the id, and reading turns
  // it back, as checked below.
  EXPECT_EQ(row->value(QStringLiteral("depot_id")).toString(), depot_id(QStringLiteral("Vitrin")));
  const auto back = stock->find_by_id(piece.id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->depot_name, QStringLiteral("Vitrin"));
  EXPECT_EQ(back->purchase_price_base, 2500.0);
}

}  // namespace
