#pragma once

// Two installations of one shop (A and B, each on its own database with its own worker) meeting
// through the stand-in, with the rows a counter sale writes in one transaction: its ledger line,
// its coins out of a stock row, the sale and the money taken.

#include "profile_sync_cloud_fixture.h"

#include "core/ids.h"
#include "core/records/base_manager.h"
#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "core/sync/sync_worker.h"
#include "support/synced_row.h"

#include <memory>
#include <tuple>
#include <utility>

namespace stocksync {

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
  // the row, its stock movement when `with_movement`, then the sale and the money.
  QString sell(Side& side, int coins_sold, int bars_sold = 0, const QString& coin_row = QString()) {
    const QString sale_id = core::new_uuid();
    const QString coins = coin_row.isEmpty() ? this->coins : coin_row;
    side.db->transaction_scope([&](core::Cursor& cur) {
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
      if (with_movement) {
        const QString move_id = core::new_uuid();
        cur.execute("INSERT INTO stock_movements (id, profile_id, date, item_type, product_name, operation_type, "
                    "quantity, source, description) VALUES (%s, %s, '2026-12-30 10:00:00', 'Ziynet', 'Çeyrek', "
                    "'Satış', %s, 'Merkez', %s)",
                    {move_id, profile, coins_sold, sale_id});
        core::db::queue_row_sync_event(*side.db, "stock_movements", profile, "ADD", move_id, std::nullopt,
                                       core::db::fetch_row_snapshot_by_id(*side.db, "stock_movements", move_id, profile, &cur),
                                       &cur);
      }
      cur.execute("INSERT INTO sales (id, profile_id, sale_date, customer_full_name, products_json, total_amount, "
                  "currency, payment_method_summary) VALUES (%s, %s, '2026-12-30', 'Ayşe Kaya', '[]', %s, 'TRY', 'Ana Kasa')",
                  {sale_id, profile, 100 * coins_sold});
      core::db::queue_row_sync_event(*side.db, "sales", profile, "ADD", sale_id, std::nullopt,
                                     core::db::fetch_row_snapshot_by_id(*side.db, "sales", sale_id, profile, &cur), &cur);
      // The money taken, into the till.
      const QString money_id = core::new_uuid();
      cur.execute("INSERT INTO financial_transactions (id, profile_id, transaction_date, transaction_type, amount, "
                  "currency, base_amount, description, related_record_id) VALUES (%s, %s, '2026-12-30', 'Income', %s, "
                  "'TRY', %s, 'Çeyrek Satış', %s)",
                  {money_id, profile, 100 * (coins_sold + bars_sold), 100 * (coins_sold + bars_sold), sale_id});
      core::db::queue_row_sync_event(
          *side.db, "financial_transactions", profile, "ADD", money_id, std::nullopt,
          core::db::fetch_row_snapshot_by_id(*side.db, "financial_transactions", money_id, profile, &cur), &cur);
    });
    return sale_id;
  }

  // A stock row of the shop made on `side` as its own operation, with its ADD queued.
  void add_row(Side& side, const QString& id, const char* name, int held, int price, const char* created_at) {
    side.db->transaction_scope([&](core::Cursor& cur) {
      cur.execute("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                  "purchase_price_base, unique_barcode, created_at) VALUES (%s, %s, %s, 'Ziynet', %s, %s, %s, '', %s)",
                  {id, profile, depot, QString::fromUtf8(name), held, price, QString::fromLatin1(created_at)});
      core::db::queue_row_sync_event(*side.db, "stock_items", profile, "ADD", id, std::nullopt,
                                     core::db::fetch_row_snapshot_by_id(*side.db, "stock_items", id, profile, &cur),
                                     &cur);
    });
  }
  // A change of the coins row by `by` as an operation of its own (half of a move between depots).
  void change(Side& side, int by) {
    side.db->transaction_scope([&](core::Cursor& cur) {
      const auto before = core::db::fetch_row_snapshot_by_id(*side.db, "stock_items", coins, profile, &cur);
      cur.execute("UPDATE stock_items SET quantity = quantity + %s WHERE id = %s", {by, coins});
      core::db::queue_row_sync_event(*side.db, "stock_items", profile, "UPDATE", coins, before,
                                     core::db::fetch_row_snapshot_by_id(*side.db, "stock_items", coins, profile, &cur),
                                     &cur);
    });
  }

  void settle() { testsupport::settle_sides(A, B, 3); }

  double quantity(core::BaseDBAdapter& db, const QString& row_id = QString()) {
    const auto row = db.fetch_one("SELECT quantity FROM stock_items WHERE id = %s", {row_id.isEmpty() ? coins : row_id});
    return row ? row->value("quantity").toDouble() : -1;
  }
  // The rows both installations must agree on, stamps included; the write order is each
  // installation's own numbering.
  static QStringList rows(core::BaseDBAdapter& db) {
    return testsupport::synced_rows(
        db, {"stock_items", "sales", "customer_history_events", "financial_transactions", "stock_movements"});
  }
  // Both at `expected` coins with every sale's rows (sale, ledger line, money) once and equal,
  // nothing left to send.
  void expect_equal_at(double expected, const QStringList& sale_ids) {
    EXPECT_EQ(rows(db_a()), rows(db_b()));
    for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
      EXPECT_EQ(quantity(*db), expected);
      EXPECT_EQ(testsupport::count_of(*db, "local_sync_queue"), 0);
      EXPECT_EQ(testsupport::count_of(*db, "sales"), sale_ids.size());
      EXPECT_EQ(testsupport::count_of(*db, "customer_history_events"), sale_ids.size() + other_lines);
      EXPECT_EQ(testsupport::count_of(*db, "financial_transactions"), sale_ids.size());
      for (const QString& id : sale_ids) {
        EXPECT_EQ(testsupport::count_of(*db, "sales WHERE id = %s", {id}), 1) << id.toStdString();
        EXPECT_EQ(testsupport::count_of(*db, "customer_history_events WHERE related_id = %s", {id}), 1) << id.toStdString();
        EXPECT_EQ(testsupport::count_of(*db, "financial_transactions WHERE related_record_id = %s", {id}), 1) << id.toStdString();
      }
    }
  }

  QString profile;
  // Sales write their stock movement row too.
  bool with_movement = false;
  // Ledger lines of no sale both hold.
  qint64 other_lines = 0;
  const QString coins = core::new_uuid();
  const QString bars = core::new_uuid();
  const QString depot = core::new_uuid();
  Side A, B;
};

}  // namespace stocksync
