// Two tills of one shop write the same stock rows before they meet: a sale, a purchase, a price
// change, a repricing that merges the position's rows, and the undo of a line. Whichever reaches
// the cloud first, both end with the very same stock and ledger rows, the position at what every
// posting left, and a notice only where something was not counted.

#include "../core/profile_sync_cloud_fixture.h"

#include "core/records/base_manager.h"
#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "core/sync/sync_worker.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/cash_sale.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/crm/quick_entry.h"
#include "modules/crm/statement/entry_changes.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/depot_transfer.h"
#include "modules/stock/manual_stock.h"
#include "modules/stock/piece_sale_undo.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/stock/stock_repricing.h"
#include "support/quick_entry_data.h"
#include "test_sale_posting_fixture.h"
#include "support/server_clock.h"
#include "support/synced_row.h"

#include <gtest/gtest.h>

#include <memory>

namespace stock_paths {

const QString kDepot = QStringLiteral("Ana Depo");
const QString kCeyrek = QStringLiteral("Çeyrek");  // two rows in the depot: a repricing merges them
const QString kResat = QStringLiteral("Reşat");    // one row: a repricing only changes its price
const QString kCoins = QStringLiteral("Ziynet");
const QString kBranch = QStringLiteral("Şube Depo");  // where a transfer takes coins
const QString kCashId = QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000a");

enum class Step { None, Sale, Purchase, Reprice, Undo, ManualIn, ManualOut, Transfer, CashSale, BuyBack, Edit };

const char* step_name(Step step) {
  switch (step) {
    case Step::None: return "Nothing";
    case Step::Sale: return "Sale";
    case Step::Purchase: return "Purchase";
    case Step::Reprice: return "Repricing";
    case Step::Undo: return "Undo";
    case Step::ManualIn: return "ManualIn";
    case Step::ManualOut: return "ManualOut";
    case Step::Transfer: return "Transfer";
    case Step::CashSale: return "CashSale";
    case Step::BuyBack: return "BuyBack";
    case Step::Edit: return "StatementEdit";
  }
  return "?";
}

class SyncStockPaths : public profiletest::ProfileSyncCloud {
 protected:
  struct Side {
    std::unique_ptr<core::db::DataManager> data;
    std::unique_ptr<stock::StockManager> coins;
    std::unique_ptr<core::db::BaseManager<core::db::CustomerHistoryEvent>> lines;
    std::unique_ptr<stock::StockMovementManager> log;
    std::unique_ptr<crm::CustomerHistoryManager> history;
    std::unique_ptr<stock::ProductDefinitionManager> definitions;
    std::unique_ptr<stock::BarcodeHistoryManager> barcodes;
    std::unique_ptr<cash::FinancialTransactionManager> till;
    std::unique_ptr<core::SyncWorker> worker;
    core::BaseDBAdapter* db = nullptr;

