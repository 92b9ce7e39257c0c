// Transfers, exchanges and the shop's exchange legs; line totals and counter-value equivalents;
// the stored description records byte for byte.

#include "quick_entry_fixture.h"

#include "core/errors.h"
#include "support/window_fixture.h"

#include <gtest/gtest.h>

namespace {

using quickentry::QuickEntryDb;

// Tests that post transfers, exchanges and priced stock entries through the quick entry functions,
// then compare the stored rows, the returned error texts and the description JSON with exact
// expected values. The builders here return a complete form, and a test inserts the few fields it
// cares about before handing the map to post() or legs(). A refused entry is checked by comparing
// all_counts() before and after it. The two fixtures further down cover tax snapshots and the
// older movement operation in the same way.
class QuickEntryTransfers : public QuickEntryDb {
 protected:
  // The amount is a QVariant, so a test can pass typed text such as "1.250,50" or "abc" as well as
  // a number. The description given here must not show up anywhere: the expected ledger texts are
  // built from the direction and the other person's name. Gram 0 and an empty karat are the
  // defaults for a transfer that carries no weight.
  QVariantMap virman(const QString& asset, const QVariant& amount, double gram = 0.0, const QString& karat = {},
                     const char* target = "Kuyumcu Mehmet") {
    return QVariantMap{{QStringLiteral("date"), QStringLiteral("05.03.2024")},
                       {QStringLiteral("description"), QStringLiteral("yok sayılır")},
                       {QStringLiteral("action_type"), QStringLiteral("save")},
                       {QStringLiteral("target_person"), QString::fromUtf8(target)},
                       {QStringLiteral("source_asset"), asset},
                       {QStringLiteral("amount"), amount},
                       {QStringLiteral("source_gram"), gram},
                       {QStringLiteral("source_karat"), karat},
                       {QStringLiteral("asset_type"), QStringLiteral("Mixed")}};
  }
  // Starts with no weights, null accounts and affect_real false, so posting it as it stands writes
  // a ledger line and no shop legs. Tests that need weights, accounts or real effects insert those
  // keys afterwards, which replaces the values set here.
  static QVariantMap exchange(const QString& out_type, double out_amount, const QString& in_type, double in_amount) {
    return QVariantMap{{QStringLiteral("date"), QStringLiteral("05.03.2024")},
                       {QStringLiteral("description"), QStringLiteral("Döviz bozdurma")},
                       {QStringLiteral("action_type"), QStringLiteral("save")},
                       {QStringLiteral("out_type"), out_type},
                       {QStringLiteral("out_amount"), out_amount},
                       {QStringLiteral("out_gram"), 0.0},
                       {QStringLiteral("out_karat"), QString()},
                       {QStringLiteral("in_type"), in_type},
                       {QStringLiteral("in_amount"), in_amount},
                       {QStringLiteral("in_gram"), 0.0},
                       {QStringLiteral("in_karat"), QString()},
                       {QStringLiteral("out_account"), QVariant()},
                       {QStringLiteral("in_account"), QVariant()},
                       {QStringLiteral("affect_real"), false}};
  }
  // Ordering by name puts Ayşe Yılmaz before Kuyumcu Mehmet, so the sender's row comes first
  // whatever the insertion order. Debt is printed before credit, which is what lets the tests tell
  // the two transfer directions apart.
  QStringList both_ledgers() {
    return lines(QStringLiteral("SELECT * FROM customer_history_events ORDER BY person_full_name"),
                 {QStringLiteral("person_full_name"), QStringLiteral("event_type"), QStringLiteral("debt_original"),
                  QStringLiteral("credit_original"), QStringLiteral("currency"), QStringLiteral("description")});
  }
  // Runs the shop's legs in a transaction of their own; the error text, or empty.
  QString legs(const QVariantMap& data) {
    // The try block encloses the whole transaction, so an exception leaves transaction_scope
    // before it is turned into text here. Catching it inside the lambda would let the scope end as
    // if the legs had succeeded.
    try {
      db().transaction_scope([&](core::Cursor& cursor) { crm::execute_exchange_legs(services(), data, cursor); });
      return {};
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
  }
};

TEST_F(QuickEntryTransfers, TransferMirrorsTheAmountOnBothAccounts) {
  // In VirmanPayable the sender is credited and the receiver debited: 100 USD gives 0|100 for Ayşe
  // Yılmaz and 100|0 for Kuyumcu Mehmet.
  QVariantMap payable = virman(QStringLiteral("USD"), 100.0);
  ASSERT_EQ(post(QStringLiteral("VirmanPayable"), payable), QString());
  EXPECT_EQ(both_ledgers(),
            (QStringList{QStringLiteral("Ayşe Yılmaz|VİRMAN (GÖNDERİLEN)|0|100|USD|VİRMAN ÇIKIŞ -> Kuyumcu Mehmet"),
                         QStringLiteral("Kuyumcu Mehmet|VİRMAN (ALINAN)|100|0|USD|VİRMAN GİRİŞ <- Ayşe Yılmaz")}));
  // Clears the first pair, because both_ledgers() reads the whole table and the next expectation
  // lists just two rows.
  db().execute_non_query(QStringLiteral("DELETE FROM customer_history_events"));
  // The typed text uses the dot for thousands and the comma for decimals, so it must be stored as
  // 1250.5. VirmanReceivable swaps the columns: now the sender carries the debt and the receiver
  // the credit.
  QVariantMap receivable = virman(QStringLiteral("TRY"), QStringLiteral("1.250,50"));
  ASSERT_EQ(post(QStringLiteral("VirmanReceivable"), receivable), QString());
  EXPECT_EQ(both_ledgers(),
            (QStringList{QStringLiteral("Ayşe Yılmaz|VİRMAN (GÖNDERİLEN)|1250.5|0|TRY|VİRMAN ÇIKIŞ -> Kuyumcu Mehmet"),
                         QStringLiteral("Kuyumcu Mehmet|VİRMAN (ALINAN)|0|1250.5|TRY|VİRMAN GİRİŞ <- Ayşe Yılmaz")}));
  // A transfer moves a balance between two customers, so neither a debt record nor a shop money
  // movement may appear for either direction.
  EXPECT_EQ(managertest::count(db(), QStringLiteral("debt_records")), 0);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("financial_transactions")), 0);
}

