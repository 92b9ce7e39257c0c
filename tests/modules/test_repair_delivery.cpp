// A repair delivered and its fee collected on the real database: the rows of every touched table
// and the change events for each kind of breakdown, the refusals, and failures part-way that
// leave nothing.

#include "modules/services/repair_delivery.h"

#include "modules/crm/debt_manager.h"
#include "modules/services/repair_manager.h"
#include "test_sale_posting_fixture.h"

#include <QDateTime>

namespace {

using core::db::RepairRecord;
using saletest::Json;

// The 123 milliseconds are there to vanish: ledger lines are expected at 14:03:22, and money rows
// and the repair itself keep just the day.
const QDateTime kMoment(QDate(2024, 3, 10), QTime(14, 3, 22, 123));

// Runs deliveries against the managers and tables of PosDb and reads the result back as text rows,
// one string per row with columns joined by "|". The member record is the repair under test:
// take_in() stores it, deliver() posts it, and the row readers and repair_state() look it up by
// record.id. Each test therefore needs a stored record before it delivers, which SetUp provides.
class RepairDeliveryTest : public saletest::PosDb {
 protected:
  // The base must be set up first, since the managers here are built on its dm and the maps point
  // at its account managers.
  void SetUp() override {
    PosDb::SetUp();
    repairs = std::make_unique<repair::RepairManager>(*dm);
    debts = std::make_unique<crm::DebtManager>(*dm);
    // The default price of 2000 is far from any cost the cases expect, so a stock row priced from
    // the definition instead of the credited amount would stand out.
    products->add_item(core::db::ProductDefinition{.product_name = QStringLiteral("Bilezik"),
                                                   .default_purchase_price = 2000});
    depots->add_item(core::db::Depot{.name = QStringLiteral("Vitrin")});
    // The maps hold plain pointers to managers the base owns. Each account sits in one map, so a
    // card part carrying the cash account's id finds no manager and is refused.
    cash_managers = {{cash_id, cash_tx.get()}};
    card_managers = {{card_id, card_tx.get()}};
    take_in(150, QStringLiteral("TRY"));
  }
  // The managers built on dm are released before the base takes its own things down, the reverse
  // of SetUp.
  void TearDown() override {
    debts.reset();
    repairs.reset();
    PosDb::TearDown();
  }

  // Replaces record and stores it as a new repair. A second call in a test leaves the earlier row
  // in the table, but from then on record.id, and so deliver() and repair_state(), mean the new
  // one.
  void take_in(double fee, const QString& currency) {
    // No customer id is set, just the name, yet income() expects the money row to be linked to
    // customer_id.
    record = RepairRecord{.customer_full_name = QStringLiteral("Ayşe Yılmaz"),
                          .product_description = QStringLiteral("Kolye zinciri"),
                          .complaint_request = QStringLiteral("Kopuk"),
                          .receipt_date = QStringLiteral("01.03.2024")};
    record.estimated_fee = fee;
    record.fee_currency = currency;
    repairs->add_item(record);
  }

  // Takes a JSON array of payment parts and posts them for record at kMoment. The display currency
  // is GBP, which no repair or part here uses, so GBP in a row can be recognised as the fallback
  // for a part without a currency.
  void deliver(const Json& breakdown) {
    const repair::RepairDeliveryBooks books{.db = db(),
                                            .repair_manager = *repairs,
                                            .customer_history_manager = *history,
                                            .debt_manager = *debts,
                                            .cash_managers = cash_managers,
                                            .card_managers = card_managers,
                                            .trade_in = {.stock_manager = *stock_mgr,
                                                         .barcode_history_manager = *barcodes,
                                                         .product_manager = *products, .stock_movement_manager = *movements},
                                            .display_currency = QStringLiteral("GBP")};
    repair::post_repair_delivery(books, record, breakdown, kMoment);
  }

