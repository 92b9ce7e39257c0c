// The stock, tax and service reports read on the server give what the whole-table reads gave:
// the same rows in the same order and the same totals, over real rows: depots the user may or may
// not see, deleted rows, null names, several currencies, coins and scrap, the ends of a period and
// the days Istanbul's clocks changed.

#include "core/config.h"
#include "core/ids.h"
#include "core/text_case.h"
#include "modules/reports/standard_reports.h"
#include "modules/services/service_manager.h"
#include "modules/services/service_period_reads.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/tax/tax_managers.h"
#include "modules/tax/tax_period_reads.h"
#include "tests/core/scoped_env.h"
#include "tests/modules/test_profile_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using core::db::StockItem;

// Two profiles share one database here. Stock, tax and service rows go under pid unless a test
// names other_pid, whose rows stand for another shop and must stay out of pid's reports. The tax
// fixture below builds on this one.
class StandardReportReadsDb : public managertest::ProfileDb {
 protected:
  StandardReportReadsDb()
      : ProfileDb(QStringLiteral("44444444-4444-4444-8444-444444444444"), QStringLiteral("Kuyumcu")) {}
  // The base set-up comes first because add_profile already writes through db(). other_pid must be
  // filled in here, before a test body adds depots or rows for the second shop.
  void SetUp() override {
    ProfileDb::SetUp();
    other_pid = QStringLiteral("55555555-5555-4555-8555-555555555555");
    managertest::add_profile(db(), other_pid, QStringLiteral("Şube"));
  }

  // Returns the new id so that stock rows can point at the depot. A null QString is stored as SQL
  // NULL, which is not the same case as a depot whose name is empty text.
  QString add_depot(const QString& name, const QString& profile, int deleted = 0) {
    const QString id = core::new_uuid();
    db().execute_non_query("INSERT INTO depots (id, profile_id, name, is_deleted) VALUES (%s, %s, %s, %s)",
                           {id, profile, name.isNull() ? QVariant() : QVariant(name), deleted});
    return id;
  }
  // depot and item are variants so that a test can store NULL, empty text or an id that matches no
  // depot. An empty profile means pid.
  void add_stock(const QVariant& depot, const QString& type, const QVariant& item, double quantity, double price,
                 double grams = 0, int deleted = 0, const QString& profile = QString()) {
    // The values follow the column list, not the parameter list: grams goes in before price here,
    // though the function takes price first. Swapping the two would still insert without an error.
    db().execute_non_query(
        "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, quantity_gr, "
        "purchase_price_base, unique_barcode, is_deleted) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)",
        {core::new_uuid(), profile.isEmpty() ? pid : profile, depot, type, item, quantity, grams, price,
         core::new_uuid(), deleted});
  }

  QString other_pid;
};

// What the stock report showed when it listed get_all's records: the rows of the depots given,
// ordered by lower-cased names in code-point order, ties in the list's order.
reports::StockReport whole_list_report(std::vector<StockItem> rows, const QStringList& accessible,
                                       const std::optional<QString>& chosen) {
  // The records are moved out of rows, which is why the function takes its list by value. Nothing
  // may read rows after this loop.
  std::vector<StockItem> kept;
  // Depot names are compared exactly, so Vitrin and vitrin are different depots. A chosen depot
  // has to be among the accessible ones as well: with only Atölye accessible and Vitrin chosen,
  // nothing is kept.
  for (StockItem& row : rows)
    if (accessible.contains(row.depot_name) && (!chosen || row.depot_name == *chosen)) kept.push_back(std::move(row));
  // The sort has to be stable, since rows equal in both keys must stay in get_all's order. A plain
  // sort could swap them and make the comparison fail at random.
  std::stable_sort(kept.begin(), kept.end(), [](const StockItem& a, const StockItem& b) {
    // Lower-casing makes Bilezik and bilezik equal here, so the depot name decides between them.
    // Depots Vitrin and vitrin are equal in the same way, which leaves such rows to the list's
    // order.
    const int by_item = reports::compare_code_points(core::unicode_lower(a.item_type), core::unicode_lower(b.item_type));
    if (by_item != 0) return by_item < 0;
    return reports::compare_code_points(core::unicode_lower(a.depot_name), core::unicode_lower(b.depot_name)) < 0;
  });
  reports::StockReport report;
  for (const StockItem& row : kept) {
    report.rows.push_back({row.item_type, row.depot_name, row.quantity, row.quantity_gr, row.purchase_price_base});
    // Totals are summed as decimals, row by row, because the test compares them digit for digit.
    // Adding the doubles first could leave a binary rounding error in the text.
    report.total_quantity += core::Decimal::from_double(row.quantity);
    // The value of a row comes from the same stock_row_value that shown() prints, so a difference
    // in the totals points to the rows that were added up, not to the formula.
    report.total_value += reports::stock_row_value(row);
  }
  return report;
}