TEST_F(QuickEntryTransfers, TransferRefusalsStoreNothing) {
  struct Case {
    const char* name;
    QVariantMap data;
    // Held as UTF-8 bytes and decoded with fromUtf8 before comparing, since the messages contain
    // Turkish letters.
    const char* error;
  };
  const Case cases[] = {
      {"unknown target", virman(QStringLiteral("USD"), 100.0, 0, {}, "Hiç Kimse"), "Lütfen geçerli bir müşteri seçiniz."},
      {"amount 0", virman(QStringLiteral("USD"), 0.0), "Eksik veri: Miktar veya tür girilmedi."},
      {"amount not a number", virman(QStringLiteral("USD"), QStringLiteral("abc")),
       "Eksik veri: Miktar veya tür girilmedi."},
      {"heading line", virman(QStringLiteral("--- PARA BİRİMLERİ ---"), 100.0), "Eksik veri: Miktar veya tür girilmedi."},
      {"empty asset", virman(QString(), 100.0), "Eksik veri: Miktar veya tür girilmedi."},
  };
  // Taken once, before the loop. Each case is compared with this same state, so a row left behind
  // by one case also fails the ones after it.
  const auto before = all_counts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const, while posting can write into the map it is given: the paid entry test
    // below reads a computed price back from it. Hence the copy.
    QVariantMap data = c.data;
    EXPECT_EQ(post(QStringLiteral("VirmanPayable"), data), QString::fromUtf8(c.error));
    EXPECT_EQ(all_counts(), before);
  }
}

TEST_F(QuickEntryTransfers, GoldTransferWithALongProductNameStoresRecords) {
  // A name of 150 characters fits the widened currency column.
  const QString name = QStringLiteral("Burma Bilezik ") + QString(136, QChar(u'Ş'));
  // The prefix has 14 characters and 136 more follow, making 150. The size counts UTF-16 units; in
  // UTF-8 each Ş takes two bytes, so the same name is 286 bytes long.
  ASSERT_EQ(name.size(), 150);
  products->add_item(core::db::ProductDefinition{.product_name = name});
  // Weight and karat are both given and the asset is a product rather than a coin, which is the
  // combination that makes the stored description a JSON record instead of plain text.
  QVariantMap data = virman(name, 2.0, 5.0, QStringLiteral("22"));
  ASSERT_EQ(post(QStringLiteral("VirmanPayable"), data), QString());
  // Key order, spacing and number form are all part of the expectation: amounts keep their ".0"
  // while the karat stays a quoted string. A reordered key fails here even though the JSON would
  // mean the same.
  const std::string expected_sender =
      "{\"main_desc\": \"VİRMAN ÇIKIŞ -> Kuyumcu Mehmet\", \"mode\": \"VirmanPayable\", \"asset_type\": \"" +
      name.toStdString() +
      "\", \"amount\": 2.0, \"gram\": 5.0, \"karat\": \"22\", \"direction\": \"outgoing_virman\", "
      "\"source_person\": \"Ayşe Yılmaz\", \"target_person\": \"Kuyumcu Mehmet\"}";
  EXPECT_EQ(last_description().toStdString(), expected_sender);
  EXPECT_TRUE(last_description(QStringLiteral("Kuyumcu Mehmet")).contains(QStringLiteral("\"direction\": \"incoming_virman\"")));
  // The asset name is what goes into the currency column. DISTINCT returning one value shows that
  // the sender's and the receiver's rows both hold the full 150 characters, not a shortened form.
  EXPECT_EQ(lines(QStringLiteral("SELECT DISTINCT currency FROM customer_history_events"), {QStringLiteral("currency")}),
            QStringList{name});

  // Without a karat, or as a coin, the transfer keeps plain texts.
  db().execute_non_query(QStringLiteral("DELETE FROM customer_history_events"));
  // Weight and karat are filled in on purpose, so that it is the coin type alone that keeps the
  // text plain.
  QVariantMap coin = virman(QStringLiteral("Çeyrek"), 1.0, 1.75, QStringLiteral("22"));
  ASSERT_EQ(post(QStringLiteral("VirmanPayable"), coin), QString());
  EXPECT_EQ(last_description(), QStringLiteral("VİRMAN ÇIKIŞ -> Kuyumcu Mehmet"));
}

