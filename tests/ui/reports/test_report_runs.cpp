// The tax and cash flow reports over real rows, their export read back from the written PDF and
// workbook, and the tab at 1024 x 768.

#include "support/report_files.h"
#include "support/screenshot.h"
#include "support/window_parts.h"
#include "tests/ui/reports/report_tab_fixture.h"
#include "ui/context/app_services.h"
#include "ui/reports/reports_widgets.h"
#include "ui/window/shell_widgets.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace reporttest {
namespace {

// Checks the tax and cash flow reports as they appear in the table and the cards, then exports the
// cash flow to a workbook and a PDF and reads both files back. Each test opens the window, inserts
// records around the edges of March 2025, sets the period and chooses the report, which runs it;
// after a later change of period _filter_report() runs it again. The cash flow tests share one set
// of movements, and two of them load served exchange rates before the report runs.
class ReportRunsTest : public ReportTabTest {
 protected:
  void add_tax(const QString& source, const QString& subtotal, const QString& tax_total, const QString& grand_total,
               const QVariant& created_at) {
    // The row id and the source id are random, so the order of the rows is not known beforehand
    // and the tax test sorts them before comparing.
    db().execute_non_query(
        QStringLiteral("INSERT INTO tax_applications (id, source_table, source_id, profile_id, subtotal, tax_total, "
                       "grand_total, currency, created_at) VALUES (%s, %s, %s, %s, %s, %s, %s, 'TRY', %s)"),
        {core::new_uuid(), source, core::new_uuid(), profile_id, subtotal, tax_total, grand_total, created_at});
  }
  QList<QStringList> all_rows() {
    QList<QStringList> rows;
    for (int r = 0; r < model().rowCount(); ++r) rows << row_texts(r);
    return rows;
  }
  // Opens the window with a card account and a deleted cash account beside the default cash
  // account, and the movements of March 2025 and around it.
  void open_with_movements() {
    // Both accounts exist before open(). The trailing 1 marks the second one as deleted; its
    // movement must not show up in the report.
    const QString card = add_account(QStringLiteral("POS"), QStringLiteral("card"));
    const QString closed = add_account(QStringLiteral("Eski Kasa"), QStringLiteral("cash"), 1);
    open();
    const QString cash = cash_account_id();
    add_transaction(cash, "2025-03-01", "Income", "100", "USD", "Dolar satışı", "2025-03-01 09:00:00");
    // Inserted after the dollar sale but one hour earlier on the same day, so it has to be listed
    // first. Its amount of 0 still makes a row.
    add_transaction(card, "2025-03-01", "Income", "0", "TRY", "Sıfır tahsilat", "2025-03-01 08:00:00");
    add_transaction(card, "2025-03-31", "Expense", "1000", "TRY", "Kira", "2025-03-31 18:00:00");
    add_transaction(cash, "2025-02-28", "Income", "5", "TRY", "Şubat", "2025-02-28 23:59:59");
    add_transaction(cash, "2025-04-01", "Income", "7", "TRY", "Nisan", "2025-04-01 00:00:00");
    // Inside the period but left out: this one is itself deleted, the next belongs to the deleted
    // account.
    add_transaction(cash, "2025-03-15", "Income", "50", "TRY", "Silinen", "2025-03-15 10:00:00", 1);
    add_transaction(closed, "2025-03-15", "Income", "999", "TRY", "Kapalı hesap", "2025-03-15 10:00:00");
  }
};

TEST_F(ReportRunsTest, TaxReportKeepsTheWholeLastDay) {
  open();
  // The first moment of the period counts, and so does 23:59:59 on its last day below; midnight of
  // 1 April does not.
  add_tax("sales", "1000", "200", "1200", "2025-03-01 00:00:00");
  add_tax("sales", "500", "90.5", "590.5", "2025-03-31 23:59:59");
  add_tax("invoices", "10", "1", "11", "2025-03-31 23:59:00");
  add_tax("sales", "300", "60", "360", "2025-04-01 00:00:00");
  add_tax("sales", "100", "20", "120", "2025-02-28 23:59:59");
  add_tax("sales", "100", "20", "120", QVariant());
  set_period(QDate(2025, 3, 1), QDate(2025, 3, 31));
  choose(kTax);

  EXPECT_EQ(headers(), (QStringList{"Tarih", "İşlem", "Matrah", "Vergi", "Genel Toplam"}));
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).report_transactions_table->horizontalHeader()->sectionResizeMode(0),
            QHeaderView::Interactive);
  QList<QStringList> rows = all_rows();
  std::sort(rows.begin(), rows.end());  // the manager's order is the table's
  // Sorted as text: by date first, then by source, so invoices precede sales within the same
  // minute. Amounts get a thousands comma, and two decimals only where there is a fraction: 90.5
  // becomes 90.50, 200 stays 200.
  const QList<QStringList> expected = {
      {"2025-03-01 00:00", "sales", "1,000", "200", "1,200"},
      {"2025-03-31 23:59", "invoices", "10", "1", "11"},
      {"2025-03-31 23:59", "sales", "500", "90.50", "590.50"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("Raporlanan Vergi"));
  // 200 + 90.5 + 1 from the three rows in the period.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("291.50"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("#D32F2F"));
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("İşlem Sayısı"));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("3"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card2),
            QStringLiteral("#285430"));  // no colour given: as it was
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("-"));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("-"));

  // A period without applications.
  set_period(QDate(2024, 1, 1), QDate(2024, 1, 31));
  manager()._filter_report();
  EXPECT_EQ(model().rowCount(), 0);
  EXPECT_EQ(headers().size(), 5);
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("0"));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("0"));
  EXPECT_FALSE(testsupport::part<ReportsWidgets>(*win).card3->isHidden());
}

