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
#include "modules/sales/sale_manager.h"
#include "modules/sales/transaction_service.h"
#include "modules/tax/tax_managers.h"
#include "../core/test_db_log_capture.h"
#include "support/quick_entry_data.h"
#include "test_sale_posting_fixture.h"
#include "support/server_clock.h"
#include "support/fixed_clock.h"
#include "support/synced_row.h"

#include <gtest/gtest.h>

#include <QSet>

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
    std::unique_ptr<crm::PersonManager> people;
    std::unique_ptr<crm::DebtManager> debts;
    std::unique_ptr<stock::StockManager> products;
    std::unique_ptr<stock::ProductDefinitionManager> product_kinds;
    std::unique_ptr<stock::DepotManager> depots;
    core::SafeLangDict lang;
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
      people = std::make_unique<crm::PersonManager>(*data);
      debts = std::make_unique<crm::DebtManager>(*data);
      products = std::make_unique<stock::StockManager>(*data, core::StockType::PRODUCT);
      product_kinds = std::make_unique<stock::ProductDefinitionManager>(*data, core::StockType::PRODUCT);
      depots = std::make_unique<stock::DepotManager>(*data);
      if (!worker) worker = std::make_unique<core::SyncWorker>(database, profile_id, nullptr, 1, 8);
    }
    void close() {
      worker.reset();
      depots.reset();
      product_kinds.reset();
      products.reset();
      debts.reset();
      people.reset();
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
    // The postings of the customer's account: the quick entry, and the statement's delete and edit.
    crm::QuickEntryServices account_services() {
      crm::QuickEntryServices services = this->services();
      services.person_manager = people.get();
      services.debt_manager = debts.get();
      services.stock_manager = products.get();
      services.product_manager = product_kinds.get();
      services.lang = &lang;
      return services;
    }
    // A quick entry posted on Ayşe's account; the id of its line.
    QString post(const QString& mode, QVariantMap entry) {
      QSet<QString> before;
      for (const core::Row& row : db->fetch_all(QStringLiteral("SELECT id FROM customer_history_events")))
        before.insert(row.value("id").toString());
      EXPECT_NO_THROW(crm::post_quick_entry(account_services(), mode, QStringLiteral("Ayşe Kaya"), entry));
      for (const core::Row& row : db->fetch_all(QStringLiteral("SELECT id FROM customer_history_events")))
        if (!before.contains(row.value("id").toString())) return row.value("id").toString();
      ADD_FAILURE() << "no line";
      return {};
    }
    // Coins sold on the customer's account from the quick entry: the line a statement edit reverses.
    QString give_out(const QString& product, double count) {
      const QByteArray name = product.toUtf8();
      return post(QStringLiteral("ZiynetOut"),
                  testsupport::quick_stock_entry(name.constData(), count, 100, {}, "Ana Depo", "save"));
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
    // Coins sold at the counter and paid in cash: its sale row, money row, ledger line, stock
    // change and movement row, one operation.
    void counter_sale(const QString& product, int count, double price) {
      stock::StockManager pieces(*data, core::StockType::PRODUCT), scrap(*data, core::StockType::SCRAP);
      stock::ProductDefinitionManager products(*data, QStringLiteral("Product")), scraps(*data, QStringLiteral("Scrap"));
      sales::SaleManager sale_rows(*data);
      tax::TaxApplicationManager taxes(*data);
      sales::PosManagers m;
      m.stock_manager = &pieces;
      m.product_manager = &products;
      m.ziynet_stock_manager = coins.get();
      m.ziynet_manager = definitions.get();
      m.scrap_stock_manager = &scrap;
      m.scrap_manager = &scraps;
      m.customer_history_manager = history.get();
      m.cash_managers = sales::TransactionManagers{{kCashId, till.get()}};
      m.barcode_history_manager = barcodes.get();
      m.stock_movement_manager = log.get();
      m.sale_manager = &sale_rows;
      m.tax_application_manager = &taxes;
      sales::TransactionService counter(*data, m, nullptr, QVariantMap{{QStringLiteral("name"), QStringLiteral("Kasiyer")}});
      const double total = count * price;
      const saletest::Json line{{"type", product.toStdString()}, {"quantity", count},    {"unit_price", price},
                                {"subtotal", total},             {"currency", "TRY"}, {"depot_name", kDepot.toStdString()}};
      counter.process_pos_transaction(saletest::Json{{"cart", saletest::Json::array({line})},
                                                     {"person_name", "Ayşe Kaya"},
                                                     {"stock_type", "Ziynet"},
                                                     {"is_sale", true},
                                                     {"payment_breakdown", saletest::Json::array({saletest::cash_part(kCashId, total)})},
                                                     {"products_sold_data", saletest::Json::array({line})},
                                                     {"display_currency", "TRY"},
                                                     {"details_json", saletest::Json::object()}});
    }
    void reprice(const QString& product, double price) {
      stock::reprice_stock_group(*coins, kCoins, product, depot_id(), price, QStringLiteral("test"));
    }
    // The statement's edit of a line into money paid into Ana Kasa, the till box ticked.
    void edit_to_cash(const QString& line_id, double amount) {
      const std::optional<core::db::CustomerHistoryEvent> line = history->find_by_id(line_id);
      ASSERT_TRUE(line);
      const QVariantMap result{{QStringLiteral("date"), QStringLiteral("12.03.2026")},
                               {QStringLiteral("description"), QStringLiteral("düzeltme")},
                               {QStringLiteral("type"), QStringLiteral("Cash")},
                               {QStringLiteral("amount"), amount},
                               {QStringLiteral("currency"), QStringLiteral("TRY")},
                               {QStringLiteral("account_data"), QStringList{QStringLiteral("cash"), kCashId}}};
      EXPECT_NO_THROW(crm::edit_statement_entry(account_services(), *depots, *line, result, true));
    }
    // The statement's "Seçili İşlemi Sil" with the till box ticked.
    void delete_line(const QString& line_id) {
      const std::optional<core::db::CustomerHistoryEvent> line = history->find_by_id(line_id);
      ASSERT_TRUE(line);
      EXPECT_NO_THROW(crm::delete_statement_entry(account_services(), *depots, *line, true));
    }
    // Money taken from Ayşe into Ana Kasa from the quick entry: a money line and its money row.
    QString take_money(double amount) {
      QVariantMap entry = testsupport::quick_cash_entry(QStringLiteral("12.03.2026"), QString(), amount, kCashId);
      entry.remove(QStringLiteral("mode"));
      return post(QStringLiteral("CashIn"), entry);
    }
    // The bracelet "B-1" of 10 grams, bought for 30,000 into the depot.
    void buy_bracelet() {
      core::db::StockItem bracelet{.item_type = QStringLiteral("Bilezik"), .quantity = 1, .depot_name = kDepot};
      bracelet.unique_barcode = QStringLiteral("B-1");
      bracelet.quantity_gr = 10;
      bracelet.purchase_price_base = 3000;
      products->add_item(bracelet);
      barcodes->register_buy(QStringLiteral("B-1"), QStringLiteral("Bilezik"), 10, QStringLiteral("22"),
                             QStringLiteral("Toptancı"), 30000, QStringLiteral("Nakit"));
    }
    // The bracelet sold on Ayşe's account for 35,000 from the quick entry.
    QString sell_bracelet() {
      const QVariantMap piece{{QStringLiteral("barcode"), QStringLiteral("B-1")},
                              {QStringLiteral("gram"), 10.0},
                              {QStringLiteral("milyem"), 0.916},
                              {QStringLiteral("has_gram"), 9.16},
                              {QStringLiteral("karat"), QStringLiteral("22")},
                              {QStringLiteral("line_price"), 35000.0},
                              {QStringLiteral("line_currency"), QStringLiteral("TRY")}};
      return post(QStringLiteral("ProductOut"),
                  testsupport::quick_stock_entry("Bilezik", 1, 35000, {piece}, "Ana Depo", "save"));
    }
  };

  void TearDown() override {
    A.close();
    B.close();
    ProfileSyncCloud::TearDown();
  }

  // A opens the shop with 2 Çeyrek at 100 and, a minute later, 448 at 90, and 400 Reşat at 100;
  // B takes it. The first sale empties the older Çeyrek row, so later sales take from the newer;
  // a repricing merges the two.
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
    testsupport::share_profile(A, B, db_b(), profile);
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
  testsupport::share_profile(A, B, db_b(), profile);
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

// B is away and queues more changes than one push sends; A reprices Reşat and syncs, B sells one
// and reprices it too behind its backlog. B pulls A's version while its own repricing still waits:
// the row there is that version with everything B queued on top, so both end at B's price, the
// cloud's last, row for row alike.
TEST_F(SyncStockPaths, ARepricingQueuedBehindABacklogEndsAtTheLastPriceOnBoth) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  for (int i = 0; i < 205; ++i) B.coins->add_or_update_stock(kCeyrek, 1, 100, kDepot);
  A.sell(kResat, 2);
  A.reprice(kResat, 4600);
  A.worker->push_to_vps();
  B.sell(kResat, 1);
  B.reprice(kResat, 4650);
  ASSERT_GT(queued(db_b()), 200);
  settle(&B);
  ASSERT_NO_FATAL_FAILURE(expect_books(kResat, 397));
  EXPECT_EQ(live(db_a(), kCeyrek), 655);
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    const auto row = db->fetch_all(QStringLiteral("SELECT CAST(purchase_price_base AS CHAR) AS p FROM stock_items "
                                                  "WHERE item_type_name = %s AND is_deleted = 0"),
                                   {kResat});
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row.front().value("p").toDouble(), 4650);
    EXPECT_TRUE(testsupport::conflict_notices(*db).isEmpty()) << testsupport::conflict_notices(*db).join('\n').toStdString();
  }
}