    void load(core::BaseDBAdapter& database, const QString& profile_id) {
      db = &database;
      data = std::make_unique<core::db::DataManager>(database, QStringLiteral("Merkez"));
      coins = std::make_unique<stock::StockManager>(*data, core::StockType::ZIYNET);
      lines = std::make_unique<core::db::BaseManager<core::db::CustomerHistoryEvent>>(
          *data, QStringLiteral("customer_history_events"));
      log = std::make_unique<stock::StockMovementManager>(*data);
      history = std::make_unique<crm::CustomerHistoryManager>(*data);
      definitions = std::make_unique<stock::ProductDefinitionManager>(*data, kCoins);
      barcodes = std::make_unique<stock::BarcodeHistoryManager>(*data);
      till = std::make_unique<cash::FinancialTransactionManager>(*data, QStringLiteral("cash_transactions_") + kCashId);
      if (!worker) worker = std::make_unique<core::SyncWorker>(database, profile_id, nullptr, 1, 8);
    }
    void close() {
      worker.reset();
      till.reset();
      barcodes.reset();
      definitions.reset();
      history.reset();
      log.reset();
      lines.reset();
      coins.reset();
      data.reset();
    }
    QString depot_id() { return *coins->depot_manager.get_id_by_name(kDepot); }
    // A counter sale of `count` coins with its ledger line, as one operation.
    QString sell(const QString& product, double count) {
      core::db::CustomerHistoryEvent line{.person_full_name = QStringLiteral("Ayşe Kaya"),
                                          .event_date = QStringLiteral("2026-03-12 14:05:00"),
                                          .event_type = QStringLiteral("SATIŞ"),
                                          .description = product};
      db->transaction_scope([&](core::Cursor& cursor) {
        EXPECT_TRUE(coins->remove_stock(product, count, kDepot, &cursor));
        lines->add_item(line, &cursor);
      });
      return line.id;
    }
    // The line taken back: its coins return and the line goes, as the statement does it.
    void undo(const QString& line_id, const QString& product, double count) {
      db->transaction_scope([&](core::Cursor& cursor) {
        core::db::name_undo_operation(cursor, data->profile_id, line_id);
        coins->add_or_update_stock(product, count, 100, kDepot, &cursor);
        lines->delete_item(line_id, &cursor);
      });
    }
    // Coins booked in or out by hand from the stock page, with their movement line.
    void by_hand(const QString& mode, const QString& product, double count) {
      EXPECT_TRUE(stock::post_manual_stock(*coins, *log, kCoins, mode,
                                           stock::ManualStockEntry{.product = product,
                                                                   .depot = kDepot,
                                                                   .quantity = count,
                                                                   .description = QStringLiteral("sayım"),
                                                                   .price = 100,
                                                                   .currency = QStringLiteral("TL")},
                                           QStringLiteral("Kasiyer")));
    }
    void transfer(const QString& product, double count) {
      stock::transfer_bulk(*coins, *log, kCoins, product, count, kDepot, kBranch, QStringLiteral("Kasiyer"));
    }
    // Coins sold ("ZiynetOut") or bought back ("ZiynetIn") from the customer's screen and paid
    // in cash on the spot.
    crm::QuickEntryServices services() {
      crm::QuickEntryServices services;
      services.data_manager = data.get();
      services.customer_history_manager = history.get();
      services.ziynet_stock_manager = coins.get();
      services.ziynet_manager = definitions.get();
      services.barcode_history_manager = barcodes.get();
      services.stock_movement_manager = log.get();
      services.cash_managers = crm::TransactionManagers{{kCashId, till.get()}};
      services.user_name = QStringLiteral("Kasiyer");
      services.display_currency = QStringLiteral("TRY");
      return services;
    }
    void cash_deal(const QString& mode, const QString& product, double count) {
      const crm::QuickEntryServices services = this->services();
      const QByteArray name = product.toUtf8();
      QVariantMap entry = testsupport::quick_stock_entry(name.constData(), count, 100, {}, "Ana Depo", "save");
      const crm::CashSaleQuote quote = crm::quote_cash_sale(services, mode, QStringLiteral("Ayşe Kaya"), entry);
      EXPECT_NO_THROW(crm::post_cash_sale(services, mode, QStringLiteral("Ayşe Kaya"), entry, quote,
                                          saletest::Json::array({saletest::cash_part(kCashId, quote.payable)})));
    }
    // Coins sold on the customer's account from the quick entry: the line a statement edit reverses.
    QString give_out(const QString& product, double count) {
      crm::PersonManager people(*data);
      crm::DebtManager debts(*data);
      const core::SafeLangDict lang;
      crm::QuickEntryServices services = this->services();
      services.person_manager = &people;
      services.debt_manager = &debts;
      services.lang = &lang;
      const QByteArray name = product.toUtf8();
      QVariantMap entry = testsupport::quick_stock_entry(name.constData(), count, 100, {}, "Ana Depo", "save");
      EXPECT_NO_THROW(crm::post_quick_entry(services, QStringLiteral("ZiynetOut"), QStringLiteral("Ayşe Kaya"), entry));
      const auto line = db->fetch_one(QStringLiteral("SELECT id FROM customer_history_events WHERE event_type <> 'SATIŞ'"));
      return line ? line->value("id").toString() : QString();
    }
    // The statement's edit of that line with the till box ticked: its coins come back and the
    // edited count goes out.
    void edit(const QString& line_id, const QString& product, double count) {
      const std::optional<core::db::CustomerHistoryEvent> line = history->find_by_id(line_id);
      ASSERT_TRUE(line);
      stock::DepotManager depots(*data);
      const QVariantMap result{{QStringLiteral("date"), QStringLiteral("12.03.2026")},
                               {QStringLiteral("description"), QStringLiteral("emanet")},
                               {QStringLiteral("type"), QStringLiteral("Stock")},
                               {QStringLiteral("depot"), kDepot},
                               {QStringLiteral("product"), product},
                               {QStringLiteral("quantity"), count}};
      EXPECT_NO_THROW(crm::edit_statement_entry(services(), depots, *line, result, true));
    }
    void reprice(const QString& product, double price) {
      stock::reprice_stock_group(*coins, kCoins, product, depot_id(), price, QStringLiteral("test"));
    }
  };

