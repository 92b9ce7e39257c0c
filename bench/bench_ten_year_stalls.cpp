// The window's longest stalls in a ten-year shop (ten_year_shop.h: movements, ledger lines,
// customers and stock rows), with RIDODA_BENCH_DEBTS debts (full size 50,000; nine in ten settled,
// due dates over ten years up to a week from today) and one customer with
// RIDODA_BENCH_STATEMENT_LINES ledger lines (full size 10,000, every other one a gold sale with
// its counter-value record): the start-up reminders from their call until their box is answered,
// and that customer's statement chosen on the accounts page until its rows, read by a worker, are
// in and painted, then scrolled to its last line. Each step runs from the event loop; the widest
// gap between two turns of the loop is its longest stall. The server writes the load out before
// anything is measured (RIDODA_BENCH_BUSY_SERVER skips that).

#include "bench_size.h"
#include "counter_shop.h"
#include "event_loop_run.h"
#include "stall_sampler.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ten_year_shop.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/window/main_window.h"
#include "ui/window/runtime_services.h"
#include "ui/window/startup_reminders_worker.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QScrollBar>
#include <QTableView>

#include <cstdio>
#include <vector>

namespace {

using namespace benchshop;

const int kDebts = size_from_env("RIDODA_BENCH_DEBTS", 2000);
const int kStatementLines = size_from_env("RIDODA_BENCH_STATEMENT_LINES", 500);
const QString kStatementPerson = QStringLiteral("Zeynep Ekstre");
// How long the loop keeps turning after a step, for the paints it asked for.
constexpr qint64 kPaintsNs = 200'000'000;

void seed_debts_and_statement(RawSession& raw) {
  const QByteArray profile = quoted(kProfile);
  // Due dates from ten years ago up to a week from today: about one in 450 falls in the coming week.
  bulk_insert(raw,
              "INSERT INTO debt_records (id, profile_id, person_full_name, record_type, transaction_date, "
              "debt_category, currency, total_amount_base, paid_amount_base, product_name, product_quantity, "
              "paid_quantity, due_date, is_paid) VALUES ",
              kDebts, [&](int i) {
                const bool cash = i % 3 != 0;
                const QByteArray day = QByteArray::number(i % 3650);
                return "('" + id_of('d', i) + "'," + profile + ",'Müşteri " + QByteArray::number(1 + i % 1000) +
                       "','" + (i % 2 == 0 ? "Receivable" : "Payable") + "',CURDATE() - INTERVAL " + day +
                       " DAY,'" + (cash ? "Cash" : "Product") + "','TRY'," + (cash ? "1500.00" : "0") + "," +
                       (cash ? "250.00" : "0") + "," + (cash ? "NULL" : "'22 Ayar Bilezik'") + "," +
                       (cash ? "0" : "3") + "," + (cash ? "0" : "1") + ",CURDATE() + INTERVAL 7 DAY - INTERVAL " +
                       day + " DAY," + (i % 10 == 0 ? "0" : "1") + ")";
              });
  raw.run("INSERT INTO persons (id, profile_id, full_name) VALUES ('" + id_of('p', 0) + "'," + profile + "," +
          quoted(kStatementPerson) + ")");
  bulk_insert(raw,
              "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
              "description, debt_original, credit_original, currency, transaction_amount) VALUES ",
              kStatementLines, [&](int i) {
                const bool gold = i % 2 == 0;
                const QByteArray amount = QByteArray::number(100 + i % 900);
                const QByteArray description =
                    gold ? R"('{"mode": "ProductPaidOut", "main_product": "22", "main_qty": 1, "main_total_gram": 4.5, )"
                           R"("exchange_items": [{"type": "TRY", "amount": )" + amount + "}]}'"
                         : "'Elden ödeme " + QByteArray::number(i) + "'";
                return "('" + id_of('e', i) + "'," + profile + "," + quoted(kStatementPerson) +
                       ",TIMESTAMP('2016-01-01') + INTERVAL " + QByteArray::number(i * 313) + " MINUTE,'" +
                       (gold ? "Altın" : "Nakit") + "'," + description + "," + (gold ? amount : "0") + "," +
                       (gold ? "0" : amount) + ",'TRY'," + amount + ")";
              });
  raw.run("ANALYZE TABLE debt_records, persons, customer_history_events");
}

struct Line {
  QString what;
  double ms;
  QString goal;
};
std::vector<Line> table;

double ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

void reminders(ZivazezEdovaRaz& window) {
  // Answered by the benchmark's scripted prompts as the box shows. The worker is let go as its
  // answer is shown, so once it is gone the box has been.
  const LoopRun run = run_from_event_loop([&window] { window._show_startup_reminders(); },
                                          [&window](qint64, qint64) {
                                            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                                            return window.findChildren<StartupRemindersWorker*>().isEmpty();
                                          });
  table.push_back({QStringLiteral("start-up reminders: longest stall"), ms(run.longest_stall_ns), "<= 100"});
  table.push_back({QStringLiteral("start-up reminders: the call on the window's thread"), ms(run.step_ns), ""});
  table.push_back({QStringLiteral("start-up reminders: until the box"), ms(run.finished_ns), ""});
  StallSampler::instance().report("start-up reminders");
}

void statement(ZivazezEdovaRaz& window) {
  CustomersWidgets& widgets = testsupport::part<CustomersWidgets>(window);
  show_page(widgets.acc_search_combo);
  crm::CRMManager& controller = testsupport::part<crm::CRMManager>(window);
  // The rows come from a worker: the loop turns on until they are in and painted.
  qint64 filled_ns = -1;
  const LoopRun open = run_from_event_loop(
      [&controller, &widgets] {
        widgets.acc_search_combo->setEditText(kStatementPerson);
        controller._update_excel_account_view();
      },
      [&controller, &filled_ns](qint64 now, qint64) {
        if (filled_ns < 0 && !controller.statement_read_pending()) filled_ns = now;
        return filled_ns >= 0 && now >= filled_ns + kPaintsNs;
      });
  if (widgets.excel_table->model()->rowCount() != kStatementLines)
    throw std::runtime_error("the statement does not list the customer's lines");
  table.push_back({QStringLiteral("statement of %1 lines opened: longest stall").arg(kStatementLines),
                   ms(open.longest_stall_ns), "<= 100"});
  table.push_back({QStringLiteral("statement opened: the call on the window's thread"), ms(open.step_ns), ""});
  table.push_back({QStringLiteral("statement opened: until its rows are in"), ms(filled_ns), ""});
  StallSampler::instance().report("statement opened");
  const LoopRun scrolled = run_from_event_loop([&widgets] { widgets.excel_table->scrollToBottom(); },
                                               [](qint64 now, qint64 step_end) { return now >= step_end + kPaintsNs; });
  QScrollBar* bar = widgets.excel_table->verticalScrollBar();
  if (bar->value() != bar->maximum()) throw std::runtime_error("the statement did not scroll to its end");
  table.push_back({QStringLiteral("statement scrolled to its end: longest stall"), ms(scrolled.longest_stall_ns),
                   "<= 100"});
  StallSampler::instance().report("statement scrolled");
}

}  // namespace

int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  set_window_runtime_services_enabled(false);
  int rc = 0;
  try {
    paint_program_splash();
    set_up_shop(0, 1);
    seed_ten_years_at_rest(seed_debts_and_statement);
    StallWatch watch;
    testsupport::OwnedWindow window = open_window(QStringLiteral("Bench"), watch);
    testsupport::part<QMainWindow>(*window).resize(1024, 768);
    settle();
    reminders(*window);
    statement(*window);
    std::printf("\n%-60s %10s %10s\n", "what", "ms", "goal");
    for (const Line& line : table)
      std::printf("%-60s %10.1f %10s\n", line.what.toUtf8().constData(), line.ms, line.goal.toUtf8().constData());
    std::printf("(%d movements, %d ledger lines, %d customers, %d stock rows, %d debts)\n", kMovements, kHistory,
                kCustomers, kStock, kDebts);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_ten_year_stalls: %s\n", e.what());
    rc = 1;
  }
  tear_down_shop();
  testsupport::finish();
  return rc;
}