  // The link names what related_id points at: the repair, or nothing.
  QStringList ledger() {
    // Sorted by event type, credit and description, not by time of writing: the fee line comes
    // first, then payments from small to large, then trade-ins. Writing order is checked through
    // the change events instead. The table is read whole, so a stray line fails the comparison
    // too.
    return lines(QStringLiteral("SELECT event_type, person_full_name, debt_original, credit_original, currency, "
                                "event_date, description, CASE WHEN related_id = %s THEN 'repair' "
                                "WHEN COALESCE(related_id, '') = '' THEN '-' ELSE '?' END AS link "
                                "FROM customer_history_events ORDER BY event_type, credit_original, description"),
                 {"event_type", "person_full_name", "debt_original", "credit_original", "currency", "event_date",
                  "description", "link"},
                 {record.id});
  }
  // A payment's money row names its own line: the payment line of its amount and currency.
  QStringList transactions() {
    // The first placeholder is the cash account and the second the customer, so the parameter list
    // must keep that order. An account other than cash_id reads as 'card'. Rows are sorted by
    // account_id before amount, so expected lists group by account.
    return lines(QStringLiteral(
                     "SELECT IF(account_id = %s, 'cash', 'card') AS account, transaction_date, transaction_type, amount, "
                     "currency, base_amount, description, IF(related_person_id = %s, 'person', '-') AS person, "
                     "CASE WHEN related_record_id IS NULL THEN '-' WHEN EXISTS (SELECT 1 FROM customer_history_events e "
                     "WHERE e.id = related_record_id AND e.event_type = 'Tamir Tahsilatı' AND e.credit_original = amount "
                     "AND e.currency = financial_transactions.currency) THEN 'its line' ELSE '?' END AS related "
                     "FROM financial_transactions ORDER BY account_id, amount"),
                 {"account", "transaction_date", "transaction_type", "amount", "currency", "base_amount", "description",
                  "person", "related"},
                 {cash_id, customer_id});
  }
  QStringList receivables() {
    // There is no ORDER BY, which works while a case leaves at most one receivable. A case with
    // two would need a fixed order here.
    return lines(QStringLiteral("SELECT record_type, person_full_name, transaction_date, debt_category, original_amount, "
                                "currency, total_amount_base, description, status, is_paid FROM debt_records"),
                 {"record_type", "person_full_name", "transaction_date", "debt_category", "original_amount", "currency",
                  "total_amount_base", "description", "status", "is_paid"});
  }
  QStringList stock_rows() {
    // The inner join drops stock rows whose depot_id matches no depot, so such a row would show up
    // as missing rather than with an empty depot name.
    return lines(QStringLiteral(
                     "SELECT d.name, s.item_type_name, s.quantity, s.quantity_gr, s.purchase_price_base, "
                     "s.unique_barcode FROM stock_items s JOIN depots d ON d.id = s.depot_id "
                     "ORDER BY s.unique_barcode, s.item_type_name"),
                 {"name", "item_type_name", "quantity", "quantity_gr", "purchase_price_base", "unique_barcode"});
  }
  QStringList buy_cards() {
    return lines(QStringLiteral("SELECT barcode, product_type, gram, karat, buy_from, buy_price, buy_method "
                                "FROM barcode_history ORDER BY barcode"),
                 {"barcode", "product_type", "gram", "karat", "buy_from", "buy_price", "buy_method"});
  }
  // A missing row gives "<gone>" instead of failing, so snapshots can still be compared after the
  // repair has been deleted.
  QString repair_state() {
    const QStringList state = lines(
        QStringLiteral("SELECT status, delivery_date, is_deleted FROM repair_records WHERE id = %s"),
        {"status", "delivery_date", "is_deleted"}, {record.id});
    return state.isEmpty() ? QStringLiteral("<gone>") : state.first();
  }

  // Two equal snapshots mean a refused delivery left no trace. The last event id also catches
  // writes that have no list here, such as stock_movements, because they log a change event. The
  // first five fields share a type, so the braces in snapshot() must follow this order; the
  // compiler would not notice a swap.
  struct Snapshot {
    QStringList ledger, transactions, receivables, stock, cards;
    QString repair;
    qint64 last_event;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    return {ledger(), transactions(), receivables(), stock_rows(), buy_cards(), repair_state(), last_event_id()};
  }

