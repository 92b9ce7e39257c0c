// The postings of the customer screens that take stock out, each made on B while A, a change ahead,
// has sold most of the same rings: each posting queues its rows as one operation, and what it
// posted stands whole on both installations (its stock change, its ledger line, its debt), with
// the position below zero and one notice naming it on each.

#include "../core/profile_sync_cloud_fixture.h"

#include "core/ids.h"
#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_worker.h"
#include "modules/cash/account_managers.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/debt_product_payment.h"
#include "modules/crm/legacy/debt_entry_posting.h"
#include "modules/crm/legacy/legacy_payments.h"
#include "modules/crm/product_debt_settlement.h"
#include "modules/sales/payment_parts.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/synced_row.h"

#include <functional>
#include <memory>

namespace {

// The ring's name is the key that ties the file together: open_shop books stock and debts under
// it, held() sums by it, and the conflict notice is searched for it.
const QString kRing = QStringLiteral("Gümüş Yüzük");
const QString kDepot = QStringLiteral("Merkez");
const QString kPerson = QStringLiteral("Ayşe Kaya");

// Both installations are members of the fixture, so a posting can reach the managers of B while
// the test body drives A. open_shop has to run first: until then neither side has managers or a
// worker and payable is blank.
class StockPostings : public profiletest::ProfileSyncCloud {
 protected:
  // The managers are built from *data and the worker straight from the adapter, which the Side
  // only points to and does not own.
  struct Side {
    core::BaseDBAdapter* db = nullptr;
    std::unique_ptr<core::db::DataManager> data;
    std::unique_ptr<stock::StockManager> stock;
    std::unique_ptr<stock::ProductDefinitionManager> products;
    std::unique_ptr<stock::BarcodeHistoryManager> barcodes;
    std::unique_ptr<crm::DebtManager> debts;
    std::unique_ptr<crm::CustomerHistoryManager> history;
    std::unique_ptr<cash::CashAccountManager> cash_accounts;
    std::unique_ptr<cash::CardAccountManager> card_accounts;
    std::unique_ptr<core::SyncWorker> worker;

    // The data manager comes first because each manager after it takes a reference to it.
    void load(core::BaseDBAdapter& on, const QString& profile_id) {
      db = &on;
      data = std::make_unique<core::db::DataManager>(on, kDepot);
      stock = std::make_unique<stock::StockManager>(*data);
      products = std::make_unique<stock::ProductDefinitionManager>(*data, core::StockType::PRODUCT);
      barcodes = std::make_unique<stock::BarcodeHistoryManager>(*data);
      debts = std::make_unique<crm::DebtManager>(*data);
      history = std::make_unique<crm::CustomerHistoryManager>(*data);
      cash_accounts = std::make_unique<cash::CashAccountManager>(*data);
      card_accounts = std::make_unique<cash::CardAccountManager>(*data);
      // A second load replaces the data manager and the managers but keeps the worker, which
      // depends on neither. The worker therefore stays with the adapter and profile id of the
      // first load.
      if (!worker) worker = std::make_unique<core::SyncWorker>(on, profile_id, nullptr, 1, 8);
    }
    // Runs against the order of load: the worker goes first and the data manager last, since the
    // managers were built on it. Resetting an empty pointer does nothing, so a Side that was never
    // loaded can be closed too.
    void close() {
      worker.reset();
      card_accounts.reset();
      cash_accounts.reset();
      history.reset();
      debts.reset();
      barcodes.reset();
      products.reset();
      stock.reset();
      data.reset();
    }
  };

  // Both sides close before the base fixture tears down, because their workers and managers still
  // refer to its database adapters.
  void TearDown() override {
    A.close();
    B.close();
    ProfileSyncCloud::TearDown();
  }

