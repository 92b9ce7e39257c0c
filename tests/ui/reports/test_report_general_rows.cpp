// The general report's rows collected from a window's records: every source, the period's edges,
// the sale matching and the order, against a file written by hand.

#include "modules/reports/general_report_pages.h"
#include "support/window_parts.h"
#include "tests/ui/reports/report_tab_fixture.h"
#include "ui/context/app_services.h"

#include <QFile>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace reporttest {
namespace {

using Json = nlohmann::ordered_json;
using reports::general::GeneralReportRow;

// Fills a window's database with hand-made records, collects the general report over a period and
// checks which rows come back and in what order. The helpers insert records under numbered ids;
// collect() asks the report manager for the period and dump() turns the rows into JSON text. The
// first test compares that text with a golden file, the second only the last digits of the record
// ids. Records go in after open() and before collect().
QString id_of(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QChar('0')); }

// Writes the keys in a fixed order, which the ordered JSON type keeps, so the text can be compared
// whole. Reordering or renaming a key needs the same change in the golden file.
Json dump(const std::vector<GeneralReportRow>& rows) {
  // Starts as an array because a default Json is null: with no rows the text is then [] and not
  // null.
  Json out = Json::array();
  const auto text = [](const QString& value) { return value.toStdString(); };
  for (const GeneralReportRow& row : rows) {
    Json item;
    item["sort_dt"] = row.sort_dt ? Json(text(row.sort_dt->toString("yyyy-MM-dd HH:mm:ss"))) : Json();
    item["date_text"] = text(row.date_text);
    item["source"] = text(row.source);
    item["person_name"] = text(row.person_name);
    item["person_account"] = text(row.person_account);
    item["transaction"] = text(row.transaction);
    item["product_detail"] = text(row.product_detail);
    item["payment_detail"] = text(row.payment_detail);
    item["remaining_text"] = text(row.remaining_text);
    // The two optional remaining fields leave their key out when unset, unlike sort_dt, which is
    // written as null.
    if (row.remaining_tooltip) item["remaining_tooltip"] = text(*row.remaining_tooltip);
    if (row.remaining_detail) item["remaining_detail"] = text(*row.remaining_detail);
    item["depot"] = text(row.depot);
    item["action_kind"] = row.action_kind.isEmpty() ? Json() : Json(text(row.action_kind));
    // The payload is a variant: a string list becomes an array, another valid value its string
    // form, an invalid one null. The list is tested first so that a list of one entry still
    // differs from a plain string.
    if (row.action_payload.typeId() == QMetaType::QStringList) {
      item["action_payload"] = Json::array();
      for (const QString& entry : row.action_payload.toStringList()) item["action_payload"].push_back(text(entry));
    } else {
      item["action_payload"] = row.action_payload.isValid() ? Json(text(row.action_payload.toString())) : Json();
    }
    item["raw_json"] = text(row.raw_json);
    item["record_type"] = text(row.record_type);
    item["record_id"] = text(row.record_id);
    out.push_back(item);
  }
  return out;
}

class GeneralReportRowsTest : public ReportTabTest {
 protected:
  void add_event(int id, const QString& person, const QString& moment, const QString& type, const QString& description,
                 const QString& credit, const QString& amount) {
    db().execute_non_query(
        "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, description, "
        "debt_original, credit_original, currency, transaction_amount) VALUES (%s, %s, %s, %s, %s, %s, 0, %s, 'TRY', %s)",
        {id_of(id), profile_id, person, moment, type, description, credit, amount});
  }
  // The amount is bound twice, as amount and as base amount, which agree because the currency is
  // TRY.
  void add_money(int id, const QString& type, const QString& amount, const QString& description) {
    db().execute_non_query(
        "INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, transaction_type, amount, "
        "currency, base_amount, description) VALUES (%s, %s, %s, '2025-03-10', %s, %s, 'TRY', %s, %s)",
        {id_of(id), profile_id, cash_account_id(), type, amount, amount, description});
  }
  void add_movement(int id, const QString& operation, const QString& source, const QString& destination,
                    const QString& description) {
    db().execute_non_query(
        "INSERT INTO stock_movements (id, profile_id, date, item_type, product_name, operation_type, quantity, source, "
        "destination, description) VALUES (%s, %s, '2025-03-10 14:20:00', 'Product', 'Bilezik', %s, 2, %s, %s, %s)",
        {id_of(id), profile_id, operation, source, destination, description});
  }
  // Takes the products before the total, while the statement binds the total first; the bound
  // values must follow the order of the columns.
  void add_sale(int id, const QString& customer, const QString& products, const QString& total) {
    db().execute_non_query(
        "INSERT INTO sales (id, profile_id, sale_date, customer_full_name, total_amount, currency, "
        "payment_method_summary, products_json) VALUES (%s, %s, '2025-03-10', %s, %s, 'TRY', 'Nakit', %s)",
        {id_of(id), profile_id, customer, total, products});
  }
  // The id is random here, so the golden comparison holds only while no depot id reaches a row.
  void add_depot(const QString& name) {
    db().execute_non_query("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, %s)",
                           {core::new_uuid(), profile_id, name});
  }
  // Both dates go in as midnight, yet the period takes in the whole last day: the edge test gets
  // back an event at 23:59:59 on it. Asking for the full size from row 0 reads the pages in one
  // go.
  std::vector<GeneralReportRow> collect(const QDate& first, const QDate& last) {
    const auto pages =
        manager()._collect_general_report_rows(QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(0, 0)));
    return pages->rows(0, pages->size());
  }
};

