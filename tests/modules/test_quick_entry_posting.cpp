// Quick entries posted on a customer's account: what each kind writes, in one transaction, and
// what a refusal or a failing write leaves behind (nothing).

#include "quick_entry_fixture.h"

#include "core/clock.h"
#include "core/errors.h"
#include "modules/crm/cash_sale.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/sales/pos_cart.h"

#include <gtest/gtest.h>

namespace {

using quickentry::QuickEntryDb;
using saletest::Json;

// Posts quick entries through the fixture's post, which gives back an empty text on success and
// the error text on refusal, and then compares table rows written as "a|b|c" lines. Cash entries
// reach the account transactions and the ledger; stock entries reach stock, barcode records,
// movements, debts and the ledger. The refusal tests take the counts of all tables before and
// after, which is how they show that an entry is stored whole or not at all. Later tests follow a
// purchase into its cost per gram and cover entries kept in fine gold.
class QuickEntryPosting : public QuickEntryDb {};

// One row of the cash table below: the mode and switch that go in, and the joined column values
// expected in financial_transactions and in the ledger.
struct CashCase {
  const char* mode;
  bool affect_cash;
  const char* transaction;  // "" when no account row is written
  const char* ledger;
};

TEST_F(QuickEntryPosting, CashEntriesByModeAndCashSwitch) {
  const CashCase cases[] = {
      {"CashIn", true, "Income|500|TRY", "NAKİT GİRİŞ (TAHSİLAT)|0|500|TRY|500"},
      {"CashIn", false, "", "NAKİT GİRİŞ (TAHSİLAT)|0|500|TRY|500"},
      {"CashOut", true, "Expense|500|TRY", "NAKİT ÇIKIŞ (ÖDEME)|500|0|TRY|500"},
      {"CashOut", false, "", "NAKİT ÇIKIŞ (ÖDEME)|500|0|TRY|500"},
      // A counter-value entry never moves money, whatever the switch says.
      {"CashPaidIn", true, "", "NAKİT GİRİŞ (TAHSİLAT)|0|500|TRY|500"},
      {"CashPaidIn", false, "", "NAKİT GİRİŞ (TAHSİLAT)|0|500|TRY|500"},
  };
  for (const CashCase& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.affect_cash ? " on" : " off"));
    // The cases share one database, so the rows of the previous case are cleared and the checks
    // can expect exactly one ledger line.
    db().execute_non_query(QStringLiteral("DELETE FROM customer_history_events"));
    db().execute_non_query(QStringLiteral("DELETE FROM financial_transactions"));
    QVariantMap data = cash_entry(c.mode, 500);
    data.insert(QStringLiteral("affect_cash"), c.affect_cash);
    ASSERT_EQ(post(QString::fromUtf8(c.mode), data), QString());

    const QStringList rows = lines(
        QStringLiteral("SELECT * FROM financial_transactions"),
        {QStringLiteral("transaction_type"), QStringLiteral("amount"), QStringLiteral("currency")});
    // Tests the first character: an empty expected text means no row at all, not a row of empty
    // values.
    EXPECT_EQ(rows, *c.transaction ? QStringList{QString::fromUtf8(c.transaction)} : QStringList());
    EXPECT_EQ(ledger(), QStringList{QString::fromUtf8(c.ledger)});
    const auto event = db().fetch_one(QStringLiteral("SELECT related_id, description FROM customer_history_events"));
    const auto tx = db().fetch_one(QStringLiteral("SELECT id, description, related_person_id, account_id, "
                                                  "transaction_date FROM financial_transactions"));
    EXPECT_EQ(event->value(QStringLiteral("description")).toString(), QStringLiteral("Peşinat"));
    if (tx) {
      // The ledger line points at the money transaction it belongs to. Without a transaction the
      // link stays null, while the ledger line itself is written either way.
      EXPECT_EQ(event->value(QStringLiteral("related_id")).toString(), tx->value(QStringLiteral("id")).toString());
      EXPECT_EQ(tx->value(QStringLiteral("description")).toString(), QStringLiteral("Cari: Ayşe Yılmaz - Peşinat"));
      EXPECT_EQ(tx->value(QStringLiteral("related_person_id")).toString(), customer_id);
      EXPECT_EQ(tx->value(QStringLiteral("account_id")).toString(), cash_id);
      EXPECT_EQ(tx->value(QStringLiteral("transaction_date")).toDate(), QDate(2024, 3, 5));
    } else {
      EXPECT_TRUE(event->value(QStringLiteral("related_id")).isNull());
    }
  }
}