  // A opens the shop with 10 rings in Merkez and a payable and a receivable of 6 rings to Ayşe;
  // B gets all of it.
  void open_shop() {
    // The profile id has to exist before either side loads, since each worker is built with it.
    profile = a().create_local_profile(QStringLiteral("Merkez")).value("id").toString();
    A.load(db_a(), profile);
    stock::DepotManager(*A.data).add_item(core::db::Depot{.name = kDepot});
    A.data->db.transaction_scope([&](core::Cursor& cur) {
      core::db::BaseManager<core::db::Person>(*A.data, QStringLiteral("persons"))
          .add_item(core::db::Person{.full_name = kPerson}, &cur);
    });
    A.stock->add_or_update_stock(kRing, 10, 100, kDepot);
    // The same debt is entered in both directions. Its 600 is 6 rings at the stock price of 100,
    // so a posting of 6 rings matches the whole quantity and amount.
    for (const char* type : {"Payable", "Receivable"}) {
      core::db::DebtRecord debt{.record_type = QString::fromLatin1(type),
                                .person_full_name = kPerson,
                                .transaction_date = QStringLiteral("29.12.2026"),
                                .debt_type = QStringLiteral("Product"),
                                .original_amount = 600,
                                .total_amount_base = 600,
                                .product_type = kRing,
                                .product_quantity = 6};
      // The record is copied into the fixture only after add_item, so the copy also carries
      // whatever that call wrote into it. The postings on B then refer to the debt that was really
      // stored.
      A.debts->add_item(debt);
      (debt.record_type == QLatin1String("Payable") ? payable : receivable) = debt;
    }
    testsupport::share_profile(A, B, db_b(), profile);
    // A failed ASSERT leaves only this function, so the caller has to check for fatal failures
    // itself.
    ASSERT_EQ(names(db_b()), QStringList{"Merkez"});
    // Settling here gives B the opening 10 rings and leaves no opening rows queued, which the
    // later count of queued operations relies on.
    settle();
    ASSERT_EQ(held(db_b()), 10.0);
  }

  void settle() { testsupport::settle_sides(A, B, 3); }

  // An aggregate without GROUP BY returns one row even when nothing matches, and COALESCE turns
  // its NULL into 0, so the result can be dereferenced directly. The sum covers every row of the
  // ring, whatever its depot.
  static double held(core::BaseDBAdapter& db) {
    return db.fetch_one("SELECT COALESCE(SUM(quantity), 0) AS q FROM stock_items WHERE item_type_name = %s", {kRing})
        ->value("q")
        .toDouble();
  }
  // The rows both installations must agree on.
  static QStringList rows(core::BaseDBAdapter& db) {
    return testsupport::synced_rows(db, {"stock_items", "customer_history_events", "debt_records", "financial_transactions"});
  }
  // The total follows from the quantity at 100 each: rings_out(6) is worth 600, the full amount of
  // the opening debt. The direction "out" marks the goods as leaving the depot.
  static sales::PaymentParts rings_out(double quantity) {
    return {std::make_shared<sales::Json>(sales::product_part(sales::ProductPartInput{.product_name = kRing,
                                                                                      .quantity = quantity,
                                                                                      .total = 100 * quantity,
                                                                                      .unit_price = 100,
                                                                                      .display_currency = QStringLiteral("TRY"),
                                                                                      .depot_name = kDepot,
                                                                                      .gold_details = {},
                                                                                      .stock_direction = QStringLiteral("out")}))};
  }