// B sells a bracelet (its row removed, the change queued) while A reprices it and syncs: the
// version B pulls does not bring the sold piece back, and both end without it.
TEST_F(SyncStockPaths, APieceSoldHereStaysSoldWhenTheOtherTillsPriceOfItArrives) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  stock::StockManager on_a(*A.data, core::StockType::PRODUCT), on_b(*B.data, core::StockType::PRODUCT);
  core::db::StockItem bracelet{.item_type = QStringLiteral("Bilezik"), .quantity = 1, .depot_name = kDepot};
  bracelet.unique_barcode = QStringLiteral("B-7");
  bracelet.quantity_gr = 10;
  bracelet.purchase_price_base = 3000;
  on_a.add_item(bracelet);
  settle();
  const auto pieces = [](core::BaseDBAdapter& db) { return testsupport::count_of(db, "stock_items WHERE unique_barcode = 'B-7'"); };
  ASSERT_EQ(pieces(db_b()), 1);
  EXPECT_TRUE(on_b.remove_stock_by_barcodes({QStringLiteral("B-7")}, kDepot));
  stock::reprice_stock_group(on_a, QStringLiteral("Product"), QStringLiteral("Bilezik"), A.depot_id(), 3200,
                             QStringLiteral("test"));
  A.worker->push_to_vps();
  B.worker->pull_from_vps();  // B's sale still queued
  EXPECT_EQ(pieces(db_b()), 0);
  settle(&B);
  ASSERT_NO_FATAL_FAILURE(expect_books(kResat, 400));
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    EXPECT_EQ(pieces(*db), 0);
    EXPECT_TRUE(testsupport::conflict_notices(*db).isEmpty()) << testsupport::conflict_notices(*db).join('\n').toStdString();
  }
}

