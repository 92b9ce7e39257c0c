// A service job delivered and paid on the real database: the rows of every touched table and the
// change events for each kind of payment, the refusals, and failures part-way that leave nothing.

#include "modules/services/service_delivery.h"

#include "modules/services/service_job_manager.h"
#include "modules/services/service_manager.h"
#include "test_sale_posting_fixture.h"

#include <QDateTime>

namespace {

using saletest::Json;

// The 123 ms matter: ledger rows show whole seconds (14:03:22), transactions and the job show the
// date alone, while iso_moment() writes them out as .123000.
const QDateTime kMoment(QDate(2024, 3, 10), QTime(14, 3, 22, 123));

// Every test starts with one undelivered job of 1500 TRY, one defined product and the depot
// Vitrin; the accounts, the customer and the other managers come from PosDb. Results are read back
// as text lines, so a change to the columns of a query below has to be matched in the expected
// strings.
class ServiceDeliveryTest : public saletest::PosDb {
 protected:
  void SetUp() override {
    PosDb::SetUp();
    // PosDb::SetUp() has to run first, since the manager is built on *dm. The definition gets the
    // fixed def_id so that the job below can name it as its type.
    store = std::make_unique<services::ServiceManager>(*dm);
    store->add_definition(core::db::ServiceDefinition{.name = QStringLiteral("Tamir"), .id = def_id});
    job = core::db::ServiceJob{.service_def_id = def_id,
                               .customer_name = QStringLiteral("Ayşe Yılmaz"),
                               .description = QStringLiteral("Zincir lehim"),
                               .status = QStringLiteral("Hazir"),
                               .fee = 1500,
                               .currency = QStringLiteral("TRY"),
                               .start_date = QStringLiteral("01.03.2024")};
    store->add_job(job);
    // 2000 is far from what the gold cases credit per gram, so a stock row that used it by mistake
    // would show. It is expected in stock where nothing was credited.
    products->add_item(core::db::ProductDefinition{.product_name = QStringLiteral("Bilezik"),
                                                   .default_purchase_price = 2000});
    depots->add_item(core::db::Depot{.name = QStringLiteral("Vitrin")});
    // Each map leads from an account id to a borrowed pointer; cash_tx and card_tx keep the
    // ownership. An id missing from the map that fits the payment method is refused, as two of the
    // refusal cases check.
    cash_managers = {{cash_id, cash_tx.get()}};
    card_managers = {{card_id, card_tx.get()}};
  }
  void TearDown() override {
    // The manager was built on *dm, so it is released before the base class tears down its own
    // objects.
    store.reset();
    PosDb::TearDown();
  }

  // Delivers with a fixed moment and display currency and lets exceptions through. No transaction
  // is opened here, unlike in the trade-in tests below, so the all-or-nothing result that the
  // failure tests check has to come from post_service_delivery() itself.
  void deliver(const Json& breakdown) {
    const services::DeliveryBooks books{.db = db(),
                                        .job_manager = *store->job_manager,
                                        .customer_history_manager = *history,
                                        .cash_managers = cash_managers,
                                        .card_managers = card_managers,
                                        .trade_in = {.stock_manager = *stock_mgr,
                                                     .barcode_history_manager = *barcodes,
                                                     .product_manager = *products, .stock_movement_manager = *movements},
                                        .display_currency = QStringLiteral("TRY")};
    services::post_service_delivery(books, job, QStringLiteral("Tamir"), breakdown, kMoment);
  }