  QString profile;
  core::db::DebtRecord payable, receivable;
  Side A, B;
};

// Posting takes this class by reference and the class returns a vector of Posting, so one of the
// two has to be declared ahead.
class EachStockPosting;

// The name only labels failures; post makes the booking on side B and leaves the checks of stock,
// ledger and queue to the test.
struct Posting {
  const char* name;
  std::function<void(EachStockPosting&)> post;
};

// The test parameter is an index into postings(). The table is a member function so that its
// lambdas may use the fixture's protected sides and debts.
class EachStockPosting : public StockPostings, public testing::WithParamInterface<int> {
 protected:
  static const std::vector<Posting>& postings();
};

// Built once, on the first call, and shared by all parameters. The entries hold no state of their
// own; each works on the fixture it is handed.
const std::vector<Posting>& EachStockPosting::postings() {
  static const std::vector<Posting> all{
      {"older accounts screen: payment in goods",
       [](EachStockPosting& t) {
         // Names no debt record, only the record type and the person, unlike the two payable
         // postings further down.
         crm::legacy::post_advanced_payment(
             crm::legacy::PaymentServices{.db = *t.B.db,
                                          .debts = *t.B.debts,
                                          .history = *t.B.history,
                                          .stock = *t.B.stock,
                                          .products = *t.B.products,
                                          .barcode_history = t.B.barcodes.get(),
                                          .display_currency = QStringLiteral("TRY")},
             crm::legacy::AdvancedPayment{.record_type = QStringLiteral("Payable"),
                                          .person_name = kPerson,
                                          .breakdown = rings_out(6)});
       }},
      {"older accounts screen: a goods receivable",
       [](EachStockPosting& t) {
         // Enters a new receivable instead of paying an old one. affect_stock is set because the
         // test expects a queued stock change from this entry as well.
         crm::legacy::post_debt_entry(
             crm::legacy::DebtEntryServices{.db = *t.B.db,
                                            .debts = *t.B.debts,
                                            .history = *t.B.history,
                                            .stock = *t.B.stock,
                                            .products = *t.B.products,
                                            .cash_accounts = *t.B.cash_accounts,
                                            .card_accounts = *t.B.card_accounts},
             crm::legacy::DebtEntry{.record_type = QStringLiteral("Receivable"),
                                    .person_full_name = kPerson,
                                    .data = {{"transaction_date", "30.12.2026"},
                                             {"description", "Emanet"},
                                             {"debt_type", "Product"},
                                             {"product_type", kRing},
                                             {"quantity", 6},
                                             {"depot_name", kDepot},
                                             {"affect_stock", true}},
                                    .event_type = QStringLiteral("Alacak")});
       }},
      {"a payable paid in goods",
       [](EachStockPosting& t) {
         // Working on a copy leaves the fixture's payable as open_shop stored it.
         core::db::DebtRecord debt = t.payable;
         // EXPECT lets the test go on to the stock and queue checks even when the result is not
         // Done.
         EXPECT_EQ(crm::settle_debt_with_products(
                       debt, rings_out(6),
                       crm::DebtPaymentServices{
                           .products = *t.B.products, .stock = *t.B.stock, .debts = *t.B.debts, .history = *t.B.history},
                       nullptr),
                   crm::DebtSettlement::Done);
       }},
      {"a product debt settled",
       [](EachStockPosting& t) {
         // 6 rings at a unit cost of 100 cover the payable's full quantity and its 600.
         const crm::ProductDebtSettlement settlement{.debt = t.payable,
                                                     .is_collection = false,
                                                     .product_name = kRing,
                                                     .depot = kDepot,
                                                     .settled_quantity = 6,
                                                     .unit_cost = 100,
                                                     .transaction_date = QStringLiteral("30.12.2026"),
                                                     .event_time = QStringLiteral("2026-12-30T11:00:00")};
         const crm::ProductSettlementServices services{
             .stock = *t.B.stock, .barcodes = *t.B.barcodes, .debts = *t.B.debts, .history = *t.B.history};
         // This call takes a cursor, so the transaction is opened here, and the settlement's
         // writes share it. The other three postings are called without one.
         t.B.db->transaction_scope([&](core::Cursor& cursor) {
           crm::post_product_debt_settlement(settlement, crm::product_settlement_description(settlement), services,
                                             cursor);
         });
       }},
  };
  return all;
}

// Worked through: both start at 10, A sells 8 and has 2 left, B still sees 10 and posts 6, and
// after the exchange each holds 10 - 8 - 6 = -4.
TEST_P(EachStockPosting, StandsWholeOnBothWhenBothTookTheStock) {
  const Posting& posting = postings().at(static_cast<std::size_t>(GetParam()));
  SCOPED_TRACE(posting.name);
  {
    ASSERT_NO_FATAL_FAILURE(open_shop());
    ASSERT_TRUE(A.stock->remove_stock(kRing, 8, kDepot));
    // A's sale is sent before B posts, but B does not pull it yet. B therefore books against its
    // old 10 rings, and the shortage shows only once the two changes meet.
    A.worker->push_to_vps();
    // Counted on B after the opening exchange and used for both sides below, so A's plain stock
    // removal must not add a ledger line either.
    const qint64 lines_before = testsupport::count_of(db_b(), "customer_history_events");
    posting.post(*this);
    // The posting's stock change, ledger line and debt travel as one operation.
    EXPECT_EQ(testsupport::count_of(db_b(), "(SELECT DISTINCT transaction_uuid FROM local_sync_queue) AS t"), 1);
    // At least one, since a posting may queue several rows of a table; the check above holds them
    // to a single operation.
    EXPECT_GE(testsupport::count_of(db_b(), "local_sync_queue WHERE table_name = 'stock_items'"), 1);
    EXPECT_GE(testsupport::count_of(db_b(), "local_sync_queue WHERE table_name = 'customer_history_events'"), 1);
    settle();
    EXPECT_EQ(rows(db_a()), rows(db_b()));
    for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
      // The changes add up instead of one replacing the other: keeping only B's result would give
      // 4, only A's would give 2.
      EXPECT_EQ(held(*db), -4.0);
      EXPECT_EQ(testsupport::count_of(*db, "customer_history_events"), lines_before + 1);
      EXPECT_EQ(testsupport::count_of(*db, "local_sync_queue"), 0);
      const QStringList told = testsupport::conflict_notices(*db);
      ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
      // The dot after -4 ends the whole-number part, so -40 would not match, while any decimals
      // after it are accepted.
      EXPECT_TRUE(told.front().contains(kRing) && told.front().contains("şu an -4.")) << told.front().toStdString();
    }
  }
}

// Range excludes its end, so this runs indexes 0 to 3, one for each entry of postings(). A new
// entry runs only once the end is raised, and an index past the table makes at() throw.
INSTANTIATE_TEST_SUITE_P(Postings, EachStockPosting, testing::Range(0, 4));

}  // namespace