// A cloud that does not keep an operation whole in its replies: B holds back every event from the
// sale's first one until all the sale's events are in, over as many replies of the pass as it
// takes, then lands it whole; the cursor never passes the sale's first event while it is not.
class HeldOperations : public SyncStockPaths {
 protected:
  // The rows of what a till holds of a sale of Reşat and what else moves: counts per table.
  static QString held(core::BaseDBAdapter& db) {
    QStringList out;
    for (const char* table : {"sales", "financial_transactions", "customer_history_events", "stock_movements"})
      out << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(testsupport::count_of(db, QLatin1String(table)));
    out << QStringLiteral("Reşat %1 Çeyrek %2").arg(live(db, kResat)).arg(live(db, kCeyrek));
    return out.join(QStringLiteral(", "));
  }
  static qint64 cursor(core::BaseDBAdapter& db) {
    return db.fetch_one("SELECT COALESCE(MAX(last_pulled_event_id), 0) AS c FROM sync_profile_state")->value("c").toLongLong();
  }
  static QStringList held_lines(const dbtest::LogCapture& log) {
    QStringList out;
    for (const QString& line : log.infos())
      if (line.startsWith(QLatin1String("Sync pull holds back operation "))) out << line;
    return out;
  }
  // What B holds each time a reply arrives, before any of it lands.
  QStringList on_each_reply;
  void watch_replies() {
    B.worker->_at_pass_point_for_tests = [this](core::SyncWorker::PassPoint point) {
      if (point == core::SyncWorker::PassPoint::PullReceived) on_each_reply << held(db_b());
    };
  }
  // Both tills alike and at the books, with no notice.
  void expect_whole() {
    ASSERT_NO_FATAL_FAILURE(expect_books(kResat, 397));
    for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
      EXPECT_EQ(held(*db).toStdString(), held(db_a()).toStdString());
      EXPECT_EQ(testsupport::count_of(*db, "sales"), 1);
      EXPECT_TRUE(testsupport::conflict_notices(*db).isEmpty()) << testsupport::conflict_notices(*db).join('\n').toStdString();
    }
    for (const QString& table : {QStringLiteral("sales")})
      EXPECT_EQ(testsupport::synced_rows(db_a(), {table}).join('\n').toStdString(),
                testsupport::synced_rows(db_b(), {table}).join('\n').toStdString());
  }
};