TEST_F(QuickEntryTransfers, ExchangeIsOneMixedLineWithBothItems) {
  // Only the incoming side gets a weight and a karat. In the record below the source item
  // therefore has no gram or karat key at all, while the dest item ends with both.
  QVariantMap data = exchange(QStringLiteral("USD"), 100.0, QStringLiteral("Bilezik"), 1.0);
  data.insert(QStringLiteral("in_gram"), 10.0);
  data.insert(QStringLiteral("in_karat"), QStringLiteral("22"));
  ASSERT_EQ(post(QStringLiteral("ExchangePayable"), data), QString());
  // An exchange has two currencies, so the line itself carries zero amounts under "Karma"; the
  // real figures are found only in the exchange_items of its description.
  EXPECT_EQ(ledger(), QStringList{QStringLiteral("ÇEVİRİ İŞLEMİ (BORÇ)|0|0|Karma|0")});
  EXPECT_EQ(last_description().toStdString(),
            "{\"main_desc\": \"Döviz bozdurma\", \"exchange_items\": [{\"type\": \"USD\", \"amount\": 100.0, "
            "\"account\": null, \"side\": \"source\"}, {\"type\": \"Bilezik\", \"amount\": 1.0, \"account\": null, "
            "\"side\": \"dest\", \"gram\": 10.0, \"karat\": \"22\"}], \"mode\": \"ExchangePayable\"}");
  EXPECT_EQ(managertest::count(db(), QStringLiteral("financial_transactions")), 0);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("stock_items")), 0);

  QVariantMap receivable = exchange(QStringLiteral("TRY"), 3500.0, QStringLiteral("USD"), 100.0);
  // An empty description must stay an empty main_desc at the head of the record, with no default
  // text put in its place.
  receivable.insert(QStringLiteral("description"), QString());
  ASSERT_EQ(post(QStringLiteral("ExchangeReceivable"), receivable), QString());
  // Selected by event type because the ExchangePayable line from the first half of the test is
  // still in the table.
  const auto line = db().fetch_one(QStringLiteral("SELECT description FROM customer_history_events "
                                                   "WHERE event_type = %s"),
                                    {QStringLiteral("ÇEVİRİ İŞLEMİ (ALACAK)")});
  EXPECT_TRUE(line->value(QStringLiteral("description")).toString().startsWith(QStringLiteral("{\"main_desc\": \"\", ")));

  const auto before = all_counts();
  // One refusal for each way a side can be incomplete: a zero amount, a list heading chosen as the
  // type, and an empty incoming type. The first two are on the outgoing side, the last on the
  // incoming one.
  for (const QVariantMap& refused :
       {exchange(QStringLiteral("USD"), 0.0, QStringLiteral("TRY"), 3500.0),
        exchange(QStringLiteral("--- ZİYNETLER ---"), 1.0, QStringLiteral("TRY"), 3500.0),
        exchange(QStringLiteral("USD"), 100.0, QString(), 3500.0)}) {
    QVariantMap data_copy = refused;
    EXPECT_EQ(post(QStringLiteral("ExchangePayable"), data_copy), QStringLiteral("Eksik veri: Miktar veya tür girilmedi."));
  }
  EXPECT_EQ(all_counts(), before);
}

