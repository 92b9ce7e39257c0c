// A counter sale with a trade-in, through the real window with its sync worker running: what it
// writes, what the reports show, what reaches the cloud, and a failing step that writes nothing.

#include "acceptance_window.h"
#include "scrap_sale.h"

#include "core/database/db_adapters.h"
#include "support/shown_texts.h"
#include "support/statement_filled.h"
#include "support/window_parts.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/reports_widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using acceptance::kWaitLimitMs;

// The tables counted before and after a sale. The sync queue is among them so that a refused sale
// can be shown to leave no queued event behind.
const QStringList kWrittenTables = {"stock_items",  "barcode_history", "stock_movements",  "financial_transactions",
                                    "customer_history_events", "sales", "tax_applications", "local_sync_queue"};

// A subquery in brackets, pasted into the conditions below so that they need not know the depot's
// id.
const QString kMerkezId = QStringLiteral("(SELECT id FROM depots WHERE name = 'Merkez')");

class CounterSale : public acceptance::AcceptanceWindow {
 protected:
  sales::Cart& cart() { return sale.cart(); }
  void fill_cart() { ASSERT_NO_FATAL_FAILURE(sale.fill()); }
  bool complete() { return sale.complete(); }
  QMap<QString, qint64> counts() {
    QMap<QString, qint64> out;
    for (const QString& table : kWrittenTables) out.insert(table, count(table));
    return out;
  }
  // The query must name its result v and return a row. A SUM without GROUP BY gives exactly one,
  // which the plain dereference relies on.
  double sum(const QString& sql) { return db().fetch_one(sql)->value("v").toDouble(); }

  // Every cell of the report table the reports tab shows for `type` over today.
  QStringList report_cells(int type) {
    // The range runs from yesterday to tomorrow, so today's rows lie well inside both limits.
    testsupport::part<ReportsWidgets>(*win).report_start_date_entry->setDate(QDate::currentDate().addDays(-1));
    testsupport::part<ReportsWidgets>(*win).report_end_date_entry->setDate(QDate::currentDate().addDays(1));
    testsupport::part<ReportsWidgets>(*win).report_type_combo->setCurrentIndex(type);
    // The dates and the type must be set before the filter runs, and pending events are processed
    // before the model is read.
    testsupport::part<reports::ReportManager>(*win)._filter_report();
    QCoreApplication::processEvents();
    return table_cells(testsupport::part<reports::ReportManager>(*win)._report_table_model());
  }
  static QStringList table_cells(const QAbstractItemModel& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
      for (int c = 0; c < model.columnCount(); ++c) out << model.data(model.index(r, c)).toString();
    return out;
  }

  acceptance::ScrapSale sale{win};
  // This refers into "sale", which must therefore stay declared above it: members are initialised
  // in the order of declaration.
  countertest::ModalDriver& modals = sale.modals;
};