// The rows as the table shows them (a null name as empty text), with their exact numbers.
QStringList shown(const reports::StockReport& report) {
  // One line of text per row lets a single list comparison check content, order and count
  // together. Seventeen significant digits are enough to tell any two doubles apart, so a tiny
  // difference in a quantity or price still shows.
  QStringList lines;
  for (const stock::StockReportLine& r : report.rows)
    lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                 .arg(r.item_type, r.depot_name)
                 .arg(r.quantity, 0, 'g', 17)
                 .arg(r.quantity_gr, 0, 'g', 17)
                 .arg(r.purchase_price_base, 0, 'g', 17)
                 .arg(reports::stock_row_value(r).to_string());
  return lines;
}

// Fills the tables with awkward rows, then builds each report twice, once from get_all through
// whole_list_report and once through build_stock_report, and expects identical lines and totals.
TEST_F(StandardReportReadsDb, StockReportsListWhatTheWholeListGave) {
  // The names are chosen to collide: two differ only in case, and one is repeated in the other
  // profile. The deleted and the nameless depot cover stock whose depot exists but has no ordinary
  // name to show.
  const QString vitrin = add_depot(QStringLiteral("Vitrin"), pid);
  const QString vitrin_lower = add_depot(QStringLiteral("vitrin"), pid);
  const QString atolye = add_depot(QStringLiteral("Atölye"), pid);
  const QString gone = add_depot(QStringLiteral("Eski Depo"), pid, 1);
  const QString nameless = add_depot(QString(), pid);
  const QString elsewhere = add_depot(QStringLiteral("Vitrin"), other_pid);
  const QString default_depot = core::get_default_depot_name();

  // Ties in both keys, Turkish and Unicode case pairs, weighed and counted pieces, a null name.
  const char* items[] = {"Bilezik", "bilezik", "BILEZIK", "İnce Zincir", "ılgın Küpe", "Çeyrek", "Yüzük"};
  // n runs on across types and depots, so the remainders below fall differently from one depot to
  // the next.
  int n = 0;
  for (const QString& type : {QStringLiteral("Product"), QStringLiteral("Scrap"), QStringLiteral("Ziynet")}) {
    // Besides real depots, the list has an empty id, a NULL, an id in upper case and one that
    // matches no depot. These test how a row without a plain depot match gets its name, which must
    // agree in both reads.
    for (const QVariant& depot : {QVariant(vitrin), QVariant(vitrin_lower), QVariant(atolye), QVariant(gone),
                                  QVariant(nameless), QVariant(elsewhere), QVariant(QStringLiteral("")), QVariant(),
                                  QVariant(vitrin.toUpper()), QVariant(QStringLiteral("yok-böyle-depo"))}) {
      for (const char* item : items) {
        ++n;
        // Quantities step through 1, 1.25, 1.5 and 1.75, and every third row has a weight. For n =
        // 3 the row gets quantity 1.75, price 103.5 and 5.5 grams; for n = 4 it gets 1, 104.5 and
        // no grams.
        add_stock(depot, type, QString::fromUtf8(item), 1 + n % 4 * 0.25, 100.5 + n % 7, n % 3 ? 0.0 : 2.5 + n % 5);
      }
      // A row without an item name, one marked deleted and one of the other profile are added for
      // each depot value, so the filters are tried beside every kind of depot link.
      add_stock(depot, type, QVariant(), 2, 10);
      add_stock(depot, type, QStringLiteral("Silinmiş"), 5, 5, 0, 1);
      add_stock(depot, type, QStringLiteral("Başka Dükkan"), 5, 5, 0, 0, other_pid);
    }
  }
  // More rows than one page of the read, all in one depot.
  db().execute_non_query(
      "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, quantity_gr, "
      "purchase_price_base, unique_barcode, is_deleted) SELECT UUID(), %s, %s, 'Product', CONCAT('Gram ', seq % 7), "
      "1 + seq % 3, seq % 2 * 1.5, 1000 + seq % 11, CONCAT('B', seq), seq % 9 = 0 FROM seq_1_to_12000",
      {pid, atolye});

  // An absent chosen means that all accessible depots are listed. That differs from a chosen empty
  // string, which picks the rows whose depot name is empty.
  struct Case {
    QStringList accessible;
    std::optional<QString> chosen;
  };
  // No depot added above is called Unknown, yet the loop at the end expects rows under that name
  // and under the default one. They have to come from stock whose depot link gives no ordinary
  // name.
  const QStringList all{QStringLiteral("Vitrin"), QStringLiteral("vitrin"), QStringLiteral("Atölye"),
                        QStringLiteral(""), QStringLiteral("Unknown"), default_depot};
  // The cases include a choice outside the accessible list and an empty accessible list, both of
  // which must give an empty report with zero totals.
  const Case cases[] = {
      {all, std::nullopt},
      {{QStringLiteral("Vitrin"), QStringLiteral("Atölye")}, std::nullopt},
      {all, QStringLiteral("Vitrin")},
      {all, QStringLiteral("vitrin")},
      {{QStringLiteral("Atölye")}, QStringLiteral("Vitrin")},
      {{QStringLiteral("Unknown")}, std::nullopt},
      {{default_depot}, default_depot},
      {{QStringLiteral("")}, QStringLiteral("")},
      {{}, std::nullopt},
  };
  for (const QString& type : {QStringLiteral("Product"), QStringLiteral("Scrap"), QStringLiteral("Ziynet")}) {
    stock::StockManager manager(*dm, type);
    for (const Case& c : cases) {
      // Names the failing combination in the test output; a dash stands for no chosen depot.
      SCOPED_TRACE((type + QStringLiteral(" / ") + c.accessible.join(QLatin1Char(',')) + QStringLiteral(" / ") +
                    c.chosen.value_or(QStringLiteral("-")))
                       .toStdString());
      // get_all is called again for each case because whole_list_report uses up the list it is
      // given.
      const reports::StockReport whole = whole_list_report(manager.get_all(), c.accessible, c.chosen);
      const reports::StockReport read = reports::build_stock_report(manager, c.accessible, c.chosen);
      EXPECT_EQ(shown(read), shown(whole));
      EXPECT_EQ(read.total_quantity.to_string(), whole.total_quantity.to_string());
      EXPECT_EQ(read.total_value.to_string(), whole.total_value.to_string());
    }
  }
  // The cases above saw every kind of row.
  stock::StockManager product(*dm, QStringLiteral("Product"));
  // Two empty reports would also compare equal, so this last read proves that the cases had rows
  // to compare.
  const reports::StockReport everything = reports::build_stock_report(product, all, std::nullopt);
  // Of the 12000 generated rows, the 1333 whose number divides by nine are deleted, which leaves
  // 10667 in Atölye alone. A read that stopped after its first page would fall short of the bound.
  EXPECT_GT(everything.rows.size(), 10000u);
  for (const QString& depot : all)
    EXPECT_TRUE(std::any_of(everything.rows.begin(), everything.rows.end(),
                            [&depot](const stock::StockReportLine& r) { return r.depot_name == depot; }))
        << depot.toStdString();
}