TEST_F(QuickEntryPosting, CashEntryRefusalsStoreNothing) {
  struct Case {
    const char* name;
    QVariant account;
    double amount;
    const char* error;
  };
  // A missing account choice, an id that matches no account, and a valid account with amount 0.
  // The last shows that the amount is checked apart from the account.
  const Case cases[] = {
      {"no account pair", QVariant(), 500, "Lütfen geçerli bir kasa/banka hesabı seçin."},
      {"unknown account", QVariant(QStringList{QStringLiteral("cash"), QStringLiteral("yok")}), 500,
       "Seçilen kasa/banka hesabı bulunamadı."},
      {"amount 0", QVariant(QStringList{QStringLiteral("cash"), cash_id}), 0, "Nakit işlem tutarı 0'dan büyük olmalıdır."},
  };
  const auto before = all_counts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVariantMap data = cash_entry("CashIn", c.amount);
    data.insert(QStringLiteral("account_data"), c.account);
    EXPECT_EQ(post(QStringLiteral("CashIn"), data), QString::fromUtf8(c.error));
    // Compared after each case, so a leftover row is reported under the case that wrote it.
    EXPECT_EQ(all_counts(), before);
  }
}

TEST_F(QuickEntryPosting, CardAccountIsFoundWhenNoCashAccountHasTheId) {
  QVariantMap data = cash_entry("CashOut", 120);
  // The pair is given as a QVariantList here and as a QStringList in the refusal cases; both forms
  // have to be read.
  data.insert(QStringLiteral("account_data"), QVariantList{QStringLiteral("card"), card_id});
  ASSERT_EQ(post(QStringLiteral("CashOut"), data), QString());
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM financial_transactions"), {QStringLiteral("account_id")}),
            QStringList{card_id});
}

TEST_F(QuickEntryPosting, PostingMomentTakesTheChosenDayAtTheCurrentTime) {
  // Fixes the current moment at 2 January 2026, 14:22:10. The replaced clock is kept so that it
  // can be put back once both entries are posted.
  const core::Clock previous =
      core::install_clock([] { return QDateTime(QDate(2026, 1, 2), QTime(14, 22, 10, 123)); });
  QVariantMap data = cash_entry("CashIn", 500);
  ASSERT_EQ(post(QStringLiteral("CashIn"), data), QString());
  data = cash_entry("CashIn", 600);
  // 31 February does not exist, so the entry falls back to the clock's own day. The first entry
  // keeps its chosen day, 5 March 2024, and both take the time 14:22:10.
  data.insert(QStringLiteral("date"), QStringLiteral("31.02.2024"));
  ASSERT_EQ(post(QStringLiteral("CashIn"), data), QString());
  core::install_clock(previous);
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM customer_history_events ORDER BY event_date"),
                  {QStringLiteral("event_date"), QStringLiteral("credit_original")}),
            (QStringList{QStringLiteral("2024-03-05 14:22:10|500"), QStringLiteral("2026-01-02 14:22:10|600")}));
  // 26 characters is the length of an ISO date and time with six fractional digits: 10 for the
  // day, 1 separator, 8 for the time and 7 for the point and microseconds.
  EXPECT_EQ(crm::posting_moment(QStringLiteral("31.02.2024")).iso_text.size(), 26);
}