TEST_F(QuickEntryTransfers, ExchangeWithRealEffectsPostsTheShopsLegsInTheSameTransaction) {
  QVariantMap data = exchange(QStringLiteral("USD"), 100.0, QStringLiteral("TRY"), 3300.0);
  data.insert(QStringLiteral("affect_real"), true);
  // The account kind is accepted with surrounding spaces and in any case, and the pair may come as
  // a QStringList or, as in the next line, a QVariantList.
  data.insert(QStringLiteral("out_account"), QStringList{QStringLiteral(" CASH "), cash_id});
  data.insert(QStringLiteral("in_account"), QVariantList{QStringLiteral("card"), card_id});
  ASSERT_EQ(post(QStringLiteral("ExchangePayable"), data), QString());
  // The outgoing side becomes an Expense on the cash account and the incoming side an Income on
  // the card account. Sorting by type fixes their order. The description gets the leg appended,
  // with a thousands comma: 3300 is written as 3,300.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM financial_transactions ORDER BY transaction_type"),
                  {QStringLiteral("account_id"), QStringLiteral("transaction_type"), QStringLiteral("amount"),
                   QStringLiteral("currency"), QStringLiteral("description")}),
            (QStringList{cash_id + QStringLiteral("|Expense|100|USD|Döviz bozdurma (Çıkan: 100 USD)"),
                         card_id + QStringLiteral("|Income|3300|TRY|Döviz bozdurma (Giren: 3,300 TRY)")}));
  // Both legs must share one related_record_id, so DISTINCT leaves a single value for the two
  // rows.
  EXPECT_EQ(lines(QStringLiteral("SELECT DISTINCT related_record_id FROM financial_transactions"),
                  {QStringLiteral("related_record_id")})
                .size(),
            1);

  // A leg that cannot be written takes the ledger line with it.
  const auto before = all_counts();
  // This test puts no Bilezik into the Merkez depot, so taking out 3 has to fail. The ledger line
  // belongs to the same transaction, and the unchanged counts show that it was rolled back too.
  QVariantMap shortage = exchange(QStringLiteral("Bilezik"), 3.0, QStringLiteral("TRY"), 3300.0);
  shortage.insert(QStringLiteral("affect_real"), true);
  shortage.insert(QStringLiteral("out_account"), QStringList{QStringLiteral("depot"), QStringLiteral("Merkez")});
  EXPECT_EQ(post(QStringLiteral("ExchangePayable"), shortage),
            QStringLiteral("Stok düşümü yapılamadı: Bilezik / Merkez / 3.0"));
  EXPECT_EQ(all_counts(), before);
}

TEST_F(QuickEntryTransfers, ShopLegsOfGoldSides) {
  // Declared before the first call to legs(), because the counts further down include messages
  // from every exchange in this test.
  testsupport::LogLines log;
  // "usd" is no currency code: a gold side without a depot, only logged.
  QVariantMap lower = exchange(QStringLiteral("usd"), 100.0, QStringLiteral("TRY"), 3300.0);
  // The outgoing type is compared exactly here, unlike the counter-value rows, where " usd "
  // counts as USD. Being treated as gold, this side needs a depot, and a cash account does not
  // serve as one.
  lower.insert(QStringLiteral("out_account"), QStringList{QStringLiteral("cash"), cash_id});
  EXPECT_EQ(legs(lower), QString());
  EXPECT_EQ(managertest::count(db(), QStringLiteral("financial_transactions")), 0);

  products->add_item(core::db::ProductDefinition{.product_name = QStringLiteral("Gram Altın"),
                                                 .default_purchase_price = 3100,
                                                 .purchase_currency = QStringLiteral("TRY")});
  // Weighed goods are stored with their weight and the price per gram: 2.5 g at 3100 TRY matches
  // the 7750 TRY paid, and the stock row shows 1 piece, 2.5 g and a base price of 3100.
  QVariantMap weighed = exchange(QStringLiteral("TRY"), 7750.0, QStringLiteral("Gram Altın"), 1.0);
  weighed.insert(QStringLiteral("in_gram"), 2.5);
  weighed.insert(QStringLiteral("in_account"), QStringList{QStringLiteral("depot"), QStringLiteral("Merkez")});
  EXPECT_EQ(legs(weighed), QString());
  // Without a weight the row counts pieces. Its base price is 0 even though 3100 TRY was given for
  // the two coins, so the price is not worked out from the other side of the exchange.
  QVariantMap counted = exchange(QStringLiteral("TRY"), 3100.0, QStringLiteral("Çeyrek"), 2.0);
  counted.insert(QStringLiteral("in_account"), QStringList{QStringLiteral("depot"), QStringLiteral("Merkez")});
  EXPECT_EQ(legs(counted), QString());
  // A name with no product definition raises no error, yet it adds no row: the stock list below
  // holds just the two defined items.
  QVariantMap unknown = exchange(QStringLiteral("TRY"), 100.0, QStringLiteral("Tanımsız"), 1.0);
  unknown.insert(QStringLiteral("in_account"), QStringList{QStringLiteral("depot"), QStringLiteral("Merkez")});
  EXPECT_EQ(legs(unknown), QString());
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM stock_items ORDER BY stock_type"),
                  {QStringLiteral("item_type_name"), QStringLiteral("stock_type"), QStringLiteral("quantity"),
                   QStringLiteral("quantity_gr"), QStringLiteral("purchase_price_base"),
                   QStringLiteral("unique_barcode")}),
            (QStringList{QStringLiteral("Gram Altın|Product|1|2.5|3100|"), QStringLiteral("Çeyrek|Ziynet|2|0|0|")}));
  // One gold source without a depot ("usd"), three TRY sources without an account (weighed,
  // counted, unknown) and one TRY destination without an account (lower) explain the counts 1, 3
  // and 1.
  EXPECT_EQ(log.count_containing(QStringLiteral("Exchange source stock leg skipped (no depot selected).")), 1);
  EXPECT_EQ(log.count_containing(QStringLiteral("Exchange source currency leg skipped (no cash/card account selected).")), 3);
  EXPECT_EQ(log.count_containing(QStringLiteral("Exchange destination currency leg skipped (no cash/card account selected).")), 1);

  QVariantMap bad = exchange(QStringLiteral("TRY"), 100.0, QStringLiteral("USD"), 1.0);
  // Only some error is required for an unreadable amount, whereas a zero amount must give the same
  // message that the posting path shows.
  bad.insert(QStringLiteral("out_amount"), QStringLiteral("yüz"));
  EXPECT_FALSE(legs(bad).isEmpty());
  QVariantMap zero = exchange(QStringLiteral("TRY"), 0.0, QStringLiteral("USD"), 1.0);
  EXPECT_EQ(legs(zero), QStringLiteral("Eksik veri: Miktar veya tür girilmedi."));
}