TEST_F(HeldOperations, AReplyCutInsideASaleLandsNoneOfItUntilAllIsIn) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString before = held(db_b());
  const qint64 start = cursor(db_b());
  A.counter_sale(kResat, 3, 4500);
  A.worker->push_to_vps();
  ASSERT_EQ(queued(db_a()), 0);

  // Each reply ends after two events, inside the sale; the cloud goes down after the first.
  standin.set_sync_faults(cloud_standin::SyncFaults{.pull_event_cap = 2, .pull_replies_cut_in_operations = 100});
  B.worker->_at_pass_point_for_tests = [this](core::SyncWorker::PassPoint point) {
    if (point != core::SyncWorker::PassPoint::PullReceived) return;
    standin.queue_reply("/api/sync/pull/index.php", cloud_standin::CannedReply{503, {}, "Service Unavailable", {}});
  };
  {
    dbtest::LogCapture log("core.config");
    B.worker->pull_from_vps();
    EXPECT_EQ(held(db_b()).toStdString(), before.toStdString());
    EXPECT_EQ(cursor(db_b()), start);
    const QStringList lines = held_lines(log);
    ASSERT_EQ(lines.size(), 1) << log.all().join('\n').toStdString();
    EXPECT_TRUE(lines.front().contains(QStringLiteral("2 of "))) << lines.front().toStdString();
  }

  // Back up, still cutting: the sale comes over several replies of one pass and lands whole.
  watch_replies();
  dbtest::LogCapture log("core.config");
  B.worker->pull_from_vps();
  ASSERT_GE(on_each_reply.size(), 3);
  for (const QString& seen : on_each_reply) EXPECT_EQ(seen.toStdString(), before.toStdString());
  EXPECT_EQ(held_lines(log).size(), 1);
  standin.set_sync_faults({});
  B.worker->_at_pass_point_for_tests = nullptr;
  settle();
  expect_whole();
}

TEST_F(HeldOperations, ASaleWithAnotherOperationBetweenItsEventsLandsWholeAfterIt) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString before = held(db_b());
  A.counter_sale(kResat, 3, 4500);
  A.by_hand(QStringLiteral("In"), kCeyrek, 2);
  A.worker->push_to_vps();
  ASSERT_EQ(queued(db_a()), 0);
  const std::size_t between = 2;  // the stock change and the movement row of the booking by hand

  // The log takes the booking between the sale's first event and the rest; a reply ends after it.
  standin.set_sync_faults(cloud_standin::SyncFaults{.pull_event_cap = 1 + between, .interleaved_operations = 1});
  watch_replies();
  dbtest::LogCapture log("core.config");
  B.worker->pull_from_vps();
  ASSERT_GE(on_each_reply.size(), 2);
  for (const QString& seen : on_each_reply) EXPECT_EQ(seen.toStdString(), before.toStdString());
  const QStringList lines = held_lines(log);
  ASSERT_EQ(lines.size(), 1) << log.all().join('\n').toStdString();
  EXPECT_TRUE(lines.front().contains(QStringLiteral("1 of "))) << lines.front().toStdString();
  EXPECT_EQ(live(db_b(), kCeyrek), live(db_a(), kCeyrek));
  standin.set_sync_faults({});
  B.worker->_at_pass_point_for_tests = nullptr;
  settle();
  expect_whole();
  EXPECT_EQ(live(db_b(), kCeyrek), 452);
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

// ---- one line changed on two tills before they meet ----

// What both tills must end with, row for row: money, ledger lines, sales, stock, movements, pieces.
const QStringList kBooks{QStringLiteral("financial_transactions"), QStringLiteral("debt_records"),
                         QStringLiteral("customer_history_events"), QStringLiteral("sales"),
                         QStringLiteral("stock_items"),          QStringLiteral("stock_movements"),
                         QStringLiteral("barcode_history")};

double money_in_till(core::BaseDBAdapter& db) {
  return db.fetch_one("SELECT COALESCE(SUM(amount), 0) AS n FROM financial_transactions WHERE is_deleted = 0")
      ->value("n")
      .toDouble();
}
qint64 live_pieces(core::BaseDBAdapter& db) {
  return testsupport::count_of(db, "stock_items WHERE unique_barcode = 'B-1' AND is_deleted = 0 AND quantity > 0");
}
qint64 movements(core::BaseDBAdapter& db, const char* type) {
  return testsupport::count_of(db, "stock_movements WHERE operation_type = %s", {QString::fromUtf8(type)});
}
// The line as the notices name it: its person, type and minute.
QString line_named(core::BaseDBAdapter& db, const QString& line_id) {
  const auto row = db.fetch_one("SELECT person_full_name, event_type, event_date FROM customer_history_events "
                                "WHERE id = %s",
                                {line_id});
  if (!row) return QStringLiteral("<no line>");
  return row->value("person_full_name").toString() + QStringLiteral(", ") + row->value("event_type").toString() +
         QStringLiteral(", ") + row->value("event_date").toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}