TEST_F(QuickEntryPosting, OutgoingPiecesLeaveByBarcodeWithTheirSaleRecords) {
  put_piece(QStringLiteral("Bilezik"), QStringLiteral("B-1"), 10.0, 2000);
  put_piece(QStringLiteral("Bilezik"), QStringLiteral("B-2"), 12.0, 2000);
  // Taken after the pieces are put into stock, so the event list at the end holds nothing but what
  // the sale queued.
  const qint64 queue_mark = last_event_id();
  // The unit price is 0 because the pieces carry their own prices. Their sum, 5000 + 6000 = 11000,
  // is what the debt and the ledger must show.
  QVariantMap data = stock_entry("Bilezik", 2, 0,
                                 {piece("B-1", 10.0, 9.16, "22", 5000), piece("B-2", 12.0, 10.99, "22", 6000)});
  ASSERT_EQ(post(QStringLiteral("ProductOut"), data), QString());

  EXPECT_EQ(stock_qty(QStringLiteral("Bilezik")), 0.0);
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM barcode_history ORDER BY barcode"),
                  {QStringLiteral("barcode"), QStringLiteral("is_sold"), QStringLiteral("sell_to"),
                   QStringLiteral("sell_method")}),
            (QStringList{QStringLiteral("B-1|1|Ayşe Yılmaz|Cari Satış"), QStringLiteral("B-2|1|Ayşe Yılmaz|Cari Satış")}));
  // The entry makes one movement with quantity 2, not one per piece.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM stock_movements"),
                  {QStringLiteral("item_type"), QStringLiteral("product_name"), QStringLiteral("operation_type"),
                   QStringLiteral("quantity"), QStringLiteral("source"), QStringLiteral("destination"),
                   QStringLiteral("user")}),
            QStringList{QStringLiteral("Product|Bilezik|Satış|2|Merkez|Ayşe Yılmaz|Kasiyer Ali")});
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM debt_records"),
                  {QStringLiteral("record_type"), QStringLiteral("debt_category"), QStringLiteral("original_amount"),
                   QStringLiteral("product_name"), QStringLiteral("product_quantity"), QStringLiteral("description"),
                   QStringLiteral("transaction_date")}),
            QStringList{QStringLiteral("Receivable|Cash|11000|Bilezik|2|(Bilezik)|2024-03-05")});
  EXPECT_EQ(ledger(), QStringList{QStringLiteral("Altın Satış|11000|0|TRY|11000")});
  const auto event = db().fetch_one(QStringLiteral("SELECT related_id FROM customer_history_events"));
  const auto debt = db().fetch_one(QStringLiteral("SELECT id FROM debt_records"));
  // A stock entry's ledger line points at its debt record, where a cash entry's points at the
  // money transaction.
  EXPECT_EQ(event->value(QStringLiteral("related_id")), debt->value(QStringLiteral("id")));
  // The order matters: the debt comes first, then for each piece its stock row and its barcode
  // record, then the movement, and the ledger line last. The failure test further down depends on
  // the ledger being the final write.
  EXPECT_EQ(events_after(queue_mark),
            (QStringList{QStringLiteral("debt_records ADD"), QStringLiteral("stock_items DELETE"),
                         QStringLiteral("barcode_history UPDATE"), QStringLiteral("stock_items DELETE"),
                         QStringLiteral("barcode_history UPDATE"), QStringLiteral("stock_movements ADD"),
                         QStringLiteral("customer_history_events ADD")}));
}

