// The profit and loss report: rows and totals read by modules/reports on a worker behind the
// loading overlay, shown through the lazy table model, revenue, gross and net profit in the three
// cards.

#include "core/config.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/release_later.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/reports/profit_loss_report.h"
#include "modules/reports/standard_reports.h"
#include "modules/sales/sale_manager.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/reports_widgets.h"
#include "ui/context/app_services.h"

#include <QDateEdit>

#include <memory>

namespace reports {

// Member form of the free function of the same name without the underscore; the rule itself lives
// there.
bool ReportManager::_is_sale_linked_income_transaction(const core::db::FinancialTransaction& transaction,
                                                       const HistoryEventIndex& customer_history_by_id,
                                                       const QSet<QString>& filtered_sale_ids) const {
  return is_sale_linked_income_transaction(transaction, customer_history_by_id, filtered_sale_ids);
}

// Collects the dates, managers and rates first, lets the worker build one finished report from
// them, then fills the table and cards from that result.
void ReportManager::_generate_profit_loss_report() {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  // Without both date fields the run ends quietly, leaving the table untouched.
  if (!tab.report_start_date_entry || !tab.report_end_date_entry) return;
  const QDate first_day = tab.report_start_date_entry->date();
  const QDate last_day = tab.report_end_date_entry->date();

  // Sales are required, so their absence is an error. The ledger is handed on as a pointer and may
  // be null.
  if (!app.sale_manager) throw core::RidodaError(QStringLiteral("Satış kayıtlarına ulaşılamıyor."));
  sales::SaleManager& sales = *app.sale_manager;
  crm::CustomerHistoryManager* ledger = app.customer_history_manager;
  const std::vector<cash::FinancialTransactionManager*> accounts = _account_transaction_managers();
  // Taken once before the read, so the whole report is worked out with one set of rates even if
  // they change meanwhile.
  const DisplayRates rates = _display_rates();
  std::shared_ptr<const ProfitLossReport> report;
  // Capturing locals by reference works because run_work returns only when the work is over. Its
  // exceptions come out here, before the table is touched, so a failed read leaves the former rows
  // in place.
  run_work(QStringLiteral("Rapor hazırlanıyor..."), [&](const ReadProgress& progress) {
    report = std::make_shared<const ProfitLossReport>(
        read_profit_loss_report(sales, ledger, accounts, first_day, last_day, rates, progress));
  });
  // Freed off this thread once the next fill replaces them.
  report = core::released_later(std::move(report));
  ReportTableModel& model = _start_report_table(
      {QStringLiteral("Tarih"), QStringLiteral("Müşteri"), QStringLiteral("Satış Tutarı"), QStringLiteral("Maliyet"),
       QStringLiteral("Brüt Kâr"), QStringLiteral("Marj %")});
  // Sales whose date could not be read are missing from the report; their number goes to the log
  // only, so totals that seem low can be traced there.
  if (report->undated_sales > 0)
    qCWarning(lc_config).noquote() << QStringLiteral("Kâr/zarar raporu: tarihi okunamayan %1 satış rapora alınmadı.")
                                          .arg(report->undated_sales);

  const cash::CurrencyManager* currencies = currency_manager;
  // Cells are built on request, after this method has returned. The function therefore holds its
  // own share of the report, while the currency manager is a plain pointer that must live as long
  // as these rows are shown.
  model.set_rows(static_cast<int>(report->rows.size()), [report, currencies](int row, int column) -> ReportCell {
    const ProfitLossRow& r = report->rows[static_cast<size_t>(row)];
    switch (column) {
      case 0: return {r.sale_date};
      case 1: return {r.customer_full_name.isNull() ? QStringLiteral("") : r.customer_full_name};
      // The sale amount is written in the sale's own currency, whereas cost and gross profit are
      // plain numbers without one. The cards below total in the display currency.
      case 2: return {currencies->format_currency(QVariant::fromValue(r.sale_amount), r.currency)};
      case 3: return {core::format_number(QVariant::fromValue(r.cost))};
      case 4: return {core::format_number(QVariant::fromValue(r.gross_profit))};
      default: return {r.margin_text()};
    }
  });

  const core::SafeLangDict& lang = app.lang;
  // Worked out once, because the third card needs it both for its figure and for its colour.
  const MoneyTotal net = report->net_profit();
  _update_money_card(tab.card1, lang.get(QStringLiteral("total_revenue_profit_loss"), QStringLiteral("Total Revenue")),
                     report->total_revenue, QStringLiteral("#1976D2"));
  _update_money_card(tab.card2, lang.get(QStringLiteral("gross_profit_profit_loss"), QStringLiteral("Gross Profit")),
                     report->gross_profit(), QStringLiteral("#388E3C"));
  // The expenses have no card of their own and are put into the title: with the fallback text and
  // expenses reading "1.500" it becomes "NET PROFIT (Expenses: 1.500)".
  const QString net_title = core::fill_placeholders(
      lang.get(QStringLiteral("net_profit_expenses"), QStringLiteral("NET PROFIT (Expenses: {expenses})")),
      {{QStringLiteral("expenses"), report->total_expenses.text()}});
  // Red marks a loss; a total that is not negative is green.
  _update_money_card(tab.card3, net_title, net,
                     net.is_negative() ? QStringLiteral("#D32F2F") : QStringLiteral("#388E3C"));
}

}  // namespace reports