TEST_F(ReportRunsTest, CashFlowListsThePeriodOldestFirstTotalledInTheDisplayCurrency) {
  open_with_movements();
  serve_rates(true);
  // The rates must be loaded before the report runs, or there is no price to turn the 100 USD into
  // lira.
  ASSERT_TRUE(testsupport::part<AppServices>(*win).currency_manager->_fetch_all_rates());
  // Only income gets a text among the types. A missing text shows up as its key or the stored
  // type, so the rows read Gelir beside Expense and the second card's title stays
  // filtered_expense_cost.
  testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("income"), QStringLiteral("Gelir"));
  testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("filtered_net"), QStringLiteral("Net"));
  set_period(QDate(2025, 3, 1), QDate(2025, 3, 31));
  choose(kCashFlow);  // its entry reads "cash_flow_report": the language file has no such text

  EXPECT_EQ(headers(), (QStringList{"date", "transaction_type", "amount", "description"}));
  const QList<QStringList> expected = {
      {"01.03.2025", "Gelir", "0 TRY", "Sıfır tahsilat"},
      {"01.03.2025", "Gelir", "100 USD", "Dolar satışı"},
      {"31.03.2025", "Expense", "1,000 TRY", "Kira"},
  };
  EXPECT_EQ(all_rows(), expected);
  // The colour sits on the amount: green for income, red for an expense, none on the date.
  EXPECT_EQ(foreground(1, 2), QColor(QStringLiteral("green")));
  EXPECT_EQ(foreground(2, 2), QColor(QStringLiteral("red")));
  EXPECT_FALSE(model().data(model().index(1, 0), Qt::ForegroundRole).isValid());

  // The dollars at the served buying price, 34.125.
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card1),
            QStringLiteral("filtered_income_sales (güncel kurla TRY)"));
  // 100 USD at 34.125 make 3,412.50 TRY, and the 0 TRY adds nothing. The title names the current
  // rate because a foreign amount was converted; the expense card, all in lira, has no such note.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("3,412.50 TRY"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("#388E3C"));
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("filtered_expense_cost"));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("1,000 TRY"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("#D32F2F"));
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("Net (güncel kurla TRY)"));
  // 3,412.50 less 1,000. One converted side is enough for the note in the net's title.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("2,412.50 TRY"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("#388E3C"));

  // The last day alone: a net below zero is red.
  set_period(QDate(2025, 3, 31), QDate(2025, 3, 31));
  manager()._filter_report();
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("Net"));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("-1,000 TRY"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("#D32F2F"));

  // A start after the end: nothing, zero cards, the net green.
  set_period(QDate(2025, 3, 31), QDate(2025, 3, 1));
  manager()._filter_report();
  EXPECT_EQ(model().rowCount(), 0);
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("0 TRY"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("#388E3C"));
}