TEST_F(QuickEntryPosting, IncomingPiecesAreNewStockRowsWithTheirPurchaseRecords) {
  QVariantMap data = stock_entry("Bilezik", 2, 0,
                                 {piece("A-1", 10.0, 9.16, "22", 5000), piece("A-2", 4.5, 2.6, "14", 1000)});
  ASSERT_EQ(post(QStringLiteral("ProductIn"), data), QString());
  // Both rows carry the same price per gram, the whole amount over the whole weight: 6000 / 14.5 =
  // 413.793. The pieces' own prices (5000 for 10 g, 1000 for 4.5 g) do not set separate costs.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM stock_items ORDER BY unique_barcode"),
                  {QStringLiteral("unique_barcode"), QStringLiteral("quantity"), QStringLiteral("quantity_gr"),
                   QStringLiteral("purchase_price_base"), QStringLiteral("stock_type")}),
            (QStringList{QStringLiteral("A-1|1|10|413.793|Product"), QStringLiteral("A-2|1|4.5|413.793|Product")}));
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM barcode_history ORDER BY barcode"),
                  {QStringLiteral("barcode"), QStringLiteral("buy_from"), QStringLiteral("buy_method"),
                   QStringLiteral("karat")}),
            (QStringList{QStringLiteral("A-1|Ayşe Yılmaz|Cari Alış|22"), QStringLiteral("A-2|Ayşe Yılmaz|Cari Alış|14")}));
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM stock_movements"),
                  {QStringLiteral("operation_type"), QStringLiteral("source"), QStringLiteral("destination")}),
            QStringList{QStringLiteral("Alış|Ayşe Yılmaz|Merkez")});
  EXPECT_EQ(ledger(), QStringList{QStringLiteral("Altın Alış|0|6000|TRY|6000")});
}