// ---- tax report ----

class TaxReportReadsDb : public StandardReportReadsDb {
 protected:
  // The subtotal is five times the tax and the grand total six times, so the three amounts add up:
  // a tax of 1.25 gives 6.25 and 7.5. created_at is a variant so that it can be NULL.
  void add_tax(const QVariant& created_at, double tax, const QString& profile = QString()) {
    db().execute_non_query(
        "INSERT INTO tax_applications (id, source_table, source_id, profile_id, subtotal, tax_total, grand_total, "
        "currency, snapshot_json, created_at) VALUES (%s, 'sales', %s, %s, %s, %s, %s, 'TRY', '{}', %s)",
        {core::new_uuid(), core::new_uuid(), profile.isEmpty() ? pid : profile, tax * 5, tax, tax * 6, created_at});
  }
};

// The total goes in as the last line, so one comparison covers the rows, their order and the sum.
QStringList tax_lines(const reports::TaxReport& report) {
  QStringList lines;
  for (const reports::TaxReportRow& r : report.rows)
    lines << QStringLiteral("%1|%2|%3|%4|%5")
                 .arg(r.date_text, r.source_table)
                 .arg(r.subtotal, 0, 'g', 17)
                 .arg(r.tax_total, 0, 'g', 17)
                 .arg(r.grand_total, 0, 'g', 17);
  lines << report.total_tax.to_string();
  return lines;
}