const QString kTakenBackElsewhere =
    QStringLiteral("DİKKAT: Bu kayıt başka bir kasada da geri alınmıştı; geri alma bir kez sayıldı: ");
const QString kRefusedWhole = QStringLiteral("DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!\nBu satır");

enum class LineKind { Money, Coins, Piece };
enum class LineChange { Delete, Edit };

struct LineCase {
  LineKind kind;
  LineChange on_a, on_b;
  bool a_first;
  // The second till pulls the first one's change before it pushes its own.
  bool pulled_before_push = false;
};

class OneLineOnTwoTills : public SyncStockPaths, public testing::WithParamInterface<LineCase> {
 protected:
  // A writes the line and both hold it: 1,000 TRY into Ana Kasa, 2 Reşat or the bracelet sold on
  // Ayşe's account.
  QString open_with_line(LineKind kind) {
    open_shop();
    if (kind == LineKind::Piece) A.buy_bracelet();
    const QString line = kind == LineKind::Money   ? A.take_money(1000)
                         : kind == LineKind::Coins ? A.give_out(kResat, 2)
                                                   : A.sell_bracelet();
    settle();
    EXPECT_EQ(live(db_b(), kResat), kind == LineKind::Coins ? 398 : 400);
    EXPECT_EQ(live_pieces(db_b()), 0);
    return line;
  }
  static void change(Side& side, LineChange change, const QString& line, double amount) {
    if (change == LineChange::Delete) side.delete_line(line);
    else side.edit_to_cash(line, amount);
  }
};

// The cloud stores the change that reaches it first; the other till's change is taken back whole
// there, and both end with the rows the first till wrote, its money, its stock and its line, once.
TEST_P(OneLineOnTwoTills, EndsAsTheChangeTheCloudStoredFirst) {
  const LineCase& c = GetParam();
  QString line;
  ASSERT_NO_FATAL_FAILURE(line = open_with_line(c.kind));
  const QString named = line_named(db_a(), line);
  const double start = money_in_till(db_a());
  change(A, c.on_a, line, 1200);
  change(B, c.on_b, line, 1500);
  Side& first = c.a_first ? A : B;
  Side& second = c.a_first ? B : A;
  const LineChange kept = c.a_first ? c.on_a : c.on_b;
  const QStringList books = testsupport::synced_rows(*first.db, kBooks);
  if (c.pulled_before_push) {
    first.worker->push_to_vps();
    second.worker->pull_from_vps();
  }
  settle(&first);

  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    EXPECT_EQ(testsupport::synced_rows(*db, kBooks).join('\n').toStdString(), books.join('\n').toStdString());
    EXPECT_EQ(queued(*db), 0);
    EXPECT_EQ(live(*db, kResat), 400);
    EXPECT_EQ(live_pieces(*db), c.kind == LineKind::Piece ? 1 : 0);
    const double paid = kept == LineChange::Edit ? (c.a_first ? 1200 : 1500) : 0;
    EXPECT_EQ(money_in_till(*db), start - (c.kind == LineKind::Money ? 1000 : 0) + paid);
    EXPECT_EQ(testsupport::count_of(*db, "customer_history_events"), kept == LineChange::Edit ? 1 : 0);
  }
  EXPECT_EQ(testsupport::conflict_notices(*first.db), QStringList());
  const QStringList told = testsupport::conflict_notices(*second.db);
  ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
  if (c.on_a == LineChange::Delete && c.on_b == LineChange::Delete) {
    EXPECT_EQ(told.front(), kTakenBackElsewhere + named);
    return;
  }
  // The second till is told what it did to the line, that it was taken back, and what stands: the
  // first till's line with its amount, or that the line was deleted there.
  const LineChange set_aside = c.a_first ? c.on_b : c.on_a;
  const QString own = set_aside == LineChange::Edit
                          ? QStringLiteral("Bu satırda bu kasada yapılan değişiklik (%1 TRY) geri alındı: ")
                                .arg(c.a_first ? "1,500" : "1,200")
                          : QStringLiteral("Bu satırın bu kasada silinmesi geri alındı: ");
  QString stands = QStringLiteral("Satır başka bir kasada önce silinmişti; bu kasadan da kaldırıldı.");
  if (kept == LineChange::Edit) {
    const auto line_left = first.db->fetch_one("SELECT id FROM customer_history_events");
    ASSERT_TRUE(line_left);
    stands = QStringLiteral("Satır başka bir kasada önce değiştirilmişti; geçerli olan o hali: ") +
             line_named(*first.db, line_left->value("id").toString()) +
             QStringLiteral(", %1 TRY.").arg(c.a_first ? "1,200" : "1,500");
  }
  EXPECT_EQ(told.front().toStdString(),
            (QStringLiteral("DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!\n") + own + named + QStringLiteral(".\n") +
             stands)
                .toStdString());
}