TEST_F(ReportRunsTest, ExportCarriesTheCashFlowAsShown) {
  open_with_movements();
  serve_rates(true);
  ASSERT_TRUE(testsupport::part<AppServices>(*win).currency_manager->_fetch_all_rates());
  // These texts are for the card titles: income has none in this test, so the type column of the
  // export reads Income.
  testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("filtered_income_sales"), QStringLiteral("Gelir"));
  testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("filtered_expense_cost"), QStringLiteral("Gider"));
  testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("filtered_net"), QStringLiteral("Net"));
  testsupport::part<QMainWindow>(*win).show();
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(testsupport::part<ShellWidgets>(*win).tools_tab_widget);
  set_period(QDate(2025, 3, 1), QDate(2025, 3, 31));
  choose(kCashFlow);
  // isVisible() is true only when the card and its parents up to the window are shown, which is
  // why the window is shown and the tab switched first.
  ASSERT_TRUE(testsupport::part<ReportsWidgets>(*win).card1->isVisible());

  QTemporaryDir folder;
  const QString xlsx = folder.filePath(QStringLiteral("nakit.xlsx"));
  // The answer must be waiting before the export starts, because the export asks for a file name.
  prompts.answer(xlsx);
  manager()._export_report(QStringLiteral("excel"));
  // One header, three rows, a blank line and three summary lines make the 8 rows read back. A
  // summary joins the card's title and value in the second column and leaves the other two empty.
  const QList<QStringList> expected = {
      {"date", "transaction_type", "amount", "description"},
      {"01.03.2025", "Income", "0 TRY", "Sıfır tahsilat"},
      {"01.03.2025", "Income", "100 USD", "Dolar satışı"},
      {"31.03.2025", "Expense", "1,000 TRY", "Kira"},
      {"", "", "", ""},
      {"ÖZET 1", "Gelir (güncel kurla TRY): 3,412.50 TRY", "", ""},
      {"ÖZET 2", "Gider: 1,000 TRY", "", ""},
      {"ÖZET 3", "Net (güncel kurla TRY): 2,412.50 TRY", "", ""},
  };
  EXPECT_EQ(testsupport::xlsx_rows(xlsx, 8, 4), expected);
  EXPECT_EQ(prompts.calls().first().proposed, QStringLiteral("cash_flow_report_01-03-2025_31-03-2025.xlsx"));

  const QString pdf = folder.filePath(QStringLiteral("nakit.pdf"));
  prompts.answer(pdf);
  manager()._export_report(QStringLiteral("pdf"));
  const QString text = testsupport::pdf_text(pdf);
  // Each text is looked for on its own, so the test doesn't depend on how the page's text is
  // ordered when read back.
  for (const char* part : {"date", "transaction_type", "description", "Dolar satışı", "100 USD", "1,000 TRY", "Sıfır tahsilat",
                           "ÖZET 1", "3,412.50 TRY", "ÖZET 3", "2,412.50 TRY"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
  EXPECT_FALSE(text.contains(QStringLiteral("Kapalı hesap")));
}

// The tab on the smallest screen. With RIDODA_SCREENSHOT_DIR set (under a virtual X screen) the
// cash flow report is saved there as a picture.
TEST_F(ReportRunsTest, CashFlowTabFitsTheSmallestScreen) {
  open_with_movements();
  // Adds one movement a day for 29 days, an expense where the day divides by 3: day 3 gives an
  // expense of 376.5, day 4 an income of 502.
  for (int day = 2; day <= 30; ++day)
    add_transaction(cash_account_id(), QStringLiteral("2025-03-%1").arg(day, 2, 10, QChar('0')),
                    day % 3 ? "Income" : "Expense", QString::number(day * 125.5), "TRY",
                    QStringLiteral("Satış fişi %1").arg(day), QStringLiteral("2025-03-%1 12:00:00").arg(day, 2, 10, QChar('0')));
  testsupport::part<QMainWindow>(*win).resize(1024, 740);
  testsupport::part<QMainWindow>(*win).show();
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(testsupport::part<ShellWidgets>(*win).tools_tab_widget);
  set_period(QDate(2025, 3, 1), QDate(2025, 3, 31));
  choose(kCashFlow);
  QApplication::processEvents();
  const QSize minimum = testsupport::part<QMainWindow>(*win).minimumSizeHint().expandedTo(
      testsupport::part<QMainWindow>(*win).minimumSize());
  EXPECT_LE(minimum.width(), 1024);
  EXPECT_LE(minimum.height(), 740);
  // The 29 movements added here and the three of the shared set that fall in March and are not
  // deleted.
  EXPECT_EQ(model().rowCount(), 32);
  testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win), QStringLiteral("reports_cash_flow.png"));
}

}  // namespace
}  // namespace reporttest