  void TearDown() override {
    A.close();
    B.close();
    ProfileSyncCloud::TearDown();
  }

  // A opens the shop with 2 Çeyrek at 100 and, a minute later, 448 at 90, and 400 Reşat at 100;
  // B takes it. The first sale empties the older Çeyrek row, so later sales take from the newer,
  // which a repricing merges into the older.
  void open_shop() {
    profile = a().create_local_profile(QStringLiteral("Merkez")).value("id").toString();
    A.load(db_a(), profile);
    stock::DepotManager(*A.data).add_item(core::db::Depot{.name = kDepot});
    stock::DepotManager(*A.data).add_item(core::db::Depot{.name = kBranch});
    cash::CashAccountManager(*A.data).add_item(core::db::CashAccount{.name = QStringLiteral("Ana Kasa"), .id = kCashId});
    {
      testsupport::ServerClock clock(db_a(), 1);
      A.coins->add_or_update_stock(kCeyrek, 2, 100, kDepot);
      A.coins->add_or_update_stock(kResat, 400, 100, kDepot);
      ASSERT_TRUE(clock.move_by(1));
      A.coins->add_or_update_stock(kCeyrek, 448, 90, kDepot);
    }
    A.worker->_run_profile_reconciliation_if_due(true);
    B.worker = std::make_unique<core::SyncWorker>(db_b(), profile, nullptr, 1, 8);
    B.worker->_run_profile_reconciliation_if_due(true);
    B.load(db_b(), profile);
    settle();
    ASSERT_EQ(live(db_b(), kCeyrek), 450);
  }

  // Every queued change of both out and every pulled change in, `first` pushing first.
  void settle(Side* first = nullptr) {
    Side& one = first ? *first : A;
    Side& two = &one == &A ? B : A;
    for (int round = 0; round < 3; ++round) {
      one.worker->push_to_vps();
      two.worker->push_to_vps();
      one.worker->pull_from_vps();
      two.worker->pull_from_vps();
    }
  }

