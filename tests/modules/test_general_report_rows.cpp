// The general report's value readers and row rules, without a window.

#include "modules/reports/general_report_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <limits>

using namespace reports::general;
using core::db::CustomerHistoryEvent;
using core::db::FinancialTransaction;
using core::db::Sale;
using core::db::StockMovement;

namespace {

// Leaving out the time gives midnight, which is what a date without a time is expected to parse
// to. The result has no zone of its own and counts as local time.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

TEST(GeneralReportValues, SafeFloat) {
  struct Case {
    QVariant value;
    double default_value;
    double expected;
  };
  // A comma or a point serves as the decimal sign, but a text with both, such as "1.250,75", gives
  // the default. So do booleans, infinities, nan and an overflowing "1e999". Where a wrong 0 or 1
  // could pass unnoticed the default is another number, so true must give 3.0 and not 1.0.
  const Case cases[] = {{QVariant(), 0.0, 0.0},
                        {QString(""), 0.0, 0.0},
                        {QStringLiteral("abc"), 0.0, 0.0},
                        {QStringLiteral("abc"), 5.0, 5.0},
                        {QStringLiteral(" 7,25 "), 0.0, 7.25},
                        {QStringLiteral("12.5"), 0.0, 12.5},
                        {QStringLiteral("1.250,75"), 9.0, 9.0},
                        {QStringLiteral("1,250.75"), 9.0, 9.0},
                        {QVariant(1500), 0.0, 1500.0},
                        {QVariant(true), 3.0, 3.0},
                        {QStringLiteral("inf"), 2.0, 2.0},
                        {QStringLiteral("-inf"), 2.0, 2.0},
                        {QStringLiteral("nan"), 2.0, 2.0},
                        {QStringLiteral("1e999"), 2.0, 2.0},
                        {QVariant(std::numeric_limits<double>::infinity()), 2.0, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_DOUBLE_EQ(safe_float(c.value, c.default_value), c.expected);
  }
  // The JSON overload follows the same rules: a text with a comma is read as a number, and null
  // gives the default.
  EXPECT_DOUBLE_EQ(safe_float(Json("2,5")), 2.5);
  EXPECT_DOUBLE_EQ(safe_float(Json(nullptr), 4.0), 4.0);
}

TEST(GeneralReportValues, NormalizeTextAndCells) {
  // Line breaks turn into " | " first and the ends are trimmed afterwards, which is why the last
  // break leaves a bar without its blank.
  EXPECT_EQ(normalize_text(QStringLiteral("a\nb\n")), "a | b |");
  EXPECT_EQ(normalize_text(QVariant()), "");
  // A number 0 counts as nothing here and gives an empty text, just like an invalid value.
  EXPECT_EQ(normalize_text(QVariant(0)), "");
  const TooltippedCell cell = make_tooltipped_item(QStringLiteral(" x "));
  // Unlike normalize_text, the cell builder does not trim. The text goes unchanged into both the
  // cell and its tooltip.
  EXPECT_EQ(cell.text, " x ");
  EXPECT_EQ(cell.tooltip, " x ");
}

TEST(GeneralReportValues, ParseGeneralDatetime) {
  struct Case {
    QVariant value;
    // An empty optional means that no date could be read, which callers must tell apart from
    // midnight of a real day.
    std::optional<QDateTime> expected;
  };
  // A day that does not exist gives nothing, but a bad time after a good day costs only the time:
  // "15.03.2025 24:00" becomes midnight of the 15th. A zone mark is ignored and the clock time
  // kept as written, so 14:20:05+03:00 stays 14:20:05. In the year-first form, text after the
  // readable part is dropped.
  const Case cases[] = {
      {at(2025, 3, 15, 8, 1, 2), at(2025, 3, 15, 8, 1, 2)},
      {QStringLiteral("15.03.2025"), at(2025, 3, 15)},
      {QStringLiteral("15.03.2025 14:20"), at(2025, 3, 15, 14, 20)},
      {QStringLiteral("29.02.2024 23:59"), at(2024, 2, 29, 23, 59)},
      {QStringLiteral("29.02.2025 10:00"), std::nullopt},
      {QStringLiteral("15.03.2025 24:00"), at(2025, 3, 15)},
      {QStringLiteral("15.13.2025"), std::nullopt},
      {QStringLiteral(" 15.03.2025"), at(2025, 3, 15)},
      {QStringLiteral("15-03-2025 14:20"), std::nullopt},
      {QStringLiteral("5.3.2025 9:05"), at(2025, 3, 5, 9, 5)},
      {QStringLiteral("2025-03-15T14:20:05Z"), at(2025, 3, 15, 14, 20, 5)},
      {QStringLiteral("2025-03-15T14:20:05+03:00"), at(2025, 3, 15, 14, 20, 5)},
      {QStringLiteral("2025-03-15 14:20:05junk"), at(2025, 3, 15, 14, 20, 5)},
      {QStringLiteral("2025-3-5 garbage"), at(2025, 3, 5)},
      {QStringLiteral("31.02.2025"), std::nullopt},
      {QStringLiteral("yesterday"), std::nullopt},
      {QString(""), std::nullopt},
      {QVariant(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_EQ(parse_general_datetime(c.value), c.expected);
  }
}

TEST(GeneralReportValues, DepotAndMethodTexts) {
  // The label is found in any letter case, and the name ends at a line break or at a bar,
  // whichever the description uses.
  EXPECT_EQ(extract_depot_from_text(QStringLiteral("depo:Merkez\nDetay: B1")), "Merkez");
  EXPECT_EQ(extract_depot_from_text(QStringLiteral("Satış | Depo: Merkez | Detay: B1")), "Merkez");
  EXPECT_EQ(extract_depot_from_text(QStringLiteral("Satış")), "");
  // Method codes are trimmed and matched in any letter case. A text that is no known code, like
  // Havale below, is passed on as it stands.
  EXPECT_EQ(format_payment_method_label(QStringLiteral(" CASH ")), "Nakit");
  EXPECT_EQ(format_payment_method_label(QStringLiteral("account")), "Cari");
  EXPECT_EQ(format_payment_method_label(QStringLiteral("Havale")), "Havale");
  EXPECT_EQ(format_payment_method_label(QVariant()), "");
}

TEST(GeneralReportValues, ExchangeItemTexts) {
  struct Case {
    Json item;
    const char* expected;
  };
  // Currencies print 1500 as "1,500", other types always take three decimals. Weight and purity go
  // in brackets, and 0 grams is left out. An amount that is zero or unreadable, or a missing type,
  // makes the whole text empty so that the item can be skipped by whoever joins the texts.
  const Case cases[] = {
      {Json{{"type", "TRY"}, {"amount", 1500}, {"method", "cash"}}, "1,500 TRY Nakit"},
      {Json{{"type", "Has"}, {"amount", "2,5"}, {"gram", 2.5}, {"karat", "22"}}, "2.500 Has (2.50 gr, 22)"},
      {Json{{"type", "EUR"}, {"amount", 10}, {"gram", 0}}, "10 EUR"},
      {Json{{"type", "Has"}, {"amount", 1.25}}, "1.250 Has"},
      {Json{{"type", "USD"}, {"amount", 0}}, ""},
      {Json{{"type", "Has"}, {"amount", "abc"}}, ""},
      {Json{{"amount", 5}}, ""},
      {Json{{"type", "TRY"}, {"amount", 100}, {"method", "Havale"}}, "100 TRY Havale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.dump());
    EXPECT_EQ(format_exchange_item_text(c.item), QString::fromUtf8(c.expected));
  }
  // The text and the number in the list are no items. They must vanish without leaving a stray
  // plus sign, and a list made only of such entries gives an empty text.
  const Json two = Json::array({Json{{"type", "TRY"}, {"amount", 100}, {"method", "cash"}},
                                Json{{"type", "Has"}, {"amount", 1}}, "text", 5});
  EXPECT_EQ(build_general_payment_text(two), "100 TRY Nakit + 1.000 Has");
  EXPECT_EQ(build_general_payment_text(Json::array({"text", 5})), "");
}

TEST(GeneralReportValues, BarcodesFromDescriptions) {
  // The details arrive as JSON written inside a text and must be parsed a second time. B1 stands
  // in both places but is listed once, its 0 grams add nothing, and the empty barcode is dropped.
  const Json one_as_text{{"details_json", R"({"barkod": "B1", "gram": 0})"}, {"barcodes", Json::array({"B1", "B2", ""})}};
  EXPECT_EQ(extract_barcodes_from_json(one_as_text), (QStringList{"B1", "B2"}));
  // Here the details are an object already, with the other key for the barcode and a comma in the
  // weight. The parts are joined as barcode, grams, purity.
  const Json as_object{{"details_json", Json{{"barcode", "B3"}, {"gram", "5,3"}, {"karat", "22K"}}}};
  EXPECT_EQ(extract_barcodes_from_json(as_object), (QStringList{"B3 - 5.30 gr - 22K"}));
  const Json as_list{{"details_json", Json::array({Json{{"barkod", "B4"}, {"saflik", "916"}}, Json{{"gram", 3}}, "x"})},
                     {"barcodes", Json::array({"B4", " B5 ", "B5"})}};
  // Duplicates are judged on the finished text, so "B4 - 916" and the bare "B4" both stay, while "
  // B5 " is trimmed first and then equals "B5". The details entry without a barcode gives no line.
  EXPECT_EQ(extract_barcodes_from_json(as_list), (QStringList{"B4 - 916", "B4", "B5"}));
  // Details that cannot be parsed cost only themselves; the plain list beside them is still read.
  EXPECT_EQ(extract_barcodes_from_json(Json{{"details_json", "{broken"}, {"barcodes", Json::array({"B6"})}}),
            QStringList{"B6"});

  EXPECT_EQ(extract_barcodes_from_text(QStringLiteral("Satış | Detay: B1, B2 ,, B3")), (QStringList{"B1", "B2", "B3"}));
  EXPECT_EQ(extract_barcodes_from_text(QStringLiteral("Detay: B1, B2 | Depo: X")), (QStringList{"B1", "B2 | Depo: X"}));
  EXPECT_EQ(extract_barcodes_from_text(QStringLiteral("detay: B1\n")), QStringList{"B1"});
  // Text on a further line after the barcodes makes the whole reading fail and give an empty list,
  // while a line break at the very end, as in the check above, does no harm.
  EXPECT_EQ(extract_barcodes_from_text(QStringLiteral("Detay: B1\nsonra")), QStringList{});
  EXPECT_EQ(extract_barcodes_from_text(QStringLiteral("Satış")), QStringList{});
}

// Person and related id are set only when given, so leaving one out keeps the field at its default
// and does not store an empty text. The tests for customer-related movements depend on that
// difference being under their control.
FinancialTransaction transaction(const QString& description, const QString& person = QString(),
                                 const QString& related = QString()) {
  FinancialTransaction t{.transaction_date = QStringLiteral("10.03.2025"), .transaction_type = QStringLiteral("Income"),
                         .original_amount = 1500, .currency = QStringLiteral("TRY"), .base_amount = 1500,
                         .description = description};
  if (!person.isEmpty()) t.person_full_name = person;
  if (!related.isEmpty()) t.related_id = related;
  return t;
}

TEST(GeneralReportRows, CustomerRelatedMoneyMovements) {
  struct Case {
    FinancialTransaction t;
    bool related;
  };
  // One sign is enough: a person, a related id or a marked word in the description. The words are
  // matched as spelled: "Satis" counts and "Satış" alone does not, "Altın alış" counts and "ALIŞ"
  // does not. Folding letters or case would move movements from one group to the other.
  const Case cases[] = {
      {transaction(QStringLiteral("Kira"), QStringLiteral("Ayşe")), true},
      {transaction(QStringLiteral("Kira"), QString(), QStringLiteral("r1")), true},
      {transaction(QStringLiteral("Cari: tahsilat")), true},
      {transaction(QStringLiteral("POS satış")), true},
      {transaction(QStringLiteral("Altın alış")), true},
      {transaction(QStringLiteral("Satis")), true},
      {transaction(QStringLiteral("Peşin ödeme")), true},
      {transaction(QStringLiteral("Satış")), false},
      {transaction(QStringLiteral("ALIŞ")), false},
      {transaction(QStringLiteral("Kira ödemesi")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t.description.toStdString());
    EXPECT_EQ(is_customer_related_financial_transaction(c.t), c.related);
  }
}

TEST(GeneralReportRows, MoneyRow) {
  const LangLookup lang = [](const QString& key, const QString& fallback) {
    return key == QLatin1String("income") ? QStringLiteral("Gelir") : fallback;
  };
  FinancialTransaction t = transaction(QStringLiteral("Kira\nMart"));
  t.account_id = QStringLiteral("a1");
  auto row = build_general_financial_row(t, {{"a1", "Merkez Kasa"}}, lang);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->sort_dt, at(2025, 3, 10));
  EXPECT_EQ(row->date_text, "10.03.2025");
  EXPECT_EQ(row->source, "Finans");
  EXPECT_EQ(row->person_account, "Merkez Kasa");
  EXPECT_EQ(row->transaction, "Gelir");
  EXPECT_EQ(row->product_detail, "Kira | Mart");
  EXPECT_EQ(row->payment_detail, "1,500 TRY");
  // A money row leaves this field unset, whereas a ledger row fills it, as the test of event rows
  // checks.
  EXPECT_FALSE(row->remaining_tooltip.has_value());

  // The same transaction is changed step by step from here on, so each check also depends on the
  // assignments above it. An account id without a name in the map is shown as it is, and an empty
  // one becomes "-".
  t.account_id = QStringLiteral("unknown");
  t.transaction_type = QStringLiteral("Expense");
  t.original_amount = 1500.5;
  t.currency = QStringLiteral("EUR");
  row = build_general_financial_row(t, {}, lang);
  EXPECT_EQ(row->person_account, "unknown");
  EXPECT_EQ(row->transaction, "Expense");
  EXPECT_EQ(row->payment_detail, "1,500.50 EUR");
  t.account_id.clear();
  EXPECT_EQ(build_general_financial_row(t, {}, lang)->person_account, "-");
  t.transaction_date = QStringLiteral("sometime");
  // Without a readable date there is no moment to sort by, so the builder returns nothing and
  // callers have to test the result before using it.
  EXPECT_FALSE(build_general_financial_row(t, {}, lang));
}

StockMovement movement(const QString& operation, const QString& source, const QString& destination,
                       const QString& description = QString()) {
  return StockMovement{.date = QStringLiteral("10.03.2025 14:20"), .item_type = QStringLiteral("Product"),
                       .product_name = QStringLiteral("Bilezik"), .operation_type = operation, .quantity = 2,
                       .source = source, .destination = destination, .description = description};
}

TEST(GeneralReportRows, StockMovementInclusion) {
  // These are the chosen depots. A movement needs at least one end in this list, and the last case
  // shows that an empty list lets nothing through and does not mean all depots.
  const QStringList mine{QStringLiteral("Merkez"), QStringLiteral("Vitrin")};
  struct Case {
    StockMovement m;
    QStringList depots;
    bool included;
  };
  // A receipt movement ("Satis Fisi", "ALIS FISI", any letter case) is left out when its other end
  // is no chosen depot. It stays when both ends are chosen, when the operation is a manual entry,
  // or when the text is spelled with Turkish letters. Ends are trimmed before they are compared,
  // as " Merkez " shows.
  const Case cases[] = {
      {movement(QStringLiteral("Transfer"), QStringLiteral("Merkez"), QStringLiteral("Şube")), mine, true},
      {movement(QStringLiteral("Transfer"), QStringLiteral("Şube"), QStringLiteral("Depo 9")), mine, false},
      {movement(QStringLiteral("Manuel Giriş"), QStringLiteral("Dışarı"), QStringLiteral("Merkez"),
                QStringLiteral("satis fisi")), mine, true},
      {movement(QStringLiteral("Çıkış"), QStringLiteral("Merkez"), QStringLiteral("Ayşe"), QStringLiteral("Satis Fisi")),
       mine, false},
      {movement(QStringLiteral("Çıkış"), QStringLiteral("Merkez"), QStringLiteral("Ayşe"), QStringLiteral("Satış Fişi")),
       mine, true},
      {movement(QStringLiteral("Giriş"), QStringLiteral("Ali"), QStringLiteral(" Merkez "), QStringLiteral("ALIS FISI")),
       mine, false},
      {movement(QStringLiteral("Çıkış"), QStringLiteral("Merkez"), QStringLiteral("Vitrin"), QStringLiteral("Satis Fisi")),
       mine, true},
      {movement(QStringLiteral("Çıkış"), QStringLiteral("Şube"), QStringLiteral("Ayşe")), mine, false},
      {movement(QStringLiteral("Transfer"), QStringLiteral("Merkez"), QStringLiteral("Vitrin")), {}, false},
  };
  for (const Case& c : cases) {
    // The cases have no names, so the trace puts operation, both ends and description together to
    // tell them apart.
    SCOPED_TRACE((c.m.operation_type + " " + c.m.source + " -> " + c.m.destination + " " + c.m.description).toStdString());
    EXPECT_EQ(should_include_general_stock_movement(c.m, c.depots), c.included);
  }
}

TEST(GeneralReportRows, StockMovementRow) {
  StockMovement m = movement(QStringLiteral(" Transfer "), QStringLiteral(" Merkez"), QString());
  auto row = build_general_stock_movement_row(m);
  ASSERT_TRUE(row);
  // The same route is written twice with different trimming: the account text is trimmed as a
  // whole and loses the blank after the arrow, while the depot text keeps it when the destination
  // is empty.
  EXPECT_EQ(row->person_account, "Merkez ->");
  EXPECT_EQ(row->depot, "Merkez -> ");
  EXPECT_EQ(row->payment_detail, "2.000");
  EXPECT_EQ(row->product_detail, "Bilezik");
  EXPECT_EQ(row->transaction, "Transfer");
  EXPECT_EQ(row->date_text, "10.03.2025 14:20");
  // Without a product name the description takes its place, with its line break turned into a bar.
  // The row is built anew after each change, because the earlier one does not follow `m`.
  m.product_name.clear();
  m.description = QStringLiteral("elle\nsayım");
  m.quantity = 1234.5;
  row = build_general_stock_movement_row(m);
  EXPECT_EQ(row->product_detail, "elle | sayım");
  EXPECT_EQ(row->payment_detail, "1,234.500");
  m.source.clear();
  // The destination was empty from the start, so clearing the source leaves only the arrow.
  EXPECT_EQ(build_general_stock_movement_row(m)->person_account, "->");
}

Sale sale(const QString& customer, const Json& products, const QString& method = QStringLiteral("Nakit")) {
  return Sale{.sale_date = QStringLiteral("10.03.2025"), .customer_full_name = customer, .products_sold = products,
              .total_amount = 2500, .currency = QStringLiteral("TRY"), .payment_method = method};
}

TEST(GeneralReportRows, SaleRows) {
  // The items mix both spellings of the name key (type, urun) and of the barcode key
  // (unique_barcode, barkod), and the last entry is no object. All of them must be read in one
  // pass, and the odd entry skipped.
  const Json three = Json::array({Json{{"type", "Bilezik"}, {"quantity", 2}, {"quantity_gr", 20.5}, {"unique_barcode", "B1"}},
                                  Json{{"urun", "Yüzük"}, {"barkod", "B2"}, {"depot_name", "Merkez"}},
                                  Json{{"type", "Kolye"}, {"depot_name", "Vitrin"}}, "x"});
  auto row = build_general_sale_fallback_row(sale(QStringLiteral(" Ali "), three, QString()));
  ASSERT_TRUE(row);
  // Quantity and grams are written only where the item has them, so Yüzük and Kolye stand as bare
  // names.
  EXPECT_EQ(row->product_detail, "Bilezik (2.000) 20.50 gr | Yüzük | Kolye");
  // The bar between amount and method is written even when the method is empty, so the text ends
  // in a blank. Trimming it would change what is expected here.
  EXPECT_EQ(row->payment_detail, "2,500 TRY | ");
  // Only the first depot found is shown. The first item has none, so it comes from the second, and
  // the third item's Vitrin is not added.
  EXPECT_EQ(row->depot, "Merkez");
  EXPECT_EQ(row->person_name, "Ali");
  EXPECT_EQ(row->action_kind, "barcodes");
  EXPECT_EQ(row->action_payload.toStringList(), (QStringList{"B1", "B2"}));

  const Json one = Json::array({Json{{"type", ""}, {"unique_barcode", "B9"}}});
  row = build_general_sale_fallback_row(sale(QStringLiteral("Ali"), one));
  EXPECT_EQ(row->product_detail, "");
  // This sale has the single barcode B9 and offers no button, in contrast to the two barcodes
  // above. The payload then stays an invalid value and is not an empty list.
  EXPECT_TRUE(row->action_kind.isEmpty());
  EXPECT_FALSE(row->action_payload.isValid());
}

// Sets just the three fields that the matching reads: record type, person and moment.
GeneralReportRow event_row(const QString& person, const QDateTime& when) {
  GeneralReportRow row;
  row.record_type = QLatin1String(kCustomerEvent);
  row.person_name = person;
  row.sort_dt = when;
  return row;
}

TEST(GeneralReportRows, MatchingEventRows) {
  // The row differs from the query in blanks, in letter case and in its time of 16:45. Names are
  // compared trimmed and without case, and moments by their day alone, so it still matches.
  const std::vector<GeneralReportRow> rows{event_row(QStringLiteral(" ali "), at(2025, 3, 10, 16, 45))};
  EXPECT_TRUE(has_matching_event_row(rows, QStringLiteral("Ali"), at(2025, 3, 10)));
  EXPECT_FALSE(has_matching_event_row(rows, QStringLiteral("Ali"), at(2025, 3, 11)));
  EXPECT_FALSE(has_matching_event_row(rows, QStringLiteral("Veli"), at(2025, 3, 10)));
  // Same person and same day, but a money record. Only ledger lines can stand for a sale, so the
  // record type has to be part of the match.
  GeneralReportRow money = event_row(QStringLiteral("Ali"), at(2025, 3, 10));
  money.record_type = QLatin1String(kFinancialTransaction);
  EXPECT_FALSE(has_matching_event_row({money}, QStringLiteral("Ali"), at(2025, 3, 10)));
  // A missing person is treated as an empty name and matches a ledger line that has no name
  // either, as long as the day is the same.
  EXPECT_TRUE(has_matching_event_row({event_row(QString(), at(2025, 3, 10))}, QVariant(), at(2025, 3, 10)));
}

// Keys sort by moment, then by record type, then in the order their source handed them over (the
// order written), never by id; a sale stands only when no ledger line of its person (trimmed, any
// letter case) falls on its day inside the period.
TEST(GeneralReportRows, CollectedKeysAndSalesMatchedAgainstTheLedger) {
  GeneralRowCollector collector(at(2025, 3, 10), at(2025, 3, 11));
  const auto sale_of = [](const QString& id, const QString& customer, const QString& day) {
    Sale s = sale(customer, Json::array());
    s.id = id;
    s.sale_date = day;
    return s;
  };
  // Sales go in first, before the ledger they are checked against, so which of them stand is
  // settled later. The third one falls on the 12th, outside the period, and drops out whatever the
  // ledger holds.
  collector.add_sales({sale_of(QStringLiteral("s-ali"), QStringLiteral("ALI"), QStringLiteral("10.03.2025")),
                       sale_of(QStringLiteral("s-ayse"), QStringLiteral("Ayşe"), QStringLiteral("10.03.2025")),
                       sale_of(QStringLiteral("s-late"), QStringLiteral("Ali"), QStringLiteral("12.03.2025"))});
  const auto line = [](const QString& id, const QString& person, const QString& when) {
    CustomerHistoryEvent e;
    e.person_full_name = person;
    e.event_date = when;
    e.id = id;
    return e;
  };
  // The first two share one moment and are handed over as e-2 and then e-1, so sorting by id would
  // show. Only e-2 matches a sale of its day, ALI's, and removes it.
  collector.add_events({line(QStringLiteral("e-2"), QStringLiteral(" ali "), QStringLiteral("10.03.2025 09:00")),
                        line(QStringLiteral("e-1"), QStringLiteral("Veli"), QStringLiteral("10.03.2025 09:00")),
                        line(QStringLiteral("e-0"), QStringLiteral("Ayşe"), QStringLiteral("09.03.2025 23:59"))});
  FinancialTransaction money;
  money.transaction_date = QStringLiteral("10.03.2025");
  money.id = QStringLiteral("m-1");
  collector.add_transactions({money});
  // Once ledger lines and transactions are in, a further call for sales is refused, even with an
  // empty list. Callers must keep the order sales, events, transactions, then finish().
  EXPECT_THROW(collector.add_sales({}), std::logic_error);

  const GeneralRowKeys keys = collector.finish();
  QStringList order;
  // The id is fetched by position, so `order` holds the sorted sequence exactly as a reader of the
  // keys would walk through it.
  for (std::size_t i = 0; i < keys.keys.size(); ++i) order << keys.id(i);
  // Ayşe's only line is the day before the period.
  EXPECT_EQ(order, (QStringList{QStringLiteral("m-1"), QStringLiteral("s-ayse"), QStringLiteral("e-2"),
                                QStringLiteral("e-1")}));
}

CustomerHistoryEvent event(const QString& description, const QString& type = QStringLiteral("Tahsilat"),
                           const QString& currency = QStringLiteral("TRY")) {
  // The blanks around the name are on purpose: the row test expects it back trimmed, both as
  // person and as account.
  CustomerHistoryEvent e{.person_full_name = QStringLiteral(" Ayşe Kaya "), .event_date = QStringLiteral("15.03.2024 14:05"),
                         .event_type = type, .description = description};
  e.currency = currency;
  return e;
}

TEST(GeneralReportRows, EventProductDetails) {
  struct Case {
    Json payload;
    const char* expected;
  };
  const Json five = Json::array({"B1", "B2", "B3", "B4", "B5"});
  // Empty parts leave no bar behind. The quantity is counted in pieces, but in scrap mode the same
  // field is grams: 12.5 gives "12.500 gr". With no product the CashIn line falls back to its
  // currency. Blank karats are skipped, and of five barcodes two are shown and the other three
  // counted as "+3 barkod".
  const Case cases[] = {
      {Json{{"main_product", "P"}, {"main_qty", 2}, {"main_total_gram", 15.5}, {"main_karats", Json::array({"22"})}},
       "P | 2.000 Adet | 15.50 gr | 22"},
      {Json{{"main_product", "P"}, {"main_total_gram", 15}}, "P | 15 gr"},
      {Json{{"mode", "ScrapIn"}, {"main_product", "Hurda"}, {"main_qty", 12.5}}, "Hurda | 12.500 gr"},
      {Json{{"mode", "CashIn"}}, "TRY"},
      {Json{{"main_product", "P"}, {"main_karats", Json::array({"22", " ", "14"})}}, "P | 22, 14"},
      {Json{{"main_product", "P"}, {"barcodes", Json::array({"B1"})}}, "P | B1"},
      {Json{{"main_product", "P"}, {"barcodes", Json::array({"B1", "B2"})}}, "P | B1 | B2"},
      {Json{{"main_product", "P"}, {"barcodes", five}}, "P | B1 | B2 | +3 barkod"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    // The payload is passed twice, as the description text of the event and in parsed form, since
    // the builder takes both and falls back to the description when the payload has nothing to
    // show.
    EXPECT_EQ(build_general_product_detail(event(QString::fromStdString(c.payload.dump())), c.payload).text,
              QString::fromUtf8(c.expected));
  }
  // Nothing to show: the consideration text when the rules offer it, else the description.
  CustomerHistoryEvent bare = event(QStringLiteral("{\"mode\": \"X\"}"), QStringLiteral("Tahsilat"), QString());
  const Json empty_payload{{"mode", "X"}};
  EXPECT_EQ(build_general_product_detail(bare, empty_payload).text, "{\"mode\": \"X\"}");
  EventTextRules rules;
  rules.bedelli_desc = [](const CustomerHistoryEvent&) { return QStringLiteral("Bedel"); };
  EXPECT_EQ(build_general_product_detail(bare, empty_payload, rules).text, "Bedel");
  // A rule that throws is treated like one that offers nothing, and the description is shown. A
  // failing text rule must not cost the report its row.
  rules.bedelli_desc = [](const CustomerHistoryEvent&) -> QString { throw std::runtime_error("x"); };
  EXPECT_EQ(build_general_product_detail(bare, empty_payload, rules).text, "{\"mode\": \"X\"}");
}

TEST(GeneralReportRows, EventSources) {
  struct Case {
    const char* title;
    std::optional<Json> payload;
    const char* label;
  };
  // The title "x" says nothing, so those rows show the mode deciding. Without a payload the title
  // decides, Turkish capitals included: "VİRMAN (ALINAN)" is recognised. The word "Çeviri" alone
  // is not enough and ends at "Cari", the label for everything not matched.
  const Case cases[] = {
      {"x", Json{{"mode", "ProductOut"}}, "Alışveriş ekranı"},
      {"x", Json{{"mode", "Virman"}}, "Virman"},
      {"VİRMAN (ALINAN)", std::nullopt, "Virman"},
      {"ÇEVİRİ İŞLEMİ (BORÇ)", std::nullopt, "Çeviri"},
      {"Çeviri", std::nullopt, "Cari"},
      {"x", Json{{"mode", "ExchangePayable"}}, "Çeviri"},
      {"Cari Satış", std::nullopt, "Alışveriş ekranı"},
      {"Tahsilat", std::nullopt, "Cari"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(build_general_event_source(QString::fromUtf8(c.title), c.payload), QString::fromUtf8(c.label));
  }
}

TEST(GeneralReportRows, EventRows) {
  // One description feeds three fields: the break becomes a bar in the product text, the depot
  // ends at the bar, and the barcodes are read up to the end of the text, which is why they stand
  // last.
  CustomerHistoryEvent plain = event(QStringLiteral("Tahsilat\nDepo: Vitrin | Detay: B1, B2"));
  plain.debt_original = 1500;
  plain.credit_original = 200;
  auto row = build_general_event_row(plain);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->date_text, "15.03.2024 14:05");
  EXPECT_EQ(row->person_name, "Ayşe Kaya");
  EXPECT_EQ(row->person_account, "Ayşe Kaya");
  EXPECT_EQ(row->product_detail, "Tahsilat | Depo: Vitrin | Detay: B1, B2");
  EXPECT_EQ(row->payment_detail, "Borç 1,500 TRY | Alacak 200 TRY");
  EXPECT_EQ(row->depot, "Vitrin");
  EXPECT_EQ(row->action_kind, "barcodes");
  EXPECT_EQ(row->action_payload.toStringList(), (QStringList{"B1", "B2"}));
  EXPECT_EQ(row->raw_json, "");
  ASSERT_TRUE(row->remaining_tooltip.has_value());

  // Under Karma the same debt and credit are left out of the payment text, although both are still
  // set on the event.
  plain.currency = QStringLiteral("Karma");
  EXPECT_EQ(build_general_event_row(plain)->payment_detail, "");

  // An empty object parses but carries nothing, so the row is handled as if it had no payload: no
  // stored JSON and no button.
  CustomerHistoryEvent braces = event(QStringLiteral("{}"));
  row = build_general_event_row(braces);
  EXPECT_EQ(row->raw_json, "");
  EXPECT_TRUE(row->action_kind.isEmpty());

  // The inner blanks of " Merkez " are there to be trimmed. The rest of the text must stay exactly
  // as written, because it is compared whole further down.
  const QString json_text =
      QStringLiteral(R"({"mode": "ProductOut", "main_product": "Bilezik", "main_depot": " Merkez ", "barcodes": ["B1"], )"
                     R"("exchange_items": [{"type": "TRY", "amount": 1500, "method": "cash"}]})");
  CustomerHistoryEvent with_payload = event(json_text, QStringLiteral("Satış"));
  row = build_general_event_row(with_payload);
  EXPECT_EQ(row->source, "Alışveriş ekranı");
  EXPECT_EQ(row->payment_detail, "1,500 TRY Nakit");
  EXPECT_EQ(row->depot, "Merkez");
  EXPECT_EQ(row->action_kind, "detail");
  // The button gets the description as stored and not a text written anew from the parsed payload,
  // which could differ in spacing or in the order of keys. The barcode in the payload does not
  // turn the button into a barcodes one.
  EXPECT_EQ(row->action_payload.toString(), json_text);
  EXPECT_EQ(row->raw_json, json_text);

  EventTextRules rules;
  // With a throwing title rule the row falls back to the event's own type. A working rule, set
  // just below, replaces it in the transaction column.
  rules.display_event_type = [](const CustomerHistoryEvent&) -> QString { throw std::runtime_error("x"); };
  EXPECT_EQ(build_general_event_row(with_payload, rules)->transaction, "Satış");
  rules.display_event_type = [](const CustomerHistoryEvent&) { return QStringLiteral("SATIŞ (ÜRÜN)"); };
  EXPECT_EQ(build_general_event_row(with_payload, rules)->transaction, "SATIŞ (ÜRÜN)");

  with_payload.event_date = QStringLiteral("olmaz");
  // The payload is still good here. The date alone decides that there is no row.
  EXPECT_FALSE(build_general_event_row(with_payload));
}

TEST(GeneralReportRows, RemainingInfo) {
  struct Case {
    const char* name;
    double debt, credit, amount;
    const char* currency;
    std::optional<Json> payload;
    const char* label;
    const char* tooltip;
    const char* detail;
  };
  const Json two_items = Json::array({Json{{"type", "TRY"}, {"amount", 100}, {"method", "cash"}},
                                      Json{{"type", "Has"}, {"amount", 1}}});
  // A POS line ignores its items and uses debt or credit, and only when both are 0 its transaction
  // amount. Other lines put usable items before the amounts: a debt of 50 only gives the label,
  // while the text lists 100 TRY and 1.000 Has. Items that are no objects bring the amounts back.
  // Without a currency, or with nothing left to show, all three texts are empty.
  const Case cases[] = {
      {"pos debt", 1500, 0, 0, "TRY", Json{{"mode", "(POS)"}}, "Borç", "Borç: 1,500 TRY", "Borç detayı\n\n1,500 TRY"},
      {"pos open", 0, 0, 2500, "USD", Json{{"mode", "Sale (POS)"}}, "Alacak", "Cari Kalan: 2,500 USD",
       "Cari kalan detayı\n\n2,500 USD"},
      {"pos nothing", 0, 0, 0, "TRY", Json{{"mode", "(POS)"}, {"exchange_items", two_items}}, "", "", ""},
      {"items with debt", 50, 0, 0, "TRY", Json{{"mode", "X"}, {"exchange_items", two_items}}, "Borç",
       "Borç: 100 TRY Nakit | 1.000 Has", "Borç detayı\n\n100 TRY Nakit\n1.000 Has"},
      {"items only", 0, 0, 0, "TRY", Json{{"mode", "X"}, {"exchange_items", two_items}}, "Cari Kalan",
       "Cari Kalan: 100 TRY Nakit | 1.000 Has", "Cari Kalan detayı\n\n100 TRY Nakit\n1.000 Has"},
      {"items not objects", 70, 0, 0, "TRY", Json{{"mode", "X"}, {"exchange_items", Json::array({"a", 1})}}, "Borç",
       "Borç: 70 TRY", "Borç detayı\n\n70 TRY"},
      {"debt without currency", 70, 0, 0, "", std::nullopt, "", "", ""},
      {"plain credit", 0, 300, 0, "EUR", std::nullopt, "Alacak", "Alacak: 300 EUR", "Alacak detayı\n\n300 EUR"},
      {"cash in, no amounts", 0, 0, 0, "TRY", Json{{"mode", "CashIn"}}, "", "", ""},
      {"amount outside pos", 0, 0, 900, "TRY", std::nullopt, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The description is empty because the payload is handed over separately, and the function
    // must take it from there.
    CustomerHistoryEvent e = event(QString(), QStringLiteral("x"), QString::fromUtf8(c.currency));
    e.debt_original = c.debt;
    e.credit_original = c.credit;
    e.transaction_amount = c.amount;
    // The three texts belong together. The tooltip joins several items with bars on one line,
    // while the detail puts a heading and a blank line before them and gives each item a line of
    // its own.
    const RemainingInfo info = build_general_remaining_info(e, c.payload);
    EXPECT_EQ(info.label, QString::fromUtf8(c.label));
    EXPECT_EQ(info.tooltip, QString::fromUtf8(c.tooltip));
    EXPECT_EQ(info.detail, QString::fromUtf8(c.detail));
  }
  CustomerHistoryEvent cash_in = event(QString(), QStringLiteral("x"), QStringLiteral("TRY"));
  // The label function answers from the mode when there are no amounts: names ending in "In" give
  // "Borç" and those ending in "Out" give "Alacak", so InOut counts as out. The full info for the
  // same CashIn line is empty in the table above, so a label alone does not mean there is a text
  // behind it.
  EXPECT_EQ(build_general_remaining_label(cash_in, Json{{"mode", "CashIn"}}), "Borç");
  EXPECT_EQ(build_general_remaining_label(cash_in, Json{{"mode", "ZiynetPaidIn"}}), "Borç");
  EXPECT_EQ(build_general_remaining_label(cash_in, Json{{"mode", "InOut"}}), "Alacak");
  // With neither amounts nor a payload there is nothing to judge by, and the label stays empty.
  EXPECT_EQ(build_general_remaining_label(cash_in, std::nullopt), "");
}

}  // namespace