TEST_F(QuickEntryTransfers, CounterValueCashRowsGoToTheDefaultAccount) {
  // Of the three rows just the first is cash to be booked: " usd " is trimmed and upper-cased to
  // USD, the TRY row is zero, and Bilezik is goods rather than money.
  const QVariantList rows{QVariantMap{{QStringLiteral("type"), QStringLiteral(" usd ")}, {QStringLiteral("amount"), 50.0}},
                          QVariantMap{{QStringLiteral("type"), QStringLiteral("TRY")}, {QStringLiteral("amount"), 0.0}},
                          QVariantMap{{QStringLiteral("type"), QStringLiteral("Bilezik")},
                                      {QStringLiteral("amount"), 1.0},
                                      {QStringLiteral("gram"), 5.0},
                                      {QStringLiteral("karat"), QStringLiteral("22")}}};
  // A local copy, so the callbacks and manager lists can be replaced step by step below.
  crm::QuickEntryServices s = services();
  // A user allowed no cash account still gets the first cash account.
  s.accessible_cash_account_ids = [] { return QStringList(); };
  db().transaction_scope([&](core::Cursor& cursor) {
    crm::_apply_exchange_cash_rows(s, QStringLiteral("Ayşe Yılmaz"), QStringLiteral("05.03.2024"),
                                   QStringLiteral("ProductOut"), rows, cursor);
    // The same rows in a paid mode must book nothing. The single Expense expected afterwards names
    // ProductOut, so a second row would show that this call had written too.
    crm::_apply_exchange_cash_rows(s, QStringLiteral("Ayşe Yılmaz"), QStringLiteral("05.03.2024"),
                                   QStringLiteral("ProductPaidOut"), rows, cursor);
  });
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM financial_transactions"),
                  {QStringLiteral("account_id"), QStringLiteral("transaction_type"), QStringLiteral("amount"),
                   QStringLiteral("currency"), QStringLiteral("description"), QStringLiteral("transaction_date")}),
            QStringList{cash_id + QStringLiteral("|Expense|50|USD|Bedelli işlem karşılığı (ProductOut) - Ayşe Yılmaz|"
                                                 "2024-03-05")});

  // The choice falls back in steps: without cash managers the card manager is used, it is still
  // used when reading the permitted card accounts throws, and with both lists empty the result is
  // nullptr.
  s.cash_managers.clear();
  EXPECT_EQ(crm::_get_default_financial_manager(s), card_tx.get());
  s.accessible_card_account_ids = [] () -> QStringList { throw core::RidodaError(QStringLiteral("okunamadı")); };
  EXPECT_EQ(crm::_get_default_financial_manager(s), card_tx.get());
  s.card_managers.clear();
  EXPECT_EQ(crm::_get_default_financial_manager(s), nullptr);
}