TEST_F(TaxReportReadsDb, PeriodReadListsWhatTheWholeTableGave) {
  // The days of a period begin and end in local time, so the zone is set before any read. With the
  // host's own zone the clock-change stamps below might test nothing.
  const ScopedZone zone("Europe/Istanbul");
  // Each period's ends and the hours around Istanbul's clock changes of 2015 and 2016: the skipped
  // hour of 29 March 2015, the repeated hour of 8 November 2015, the skipped hour of 27 March 2016.
  const char* stamps[] = {
      "2015-02-28 23:59:59", "2015-03-01 00:00:00", "2015-03-28 23:59:59", "2015-03-29 00:00:00",
      "2015-03-29 02:59:59", "2015-03-29 03:00:00", "2015-03-29 03:30:00", "2015-03-29 04:00:00",
      "2015-03-29 23:59:59", "2015-03-30 00:00:00", "2015-03-31 23:59:59", "2015-04-01 00:00:00",
      "2015-11-07 23:59:59", "2015-11-08 00:00:00", "2015-11-08 03:00:00", "2015-11-08 03:30:00",
      "2015-11-08 04:00:00", "2015-11-08 23:59:59", "2015-11-09 00:00:00", "2016-03-26 23:59:59",
      "2016-03-27 03:30:00", "2016-03-27 23:59:59", "2016-03-28 00:00:00", "2025-12-31 23:59:59",
      "2026-01-01 00:00:00", "2026-01-01 00:00:01",
  };
  double tax = 1;
  // Ten stamps lie in March 2015, which makes twenty rows. Four of those rows are in the skipped
  // hour, at 03:00:00 and 03:30:00, hence the lower bound of sixteen at the end.
  for (const char* stamp : stamps) {
    // Every row gets its own tax, from 1.25 up to 14 in quarters, which doubles hold exactly. Rows
    // with the same stamp can therefore be told apart if their order changes.
    add_tax(QString::fromLatin1(stamp), tax += 0.25);
    add_tax(QString::fromLatin1(stamp), tax += 0.25);  // two of one instant keep the list's order
  }
  // A row without a time and a row of the other profile in the middle of March. Their taxes, 99
  // and 77, lie outside the range used above and stand out in a failed comparison.
  add_tax(QVariant(), 99);
  add_tax(QStringLiteral("2015-03-15 12:00:00"), 77, other_pid);

  struct Period {
    QDate first;
    QDate last;
  };
  // Each clock-change day is also asked for alone, where a border that is an hour off would lose
  // or gain rows. The last period ends before it begins.
  const Period periods[] = {
      {QDate(2015, 3, 1), QDate(2015, 3, 31)},   {QDate(2015, 3, 29), QDate(2015, 3, 29)},
      {QDate(2015, 3, 28), QDate(2015, 3, 28)},  {QDate(2015, 3, 30), QDate(2015, 3, 30)},
      {QDate(2015, 11, 8), QDate(2015, 11, 8)},  {QDate(2015, 11, 7), QDate(2015, 11, 9)},
      {QDate(2016, 3, 27), QDate(2016, 3, 27)},  {QDate(2016, 3, 28), QDate(2025, 12, 31)},
      {QDate(2026, 1, 1), QDate(2026, 1, 1)},    {QDate(2000, 1, 1), QDate(2030, 12, 31)},
      {QDate(2015, 3, 31), QDate(2015, 3, 1)},
  };
  tax::TaxApplicationManager whole(*dm);
  tax::TaxApplicationPeriodReader reader(*dm);
  for (const Period& p : periods) {
    SCOPED_TRACE((p.first.toString(Qt::ISODate) + QStringLiteral(" .. ") + p.last.toString(Qt::ISODate)).toStdString());
    // Both sides pass through build_tax_report with the same dates. The reader may thus return
    // rows beyond the period, but it must not miss one or change the order.
    EXPECT_EQ(tax_lines(reports::build_tax_report(reader.created_around(p.first, p.last), p.first, p.last)),
              tax_lines(reports::build_tax_report(whole.get_all(), p.first, p.last)));
  }
  // March's rows of this profile, but for any the skipped hour leaves without a local time.
  EXPECT_GE(reports::build_tax_report(reader.created_around(QDate(2015, 3, 1), QDate(2015, 3, 31)), QDate(2015, 3, 1),
                                      QDate(2015, 3, 31))
                .rows.size(),
            16u);
}