  static double live(core::BaseDBAdapter& db, const QString& product) {
    return db.fetch_one(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) AS n FROM stock_items WHERE "
                                       "item_type_name = %s AND is_deleted = 0"),
                        {product})
        ->value("n")
        .toDouble();
  }
  static double in_depot(core::BaseDBAdapter& db, const QString& product, const QString& depot) {
    return db.fetch_one(QStringLiteral("SELECT COALESCE(SUM(s.quantity), 0) AS n FROM stock_items s JOIN depots d ON "
                                       "d.id = s.depot_id WHERE s.item_type_name = %s AND d.name = %s AND "
                                       "s.is_deleted = 0"),
                        {product, depot})
        ->value("n")
        .toDouble();
  }
  static qint64 queued(core::BaseDBAdapter& db) {
    return testsupport::count_of(db, "local_sync_queue");
  }
  // Both tills hold the same stock and ledger rows, nothing left to send, and the product at `count`.
  void expect_books(const QString& product, double count) {
    for (const QString& table :
         {QStringLiteral("stock_items"), QStringLiteral("customer_history_events"), QStringLiteral("stock_movements"),
          QStringLiteral("financial_transactions"), QStringLiteral("debt_records")})
      EXPECT_EQ(testsupport::synced_rows(db_a(), {table}).join('\n').toStdString(), testsupport::synced_rows(db_b(), {table}).join('\n').toStdString())
          << table.toStdString();
    for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
      EXPECT_EQ(live(*db, product), count);
      EXPECT_EQ(queued(*db), 0);
    }
  }

  // One till's step on the product; gives what it adds to the position.
  static double take(Side& side, Step step, const QString& product, const QString& line, const QString& given = {}) {
    switch (step) {
      case Step::None: return 0;
      case Step::Sale: side.sell(product, 3); return -3;
      case Step::Purchase: side.coins->add_or_update_stock(product, 2, 100, kDepot); return 2;
      case Step::Reprice: side.reprice(product, 120); return 0;
      case Step::Undo: side.undo(line, product, 2); return 2;
      case Step::ManualIn: side.by_hand(QStringLiteral("In"), product, 2); return 2;
      case Step::ManualOut: side.by_hand(QStringLiteral("Out"), product, 3); return -3;
      case Step::Transfer: side.transfer(product, 2); return 0;
      case Step::CashSale: side.cash_deal(QStringLiteral("ZiynetOut"), product, 3); return -3;
      case Step::BuyBack: side.cash_deal(QStringLiteral("ZiynetIn"), product, 2); return 2;
      case Step::Edit: side.edit(given, product, 5); return -3;
    }
    return 0;
  }

  QString profile;
  Side A, B;
};

// One stock position booked on both tills while apart, B's clock an hour on: each then sells one
// from the row before it has pulled the other's sale. The stamps differ and decide nothing.
TEST_F(SyncStockPaths, SalesOfAPositionBookedOnBothWithClocksApartAllCount) {
  profile = a().create_local_profile(QStringLiteral("Merkez")).value("id").toString();
  A.load(db_a(), profile);
  stock::DepotManager(*A.data).add_item(core::db::Depot{.name = kDepot});
  A.worker->_run_profile_reconciliation_if_due(true);
  B.worker = std::make_unique<core::SyncWorker>(db_b(), profile, nullptr, 1, 8);
  B.worker->_run_profile_reconciliation_if_due(true);
  B.load(db_b(), profile);
  settle();

  testsupport::ServerClock clock(db_a(), 60);
  A.coins->add_or_update_stock(kResat, 5, 100, kDepot);
  ASSERT_TRUE(clock.move_by(60));
  B.coins->add_or_update_stock(kResat, 3, 100, kDepot);
  A.worker->push_to_vps();
  B.worker->push_to_vps();
  A.sell(kResat, 1);
  A.worker->push_to_vps();
  B.sell(kResat, 1);
  B.worker->push_to_vps();
  settle();
  expect_books(kResat, 6);
  EXPECT_EQ(testsupport::synced_rows(db_a(), {QStringLiteral("stock_items")}).size(), 1);
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) EXPECT_TRUE(testsupport::conflict_notices(*db).isEmpty()) << testsupport::conflict_notices(*db).join('\n').toStdString();
}