TEST_F(QuickEntryTransfers, LineTotalsAndUnitPrices) {
  struct Case {
    const char* name;
    QVariantMap data;
    double total;
    double unit;
  };
  // P-1 has a price of its own, P-2 has none. With a live rate of 2400 the total is 1000 + 2.5 g
  // fine × 2400 = 7000, or 3500 for each of the two.
  const QVariantList mixed{piece("P-1", 4.0, 3.0, "22", 1000), piece("P-2", 3.0, 2.5, "22", 0)};
  QVariantMap scrap = stock_entry("22 Ayar Hurda", 12, 0);
  // Scrap is valued by its fine gold, not its gross quantity: 10.5 × 2400 = 25200 in total, and
  // 25200 / 12 = 2100 per unit.
  scrap.insert(QStringLiteral("scrap_has_gram"), 10.5);
  scrap.insert(QStringLiteral("live_rate"), 2400.0);
  QVariantMap pieces = stock_entry("Bilezik", 2, 0, mixed);
  pieces.insert(QStringLiteral("live_rate"), 2400.0);
  // The piece has no line price and there is no live rate, so the entry price counts per gram: 5 g
  // × 100 = 500.
  QVariantMap by_gram = stock_entry("Bilezik", 1, 100, {QVariantMap{{QStringLiteral("barcode"), QStringLiteral("G")},
                                                                     {QStringLiteral("gram"), 5.0},
                                                                     {QStringLiteral("line_price"), 0.0}}});
  const Case cases[] = {
      {"quantity and price", stock_entry("Bilezik", 2, 750), 1500.0, 750.0},
      {"nothing to price", stock_entry("Bilezik", 0, 500), 0.0, 500.0},
      {"scrap fine gold", scrap, 25200.0, 2100.0},
      {"pieces priced and valued", pieces, 7000.0, 3500.0},
      {"piece by gram", by_gram, 500.0, 500.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVariantMap data = c.data;
    // Besides returning total and unit price, the call writes the unit price into the map, which
    // the last expectation in this loop reads. With quantity 0 the total is 0 and the entered
    // price of 500 is kept.
    const auto [total, unit] = crm::_compute_cari_stock_totals(services(), data);
    EXPECT_DOUBLE_EQ(total, c.total);
    EXPECT_DOUBLE_EQ(unit, c.unit);
    EXPECT_EQ(data.value(QStringLiteral("price")).toDouble(), c.unit);
  }
  // A priced piece in another currency needs a rate to TRY. Without one the calculation must throw
  // rather than add 100 USD as if it were 100 TRY.
  QVariantMap foreign = stock_entry("Bilezik", 1, 0, {piece("U-1", 4.0, 3.0, "22", 100, "USD")});
  try {
    crm::_compute_cari_stock_totals(services(), foreign);
    ADD_FAILURE() << "a piece in USD without a rate was counted";
  } catch (const core::ValidationError& e) {
    EXPECT_STREQ(e.what(), "Kur bulunamadı: USD -> TRY");
  }
}

TEST_F(QuickEntryTransfers, PaidEntryTakesItsTotalFromTheCounterValues) {
  using Items = QVariantList;
  auto row = [](const char* type, const QVariant& amount) {
    return QVariantMap{{QStringLiteral("type"), QString::fromUtf8(type)}, {QStringLiteral("amount"), amount}};
  };
  // The currency code is matched without regard to case and a number given as text is read, so
  // "100" and 50 add up to 150 USD.
  const auto usd = crm::_derive_paid_cash_equivalent(Items{row("usd", QStringLiteral("100")), row("USD", 50)});
  ASSERT_TRUE(usd);
  EXPECT_EQ(*usd, std::make_pair(150.0, QStringLiteral("USD")));
  // There is no single equivalent when the rows mix currencies, hold goods instead of money, or
  // are empty or null; these cases give an empty optional, not an error.
  EXPECT_FALSE(crm::_derive_paid_cash_equivalent(Items{row("usd", 100), row("EUR", 10)}));
  EXPECT_FALSE(crm::_derive_paid_cash_equivalent(Items{row("Bilezik", 1)}));
  EXPECT_FALSE(crm::_derive_paid_cash_equivalent(Items{}));
  EXPECT_FALSE(crm::_derive_paid_cash_equivalent(QVariant()));

  QVariantMap data = stock_entry("Bilezik", 4, 0);
  // The entry itself has price 0, so its value comes from this row: 1000 TRY over 4 pieces gives a
  // unit price of 250, written back into the map.
  data.insert(QStringLiteral("exchange_items"), Items{row("TRY", 1000.0)});
  data.insert(QStringLiteral("affect_real"), false);
  ASSERT_EQ(post(QStringLiteral("ProductPaidIn"), data), QString());
  EXPECT_EQ(data.value(QStringLiteral("price")).toDouble(), 250.0);
  // With affect_real false the counter-value still reaches the ledger as 1000 TRY, but affect_cash
  // ends up false and no money movement is stored.
  EXPECT_FALSE(data.value(QStringLiteral("affect_cash")).toBool());
  EXPECT_EQ(ledger(), QStringList{QStringLiteral("Bedelli Altın Girişi|0|1000|TRY|1000")});
  EXPECT_EQ(managertest::count(db(), QStringLiteral("financial_transactions")), 0);
}

TEST_F(QuickEntryTransfers, StockDescriptionRecordBytes) {
  QVariantMap plain = stock_entry("Çeyrek", 2, 0);
  // A missing depot is written as null rather than an empty string. With no pieces the total
  // weight is the integer 0, while the record with pieces below writes 20.0.
  plain.remove(QStringLiteral("depot"));
  EXPECT_EQ(crm::stock_entry_description(QStringLiteral("ZiynetOut"), plain, QString()).toStdString(),
            "{\"main_desc\": \"2.000 Çeyrek\", \"exchange_items\": [], \"mode\": \"ZiynetOut\", \"main_product\": "
            "\"Çeyrek\", \"main_qty\": 2.0, \"main_depot\": null, \"main_total_gram\": 0, \"main_karats\": [], "
            "\"barcodes\": []}");

  // The karats are out of order and 22 occurs twice, yet main_karats must list each once, sorted:
  // 14, 22. Barcodes keep the order of the pieces.
  QVariantMap pieces = stock_entry("22", 3, 0,
                                   {piece("K-1", 10.0, 9.16, "22"), piece("K-2", 4.5, 2.63, "14"),
                                    piece("K-3", 5.5, 5.04, "22")});
  // The stored item has its keys as amount, type, gram, karat. That is neither the order here nor
  // the alphabetical one a QVariantMap iterates in, so the writer has to set it itself.
  pieces.insert(QStringLiteral("exchange_items"),
                QVariantList{QVariantMap{{QStringLiteral("karat"), QStringLiteral("22")},
                                         {QStringLiteral("type"), QStringLiteral("Bilezik")},
                                         {QStringLiteral("gram"), 5.0},
                                         {QStringLiteral("amount"), 1.0}}});
  // The gross weights add up to 10 + 4.5 + 5.5 = 20 and the fine ones to 9.16 + 2.63 + 5.04 =
  // 16.83. The bare karat "22" reads "22 Ayar" in the text but stays "22" in main_product, and the
  // note follows after a dash.
  EXPECT_EQ(crm::stock_entry_description(QStringLiteral("ProductPaidOut"), pieces, QStringLiteral("Düğün")).toStdString(),
            "{\"main_desc\": \"3.000 22 Ayar (20.000 Brüt gr / 16.830 Has gr) - Düğün\", \"exchange_items\": "
            "[{\"amount\": 1.0, \"type\": \"Bilezik\", \"gram\": 5.0, \"karat\": \"22\"}], \"mode\": "
            "\"ProductPaidOut\", \"main_product\": \"22\", \"main_qty\": 3.0, \"main_depot\": \"Merkez\", "
            "\"main_total_gram\": 20.0, \"main_karats\": [\"14\", \"22\"], \"barcodes\": [\"K-1\", \"K-2\", \"K-3\"]}");
}

}  // namespace