// Bought on account (quick entry) or paid on the spot (customer screen), goods are stocked at
// their cost per unit of the basis their row is valued by: grams for weighed pieces, else pieces.
TEST_F(QuickEntryPosting, BoughtGoodsAreStockedAtTheirCostPerUnitOfTheirPricingBasis) {
  // One purchase with the route it takes, the stock rows it must leave, and the total value of
  // those rows, which has to come back to what was paid.
  struct Case {
    const char* name;
    bool cash_sale;
    const char* mode;
    QVariantMap data;
    QStringList rows;  // "barcode|quantity|grams|purchase_price_base", by barcode
    double value;      // the total of basis x purchase_price_base
  };
  const QVariantList two_pieces{piece("G-1", 10.0, 9.16, "22", 27500), piece("G-2", 12.0, 10.99, "22", 27500)};
  // Weighed pieces share the total by gram: 55000 / 22 g = 2500. A piece without its own price
  // uses the entry's price per gram, so 2.06 g x 3120 = 6427.2. With quantity 0 the pieces still
  // count: 16000 / 8 g = 2000. Coins have no barcode or weight and keep their price per piece, 3 x
  // 4200 = 12600.
  const std::vector<Case> cases = {
      {"two weighed pieces on account", false, "ProductIn", stock_entry("Bilezik", 2, 0, two_pieces),
       {"G-1|1|10|2500", "G-2|1|12|2500"}, 55000},
      {"two weighed pieces paid on the spot", true, "ProductIn", stock_entry("Bilezik", 2, 0, two_pieces),
       {"G-1|1|10|2500", "G-2|1|12|2500"}, 55000},
      {"one light piece priced per gram", false, "ProductIn",
       stock_entry("Bilezik", 1, 3120, {piece("G-3", 2.06, 1.89, "22")}), {"G-3|1|2.06|3120"}, 6427.2},
      {"pieces without a quantity", false, "ProductIn",
       stock_entry("Bilezik", 0, 0, {piece("G-4", 5.0, 4.58, "22", 10000), piece("G-5", 3.0, 2.75, "22", 6000)}),
       {"G-4|1|5|2000", "G-5|1|3|2000"}, 16000},
      {"coins by the piece on account", false, "ZiynetIn", stock_entry("Çeyrek", 3, 4200), {"|3|0|4200"}, 12600},
      {"coins by the piece paid on the spot", true, "ZiynetIn", stock_entry("Çeyrek", 2, 4100), {"|2|0|4100"}, 8200},
      {"nothing paid costs nothing", false, "ProductIn",
       stock_entry("Bilezik", 1, 0, {piece("G-6", 4.0, 3.66, "22")}), {"G-6|1|4|0"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both tables are emptied so that the barcodes G-1 and G-2 can be bought again in the second
    // case and the value sum covers one case.
    db().execute_non_query(QStringLiteral("DELETE FROM stock_items"));
    db().execute_non_query(QStringLiteral("DELETE FROM barcode_history"));
    QVariantMap data = c.data;
    const QString mode = QString::fromLatin1(c.mode);
    if (c.cash_sale) {
      // A purchase paid on the spot is quoted first, and the single cash part covers exactly the
      // quoted amount. The stock rows must come out the same as on account.
      const crm::CashSaleQuote quote = crm::quote_cash_sale(services(), mode, QStringLiteral("Ayşe Yılmaz"), data);
      const Json parts = Json::array({saletest::cash_part(cash_id, quote.payable)});
      ASSERT_NO_THROW(crm::post_cash_sale(services(), mode, QStringLiteral("Ayşe Yılmaz"), data, quote, parts));
    } else {
      ASSERT_EQ(post(mode, data), QString());
    }
    EXPECT_EQ(lines(QStringLiteral("SELECT unique_barcode, quantity, quantity_gr, purchase_price_base FROM stock_items "
                                   "ORDER BY unique_barcode"),
                    {QStringLiteral("unique_barcode"), QStringLiteral("quantity"), QStringLiteral("quantity_gr"),
                     QStringLiteral("purchase_price_base")}),
              c.rows);
    // Values a row by its grams when it has any and by its quantity otherwise, the same basis its
    // unit price was stored in. A price stored per piece would be multiplied by the weight here
    // and miss the total.
    const auto value = db().fetch_one(QStringLiteral(
        "SELECT SUM(CASE WHEN quantity_gr > 0 THEN quantity_gr ELSE quantity END * purchase_price_base) AS v "
        "FROM stock_items"));
    EXPECT_NEAR(dec(value->value(QStringLiteral("v"))), c.value, 0.01);
  }
}

TEST_F(QuickEntryPosting, APieceBoughtOnAccountLaterSellsAtItsGramsTimesItsCostPerGram) {
  QVariantMap data = stock_entry("Bilezik", 2, 0, {piece("G-1", 10.0, 9.16, "22", 27500),
                                                   piece("G-2", 12.0, 10.99, "22", 27500)});
  ASSERT_EQ(post(QStringLiteral("ProductIn"), data), QString());
  // The counter's cost of a sold piece: its own row's price over the grams it is sold by.
  const double unit_cost =
      sales::resolve_line_cost_base(stock_mgr.get(), QStringLiteral("Bilezik"), QStringLiteral("Merkez"),
                                    QStringLiteral("G-1"), 0.0);
  // The line carries quantity 1 and 10 g. quantity_basis has to pick the grams, giving 10 x 2500 =
  // 25000; picking the piece count would give 2500.
  const Json line{{"type", "Bilezik"}, {"quantity", 1.0}, {"quantity_gr", 10.0}, {"is_product_mode", true},
                  {"cost_price_base", unit_cost}};
  EXPECT_DOUBLE_EQ(unit_cost, 2500.0);
  // 25000 is this piece's share by weight of the 55000 paid for 22 g, not the 27500 entered as its
  // own price.
  EXPECT_DOUBLE_EQ(sales::quantity_basis(line) * unit_cost, 25000.0);
}

TEST_F(QuickEntryPosting, QuantitiesWithoutPiecesAndTheRealStockSwitch) {
  ziynet_stock->add_or_update_stock(QStringLiteral("Çeyrek"), 5, 4000, QStringLiteral("Merkez"));
  QVariantMap coins_in = stock_entry("Çeyrek", 3, 4200);
  ASSERT_EQ(post(QStringLiteral("ZiynetIn"), coins_in), QString());
  // 5 + 3 = 8, and the sale of 2 below brings it to 6.
  EXPECT_EQ(stock_qty(QStringLiteral("Çeyrek"), QStringLiteral("Ziynet")), 8.0);
  QVariantMap coins_out = stock_entry("Çeyrek", 2, 4300);
  ASSERT_EQ(post(QStringLiteral("ZiynetOut"), coins_out), QString());
  EXPECT_EQ(stock_qty(QStringLiteral("Çeyrek"), QStringLiteral("Ziynet")), 6.0);
  // Alış sorts before Satış. The stock added directly through the manager at the start has no
  // movement, so two rows are expected.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM stock_movements ORDER BY operation_type"),
                  {QStringLiteral("item_type"), QStringLiteral("operation_type"), QStringLiteral("quantity"),
                   QStringLiteral("source"), QStringLiteral("destination")}),
            (QStringList{QStringLiteral("Ziynet|Alış|3|Ayşe Yılmaz|Merkez"),
                         QStringLiteral("Ziynet|Satış|2|Merkez|Ayşe Yılmaz")}));
  const qint64 stock_rows = managertest::count(db(), QStringLiteral("stock_items"));
  QVariantMap untouched = stock_entry("Çeyrek", 3, 4200);
  // With the switch off the goods stay where they are: no stock change and no movement, while the
  // debt and the ledger line are still written.
  untouched.insert(QStringLiteral("affect_real"), false);
  ASSERT_EQ(post(QStringLiteral("ZiynetIn"), untouched), QString());
  EXPECT_EQ(stock_qty(QStringLiteral("Çeyrek"), QStringLiteral("Ziynet")), 6.0);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("stock_items")), stock_rows);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("stock_movements")), 2);
  // Three posted entries make three debts and three ledger lines, against two movements.
  EXPECT_EQ(managertest::count(db(), QStringLiteral("debt_records")), 3);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("customer_history_events")), 3);
}