std::vector<LineCase> line_cases() {
  std::vector<LineCase> out;
  for (const LineKind kind : {LineKind::Money, LineKind::Coins, LineKind::Piece})
    for (const LineChange on_a : {LineChange::Delete, LineChange::Edit})
      for (const LineChange on_b : {LineChange::Delete, LineChange::Edit})
        for (const bool a_first : {true, false})
          for (const bool pulled_first : {false, true}) out.push_back(LineCase{kind, on_a, on_b, a_first, pulled_first});
  return out;
}

INSTANTIATE_TEST_SUITE_P(LineChanges, OneLineOnTwoTills, testing::ValuesIn(line_cases()),
                         [](const testing::TestParamInfo<LineCase>& info) {
                           const LineCase& c = info.param;
                           const auto word = [](LineChange change) {
                             return change == LineChange::Delete ? "Delete" : "Edit";
                           };
                           return std::string(c.kind == LineKind::Money   ? "MoneyLine_"
                                              : c.kind == LineKind::Coins ? "CoinLine_"
                                                                          : "PieceLine_") +
                                  word(c.on_a) + "_against_" + word(c.on_b) + (c.a_first ? "_AFirst" : "_BFirst") +
                                  (c.pulled_before_push ? "_PulledBeforePush" : "");
                         });

// A money line of 1,000 TRY edited to 1,200 on A and to 1,500 on B, the till box ticked on both,
// A's edit reaching the cloud first: Ana Kasa holds 1,200 on both and the line says 1,200; B keeps
// neither its 1,500 line nor its money row, and is told its edit was taken back. Two lines of coins
// sold on account and edited into cash on both the same way: the coins come back once.
TEST_F(SyncStockPaths, OneLineEditedOnBothTillsCountsOnce) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString money_line = A.take_money(1000);
  const QString coin_line = A.give_out(kResat, 2);
  settle();
  ASSERT_EQ(live(db_b(), kResat), 398);
  for (const QString& line : {money_line, coin_line}) {
    A.edit_to_cash(line, 1200);
    B.edit_to_cash(line, 1500);
  }
  settle(&A);
  expect_books(kResat, 400);
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    EXPECT_EQ(money_in_till(*db), 2400);
    EXPECT_EQ(testsupport::count_of(*db, "financial_transactions WHERE is_deleted = 0 AND amount = 1200"), 2);
    EXPECT_EQ(testsupport::count_of(*db, "financial_transactions WHERE amount = 1500"), 0);
    EXPECT_EQ(testsupport::count_of(*db, "customer_history_events WHERE event_type = 'DÜZENLENDİ (NAKİT)'"), 2);
    EXPECT_EQ(testsupport::count_of(*db, "customer_history_events WHERE debt_original + credit_original = 1500"), 0);
    EXPECT_EQ(movements(*db, "Satış İptali"), 1);
  }
  EXPECT_TRUE(testsupport::conflict_notices(db_a()).isEmpty());
  const QStringList told = testsupport::conflict_notices(db_b());
  ASSERT_EQ(told.size(), 2) << told.join(" | ").toStdString();
  for (const QString& notice : told) {
    EXPECT_TRUE(notice.startsWith(kRefusedWhole + QStringLiteral("da bu kasada yapılan değişiklik (1,500 TRY) geri alındı: ")))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("\nSatır başka bir kasada önce değiştirilmişti; geçerli olan o hali: Ayşe "
                                               "Kaya, DÜZENLENDİ (NAKİT), 12.03.2026 ")))
        << notice.toStdString();
    EXPECT_TRUE(notice.endsWith(QStringLiteral(", 1,200 TRY."))) << notice.toStdString();
  }
}