// The sale totals 31250. With 20000 in cash and 5250 on credit, 6000 is left for the old gold, of
// which 4 enter stock. The test follows that sale through the tables, the screens and the cloud.
TEST_F(CounterSale, ScrapSaleWithTradeInCashAndCredit) {
  // The opening rows must be gone from the queue before the cloud's events are counted, or they
  // would be taken for events of the sale.
  ASSERT_TRUE(queue_drained()) << "the shop's opening rows reach the cloud first";
  const qint64 cloud_before = static_cast<qint64>(cloud().sync_events().size());
  const QMap<QString, qint64> before = counts();
  fill_cart();
  ASSERT_TRUE(complete());
  EXPECT_EQ(modals.seen, QStringList{"PaymentDialog"});
  EXPECT_EQ(modals.payment_totals, QList<double>{31250.0});
  EXPECT_TRUE(prompts->calls().isEmpty()) << prompts->calls().last().text.toStdString();
  EXPECT_TRUE(cart().empty());
  EXPECT_EQ(testsupport::shown_texts(*win).last(),
            QStringLiteral("İşlem tamamlandı: 22 Ayar Hurda..."));

  EXPECT_DOUBLE_EQ(sum("SELECT SUM(quantity) AS v FROM stock_items WHERE item_type_name = '22 Ayar Hurda' "
                       "AND is_deleted = 0 AND depot_id = " + kMerkezId),
                   7.5);
  EXPECT_EQ(count("stock_items WHERE item_type_name = '14 Ayar Hurda' AND quantity = 4 AND depot_id = " + kMerkezId), 1);
  EXPECT_EQ(count("financial_transactions WHERE transaction_type = 'Income' AND amount = 20000 AND currency = 'TRY' "
                  "AND account_id = (SELECT id FROM financial_accounts WHERE name = 'Ana Kasa')"),
            1);
  EXPECT_EQ(count("financial_transactions"), before["financial_transactions"] + 1);
  EXPECT_EQ(count("customer_history_events WHERE person_full_name = 'Ayşe Kaya' AND debt_original = 5250"), 1);
  EXPECT_EQ(count("customer_history_events"), before["customer_history_events"] + 1);
  EXPECT_EQ(count("sales WHERE total_amount = 31250"), 1);
  EXPECT_EQ(count("sales"), before["sales"] + 1);
  EXPECT_EQ(count("tax_applications"), before["tax_applications"] + 1);

  // The statement, the cash flow report and the general report show it.
  testsupport::part<CustomersWidgets>(*win).acc_search_combo->setEditText(QStringLiteral("Ayşe Kaya"));
  // The statement is filled after this call returns, so its table is read only once
  // wait_for_statement() reports it ready.
  testsupport::part<crm::CRMManager>(*win)._update_excel_account_view();
  ASSERT_TRUE(testsupport::wait_for_statement(testsupport::part<crm::CRMManager>(*win)));
  const QAbstractItemModel* statement_rows = testsupport::part<CustomersWidgets>(*win).excel_table->model();
  ASSERT_GE(statement_rows->rowCount(), 1);
  QStringList statement;
  for (int c = 0; c < statement_rows->columnCount(); ++c) statement << statement_rows->index(0, c).data().toString();
  EXPECT_TRUE(statement.join(' ').contains(QStringLiteral("22 Ayar Hurda"))) << statement.join('|').toStdString();
  const QStringList cash_flow = report_cells(2);
  EXPECT_TRUE(cash_flow.join('|').contains(QStringLiteral("20,000"))) << cash_flow.join('|').toStdString();
  // The returned cells are not used. The call builds the general report, whose transactions are
  // read from their own table below.
  report_cells(3);
  ASSERT_TRUE(testsupport::part<ReportsWidgets>(*win).general_report_transactions_table);
  const QStringList general =
      table_cells(*testsupport::part<ReportsWidgets>(*win).general_report_transactions_table->model());
  EXPECT_TRUE(general.join('|').contains(QStringLiteral("Ayşe Kaya"))) << general.join('|').toStdString();

  // One change event per written row (each new row, and the sold scrap row's update), and they
  // all reach the cloud.
  QMap<QString, qint64> expected;
  // Each table that grew should send as many ADD events as it gained rows. The queue itself is
  // left out because it carries the events.
  for (const QString& table : kWrittenTables)
    if (table != QLatin1String("local_sync_queue") && count(table) > before[table])
      expected.insert(table + QStringLiteral(" ADD"), count(table) - before[table]);
  expected.insert(QStringLiteral("stock_items UPDATE"), 1);
  ASSERT_TRUE(queue_drained());
  QMap<QString, qint64> pushed;
  const nlohmann::ordered_json events = cloud().sync_events();
  // Skips the events the cloud held before the sale and counts the rest by table and action.
  for (std::size_t i = static_cast<std::size_t>(cloud_before); i < events.size(); ++i)
    pushed[QString::fromStdString(events[i]["table_name"].get<std::string>() + " " +
                                  events[i]["action_type"].get<std::string>())] += 1;
  // The maps must match exactly, so a missing, an extra and a repeated event are all caught.
  EXPECT_EQ(pushed, expected);
}

TEST_F(CounterSale, AFailingTaxRowWritesNothingAndKeepsTheCart) {
  ASSERT_TRUE(queue_drained());
  // The trigger makes the server refuse the tax row, so the failure comes from inside the posting.
  // The queue is drained first because the running sync worker could otherwise change its count
  // between the two readings.
  db().execute_non_query(QStringLiteral(
      "CREATE TRIGGER refuse_tax BEFORE INSERT ON tax_applications FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
  const QMap<QString, qint64> before = counts();
  fill_cart();
  // True here only means that the attempt has ended; the refusal shows in the prompt and in the
  // unchanged counts.
  ASSERT_TRUE(complete());
  db().execute_non_query(QStringLiteral("DROP TRIGGER refuse_tax"));
  EXPECT_EQ(counts(), before);
  ASSERT_FALSE(prompts->calls().isEmpty());
  EXPECT_TRUE(prompts->calls().last().text.startsWith(QStringLiteral("İşlem kaydedilemedi:")))
      << prompts->calls().last().text.toStdString();
  // The cart still holds its one line, so the sale can be tried again.
  EXPECT_EQ(cart().size(), 1u);
}

}  // namespace