TEST_F(QuickEntryPosting, StockRefusalsRollTheWholeEntryBack) {
  // One loose item without a barcode and one barcoded piece make the quantity of 2 that the last
  // check expects to find untouched.
  stock_mgr->add_or_update_stock(QStringLiteral("Bilezik"), 1, 2000, QStringLiteral("Merkez"));
  put_piece(QStringLiteral("Bilezik"), QStringLiteral("B-9"), 10.0, 2000, QStringLiteral("Merkez"));
  struct Case {
    const char* name;
    const char* mode;
    QVariantMap data;
    const char* error;
  };
  // Loose goods and barcoded pieces fail with different messages. Piece B-9 exists, but in Merkez,
  // so looking for it in Vitrin finds nothing: barcode and depot must match together. A null error
  // means that some refusal is required, whatever its wording.
  const Case cases[] = {
      {"shortage", "ProductOut", stock_entry("Bilezik", 5, 1000), "Stok düşümü yapılamadı: Bilezik / Merkez / 5.0"},
      {"unknown depot out", "ProductOut", stock_entry("Bilezik", 1, 1000, {}, "Kasa Arkası"),
       "Stok düşümü yapılamadı: Bilezik / Kasa Arkası / 1.0"},
      {"unknown depot in", "ScrapIn", stock_entry("22 Ayar Hurda", 4, 1000, {}, "Kasa Arkası"), nullptr},
      {"piece in another depot", "ProductOut",
       stock_entry("Bilezik", 1, 1000, {piece("B-9", 10.0, 9.16, "22", 5000)}, "Vitrin"),
       "Barkodlu stok düşümü yapılamadı: B-9 / Vitrin"},
      {"piece unknown depot in", "ProductIn",
       stock_entry("Bilezik", 1, 1000, {piece("N-1", 10.0, 9.16, "22", 5000)}, "Kasa Arkası"),
       "Depo bulunamadı: Kasa Arkası"},
  };
  // Taken after the stock was set up, so every case is compared with the same starting state.
  const auto before = all_counts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVariantMap data = c.data;
    const QString error = post(QString::fromUtf8(c.mode), data);
    if (c.error) EXPECT_EQ(error, QString::fromUtf8(c.error));
    else EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(all_counts(), before);
  }
  EXPECT_EQ(stock_qty(QStringLiteral("Bilezik")), 2.0);
}