TEST_F(GeneralReportRowsTest, OnePeriodOfEveryKindMatchesTheHandWrittenRows) {
  open();
  testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("expense"),
                                                  QStringLiteral("Gider"));  // as the Turkish language file has it
  db().execute_non_query("UPDATE financial_accounts SET name = 'Merkez Kasa' WHERE id = %s", {cash_account_id()});
  add_depot(QStringLiteral("Merkez"));
  add_depot(QStringLiteral("Vitrin"));
  add_money(1, QStringLiteral("Expense"), QStringLiteral("1500"), QStringLiteral("Kira ödemesi"));
  add_money(2, QStringLiteral("Income"), QStringLiteral("700"), QStringLiteral("Cari: tahsilat"));
  // The raw strings use the delimiter j because the mode ends in a bracket followed by a quote,
  // which would close a plain raw string early.
  add_event(3, QStringLiteral("Ayşe Kaya"), QStringLiteral("2025-03-10 14:20:00"), QStringLiteral("Satış"),
            QStringLiteral(R"j({"mode": "Sale (POS)", "main_product": "Bilezik", "main_qty": 2, )j"
                           R"j("main_total_gram": 20.5, "main_karats": ["22"], "main_depot": "Merkez", )j"
                           R"j("barcodes": ["B1", "B2"], "exchange_items": [{"type": "TRY", "amount": 2500, )j"
                           R"j("method": "cash"}]})j"),
            QStringLiteral("0"), QStringLiteral("2500"));
  add_event(4, QStringLiteral(" ali "), QStringLiteral("2025-03-10 16:45:00"), QStringLiteral("Tahsilat"),
            QStringLiteral("Elden tahsilat\nDepo: Vitrin"), QStringLiteral("300"), QStringLiteral("0"));
  add_event(5, QStringLiteral("Ali"), QStringLiteral("2025-03-12 09:00:00"), QStringLiteral("Tahsilat"),
            QStringLiteral("Sonra"), QStringLiteral("10"), QStringLiteral("0"));
  add_movement(6, QStringLiteral("Transfer"), QStringLiteral("Merkez"), QStringLiteral("Vitrin"), QString());
  add_movement(7, QStringLiteral("Çıkış"), QStringLiteral("Merkez"), QStringLiteral("Ayşe Kaya"),
               QStringLiteral("Satis Fisi"));
  add_sale(8, QStringLiteral("Veli"),
           QStringLiteral(R"([{"type": "Yüzük", "quantity": 1, "quantity_gr": 5.25, "unique_barcode": "Y1", )"
                          R"("depot_name": "Vitrin"}])"),
           QStringLiteral("4000"));
  // Same day and, apart from case and spaces, same name as event 4; the product carries no weight,
  // barcode or depot.
  add_sale(9, QStringLiteral("Ali"), QStringLiteral(R"([{"type": "Bilezik", "quantity": 1}])"), QStringLiteral("900"));

  QFile golden(QStringLiteral(RIDODA_SOURCE_DIR "/tests/ui/reports/golden/general_report_rows.json"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  const std::string expected = golden.readAll().toStdString();
  // dump(2) indents by two spaces and ends without a line break, so one is added for the file's
  // last line. The file is read without text translation, so its line ends must be plain line
  // feeds.
  EXPECT_EQ(dump(collect(QDate(2025, 3, 10), QDate(2025, 3, 11))).dump(2) + "\n", expected);
}

TEST_F(GeneralReportRowsTest, PeriodEdgesAndSaleMatching) {
  open();
  add_event(1, QStringLiteral("Ayşe"), QStringLiteral("2025-03-10 00:00:00"), QStringLiteral("Tahsilat"),
            QStringLiteral("ilk an"), QStringLiteral("1"), QStringLiteral("0"));
  add_event(2, QStringLiteral("Ayşe"), QStringLiteral("2025-03-11 23:59:59"), QStringLiteral("Tahsilat"),
            QStringLiteral("son an"), QStringLiteral("1"), QStringLiteral("0"));
  add_event(3, QStringLiteral("Ayşe"), QStringLiteral("2025-03-12 00:00:00"), QStringLiteral("Tahsilat"),
            QStringLiteral("sonraki gün"), QStringLiteral("1"), QStringLiteral("0"));
  add_event(4, QStringLiteral("Ali"), QStringLiteral("2025-03-09 12:00:00"), QStringLiteral("Tahsilat"),
            QStringLiteral("dün"), QStringLiteral("1"), QStringLiteral("0"));
  // Ali has an event only the day before; Veli twice the same day: all three sales stay.
  add_sale(5, QStringLiteral("Ali"), QStringLiteral("[]"), QStringLiteral("1"));
  add_sale(6, QStringLiteral("Veli"), QStringLiteral("[]"), QStringLiteral("1"));
  add_sale(7, QStringLiteral("Veli"), QStringLiteral("[]"), QStringLiteral("1"));
  // Matches event 1 on the same day once case and the trailing space are ignored, so this sale
  // gets no row.
  add_sale(8, QStringLiteral("AYŞE "), QStringLiteral("[]"), QStringLiteral("1"));

  QStringList ids;
  // The last character is enough while the ids stay below 10: id 12 would read as 2.
  for (const GeneralReportRow& row : collect(QDate(2025, 3, 10), QDate(2025, 3, 11))) ids << row.record_id.right(1);
  // Oldest first: the event at midnight, the three sales of the 10th, then the event of the 11th.
  // Records 3 and 4 lie outside the period and sale 8 gives way to event 1.
  EXPECT_EQ(ids, (QStringList{"1", "5", "6", "7", "2"}));
  EXPECT_TRUE(collect(QDate(2025, 3, 11), QDate(2025, 3, 10)).empty());
}

}  // namespace
}  // namespace reporttest