  // Blank until SetUp calls take_in(), which replaces it with a stored repair.
  RepairRecord record{.customer_full_name = QString(),
                      .product_description = QString(),
                      .complaint_request = QString(),
                      .receipt_date = QString()};
  std::unique_ptr<repair::RepairManager> repairs;
  std::unique_ptr<crm::DebtManager> debts;
  QMap<QString, cash::FinancialTransactionManager*> cash_managers, card_managers;
};

// Barcode and karat go in as given, spaces included, so cases can pass padded or blank text. The
// milyem stays 0.916 even when another karat is passed.
Json piece(const char* barcode, double gram, const char* karat = "22") {
  return Json{{"barcode", barcode}, {"gram", gram}, {"karat", karat}, {"milyem", 0.916}};
}

// A trade-in part: amount is the quantity of goods, while the three total fields carry the money
// credited for them. The account name has a prefix that account_id lacks, and the expected rows
// show the bare product name.
Json goods(const char* product, double quantity, double total, Json pieces = Json::array(),
           const char* depot = "Vitrin") {
  return Json{{"method_type", "product"}, {"account_id", product},   {"account_name", std::string("ürün: ") + product},
              {"amount", quantity},       {"total_val", total},      {"amount_base", total},
              {"base_amount", total},     {"currency", "TRY"},       {"depot_name", depot},
              {"gold_details", std::move(pieces)}};
}

const char* const kStamp = "2024-03-10 14:03:22";
// Status, delivery date and deleted flag, in the column order of repair_state(). The date is the
// day of kMoment.
const QString kDelivered = QStringLiteral("Delivered|2024-03-10|0");

// The whole fee is booked as debt in the repair's own currency, also when part of it stays on
// credit: a fee of 150 with 100 paid still shows 150 here.
QString fee_line(const char* amount, const char* currency) {
  return QStringLiteral("Tamir Hizmeti (Borç)|Ayşe Yılmaz|%1|0|%2|%3|Tamir Hizmet Bedeli - Kolye zinciri|repair")
      .arg(amount, currency, kStamp);
}
// A cash or card payment is credited in the currency it was paid in, names the account in its text
// and links to the repair.
QString paid_line(const char* amount, const char* currency, const char* account) {
  return QStringLiteral("Tamir Tahsilatı|Ayşe Yılmaz|0|%1|%2|%3|Tamir ödemesi Alındı (%4)|repair")
      .arg(amount, currency, kStamp, account);
}
// Goods taken in are credited under their own event type, and the expected line has an empty
// related_id, unlike the fee and payment lines.
QString traded_line(const char* amount, const char* currency, const char* text) {
  return QStringLiteral("Tamir Tahsilatı (Takas)|Ayşe Yılmaz|0|%1|%2|%3|%4|-").arg(amount, currency, kStamp, text);
}
// The amount is in the currency paid, while base comes from the part's base_amount. "its line"
// holds when a payment line with the same amount and currency has the id stored in the money row.
QString income(const char* account, const char* amount, const char* currency, const char* base) {
  return QStringLiteral("%1|2024-03-10|Income|%2|%3|%4|Tamir Tahsilatı - Ayşe Yılmaz|person|its line")
      .arg(account, amount, currency, base);
}
// The amount fills two columns, original_amount and total_amount_base, so a 20 USD rest is
// expected as 20 in both, without conversion.
QString receivable(const char* amount, const char* currency) {
  return QStringLiteral("Receivable|Ayşe Yılmaz|2024-03-10|Cash|%1|%2|%1|Tamir Bakiyesi (Veresiye) - Kolye zinciri|Active|0")
      .arg(amount, currency);
}

// One breakdown and everything it must leave behind. An empty list is a real expectation: that
// table must hold no rows.
struct PaidCase {
  const char* name;
  double fee;
  const char* fee_currency;
  // A function rather than ready JSON, because the parameters are built when the tests are
  // registered, before the fixture has any account ids.
  std::function<Json(const QString& cash, const QString& card)> breakdown;
  QStringList ledger;  // event type, credit, description order
  QStringList transactions;
  QStringList receivables;
  QStringList stock;
  QStringList cards;
  QStringList events;  // in the order written
};

class PaidRepairs : public RepairDeliveryTest, public ::testing::WithParamInterface<PaidCase> {};

TEST_P(PaidRepairs, StoreExactlyTheirRowsInTheirOrder) {
  const PaidCase& c = GetParam();
  // SetUp has already taken in a 150 TRY repair. Another fee or currency needs a new one, stored
  // before last_event_id() is read so that its own ADD event is not counted.
  if (c.fee != 150 || QString::fromUtf8(c.fee_currency) != "TRY") take_in(c.fee, QString::fromUtf8(c.fee_currency));
  const qint64 before = last_event_id();
  deliver(c.breakdown(cash_id, card_id));

  EXPECT_EQ(ledger(), c.ledger);
  EXPECT_EQ(transactions(), c.transactions);
  EXPECT_EQ(receivables(), c.receivables);
  EXPECT_EQ(stock_rows(), c.stock);
  EXPECT_EQ(buy_cards(), c.cards);
  EXPECT_EQ(repair_state(), kDelivered);
  // Events are compared in the order written, which the sorted row lists cannot show. The joined
  // list is printed on failure.
  EXPECT_EQ(events_after(before), c.events) << events_after(before).join(", ").toStdString();
}

// In these cases the parts that count add up to the fee. The event lists share a frame: the fee
// line comes first and the repair's status update last, with the writes of each part between them
// in breakdown order.
INSTANTIATE_TEST_SUITE_P(
    Breakdowns, PaidRepairs,
    ::testing::Values(
        PaidCase{"CashThenCreditAsTheShopDoesIt", 150, "TRY",
                 [](const QString& cash, const QString&) {
                   // 100 in cash plus 50 on credit makes 150. The credit part gives a receivable
                   // but no ledger line of its own, and the money row is written before the
                   // payment line it refers to.
                   return Json::array({saletest::cash_part(cash, 100), saletest::credit_part(50)});
                 },
                 {fee_line("150", "TRY"), paid_line("100", "TRY", "Ana Kasa")},
                 {income("cash", "100", "TRY", "100")},
                 {receivable("50", "TRY")},
                 {},
                 {},
                 {"customer_history_events ADD", "financial_transactions ADD", "customer_history_events ADD",
                  "debt_records ADD", "repair_records UPDATE"}},
        PaidCase{"UsdFeePaidInTryCashRestOnCreditInUsd", 50, "USD",
                 [](const QString& cash, const QString&) {
                   // The part is 1050 TRY with two different values beside it. The 30 in
                   // amount_base is its share of the fee, as 30 + 20 on credit = 50 USD, while the
                   // 27.75 in base_amount is what the money row stores. Mixing up the two keys
                   // would put 30 in that row.
                   Json part = saletest::cash_part(cash, 1050);
                   part["amount_base"] = 30;
                   part["base_amount"] = 27.75;
                   return Json::array({part, saletest::credit_part(20)});
                 },
                 {fee_line("50", "USD"), paid_line("1050", "TRY", "Ana Kasa")},
                 {income("cash", "1050", "TRY", "27.75")},
                 {receivable("20", "USD")},
                 {},
                 {},
                 {"customer_history_events ADD", "financial_transactions ADD", "customer_history_events ADD",
                  "debt_records ADD", "repair_records UPDATE"}},
        PaidCase{"TwoDetailedGoldPieces", 150, "TRY",
                 [](const QString&, const QString&) {
                   // The padding around " BLZ-1 " and " 14 " must be gone in the stored rows. Each
                   // piece becomes a stock item of quantity 1 with its own buy card, followed by
                   // one stock movement and one ledger line for the whole part.
                   return Json::array({goods("Bilezik", 2, 150, Json::array({piece(" BLZ-1 ", 5.25), piece("BLZ-2", 4, " 14 ")}))});
                 },
                 {fee_line("150", "TRY"), traded_line("150", "TRY", "2.000 Bilezik alındı (Vitrin)")},
                 {},
                 {},
                 // 150 credited over 9.25 g, not the definition's 2000.
                 {"Vitrin|Bilezik|1|5.25|16.2162|BLZ-1", "Vitrin|Bilezik|1|4|16.2162|BLZ-2"},
                 {"BLZ-1|Bilezik|5.25|22|Ayşe Yılmaz|16.2162|Tamir Tahsilatı (Takas)",
                  "BLZ-2|Bilezik|4|14|Ayşe Yılmaz|16.2162|Tamir Tahsilatı (Takas)"},
                 {"customer_history_events ADD", "stock_items ADD", "barcode_history ADD", "stock_items ADD",
                  "barcode_history ADD", "stock_movements ADD", "customer_history_events ADD", "repair_records UPDATE"}},
        PaidCase{"ProductWithoutDefinitionDepotOrCurrency", 150, "TRY",
                 [](const QString&, const QString&) {
                   // With no depot given, the goods land in Merkez, and with no currency, the
                   // ledger line falls back to the display currency GBP. Without piece details
                   // there is one stock row of quantity 1.5 at 150 / 1.5 = 100 each, with no
                   // barcode and no buy card.
                   Json part = goods("Eski Yüzük", 1.5, 150, Json::array(), "");
                   part.erase("currency");
                   return Json::array({part});
                 },
                 {fee_line("150", "TRY"), traded_line("150", "GBP", "1.500 Eski Yüzük alındı (Merkez)")},
                 {},
                 {},
                 {"Merkez|Eski Yüzük|1.5|0|100|"},  // 150 credited for 1.5
                 {},
                 {"customer_history_events ADD", "stock_items ADD", "stock_movements ADD", "customer_history_events ADD",
                  "repair_records UPDATE"}},
        PaidCase{"NamelessOrEmptyGoodsMoveNoStock", 150, "TRY",
                 [](const QString& cash, const QString&) {
                   // A part with no product name or with quantity 0 still gets its ledger line, at
                   // credit 0, but no stock item or movement. The blank name leaves two spaces in
                   // "2.000  alındı". Both goods are worth 0, so the cash covers the full 150.
                   return Json::array({goods("", 2, 0), goods("Bilezik", 0, 0), saletest::cash_part(cash, 150)});
                 },
                 {fee_line("150", "TRY"), paid_line("150", "TRY", "Ana Kasa"),
                  traded_line("0", "TRY", "0.000 Bilezik alındı (Vitrin)"), traded_line("0", "TRY", "2.000  alındı (Vitrin)")},
                 {income("cash", "150", "TRY", "150")},
                 {},
                 {},
                 {},
                 {"customer_history_events ADD", "customer_history_events ADD", "customer_history_events ADD",
                  "financial_transactions ADD", "customer_history_events ADD", "repair_records UPDATE"}},
        PaidCase{"TwoCashPartsOnOneAccountACardAndAnUnknownMethod", 150, "TRY",
                 [](const QString& cash, const QString& card) {
                   // The unknown method is skipped without a row or an error, and its 5 does not
                   // count: 60 + 50 + 40 = 150. The two cash parts share an account but stay
                   // separate, each with its own money row and ledger line.
                   return Json::array({saletest::cash_part(cash, 60), Json{{"method_type", "Taksit"}, {"amount", 5}},
                                       saletest::card_part(card, 50), saletest::cash_part(cash, 40)});
                 },
                 {fee_line("150", "TRY"), paid_line("40", "TRY", "Ana Kasa"), paid_line("50", "TRY", "Ziraat Kart"),
                  paid_line("60", "TRY", "Ana Kasa")},
                 {income("cash", "40", "TRY", "40"), income("cash", "60", "TRY", "60"),
                  income("card", "50", "TRY", "50")},
                 {},
                 {},
                 {},
                 {"customer_history_events ADD", "financial_transactions ADD", "customer_history_events ADD",
                  "financial_transactions ADD", "customer_history_events ADD", "financial_transactions ADD",
                  "customer_history_events ADD", "repair_records UPDATE"}}),
    [](const ::testing::TestParamInfo<PaidCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  std::function<Json(const QString& cash)> breakdown;
  const char* message;
};

class RefusedRepairs : public RepairDeliveryTest, public ::testing::WithParamInterface<RefusedCase> {};

// Expects a ValidationError with the exact message. Another exception type escapes the catch and
// fails the test, and a delivery that goes through is reported before the snapshots are compared.
TEST_P(RefusedRepairs, StoreNothing) {
  const RefusedCase& c = GetParam();
  const Snapshot before = snapshot();
  try {
    deliver(c.breakdown(cash_id));
    ADD_FAILURE() << "delivered";
  } catch (const core::ValidationError& e) {
    EXPECT_EQ(e.qmessage(), QString::fromUtf8(c.message));
  }
  EXPECT_EQ(snapshot(), before);
  // Shows that the snapshot read a real, undelivered repair: status Received, no delivery date,
  // not deleted.
  EXPECT_EQ(before.repair, QStringLiteral("Received||0"));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedRepairs,
    ::testing::Values(
        RefusedCase{"AccountWithoutManager",
                    [](const QString& cash) {
                      // The first part is valid and the second names an account in neither map, so
                      // the 100 must leave nothing behind either.
                      return Json::array({saletest::cash_part(cash, 100),
                                          saletest::cash_part(QStringLiteral("silinmis-hesap"), 50)});
                    },
                    "Seçilen kasa/kart hesabı bulunamadı."},
        RefusedCase{"CardPaidIntoCashAccount",
                    [](const QString& cash) { return Json::array({saletest::card_part(cash, 150)}); },
                    "Seçilen kasa/kart hesabı bulunamadı."},
        RefusedCase{"PieceWithoutBarcode",
                    [](const QString&) {
                      // A barcode of spaces counts as missing. The good piece before it must not
                      // reach stock.
                      return Json::array({goods("Bilezik", 2, 150, Json::array({piece("B-1", 5), piece("  ", 4)}))});
                    },
                    "Altın detayları eksik. İşlem iptal edildi."},
        RefusedCase{"PieceWithoutWeight",
                    [](const QString&) {
                      // The barcode is fine here and the weight of -1 is what gets the breakdown
                      // refused, with the same message as a missing barcode.
                      return Json::array({goods("Bilezik", 2, 150, Json::array({piece("B-1", 5), piece("B-2", -1)}))});
                    },
                    "Altın detayları eksik. İşlem iptal edildi."},
        RefusedCase{"UnknownDepotForPieces",
                    [](const QString&) {
                      // A depot name that is given but not found is refused, and the message
                      // repeats it. An empty name, in contrast, falls back to Merkez in the paid
                      // cases.
                      return Json::array({goods("Bilezik", 1, 150, Json::array({piece("B-1", 5)}), "Yok Depo")});
                    },
                    "Depo bulunamadı: Yok Depo"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(RepairDeliveryTest, AlreadyDeliveredMeanwhileChargesNothingTwice) {
  deliver(Json::array({saletest::cash_part(cash_id, 150)}));
  // Taken after the first delivery, so the comparison allows exactly one charge and one payment.
  const Snapshot after_first = snapshot();
  try {
    deliver(Json::array({saletest::cash_part(cash_id, 150)}));
    ADD_FAILURE() << "delivered twice";
  } catch (const core::ValidationError& e) {
    EXPECT_EQ(e.qmessage(), QStringLiteral("Bu tamir kaydı zaten teslim edilmiş."));
  }
  EXPECT_EQ(snapshot(), after_first);
}

TEST_F(RepairDeliveryTest, RecordGoneLeavesNothing) {
  // The row is deleted behind the manager's back while record still holds its id. This happens
  // before the snapshot, so both snapshots read "<gone>".
  db().execute_non_query(QStringLiteral("DELETE FROM repair_records WHERE id = %s"), {record.id});
  const Snapshot before = snapshot();
  try {
    deliver(Json::array({saletest::cash_part(cash_id, 150)}));
    ADD_FAILURE() << "delivered";
  } catch (const core::ValidationError& e) {
    EXPECT_EQ(e.qmessage(), QStringLiteral("Tamir kaydı bulunamadı."));
  }
  EXPECT_EQ(snapshot(), before);
}

// The status update is the last write of a delivery, so when the trigger refuses it the fee, cash,
// receivable and stock writes have already been made. All of them must be undone together, which
// needs one transaction around the whole posting.
TEST_F(RepairDeliveryTest, StatusUpdateRefusedByTheDatabaseLeavesNothing) {
  db().execute_non_query(QStringLiteral(
      "CREATE TRIGGER refuse_repair BEFORE UPDATE ON repair_records FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'tamir kilitli'"));
  const Snapshot before = snapshot();
  // The parts cover the 150 fee as 100 + 50 + 0; the goods are worth nothing but add stock and buy
  // card writes to undo. The failure surfaces as a DatabaseError, not as a refusal.
  EXPECT_THROW(deliver(Json::array({saletest::cash_part(cash_id, 100), saletest::credit_part(50),
                                    goods("Bilezik", 1, 0, Json::array({piece("B-1", 5)}))})),
               core::DatabaseError);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(RepairDeliveryTest, NoFeeDeliveryStampsTheDayAndWritesNothingElse) {
  take_in(0, QStringLiteral("TRY"));
  const qint64 before = last_event_id();
  // Takes a plain day and no books. 11 March differs from kMoment, so the stored date must come
  // from this argument.
  repair::deliver_repair_without_fee(*repairs, record.id, QDate(2024, 3, 11));
  EXPECT_EQ(repair_state(), QStringLiteral("Delivered|2024-03-11|0"));
  // A single event for the repair itself: no fee line of 0 is written.
  EXPECT_EQ(events_after(before), QStringList{"repair_records UPDATE"});
  EXPECT_TRUE(ledger().isEmpty());

  // Without a row to update, this path must also raise an error instead of passing silently.
  db().execute_non_query(QStringLiteral("DELETE FROM repair_records WHERE id = %s"), {record.id});
  EXPECT_THROW(repair::deliver_repair_without_fee(*repairs, record.id, QDate(2024, 3, 11)), core::ValidationError);
}

}  // namespace