// Writes the ledger line and its change event, then fails: the last write of every entry.
class FailingHistoryManager : public crm::CustomerHistoryManager {
 public:
  using CustomerHistoryManager::CustomerHistoryManager;
  // The base class writes first and the error comes after, so there is a ledger line and its event
  // in the open transaction that must be undone along with everything before it.
  void add_item(const core::db::CustomerHistoryEvent& item, core::Cursor* cursor = nullptr) override {
    CustomerHistoryManager::add_item(item, cursor);
    throw core::DatabaseError(QStringLiteral("disk dolu"));
  }
};

TEST_F(QuickEntryPosting, FailureAtTheLastWriteLeavesEveryTableAsItWas) {
  put_piece(QStringLiteral("Bilezik"), QStringLiteral("B-1"), 10.0, 2000);
  FailingHistoryManager failing(*dm);
  // A copy of the usual services with one manager replaced. The earlier writes therefore run for
  // real and have something to roll back.
  crm::QuickEntryServices s = services();
  s.customer_history_manager = &failing;
  const auto before = all_counts();
  QVariantMap stock = stock_entry("Bilezik", 1, 0, {piece("B-1", 10.0, 9.16, "22", 5000)});
  // The text of the database error reaches the caller as the result of the post.
  EXPECT_EQ(post(QStringLiteral("ProductOut"), stock, &s), QStringLiteral("disk dolu"));
  EXPECT_EQ(all_counts(), before);
  // The counts alone would not show a changed quantity, so the piece's stock is read as well.
  EXPECT_EQ(stock_qty(QStringLiteral("Bilezik")), 1.0);
  QVariantMap cash = cash_entry("CashIn", 500);
  EXPECT_EQ(post(QStringLiteral("CashIn"), cash, &s), QStringLiteral("disk dolu"));
  EXPECT_EQ(all_counts(), before);
}