namespace {

class QuickEntryTaxes : public quickentry::QuickEntryDb {
 protected:
  // One percent tax of 20, in the list form the selected_taxes field takes.
  static QVariantList kdv() {
    return {QVariantMap{{QStringLiteral("id"), QStringLiteral("kdv")},
                        {QStringLiteral("name"), QStringLiteral("KDV")},
                        {QStringLiteral("rate"), 20.0},
                        {QStringLiteral("type"), QStringLiteral("percent")}}};
  }
};

TEST_F(QuickEntryTaxes, SnapshotOfTheEntryAndItsStoredApplication) {
  // Switching taxes on without choosing any gives an empty snapshot, not one with a zero tax.
  QVariantMap none = stock_entry("Bilezik", 2, 1500);
  none.insert(QStringLiteral("apply_taxes"), true);
  EXPECT_TRUE(crm::_build_tax_snapshot_for_cari(services(), QStringLiteral("ProductOut"), QStringLiteral("Ayşe Yılmaz"),
                                                none)
                  .empty());

  QVariantMap product = none;
  product.insert(QStringLiteral("selected_taxes"), kdv());
  product.insert(QStringLiteral("currency"), QStringLiteral("USD"));
  // The subtotal is 2 × 1500 = 3000, and 20 percent adds 600 for a grand total of 3600. The mode
  // serves as the note.
  const auto snapshot =
      crm::_build_tax_snapshot_for_cari(services(), QStringLiteral("ProductOut"), QStringLiteral("Ayşe Yılmaz"), product);
  EXPECT_EQ(snapshot.value("subtotal", 0.0), 3000.0);
  EXPECT_EQ(snapshot.value("grand_total", 0.0), 3600.0);
  EXPECT_EQ(snapshot.value("currency", std::string()), "USD");
  EXPECT_EQ(snapshot.value("note", std::string()), "ProductOut");

  // A cash entry has no quantity and price, so the subtotal is its amount, read from text. The
  // currency falls back to TRY, and the trimmed description becomes the note.
  QVariantMap cash{{QStringLiteral("apply_taxes"), true},
                   {QStringLiteral("selected_taxes"), kdv()},
                   {QStringLiteral("amount"), QStringLiteral("250")},
                   {QStringLiteral("description"), QStringLiteral(" Tamir ")}};
  const auto by_amount =
      crm::_build_tax_snapshot_for_cari(services(), QStringLiteral("CashIn"), QStringLiteral("Ayşe Yılmaz"), cash);
  EXPECT_EQ(by_amount.value("subtotal", 0.0), 250.0);
  EXPECT_EQ(by_amount.value("currency", std::string()), "TRY");
  EXPECT_EQ(by_amount.value("note", std::string()), "Tamir");
  // An unreadable amount yields an empty snapshot without an error, unlike an unreadable tax rate,
  // which the next test expects to throw.
  cash.insert(QStringLiteral("amount"), QStringLiteral("iki yüz"));
  EXPECT_TRUE(crm::_build_tax_snapshot_for_cari(services(), QStringLiteral("CashIn"), QString(), cash).empty());

  db().transaction_scope([&](core::Cursor& cursor) {
    // A changed copy of the same snapshot, stored under the same source id. After both calls the
    // table must hold one row for e-1.
    auto untaxed = snapshot;
    untaxed["apply_taxes"] = false;
    crm::_persist_tax_application(services(), QStringLiteral("customer_history"), QStringLiteral("e-1"), untaxed, cursor);
    crm::_persist_tax_application(services(), QStringLiteral("customer_history"), QStringLiteral("e-1"), snapshot, cursor);
  });
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM tax_applications"),
                  {QStringLiteral("source_table"), QStringLiteral("source_id")}),
            QStringList{QStringLiteral("customer_history|e-1")});
}