  // The link names what related_id points at: the job, a money transaction's account, or nothing.
  QStringList ledger() {
    // The branches are tried in order: the job's id, a transaction found by the join, then an
    // empty or NULL link. A '?' is a related_id that matches none of these, and no expected line
    // has one. The left join keeps events without a transaction. Sorting by event type puts
    // 'Hizmet (Borclandirma)' ahead of the 'Hizmet Tahsilati' lines, whatever order they were
    // written in.
    return lines(QStringLiteral(
                     "SELECT e.event_type, e.debt_original, e.credit_original, e.currency, e.event_date, e.description, "
                     "CASE WHEN e.related_id = %s THEN 'job' WHEN f.account_id IS NOT NULL THEN CONCAT('tx:', "
                     "f.account_id) WHEN COALESCE(e.related_id, '') = '' THEN '-' ELSE '?' END AS link "
                     "FROM customer_history_events e LEFT JOIN financial_transactions f ON f.id = e.related_id "
                     "ORDER BY e.event_type, e.description"),
                 {"event_type", "debt_original", "credit_original", "currency", "event_date", "description", "link"},
                 {job.id});
  }
  QStringList transactions() {
    // The placeholders take cash_id and customer_id in that order. An account other than the cash
    // one reads as 'card', and a transaction not tied to the customer reads as '-', so a lost
    // person link shows as a changed line.
    return lines(QStringLiteral(
                     "SELECT IF(account_id = %s, 'cash', 'card') AS account, transaction_date, transaction_type, amount, "
                     "currency, base_amount, description, IF(related_person_id = %s, 'person', '-') AS person "
                     "FROM financial_transactions ORDER BY account_id"),
                 {"account", "transaction_date", "transaction_type", "amount", "currency", "base_amount", "description",
                  "person"},
                 {cash_id, customer_id});
  }
  QStringList stock_rows() {
    // Bulk goods have an empty barcode and so sort ahead of pieces, even when they were taken in
    // later. The inner join drops a stock row whose depot does not exist, which would appear here
    // as a missing line.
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
  QString job_state() {
    const auto row = db().fetch_one(QStringLiteral("SELECT status, delivery_date FROM service_jobs WHERE id = %s"),
                                    {job.id});
    // A missing row gets its own text, so a snapshot can still be taken after the job was deleted.
    // A NULL delivery date becomes an invalid QDate and prints as nothing, which makes an
    // undelivered job read 'Hazir|'.
    if (!row) return QStringLiteral("<gone>");
    return row->value(QStringLiteral("status")).toString() + QLatin1Char('|') +
           row->value(QStringLiteral("delivery_date")).toDate().toString(Qt::ISODate);
  }
  // Debt minus credit per currency over the customer's ledger.
  QMap<QString, double> balance() {
    QMap<QString, double> out;
    // Currencies are summed apart and not converted. In UsdCashOnTryJob the debt of 1500 TRY stays
    // whole and the 30 USD paid stands as -30 under USD.
    for (const core::Row& r : db().fetch_all(QStringLiteral(
             "SELECT currency, SUM(debt_original - credit_original) AS b FROM customer_history_events "
             "GROUP BY currency ORDER BY currency")))
      out.insert(r.value(QStringLiteral("currency")).toString(), dec(r.value(QStringLiteral("b"))));
    return out;
  }

  // One comparable value for what a refused or failed delivery must leave alone. The defaulted
  // operator== checks every member, and the initialiser list in snapshot() is positional, so it
  // has to keep the order declared here.
  struct Snapshot {
    QStringList ledger, transactions, stock, cards;
    QString job;
    // An event left behind by a rolled-back delivery would move this id. It also covers the stock
    // movements, which have no list above but do raise an event.
    qint64 last_event;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() { return {ledger(), transactions(), stock_rows(), buy_cards(), job_state(), last_event_id()}; }

  const QString def_id = QStringLiteral("dddddddd-0000-4000-8000-00000000000d");
  core::db::ServiceJob job{};
  std::unique_ptr<services::ServiceManager> store;
  QMap<QString, cash::FinancialTransactionManager*> cash_managers, card_managers;
};

// milyem stays 0.916 whatever karat is passed, and no expected row reads it. Karat travels as
// text, so a case can pass it with spaces around it.
Json piece(const char* barcode, double gram, const char* karat = "22") {
  return Json{{"barcode", barcode}, {"gram", gram}, {"karat", karat}, {"milyem", 0.916}};
}

// total is the value credited for the goods, in TRY. An empty pieces array means bulk goods,
// stored as one row with the whole quantity; otherwise each piece becomes a stock row of its own
// with quantity 1.
Json goods(const char* product, double quantity, double total, Json pieces = Json::array(),
           const char* depot = "Merkez") {
  // For this method account_id carries the product name. account_name has a prefix while the
  // expected rows show the bare name, so mixing up the two would be visible. total fills three
  // keys alike, so these cases do not tell which of them is read.
  return Json{{"method_type", "product"}, {"account_id", product},   {"account_name", std::string("ürün: ") + product},
              {"amount", quantity},       {"total_val", total},      {"amount_base", total},
              {"base_amount", total},     {"currency", "TRY"},       {"depot_name", depot},
              {"gold_details", std::move(pieces)}};
}

// A paid delivery books the full fee as debt, however it is paid. Payments are separate credit
// lines against it, which is why an unpaid rest needs no row of its own.
const QString kDebt = QStringLiteral("Hizmet (Borclandirma)|1500|0|TRY|2024-03-10 14:03:22|Hizmet Bedeli (Tamir) - Zincir lehim|job");
const QString kDelivered = QStringLiteral("Teslim Edildi|2024-03-10");

// The breakdown is a function because the cases are built before a fixture exists, while the
// account ids are fixture members. The expected rows stand in the order their query sorts them;
// events stand in the order of writing.
struct PaidCase {
  const char* name;
  std::function<Json(const QString& cash, const QString& card)> breakdown;
  QStringList ledger;  // after the debt line, in event type / description order
  QStringList transactions;
  QStringList stock;
  QStringList cards;
  QMap<QString, double> balance;
  QStringList events;  // after the debt line's event, before the job's
};

class PaidDeliveries : public ServiceDeliveryTest, public ::testing::WithParamInterface<PaidCase> {};

TEST_P(PaidDeliveries, StoreExactlyTheirRows) {
  const PaidCase& c = GetParam();
  // Taken after SetUp(), so events raised by the fixture's own rows are not counted.
  const qint64 before = last_event_id();
  deliver(c.breakdown(cash_id, card_id));

  QStringList expected_ledger{kDebt};
  expected_ledger << c.ledger;
  EXPECT_EQ(ledger(), expected_ledger);
  EXPECT_EQ(transactions(), c.transactions);
  EXPECT_EQ(stock_rows(), c.stock) << stock_rows().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(buy_cards(), c.cards) << buy_cards().join(QLatin1Char('\n')).toStdString();
  // The doubles can be compared exactly because the expected balances are whole numbers.
  EXPECT_EQ(balance(), c.balance);
  EXPECT_EQ(job_state(), kDelivered);
  // The ledger lines leave the customer's name out, so it is checked here for all rows at once:
  // none may stand under another name.
  EXPECT_EQ(lines("SELECT COUNT(*) AS n FROM customer_history_events WHERE person_full_name <> 'Ayşe Yılmaz'", {"n"}),
            QStringList{"0"});
  // Unlike the sorted row lists, this checks the order of writing: the debt, then the payments
  // part by part, then the job. A failure at the job's update therefore comes when the other rows
  // are already written.
  QStringList events{QStringLiteral("customer_history_events ADD")};
  events << c.events << QStringLiteral("service_jobs UPDATE");
  EXPECT_EQ(events_after(before), events) << events_after(before).join(", ").toStdString();
}

const QString kCashCredit = QStringLiteral("Hizmet Tahsilati|0|%1|%2|2024-03-10 14:03:22|Hizmet Tahsilati (Tamir) (%3)|tx:%4");
// The placeholders are account kind, amount, currency and base amount; the four-argument arg()
// fills them in one pass.
const QString kIncome = QStringLiteral("%1|2024-03-10|Income|%2|%3|%4|Hizmet Tahsilati (Tamir) - Ayşe Yılmaz|person");

// In each case the parts add up to the fee of 1500 TRY, counting what is left on credit. A TRY
// balance that stays open comes from a credit part or from payment in another currency.
INSTANTIATE_TEST_SUITE_P(
    Breakdowns, PaidDeliveries,
    ::testing::Values(
        PaidCase{"FullCashInJobCurrency",
                 [](const QString& cash, const QString&) { return Json::array({saletest::cash_part(cash, 1500)}); },
                 {QStringLiteral("Hizmet Tahsilati|0|1500|TRY|2024-03-10 14:03:22|Hizmet Tahsilati (Tamir) (Ana Kasa)|tx:") +
                  QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000a")},
                 {kIncome.arg("cash", "1500", "TRY", "1500")},
                 {},
                 {},
                 {{"TRY", 0}},
                 {"financial_transactions ADD", "customer_history_events ADD"}},
        PaidCase{"CardPartRestOnCredit",
                 [](const QString&, const QString& card) {
                   // The credit part writes neither a ledger line nor an event. Its 1000 shows in
                   // the balance alone: 1500 of debt less the 500 paid by card.
                   return Json::array({saletest::card_part(card, 500), saletest::credit_part(1000)});
                 },
                 {QStringLiteral("Hizmet Tahsilati|0|500|TRY|2024-03-10 14:03:22|Hizmet Tahsilati (Tamir) (Ziraat Kart)|tx:") +
                  QStringLiteral("cccccccc-0000-4000-8000-00000000000c")},
                 {kIncome.arg("card", "500", "TRY", "500")},
                 {},
                 {},
                 {{"TRY", 1000}},
                 {"financial_transactions ADD", "customer_history_events ADD"}},
        PaidCase{"UsdCashOnTryJob",
                 [](const QString& cash, const QString&) {
                   // Two keys with similar names get different values, so a swap would show.
                   // base_amount 27.5 is what the transaction stores; amount_base 975 is the TRY
                   // value that makes up the fee together with 525 on credit. The ledger credit
                   // itself stays at 30 USD.
                   Json part = saletest::cash_part(cash, 30);
                   part["currency"] = "USD";
                   part["base_amount"] = 27.5;
                   part["amount_base"] = 975;
                   return Json::array({part, saletest::credit_part(525)});
                 },
                 {QStringLiteral("Hizmet Tahsilati|0|30|USD|2024-03-10 14:03:22|Hizmet Tahsilati (Tamir) (Ana Kasa)|tx:") +
                  QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000a")},
                 {kIncome.arg("cash", "30", "USD", "27.5")},
                 {},
                 {},
                 {{"TRY", 1500}, {"USD", -30}},
                 {"financial_transactions ADD", "customer_history_events ADD"}},
        PaidCase{"ThreeGoldPieces",
                 [](const QString&, const QString&) {
                   // The spaces around ' BLZ-1 ' and ' 14 ' are gone in the stored rows. Every
                   // piece gets the same price per gram, 1500 / (5.25 + 4 + 6) = 98.3607, and its
                   // weight goes to quantity_gr. Each piece raises a stock event and a card event,
                   // while the movement and the credit come once for the whole part. No money
                   // moved, so no transaction is expected.
                   return Json::array({goods("Bilezik", 3, 1500,
                                             Json::array({piece(" BLZ-1 ", 5.25), piece("BLZ-2", 4), piece("BLZ-3", 6, " 14 ")}),
                                             "Vitrin")});
                 },
                 {"Hizmet Tahsilati (Takas)|0|1500|TRY|2024-03-10 14:03:22|Hizmet Tahsilati (Tamir) - 3.0 Bilezik alindi|-"},
                 {},
                 // 1500 credited over 15.25 g, not the definition's 2000.
                 {"Vitrin|Bilezik|1|5.25|98.3607|BLZ-1", "Vitrin|Bilezik|1|4|98.3607|BLZ-2",
                  "Vitrin|Bilezik|1|6|98.3607|BLZ-3"},
                 {"BLZ-1|Bilezik|5.25|22|Ayşe Yılmaz|98.3607|Hizmet Tahsilatı (Takas)",
                  "BLZ-2|Bilezik|4|22|Ayşe Yılmaz|98.3607|Hizmet Tahsilatı (Takas)",
                  "BLZ-3|Bilezik|6|14|Ayşe Yılmaz|98.3607|Hizmet Tahsilatı (Takas)"},
                 {{"TRY", 0}},
                 {"stock_items ADD", "barcode_history ADD", "stock_items ADD", "barcode_history ADD",
                  "stock_items ADD", "barcode_history ADD", "stock_movements ADD", "customer_history_events ADD"}},
        PaidCase{"GoodsWithoutDetailsAndCash",
                 [](const QString& cash, const QString&) {
                   // The goods come first in the breakdown and so in the events, yet the ledger
                   // lists the cash first because it sorts by event type. Without pieces the 2.5
                   // go into one stock row with no weight and no barcode, and no card is written.
                   return Json::array({goods("Bilezik", 2.5, 900), saletest::cash_part(cash, 600)});
                 },
                 {QStringLiteral("Hizmet Tahsilati|0|600|TRY|2024-03-10 14:03:22|Hizmet Tahsilati (Tamir) (Ana Kasa)|tx:") +
                      QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000a"),
                  "Hizmet Tahsilati (Takas)|0|900|TRY|2024-03-10 14:03:22|Hizmet Tahsilati (Tamir) - 2.5 Bilezik alindi|-"},
                 {kIncome.arg("cash", "600", "TRY", "600")},
                 {"Merkez|Bilezik|2.5|0|360|"},  // 900 credited for 2.5
                 {},
                 {{"TRY", 0}},
                 {"stock_items ADD", "stock_movements ADD", "customer_history_events ADD", "financial_transactions ADD",
                  "customer_history_events ADD"}},
        PaidCase{"UndefinedProductAtItsCreditedValue",
                 [](const QString&, const QString&) {
                   // Neither product has a definition, so there is no default price to fall back
                   // on. Pieces are priced by weight, 800 / (3 + 2.5) = 145.45, and bulk goods by
                   // quantity, 700 / 2 = 350. Hurda Künye is taken in second, but its empty
                   // barcode sorts it first. The credit part of 0 leaves no trace.
                   return Json::array({goods("Eski Yüzük", 2, 800, Json::array({piece("EY-1", 3), piece("EY-2", 2.5)})),
                                       goods("Hurda Künye", 2, 700), saletest::credit_part(0)});
                 },
                 {"Hizmet Tahsilati (Takas)|0|800|TRY|2024-03-10 14:03:22|Hizmet Tahsilati (Tamir) - 2.0 Eski Yüzük alindi|-",
                  "Hizmet Tahsilati (Takas)|0|700|TRY|2024-03-10 14:03:22|Hizmet Tahsilati (Tamir) - 2.0 Hurda Künye alindi|-"},
                 {},
                 {"Merkez|Hurda Künye|2|0|350|", "Merkez|Eski Yüzük|1|3|145.454|EY-1",
                  "Merkez|Eski Yüzük|1|2.5|145.454|EY-2"},
                 {"EY-1|Eski Yüzük|3|22|Ayşe Yılmaz|145.454|Hizmet Tahsilatı (Takas)",
                  "EY-2|Eski Yüzük|2.5|22|Ayşe Yılmaz|145.454|Hizmet Tahsilatı (Takas)"},
                 {{"TRY", 0}},
                 {"stock_items ADD", "barcode_history ADD", "stock_items ADD", "barcode_history ADD",
                  "stock_movements ADD", "customer_history_events ADD", "stock_items ADD", "stock_movements ADD",
                  "customer_history_events ADD"}}),
    [](const ::testing::TestParamInfo<PaidCase>& info) { return std::string(info.param.name); });

// message is compared as a whole, so rewording a refusal in the service means changing it here
// too.
struct RefusedCase {
  const char* name;
  std::function<Json(const QString& cash)> breakdown;
  const char* message;
};

class RefusedDeliveries : public ServiceDeliveryTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedDeliveries, StoreNothing) {
  const RefusedCase& c = GetParam();
  const Snapshot before = snapshot();
  // A delivery that goes through reaches ADD_FAILURE, and an exception of another type leaves the
  // test body and fails it as well.
  try {
    deliver(c.breakdown(cash_id));
    ADD_FAILURE() << "delivered";
  } catch (const core::ValidationError& e) {
    EXPECT_EQ(e.qmessage(), QString::fromUtf8(c.message));
  }
  EXPECT_EQ(snapshot(), before);
  // Equal snapshots show an undelivered job only if it was undelivered to begin with, so the
  // starting state is checked too.
  EXPECT_EQ(before.job, QStringLiteral("Hazir|"));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedDeliveries,
    ::testing::Values(
        RefusedCase{"AccountWithoutManager",
                    [](const QString& cash) {
                      // The first part is valid on its own. Refusing the second must also keep the
                      // first one's 500 out of the books.
                      return Json::array({saletest::cash_part(cash, 500),
                                          saletest::cash_part(QStringLiteral("silinmis-hesap"), 1000)});
                    },
                    "Seçilen kasa/kart hesabı bulunamadı."},
        RefusedCase{"CardPaidIntoCashAccount",
                    [](const QString& cash) { return Json::array({saletest::card_part(cash, 1500)}); },
                    "Seçilen kasa/kart hesabı bulunamadı."},
        RefusedCase{"PieceWithoutBarcode",
                    [](const QString&) {
                      // Two spaces count as no barcode. The bad piece stands between two good
                      // ones: one such piece refuses the whole delivery, not just its own row.
                      return Json::array({goods("Bilezik", 3, 1500, Json::array({piece("B-1", 5), piece("  ", 4), piece("B-3", 6)}))});
                    },
                    "Altın detayları eksik. İşlem iptal edildi."},
        RefusedCase{"PieceWithoutWeight",
                    [](const QString&) {
                      // A weight of 0 counts as missing even when the barcode is there, and gives
                      // the same message as a blank barcode.
                      return Json::array({goods("Bilezik", 2, 1500, Json::array({piece("B-1", 5), piece("B-2", 0)}))});
                    },
                    "Altın detayları eksik. İşlem iptal edildi."},
        RefusedCase{"UnknownDepotInBulk",
                    [](const QString&) { return Json::array({goods("Bilezik", 2, 1500, Json::array(), "Yok Depo")}); },
                    "Depo bulunamadı: Yok Depo"},
        RefusedCase{"UnknownDepotForPieces",
                    [](const QString&) {
                      // Pieces give the same message for an unknown depot as bulk goods do. An
                      // empty depot name is another matter: the intake test below shows it going
                      // to Merkez.
                      return Json::array({goods("Bilezik", 1, 1500, Json::array({piece("B-1", 5)}), "Yok Depo")});
                    },
                    "Depo bulunamadı: Yok Depo"},
        RefusedCase{"PartWithoutMethod",
                    [](const QString&) { return Json::array({Json{{"amount", 1500}}}); },
                    "Ödeme bilgisi eksik: 'method_type'"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(ServiceDeliveryTest, StockWriteFailingPartWayLeavesNothing) {
  // The first part's money is written before the goods fail.
  db().execute_non_query(QStringLiteral(
      "CREATE TRIGGER refuse_stock BEFORE INSERT ON stock_items FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'stok kapalı'"));
  const Snapshot before = snapshot();
  // The input is valid and the server refuses the row, hence DatabaseError and not
  // ValidationError. The debt, the cash row, its ledger line and their events must all go with the
  // rollback.
  EXPECT_THROW(deliver(Json::array({saletest::cash_part(cash_id, 500), goods("Bilezik", 1, 1000,
                                                                            Json::array({piece("B-1", 5)}))})),
               core::DatabaseError);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ServiceDeliveryTest, JobGoneBeforeItsUpdateLeavesNothing) {
  // The row is deleted by direct SQL, so the job object in memory still looks deliverable. Both
  // snapshots then hold '<gone>' for the job.
  db().execute_non_query(QStringLiteral("DELETE FROM service_jobs WHERE id = %s"), {job.id});
  const Snapshot before = snapshot();
  try {
    deliver(Json::array({saletest::cash_part(cash_id, 1500)}));
    ADD_FAILURE() << "delivered";
  } catch (const core::ValidationError& e) {
    EXPECT_EQ(e.qmessage(), QStringLiteral("Is kaydi bulunamadi."));
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ServiceDeliveryTest, JobUpdateRefusedByTheDatabaseLeavesNothing) {
  // The trigger hits the last write of a delivery, so the debt and the payment have to be undone.
  // The row still exists, so the error is the server's and not 'Is kaydi bulunamadi.'.
  db().execute_non_query(QStringLiteral(
      "CREATE TRIGGER refuse_job BEFORE UPDATE ON service_jobs FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'is kilitli'"));
  const Snapshot before = snapshot();
  EXPECT_THROW(deliver(Json::array({saletest::cash_part(cash_id, 1500)})), core::DatabaseError);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ServiceDeliveryTest, TradeInIntakeTakesMethodAndQuantityFromItsCaller) {
  const services::TradeInLedger ledger{.stock_manager = *stock_mgr, .barcode_history_manager = *barcodes,
                                       .product_manager = *products, .stock_movement_manager = *movements};
  // take_in_trade_goods() is handed the caller's cursor, so the caller opens the transaction and
  // both parts below commit together.
  db().transaction_scope([&](core::Cursor& cursor) {
    // The part's own amount is not what a caller may count: the quantity given is stored.
    services::take_in_trade_goods(ledger, services::trade_in_goods(goods("Bilezik", 9, 100), 4.5), QStringLiteral("Ali"),
                                  QStringLiteral("Tamir Tahsilatı (Takas)"), cursor);
    // An empty depot name falls back to Merkez, as the T-1 row below shows.
    services::take_in_trade_goods(ledger, services::trade_in_goods(goods("Bilezik", 1, 100, Json::array({piece("T-1", 2)}), ""), 1),
                                  QStringLiteral("Ali"), QStringLiteral("Tamir Tahsilatı (Takas)"), cursor);
  });
  // Each at what was credited: 100 over the 4.5 given, 100 over the piece's 2 g.
  EXPECT_EQ(stock_rows(), (QStringList{"Merkez|Bilezik|4.5|0|22.2222|", "Merkez|Bilezik|1|2|50|T-1"}));
  // The method text is the caller's own; a delivery writes 'Hizmet Tahsilatı (Takas)' instead. The
  // bulk part has no barcode and so no card.
  EXPECT_EQ(buy_cards(), QStringList{"T-1|Bilezik|2|22|Ali|50|Tamir Tahsilatı (Takas)"});
  // Nothing credited: the definition's price stands in.
  db().transaction_scope([&](core::Cursor& cursor) {
    // The 2000 is stored as it stands, neither multiplied nor divided by the 3 g.
    services::take_in_trade_goods(ledger, services::trade_in_goods(goods("Bilezik", 1, 0, Json::array({piece("T-2", 3)})), 1),
                                  QStringLiteral("Ali"), QStringLiteral("Tamir Tahsilatı (Takas)"), cursor);
  });
  // contains() and not equality, since the two rows of the first transaction are still there.
  EXPECT_TRUE(stock_rows().contains(QStringLiteral("Merkez|Bilezik|1|3|2000|T-2")))
      << stock_rows().join(QLatin1Char('\n')).toStdString();
}

// Trade-in goods are logged as the counter logs its own: taken in from the customer into the
// depot, one row for the part, by the signed-in user.
TEST_F(ServiceDeliveryTest, TradeInIntakeLogsWhatItTookIn) {
  struct Case {
    const char* name;
    Json part;
    double quantity;
    const char* user;
    QString logged;
  };
  // Plain goods log the quantity given, 4.5. Goods with details log the number of pieces, 2, and
  // not the 9 passed in or the 5 g they weigh. An empty user name is logged as Admin.
  const Case cases[] = {
      {"plain goods", goods("Bilezik", 4.5, 100), 4.5, "Kasiyer Elif",
       "Product|Bilezik|Alis|4.5|Ali|Merkez|Takas Tahsilat|Kasiyer Elif"},
      {"two pieces", goods("Bilezik", 9, 100, Json::array({piece("T-1", 2), piece("T-2", 3)}), "Vitrin"), 9, "",
       "Product|Bilezik|Alis|2|Ali|Vitrin|Takas Tahsilat|Admin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The query below has no filter, so the previous case's movement has to go first. Its stock
    // rows and cards stay.
    db().execute_non_query(QStringLiteral("DELETE FROM stock_movements"));
    const services::TradeInLedger ledger{.stock_manager = *stock_mgr, .barcode_history_manager = *barcodes,
                                         .product_manager = *products, .stock_movement_manager = *movements,
                                         .currency_manager = nullptr, .user_name = QString::fromUtf8(c.user)};
    db().transaction_scope([&](core::Cursor& cursor) {
      services::take_in_trade_goods(ledger, services::trade_in_goods(c.part, c.quantity), QStringLiteral("Ali"),
                                    QStringLiteral("Hizmet Tahsilatı (Takas)"), cursor);
    });
    // Exactly one line is expected, so two pieces must not give two movements.
    EXPECT_EQ(lines(QStringLiteral("SELECT item_type, product_name, operation_type, quantity, source, destination, "
                                   "description, user FROM stock_movements"),
                    {"item_type", "product_name", "operation_type", "quantity", "source", "destination", "description",
                     "user"}),
              QStringList{c.logged});
  }
}

TEST(ServiceDeliveryMoment, IsoTextDropsAZeroFraction) {
  // Milliseconds are written as six digits, so .123 becomes .123000. A moment on the full second
  // has no fraction at all, and code that parses this text has to accept both forms.
  EXPECT_EQ(services::iso_moment(kMoment), QStringLiteral("2024-03-10T14:03:22.123000"));
  EXPECT_EQ(services::iso_moment(QDateTime(QDate(2024, 5, 1), QTime(9, 0))), QStringLiteral("2024-05-01T09:00:00"));
}

}  // namespace