// Coins sold on account, then taken back on both tills while A holds a purchase at another price
// that B has not pulled: the put-back lands at each till's own average cost, in another row on each.
// B's undo reaches the cloud second and is taken back whole, its put-back and its "Satış İptali"
// row with it: 410 coins on both, one take-back in the movements, one notice. Two lines of one
// person and type in one minute, both taken back on both tills, give a notice each.
TEST_F(SyncStockPaths, OneLineTakenBackOnBothTillsCountsOnceWithTheCostApart) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString line = A.give_out(kResat, 2);
  settle();
  const QString first_named = line_named(db_a(), line);
  A.coins->add_or_update_stock(kResat, 10, 200, kDepot);
  A.delete_line(line);
  B.delete_line(line);
  EXPECT_EQ(live(db_b(), kResat), 400);
  settle(&A);
  expect_books(kResat, 410);
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) EXPECT_EQ(movements(*db, "Satış İptali"), 1);
  EXPECT_TRUE(testsupport::conflict_notices(db_a()).isEmpty());
  EXPECT_EQ(testsupport::conflict_notices(db_b()), QStringList{kTakenBackElsewhere + first_named});

  QStringList lines;
  {
    const QDateTime now = QDateTime::currentDateTime();
    testsupport::FixedClock clock(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())));
    lines << A.give_out(kResat, 1) << A.give_out(kResat, 3);
  }
  settle();
  ASSERT_EQ(line_named(db_a(), lines[0]), line_named(db_a(), lines[1]));
  const QString named = line_named(db_a(), lines[0]);
  for (const QString& id : lines) {
    A.delete_line(id);
    B.delete_line(id);
  }
  settle(&A);
  expect_books(kResat, 410);
  EXPECT_EQ(testsupport::conflict_notices(db_b()),
            (QStringList{kTakenBackElsewhere + first_named, kTakenBackElsewhere + named,
                         kTakenBackElsewhere + named}));
  EXPECT_TRUE(testsupport::conflict_notices(db_a()).isEmpty());
}

// A's edit of a coin line puts its coins back into the row B sells from; B's sale, stamped an hour
// on, lands on A under the queued edit. B's edit of the line puts its coins back at another average
// cost, in another row, so the cloud refuses A's edit and no later version of the row comes: taken
// back, the row ends with B's stamp, as the cloud holds it, not A's edit's.
TEST_F(SyncStockPaths, AnEditRefusedOverTheOtherTillsSaleLeavesTheRowAsTheCloudHoldsIt) {
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString line = A.give_out(kResat, 2);
  settle();
  // Each till's stamps of its own, apart from the row's first one.
  testsupport::ServerClock a_clock(db_a(), 1), clock(db_b(), 60);
  ASSERT_TRUE(a_clock.move_by(1));
  A.edit_to_cash(line, 1200);
  ASSERT_TRUE(clock.move_by(60));
  B.sell(kResat, 3);
  B.worker->push_to_vps();
  A.worker->pull_from_vps();
  ASSERT_GT(queued(db_a()), 0);
  B.coins->add_or_update_stock(kResat, 10, 200, kDepot);
  B.edit_to_cash(line, 1500);
  settle(&B);
  expect_books(kResat, 407);
  const QStringList told = testsupport::conflict_notices(db_a());
  ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
  EXPECT_TRUE(told.front().startsWith(kRefusedWhole)) << told.front().toStdString();
  EXPECT_TRUE(testsupport::conflict_notices(db_b()).isEmpty());
}

const QString kYarim = QStringLiteral("Yarım");

struct PutBackCase {
  LineChange on_a, on_b;
  // The rows the shop held both sort after the row the take-back put the coins in, so B's
  // repricing keeps that row; else it keeps the older one.
  bool keeps_put_back_row;
};

class ContestThenRepricing : public SyncStockPaths, public testing::WithParamInterface<PutBackCase> {
 protected:
  // A row of Yarım booked under a given id, as a booking writes it: its ADD queued.
  void book_row(const QString& id, double count, double price) {
    db_a().transaction_scope([&](core::Cursor& cur) {
      cur.execute("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                  "purchase_price_base, unique_barcode, created_at) VALUES (%s, %s, %s, 'Ziynet', %s, %s, %s, '', NOW())",
                  {id, profile, A.depot_id(), kYarim, count, price});
      core::db::queue_row_sync_event(db_a(), "stock_items", profile, "ADD", id, std::nullopt,
                                     core::db::fetch_row_snapshot_by_id(db_a(), "stock_items", id, profile, &cur), &cur);
    });
  }
  static QStringList yarim_rows(core::BaseDBAdapter& db) {
    QStringList out;
    for (const core::Row& row : db.fetch_all("SELECT id, quantity, is_deleted, unique_barcode FROM stock_items WHERE "
                                             "item_type_name = %s ORDER BY id",
                                             {kYarim}))
      out << row.value("id").toString() + ' ' + row.value("quantity").toString() + ' ' + row.value("is_deleted").toString() +
                 ' ' + row.value("unique_barcode").toString();
    return out;
  }
};