TEST_F(QuickEntryTaxes, ATaxThatCannotBeComputedIsRefusedNotDropped) {
  QVariantList broken = kdv();
  QVariantMap tax = broken.at(0).toMap();
  tax.insert(QStringLiteral("rate"), QStringLiteral("abc"));
  // toMap() returned a copy, so the changed tax has to be put back into the list to take effect.
  broken[0] = tax;
  QVariantMap data = stock_entry("Bilezik", 2, 1500);
  data.insert(QStringLiteral("apply_taxes"), true);
  data.insert(QStringLiteral("selected_taxes"), broken);
  try {
    crm::_build_tax_snapshot_for_cari(services(), QStringLiteral("ProductOut"), QStringLiteral("Ayşe Yılmaz"), data);
    ADD_FAILURE() << "an empty snapshot would post the sale without its chosen tax";
  } catch (const core::ValidationError& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Vergi hesaplanamadı; işlem kaydedilmedi."));
  }
}

}  // namespace

namespace {

using QuickEntryMovements = quickentry::QuickEntryDb;

TEST_F(QuickEntryMovements, OlderMovementOperationMovesMoneyAndCentralStock) {
  // Stocked with 5 coins so that the movement of 2 can be taken from the Merkez depot.
  ziynet_stock->add_or_update_stock(QStringLiteral("Çeyrek"), 5, 4000, QStringLiteral("Merkez"));
  const QVariantList rows{QVariantMap{{QStringLiteral("type"), QStringLiteral("EUR")}, {QStringLiteral("amount"), 40.0}},
                          QVariantMap{{QStringLiteral("type"), QStringLiteral("Çeyrek")}, {QStringLiteral("amount"), 2.0}}};
  db().transaction_scope([&](core::Cursor& cursor) {
    crm::_process_exchange_movements(services(), QStringLiteral("Ayşe Yılmaz"), QStringLiteral("05.03.2024"),
                                     QStringLiteral("ZiynetOut"), rows, cursor);
    // The paid mode must leave money and stock alone. If it moved them as the first call does,
    // there would be a second Expense and 1 coin left instead of 3.
    crm::_process_exchange_movements(services(), QStringLiteral("Ayşe Yılmaz"), QStringLiteral("05.03.2024"),
                                     QStringLiteral("ZiynetPaidOut"), rows, cursor);
  });
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM financial_transactions"),
                  {QStringLiteral("account_id"), QStringLiteral("transaction_type"), QStringLiteral("amount"),
                   QStringLiteral("currency"), QStringLiteral("description")}),
            QStringList{cash_id + QStringLiteral("|Expense|40|EUR|Bedelli işlem karşılığı (ZiynetOut) - Ayşe Yılmaz")});
  EXPECT_EQ(stock_qty(QStringLiteral("Çeyrek"), QStringLiteral("Ziynet")), 3.0);

  const auto before = all_counts();
  const QVariantList too_many{QVariantMap{{QStringLiteral("type"), QStringLiteral("Çeyrek")}, {QStringLiteral("amount"), 9.0}}};
  // Asks for 9 coins when 3 are left. The exception has to pass out of transaction_scope, and the
  // counts must then be the same as before.
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& cursor) {
    crm::_process_exchange_movements(services(), QStringLiteral("Ayşe Yılmaz"), QStringLiteral("05.03.2024"),
                                     QStringLiteral("ZiynetOut"), too_many, cursor);
  }),
               core::ValidationError);
  EXPECT_EQ(all_counts(), before);
}

TEST_F(QuickEntryMovements, HasDefinitionIsMadeSureOfWithoutACursorToo) {
  crm::_ensure_has_scrap_definition(services());
  // Called twice on purpose: the query below must still find a single Has definition.
  crm::_ensure_has_scrap_definition(services());
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM product_definitions WHERE stock_type = 'Scrap' ORDER BY name"),
                  {QStringLiteral("name"), QStringLiteral("is_active")}),
            (QStringList{QStringLiteral("22 Ayar Hurda|1"), QStringLiteral("Has|1")}));
  crm::QuickEntryServices without = services();
  without.scrap_manager = nullptr;
  // Removes the definition made above, so that the call without a scrap manager starts with none
  // present and must still return normally.
  db().execute_non_query(QStringLiteral("DELETE FROM product_definitions WHERE name = 'Has'"));
  crm::_ensure_has_scrap_definition(without);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("product_definitions")), 3);
}

}  // namespace
