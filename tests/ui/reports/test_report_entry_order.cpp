// Lines and sales of one stamp in the reports, in the order they were written: the general
// report's activity table and accounts panel with its running balances, and the profit and loss
// report's rows. The ids are chosen so that neither their order nor its reverse is the written one.

#include "support/window_parts.h"
#include "tests/ui/reports/general_report_fixture.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/reports_widgets.h"

#include <QTableView>
#include <gtest/gtest.h>

#include <algorithm>

namespace reporttest {
namespace {

constexpr int kProfitLossEntry = 1;

// Written in this order; the second id sorts last, the third first.
const QStringList kWrittenIds{QStringLiteral("bbbbbbbb-0000-4000-8000-000000000001"),
                              QStringLiteral("cccccccc-0000-4000-8000-000000000002"),
                              QStringLiteral("aaaaaaaa-0000-4000-8000-000000000003")};

class EntryOrderReportTest : public GeneralReportFixture {
 protected:
  void add_line_with_id(const QString& id, const QString& moment, const QString& type, const QString& description,
                        double debt, double credit) {
    db().execute_non_query(
        "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, description, "
        "debt_original, credit_original, currency) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, 'TRY')",
        {id, profile_id, QStringLiteral("Ayşe Kaya"), moment, type, description, debt, credit});
  }
  void add_sale_with_id(const QString& id, const QString& customer, const QString& total) {
    db().execute_non_query(
        "INSERT INTO sales (id, profile_id, sale_date, customer_full_name, total_amount, currency, products_json) "
        "VALUES (%s, %s, '2025-03-10', %s, %s, 'TRY', '[]')",
        {id, profile_id, customer, total});
  }
  static reports::ReportTableModel& model_of(QTableView* view) {
    return *qobject_cast<reports::ReportTableModel*>(view->model());
  }
  static QStringList row_of(reports::ReportTableModel& m, int row) {
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c) out << m.data(m.index(row, c)).toString();
    return out;
  }
};

// A customer owed 13,750, paid 750 and then 5,000 within one second: the activity log lists the
// three lines as they were written, and the accounts panel, newest first, shows each line above
// the balance it left: 8,000, 13,000, 13,750.
TEST_F(EntryOrderReportTest, GeneralReportListsLinesOfOneSecondInTheOrderWritten) {
  open();
  add_line_with_id(kWrittenIds[0], "2025-03-10 14:20:05", "Veresiye", "Fiş 1", 13750, 0);
  add_line_with_id(kWrittenIds[1], "2025-03-10 14:20:05", "Tahsilat", "Fiş 2", 0, 750);
  add_line_with_id(kWrittenIds[2], "2025-03-10 14:20:05", "Tahsilat", "Fiş 3", 0, 5000);
  show_general();

  reports::ReportTableModel& activity = model_of(testsupport::part<ReportsWidgets>(*win).general_report_transactions_table);
  QStringList receipts;
  for (int r = 0; r < activity.rowCount(); ++r) {
    const QStringList cells = row_of(activity, r);
    const auto receipt =
        std::find_if(cells.begin(), cells.end(), [](const QString& cell) { return cell.startsWith(QStringLiteral("Fiş ")); });
    if (receipt != cells.end()) receipts << *receipt;
  }
  EXPECT_EQ(receipts, (QStringList{"Fiş 1", "Fiş 2", "Fiş 3"}));

  reports::ReportTableModel& accounts = model_of(testsupport::part<ReportsWidgets>(*win).general_report_accounts_table);
  ASSERT_EQ(accounts.rowCount(), 3);
  EXPECT_EQ(row_of(accounts, 0), (QStringList{"Ayşe Kaya", "10.03.2025 14:20", "Tahsilat", "Fiş 3", "", "5,000 TRY",
                                              "8,000 TRY"}));
  EXPECT_EQ(row_of(accounts, 1), (QStringList{"Ayşe Kaya", "10.03.2025 14:20", "Tahsilat", "Fiş 2", "", "750 TRY",
                                              "13,000 TRY"}));
  EXPECT_EQ(row_of(accounts, 2), (QStringList{"Ayşe Kaya", "10.03.2025 14:20", "Veresiye", "Fiş 1", "13,750 TRY", "",
                                              "13,750 TRY"}));
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_borclu_label->text(),
            QStringLiteral("Borçlu: 8,000 TRY"));

  // The person chosen: the same lines and balances, read through the person's own query.
  manager()._focus_general_report_customer(QStringLiteral("Ayşe Kaya"));
  ASSERT_EQ(accounts.rowCount(), 3);
  EXPECT_EQ(row_of(accounts, 0).mid(2), (QStringList{"Fiş 3", "", "5,000 TRY", "8,000 TRY"}));
  EXPECT_EQ(row_of(accounts, 1).mid(2), (QStringList{"Fiş 2", "", "750 TRY", "13,000 TRY"}));
  EXPECT_EQ(row_of(accounts, 2).mid(2), (QStringList{"Fiş 1", "13,750 TRY", "", "13,750 TRY"}));
}

// Three sales of one day: the profit and loss report lists them as they were made.
TEST_F(EntryOrderReportTest, ProfitAndLossListsADaysSalesInTheOrderMade) {
  open();
  add_sale_with_id(kWrittenIds[0], QStringLiteral("Birinci Müşteri"), QStringLiteral("1000"));
  add_sale_with_id(kWrittenIds[1], QStringLiteral("İkinci Müşteri"), QStringLiteral("2000"));
  add_sale_with_id(kWrittenIds[2], QStringLiteral("Üçüncü Müşteri"), QStringLiteral("3000"));
  set_period(QDate(2025, 3, 1), QDate(2025, 3, 31));
  choose(kProfitLossEntry);
  ASSERT_EQ(model().rowCount(), 3);
  QStringList customers;
  for (int r = 0; r < model().rowCount(); ++r) customers << row_texts(r).value(1);
  EXPECT_EQ(customers, (QStringList{"Birinci Müşteri", "İkinci Müşteri", "Üçüncü Müşteri"}));
}

}  // namespace
}  // namespace reporttest