// A bracelet sold with a line, the line taken back on both tills at once, and B selling the
// bracelet again before they meet: it came back once, as one row with one id, and is sold on both.
TEST_F(SyncStockPaths, APieceTakenBackOnBothComesBackOnceAndStaysSoldAgain) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  struct Pieces {
    std::unique_ptr<stock::StockManager> stock;
    std::unique_ptr<stock::BarcodeHistoryManager> history;
    std::unique_ptr<stock::StockMovementManager> log;
  };
  const auto pieces_of = [](Side& side) {
    return Pieces{std::make_unique<stock::StockManager>(*side.data, core::StockType::PRODUCT),
                  std::make_unique<stock::BarcodeHistoryManager>(*side.data),
                  std::make_unique<stock::StockMovementManager>(*side.data)};
  };
  Pieces on_a = pieces_of(A), on_b = pieces_of(B);
  const QString code = QStringLiteral("B-1");
  core::db::StockItem bracelet{.item_type = QStringLiteral("Bilezik"), .quantity = 1, .depot_name = kDepot};
  bracelet.unique_barcode = code;
  bracelet.quantity_gr = 10;
  bracelet.purchase_price_base = 3000;
  on_a.stock->add_item(bracelet);
  on_a.history->register_buy(code, QStringLiteral("Bilezik"), 10, QStringLiteral("22"), QStringLiteral("Toptancı"),
                             30000, QStringLiteral("Nakit"));
  const auto sell = [&](Side& side, Pieces& pieces) {
    core::db::CustomerHistoryEvent line{.person_full_name = QStringLiteral("Ayşe Kaya"),
                                        .event_date = QStringLiteral("2026-03-12 14:05:00"),
                                        .event_type = QStringLiteral("SATIŞ"),
                                        .description = code};
    side.db->transaction_scope([&](core::Cursor& cursor) {
      EXPECT_TRUE(pieces.stock->remove_stock_by_barcodes({code}, kDepot, &cursor));
      pieces.history->register_sell(code, QStringLiteral("Ayşe Kaya"), 35000, QStringLiteral("Nakit"), &cursor, kDepot,
                                    QVariant(), QStringLiteral("Sistem"), line.id);
      side.lines->add_item(line, &cursor);
    });
    return line;
  };
  const core::db::CustomerHistoryEvent line = sell(A, on_a);
  settle();
  const auto undo = [&](Side& side, Pieces& pieces) {
    const stock::PiecesBack back{.manager = pieces.stock.get(),
                                 .pieces = {stock::PieceUndo{.product = QStringLiteral("Bilezik"),
                                                             .barcode = code,
                                                             .grams = 10,
                                                             .depot = kDepot,
                                                             .price = 3000}},
                                 .sale = stock::line_sale(line.id, line.event_date, line.person_full_name)};
    side.db->transaction_scope([&](core::Cursor& cursor) {
      core::db::name_undo_operation(cursor, profile, line.id);
      stock::put_pieces_back(*side.db, profile, back, *pieces.log, QStringLiteral("Kasiyer"),
                             core::db::OrderedRow{{QStringLiteral("source"), QStringLiteral("test")}}, cursor);
      side.lines->delete_item(line.id, &cursor);
    });
  };
  undo(A, on_a);
  undo(B, on_b);
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()})
    ASSERT_EQ(db->fetch_one("SELECT COUNT(*) AS n FROM stock_items WHERE unique_barcode = 'B-1'")->value("n").toInt(), 1);
  sell(B, on_b);
  settle(&A);
  for (const QString& table : {QStringLiteral("stock_items"), QStringLiteral("customer_history_events"),
                               QStringLiteral("barcode_history")})
    EXPECT_EQ(testsupport::synced_rows(db_a(), {table}).join('\n').toStdString(), testsupport::synced_rows(db_b(), {table}).join('\n').toStdString())
        << table.toStdString();
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    EXPECT_EQ(db->fetch_one("SELECT COUNT(*) AS n FROM stock_items WHERE unique_barcode = 'B-1'")->value("n").toInt(), 0);
    EXPECT_EQ(queued(*db), 0);
  }
  EXPECT_TRUE(testsupport::conflict_notices(db_a()).isEmpty()) << testsupport::conflict_notices(db_a()).join('\n').toStdString();
  EXPECT_EQ(testsupport::conflict_notices(db_b()).join('\n').toStdString(),
            "DİKKAT: Bu kayıt başka bir kasada da geri alınmıştı; geri alma bir kez sayıldı: Ayşe Kaya, SATIŞ, "
            "12.03.2026 14:05");
}

