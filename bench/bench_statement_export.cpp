// Exporting a customer statement of 20,000 lines from the accounts page, to PDF and to a workbook,
// each as a ratio to the report writer's generate_report on the same headers, rows and summary in
// the same run: what the export adds (reading the table and the labels) over the file itself.

#include "bench_database.h"
#include "bench_size.h"
#include "core/ids.h"
#include "export_comparison.h"
#include "modules/crm/statement/statement_export.h"
#include "support/statement_filled.h"
#include "support/window_parts.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/reports/action_cell_delegate.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Seeds one customer with an alternating ledger, opens the program's window and waits until the
// statement table holds a row for each ledger line. Each benchmark then copies the headers, cells
// and labels the page shows into a report input and passes it to the comparison together with a
// callback that starts the page's own export. Both formats share this one window through the
// global shop, so seed must finish before either runs and teardown must come after both.
const int kEvents = bench_size(20000, 400);
const QString kPerson = QStringLiteral("Ayşe Yılmaz");

// The folder belongs to the derived part, so it is removed with its files before the base class
// takes down the window and database.
struct Shop : benchshop::WindowShop {
  Shop() : WindowShop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000048")) {}
  QTemporaryDir folder;
};

// Made by seed and freed by teardown; the benchmarks use it without a null check.
Shop* shop = nullptr;

void seed() {
  shop = new Shop;
  core::BaseDBAdapter& db = shop->open_database();
  const QString profile = shop->profile_id;
  db.execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name, phone_number) VALUES "
                                      "(%s, %s, %s, %s)"),
                       {core::new_uuid(), profile, kPerson, QStringLiteral("0532 111 22 33")});
  // Plain cash lines and description records with counter-values (a "Detay" button) alternate.
  benchshop::insert_rows(
      db,
      QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
                     "description, currency, debt_original, credit_original, transaction_amount) VALUES "),
      QStringLiteral("(%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)"), kEvents, [&](int i) {
        // Even lines are JSON records with zero debt and credit and their value in
        // transaction_amount; odd ones are cash lines with both sides filled. For i = 3 the row is
        // dated 2018-04-04 03:03:00, in USD, with a debt of 53 and a credit of 10.
        const bool record = i % 2 == 0;
        // Days stop at 28, so that each month has them, and the parts are padded to two digits to
        // give a well-formed timestamp.
        const QString date = QStringLiteral("20%1-%2-%3 %4:%5:00")
                                 .arg(15 + i % 10)
                                 .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                 .arg(i % 24, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'));
        const QString description =
            record ? QStringLiteral(R"({"main_desc": "1 Bilezik", "mode": "ProductPaidOut", "main_product": "Bilezik", )"
                                    R"("main_qty": 1, "exchange_items": [{"type": "TRY", "amount": %1}]})")
                         .arg(100 + i % 900)
                   : QStringLiteral("Elden ödeme %1").arg(i);
        return core::Params{core::new_uuid(),
                            profile,
                            kPerson,
                            date,
                            record ? QStringLiteral("Altın Satış") : QStringLiteral("Nakit"),
                            description,
                            i % 3 == 0 ? QStringLiteral("USD") : QStringLiteral("TRY"),
                            record ? 0.0 : 50.0 + i % 100,
                            record ? 0.0 : 10.0,
                            record ? 100.0 + i % 900 : 50.0 + i % 100};
      });
  // Opened after the inserts, so the statement is read from a complete ledger.
  shop->open_window();
  ZivazezEdovaRaz& w = *shop->window;
  testsupport::part<CustomersWidgets>(w).acc_search_combo->setEditText(kPerson);
  testsupport::part<crm::CRMManager>(w)._update_excel_account_view();
  // The fill may still be running when the update call returns, so the wait comes first and the
  // row count is checked after it. A short table throws here, before a benchmark could export
  // fewer lines than its name promises.
  if (!testsupport::wait_for_statement(testsupport::part<crm::CRMManager>(w), 600000) ||
      testsupport::part<CustomersWidgets>(w).excel_table->model()->rowCount() != kEvents)
    throw std::runtime_error("statement rows missing");
}

void teardown() {
  delete shop;
  shop = nullptr;
}

// The page's export and the writer alone on what the page shows.
void compare(benchmark::State& state, bool pdf) {
  ZivazezEdovaRaz& w = *shop->window;
  benchshop::ExportInput input;
  input.title = crm::statement_export_title(kPerson);
  // The input is taken from the table's model and not from the database, so the writer alone gets
  // the same texts, in the same order, as the page displays.
  const QAbstractItemModel& shown = *testsupport::part<CustomersWidgets>(w).excel_table->model();
  for (int c = 0; c < shown.columnCount(); ++c) input.headers << shown.headerData(c, Qt::Horizontal).toString();
  // A "Detay" button's cell holds no text of its own.
  for (int r = 0; r < shown.rowCount(); ++r) {
    // An action cell becomes an empty string and is not left out, which keeps the later cells of
    // the row under their own headers.
    reports::ReportRow cells;
    for (int c = 0; c < shown.columnCount(); ++c)
      cells << (reports::is_action_cell(shown.index(r, c)) ? QString() : shown.index(r, c).data().toString());
    input.rows << cells;
  }
  // Only the PDF summary gets a date and time; the workbook's is built with nullopt.
  input.summary = crm::statement_export_summary(kPerson, testsupport::part<CustomersWidgets>(w).lbl_telefon->text(),
                                                testsupport::part<CustomersWidgets>(w).lbl_borclu_val->text(),
                                                testsupport::part<CustomersWidgets>(w).lbl_alacakli_val->text(),
                                                pdf ? std::optional(QDateTime::currentDateTime()) : std::nullopt);
  // The input is finished before this call, so the callback holds nothing but the page's export,
  // which has to read the table and labels again for itself.
  benchshop::compare_export(state, w, shop->folder, pdf, input, [&w, pdf] {
    pdf ? testsupport::part<crm::CRMManager>(w)._export_account_pdf()
        : testsupport::part<crm::CRMManager>(w)._export_account_excel();
  });
}

void BM_StatementExportPdf(benchmark::State& state) { compare(state, true); }
void BM_StatementExportExcel(benchmark::State& state) { compare(state, false); }

// The iteration counts are fixed, and with manual time the figures are those the comparison sets
// on the state.
BENCHMARK(BM_StatementExportPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StatementExportExcel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Runs before QApplication is built, because Qt reads its platform settings from the environment
  // at that point.
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