TEST_F(QuickEntryPosting, FineGoldWithoutAPriceIsKeptInHasAltin) {
  struct Case {
    const char* mode;
    const char* ledger;
  };
  // Without a price the ledger is kept in fine gold: the pieces' fine grams, 2.5 + 1.25 = 3.75,
  // become the amount, on the first figure for goods going out and the second for goods coming in.
  const Case cases[] = {
      {"ScrapIn", "Hurda Alış|0|3.75|HAS ALTIN|3.75"},
      {"ProductOut", "Altın Satış|3.75|0|HAS ALTIN|3.75"},
      // Coins are counted by the piece: the line stays at nothing in the entry's currency.
      {"ZiynetIn", "Ziynet Alış|0|0|TRY|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    db().execute_non_query(QStringLiteral("DELETE FROM customer_history_events"));
    QVariantMap data = stock_entry("22 Ayar Hurda", 2, 0, {piece("H-1", 3.0, 2.5, "22"), piece("H-2", 2.0, 1.25, "14")});
    // Leaves real stock alone, so the sale case can post pieces that were never put into stock.
    data.insert(QStringLiteral("affect_real"), false);
    ASSERT_EQ(post(QString::fromUtf8(c.mode), data), QString());
    EXPECT_EQ(ledger(), QStringList{QString::fromUtf8(c.ledger)});
    // There is no money claim to record, so no debt is written and the ledger line has nothing to
    // point at.
    EXPECT_TRUE(db().fetch_one(QStringLiteral("SELECT related_id FROM customer_history_events"))
                    ->value(QStringLiteral("related_id"))
                    .isNull());
  }
  EXPECT_EQ(managertest::count(db(), QStringLiteral("debt_records")), 0);
}

TEST_F(QuickEntryPosting, CashSavedAsFineGoldAndTheHasDefinition) {
  // Builds a 10000 TRY cash entry to be saved as gold at the given rate. Both affect flags are
  // off, as the flag rule sets them for this action.
  auto has_entry = [this](double rate) {
    QVariantMap data = cash_entry("CashIn", 10000);
    data.insert(QStringLiteral("action_type"), QStringLiteral("save_as_has"));
    data.insert(QStringLiteral("description"), QString());
    data.insert(QStringLiteral("has_rate"), rate);
    // Rate 0 is used for the refusal case, so the division is skipped and the weight is 0.
    data.insert(QStringLiteral("has_gram"), rate > 0 ? 10000 / rate : 0.0);
    data.insert(QStringLiteral("has_original_amount"), 10000.0);
    data.insert(QStringLiteral("has_original_currency"), QStringLiteral("TRY"));
    data.insert(QStringLiteral("affect_cash"), false);
    data.insert(QStringLiteral("affect_real"), false);
    return data;
  };
  auto has_rows = [this] {
    return lines(QStringLiteral("SELECT * FROM product_definitions WHERE name = 'Has' ORDER BY is_deleted"),
                 {QStringLiteral("stock_type"), QStringLiteral("karat_purity"), QStringLiteral("purchase_milyem"),
                  QStringLiteral("is_active"), QStringLiteral("is_deleted")});
  };

  QVariantMap refused = has_entry(0);
  EXPECT_EQ(post(QStringLiteral("CashIn"), refused),
            QStringLiteral("Has olarak kaydetmek için geçerli kur ve miktar gereklidir."));
  // The refusal comes without leaving a 'Has' definition behind.
  EXPECT_EQ(has_rows(), QStringList());

  QVariantMap first = has_entry(3000);
  ASSERT_EQ(post(QStringLiteral("CashIn"), first), QString());
  // The first accepted entry creates the definition itself; nothing in this test adds it
  // beforehand.
  EXPECT_EQ(has_rows(), QStringList{QStringLiteral("Scrap|24|0.995|1|0")});
  // 10000 / 3000 = 3.3333. The description rounds the weight to three decimals, while the ledger
  // figure keeps four.
  EXPECT_EQ(last_description(), QStringLiteral("10,000 TRY / 3,000.0000 TRY = 3.333 gr Has"));
  EXPECT_EQ(ledger(), QStringList{QStringLiteral("HAS GİRİŞ (TAHSİLAT)|0|3.3333|Has|3.3333")});
  EXPECT_EQ(managertest::count(db(), QStringLiteral("financial_transactions")), 0);

  // An inactive definition is switched on again by the next entry and not duplicated, so one
  // active row is expected afterwards.
  db().execute_non_query(QStringLiteral("UPDATE product_definitions SET is_active = 0 WHERE name = 'Has'"));
  db().execute_non_query(QStringLiteral("DELETE FROM customer_history_events"));
  QVariantMap second = has_entry(3000);
  second.insert(QStringLiteral("description"), QStringLiteral("Emanet"));
  ASSERT_EQ(post(QStringLiteral("CashOut"), second), QString());
  EXPECT_EQ(has_rows(), QStringList{QStringLiteral("Scrap|24|0.995|1|0")});
  // A typed note stands in front of the calculation, separated by a bar. An empty one leaves no
  // separator, as in the first entry.
  EXPECT_EQ(last_description(), QStringLiteral("Emanet | 10,000 TRY / 3,000.0000 TRY = 3.333 gr Has"));

  // A deleted definition is not revived. The next entry adds a new row and the deleted one stays,
  // so two rows are listed, the live one first.
  db().execute_non_query(QStringLiteral("UPDATE product_definitions SET is_deleted = 1 WHERE name = 'Has'"));
  QVariantMap third = has_entry(3000);
  ASSERT_EQ(post(QStringLiteral("CashIn"), third), QString());
  EXPECT_EQ(has_rows(), (QStringList{QStringLiteral("Scrap|24|0.995|1|0"), QStringLiteral("Scrap|24|0.995|1|1")}));
}

}  // namespace