// ---- service report ----

QStringList service_lines(const reports::ServiceReport& report) {
  // The id leads each line, so jobs that look alike still differ. The fee total and the delivered
  // count follow as two last lines.
  QStringList lines;
  for (const core::db::ServiceJob& job : report.jobs)
    lines << QStringList{job.id,          job.start_date,  job.service_def_id, job.customer_name, job.description,
                         job.status,      job.currency,    QString::number(job.fee, 'g', 17), job.delivery_date}
                 .join(QLatin1Char('|'));
  lines << report.total_fee.text(QStringLiteral("TRY")) << QString::number(report.delivered);
  return lines;
}

TEST_F(StandardReportReadsDb, ServicePeriodReadListsWhatTheWholeTableGave) {
  // The two definitions have the same name, so only their ids tell which one a job belongs to.
  const QString repair = core::new_uuid();
  const QString engraving = core::new_uuid();
  for (const QString& id : {repair, engraving})
    db().execute_non_query(
        "INSERT INTO service_definitions (id, profile_id, name, custom_columns_json) VALUES (%s, %s, 'Tamir', '[]')",
        {id, pid});
  const QString foreign_definition = core::new_uuid();
  db().execute_non_query(
      "INSERT INTO service_definitions (id, profile_id, name, custom_columns_json) VALUES (%s, %s, 'Şube', '[]')",
      {foreign_definition, other_pid});
  // Several jobs a day, on the ends of the periods and on a clock-change day, in several
  // currencies (one without a known rate, one blank), delivered or not, and jobs without a date.
  const char* days[] = {"2025-02-28", "2025-03-01", "2025-03-01", "2025-03-15", "2025-03-31",
                        "2025-03-31", "2025-04-01", "2016-03-27", "2015-11-08"};
  const char* currencies[] = {"TRY", "USD", "EUR", "XAU", ""};
  const char* statuses[] = {"Teslim Edildi", "Hazır", "Bekliyor"};
  int n = 0;
  // Nine days with four jobs each give n from 0 to 35. Job 7 falls on 2025-03-01 with a fee of
  // 187.5 in EUR, status Hazır and no delivery date. Status and delivery date follow different
  // remainders, so a job can have either without the other.
  for (const char* day : days)
    for (int i = 0; i < 4; ++i, ++n)
      db().execute_non_query(
          "INSERT INTO service_jobs (id, profile_id, service_def_id, customer_name, description, status, fee, "
          "currency, start_date, delivery_date, dynamic_data_json) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, "
          "'{\"ölçü\": 14}')",
          {core::new_uuid(), pid, n % 2 ? repair : engraving, n % 5 ? QVariant(QStringLiteral("Müşteri %1").arg(n)) : QVariant(),
           QStringLiteral("İş %1").arg(n), QString::fromUtf8(statuses[n % 3]), 100 + n * 12.5,
           QString::fromLatin1(currencies[n % 5]), QString::fromLatin1(day),
           n % 4 ? QVariant() : QVariant(QStringLiteral("2025-04-10"))});
  // Neither job may appear in March: the first has no start date, and the second starts on 10
  // March but belongs to the other profile.
  db().execute_non_query(
      "INSERT INTO service_jobs (id, profile_id, service_def_id, status, fee, currency, start_date) "
      "VALUES (%s, %s, %s, 'Hazır', 5, 'TRY', NULL), (%s, %s, %s, 'Hazır', 7, 'TRY', '2025-03-10')",
      {core::new_uuid(), pid, repair, core::new_uuid(), other_pid, foreign_definition});

  // Only USD and EUR have rates, so the XAU jobs and those with a blank currency take the path for
  // a fee that cannot be converted.
  const auto rates = std::make_shared<const cash::RatesDocument>(cash::RatesDocument::parse(
      R"({"USD": {"Alış": "34,1250", "Satış": "34,2010"}, "EUR": {"Alış": "37,0540", "Satış": "37,1830"}})"));
  const reports::DisplayRates lira(rates, QStringLiteral("TRY"));
  const std::pair<QDate, QDate> periods[] = {
      {QDate(2025, 3, 1), QDate(2025, 3, 31)}, {QDate(2025, 3, 31), QDate(2025, 3, 31)},
      {QDate(2025, 3, 1), QDate(2025, 3, 1)},  {QDate(2016, 3, 27), QDate(2016, 3, 27)},
      {QDate(2015, 11, 8), QDate(2025, 2, 28)}, {QDate(2000, 1, 1), QDate(2030, 1, 1)},
      {QDate(2025, 3, 31), QDate(2025, 3, 1)},
  };
  services::ServiceManager whole(*dm);
  services::ServiceJobPeriodReader reader(*dm);
  for (const auto& [first, last] : periods) {
    SCOPED_TRACE((first.toString(Qt::ISODate) + QStringLiteral(" .. ") + last.toString(Qt::ISODate)).toStdString());
    // The builder filters by the same dates on both sides, so the two lists differ only if the
    // reader drops, adds or reorders jobs within the period.
    EXPECT_EQ(service_lines(reports::build_service_report(reader.started_between(first, last), first, last, lira)),
              service_lines(reports::build_service_report(whole.jobs(), first, last, lira)));
  }
  // Five entries of days lie in March 2025, the 1st and the 31st twice each and the 15th once,
  // with four jobs each. This fixed count also shows that the undated job and the other profile's
  // job were left out.
  EXPECT_EQ(reports::build_service_report(reader.started_between(QDate(2025, 3, 1), QDate(2025, 3, 31)),
                                          QDate(2025, 3, 1), QDate(2025, 3, 31), lira)
                .jobs.size(),
            20u);
}

}  // namespace