// 20 Yarım at 100 and 10 at 200 in the depot; 5 sold on Ayşe's account, a line both tills hold,
// stored before lines kept what their coins cost. A takes the line back or edits it into cash, B
// does the other or the same and then reprices the depot, merging its rows, before they meet; A's
// change reaches the cloud first. B's change put the 5 coins back in a row of its own (the depot's
// average cost, 140) which its merge moved on to the keeper, or kept: B's take-back takes them from where they are now, and its merge reaches the
// cloud without them. Both tills end with the same rows, 30 coins in the kept row, nothing in a
// merged row, A's change of the line alone and one notice on B.
TEST_P(ContestThenRepricing, TheTakeBackFollowsTheMerge) {
  const PutBackCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(open_shop());
  const QString low = c.keeps_put_back_row ? QStringLiteral("ffffffff-0000-4000-8000-000000000001")
                                           : QStringLiteral("00000000-0000-4000-8000-000000000001");
  const QString high = c.keeps_put_back_row ? QStringLiteral("ffffffff-0000-4000-8000-000000000002")
                                            : QStringLiteral("00000000-0000-4000-8000-000000000002");
  book_row(low, 20, 100);
  book_row(high, 10, 200);
  settle();
  const QString line = A.give_out(kYarim, 5);
  settle();
  ASSERT_EQ(live(db_b(), kYarim), 25);
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()})
    ASSERT_EQ(db->execute_non_query("UPDATE customer_history_events SET description = "
                                    "JSON_REMOVE(description, '$.main_cost') WHERE id = %s",
                                    {line}),
              1);
  const QString named = line_named(db_a(), line);
  const double start = money_in_till(db_a());
  const auto change = [&](Side& side, LineChange how) {
    if (how == LineChange::Delete) side.delete_line(line);
    else side.edit_to_cash(line, how == LineChange::Edit && &side == &A ? 1200 : 1900);
  };
  A.reprice(kYarim, 120);
  change(A, c.on_a);
  change(B, c.on_b);
  const std::optional<core::Row> put_back_row =
      db_b().fetch_one("SELECT id FROM stock_items WHERE item_type_name = %s AND purchase_price_base = 140", {kYarim});
  ASSERT_TRUE(put_back_row) << yarim_rows(db_b()).join('\n').toStdString();
  const QString put_back = put_back_row->value("id").toString();
  ASSERT_EQ(put_back < low, c.keeps_put_back_row);
  B.reprice(kYarim, 120);
  settle(&A);

  const QString keeper = c.keeps_put_back_row ? put_back : low;
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    SCOPED_TRACE(db == &db_a() ? "A" : "B");
    EXPECT_EQ(live(*db, kYarim), 30);
    EXPECT_EQ(testsupport::count_of(*db, "stock_items WHERE item_type_name = %s AND quantity <> 0", {kYarim}), 1)
        << yarim_rows(*db).join('\n').toStdString();
    EXPECT_EQ(testsupport::count_of(*db, "stock_items WHERE id = %s AND quantity = 30 AND unique_barcode = ''", {keeper}), 1)
        << yarim_rows(*db).join('\n').toStdString();
    EXPECT_EQ(money_in_till(*db), start + (c.on_a == LineChange::Edit ? 1200 : 0));
    EXPECT_EQ(testsupport::count_of(*db, "customer_history_events"), c.on_a == LineChange::Edit ? 1 : 0);
    EXPECT_EQ(testsupport::count_of(*db, "financial_transactions WHERE amount = 1900"), 0);
    EXPECT_EQ(movements(*db, "Satış İptali"), 1);
  }
  expect_books(kYarim, 30);
  EXPECT_EQ(testsupport::conflict_notices(db_a()), QStringList());
  const QStringList told = testsupport::conflict_notices(db_b());
  ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
  if (c.on_a == LineChange::Delete && c.on_b == LineChange::Delete)
    EXPECT_EQ(told.front(), kTakenBackElsewhere + named);
  else
    EXPECT_TRUE(told.front().startsWith(kRefusedWhole)) << told.front().toStdString();
}

std::vector<PutBackCase> put_back_cases() {
  std::vector<PutBackCase> out;
  for (const LineChange on_a : {LineChange::Delete, LineChange::Edit})
    for (const LineChange on_b : {LineChange::Delete, LineChange::Edit})
      for (const bool keeps : {false, true}) out.push_back(PutBackCase{on_a, on_b, keeps});
  return out;
}

INSTANTIATE_TEST_SUITE_P(PutBack, ContestThenRepricing, testing::ValuesIn(put_back_cases()),
                         [](const testing::TestParamInfo<PutBackCase>& info) {
                           const PutBackCase& c = info.param;
                           const auto word = [](LineChange change) { return change == LineChange::Delete ? "Delete" : "Edit"; };
                           return std::string(word(c.on_a)) + "_against_" + word(c.on_b) + "Reprice" +
                                  (c.keeps_put_back_row ? "_KeepsPutBackRow" : "_KeepsOlderRow");
                         });

}  // namespace stock_paths