// Every step on one till against every step of the other on the same rows, before they meet,
// each till reaching the cloud first: the position ends at what both did, row for row alike.
struct Case {
  QString product;
  Step on_a, on_b;
  bool a_first;
};

class EachStockStep : public SyncStockPaths, public testing::WithParamInterface<Case> {};

TEST_P(EachStockStep, EndsAtWhatBothTillsDid) {
  const Case& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString line = A.sell(c.product, 2);
  const QString given = c.on_a == Step::Edit ? A.give_out(c.product, 2) : QString();
  settle();
  const double start = live(db_a(), c.product);
  const double moved = take(A, c.on_a, c.product, line, given) + take(B, c.on_b, c.product, line);
  // The same line taken back on both counts once.
  const bool twice = c.on_a == Step::Undo && c.on_b == Step::Undo;
  settle(c.a_first ? &A : &B);
  ASSERT_NO_FATAL_FAILURE(expect_books(c.product, start + moved - (twice ? 2 : 0)));
  // A deal paid on the spot leaves its one money row in the till of both.
  const bool paid = c.on_a == Step::CashSale || c.on_a == Step::BuyBack;
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    EXPECT_EQ(in_depot(*db, c.product, kBranch), c.on_a == Step::Transfer ? 2 : 0);
    EXPECT_EQ(testsupport::synced_rows(*db, {QStringLiteral("financial_transactions")}).size(), paid ? 1 : 0);
  }
  const QStringList a_notices = testsupport::conflict_notices(db_a()), b_notices = testsupport::conflict_notices(db_b());
  // The till whose undo reached the cloud second is told which line it was, once.
  const QStringList told_second = twice ? QStringList{QStringLiteral(
                                              "DİKKAT: Bu kayıt başka bir kasada da geri alınmıştı; geri alma bir "
                                              "kez sayıldı: Ayşe Kaya, SATIŞ, 12.03.2026 14:05")}
                                        : QStringList();
  EXPECT_EQ((c.a_first ? b_notices : a_notices).join('\n').toStdString(), told_second.join('\n').toStdString());
  EXPECT_EQ((c.a_first ? a_notices : b_notices).join('\n').toStdString(), "");
}

std::vector<Case> all_cases() {
  std::vector<Case> out;
  for (const QString& product : {kCeyrek, kResat})
    for (const Step on_a : {Step::Sale, Step::Purchase, Step::Reprice, Step::Undo})
      for (const Step on_b : {Step::None, Step::Sale, Step::Purchase, Step::Reprice, Step::Undo})
        for (const bool a_first : {true, false}) out.push_back(Case{product, on_a, on_b, a_first});
  // The stock page's and the depot page's own postings against the other till's sale, price
  // change and undo.
  for (const QString& product : {kCeyrek, kResat})
    for (const Step on_a : {Step::ManualIn, Step::ManualOut, Step::Transfer, Step::CashSale, Step::BuyBack, Step::Edit})
      for (const Step on_b : {Step::Sale, Step::Reprice, Step::Undo})
        for (const bool a_first : {true, false}) out.push_back(Case{product, on_a, on_b, a_first});
  return out;
}

INSTANTIATE_TEST_SUITE_P(StockSteps, EachStockStep, testing::ValuesIn(all_cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           const Case& c = info.param;
                           return std::string(c.product == kCeyrek ? "TwoRows_" : "OneRow_") + step_name(c.on_a) +
                                  "_against_" + step_name(c.on_b) + (c.a_first ? "_AFirst" : "_BFirst");
                         });

}  // namespace stock_paths
