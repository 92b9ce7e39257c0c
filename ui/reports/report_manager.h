#pragma once

// The reports tab's controller. It owns no widgets: it reaches the language table and the managers
// through `main_app`, the tab's widgets through `reports_widgets`, and keeps nothing between runs.
//
// Members by file: ui_builder_reports.cpp (the tab),
// report_manager.cpp (construction, period, dispatch, cards, slot guard, table),
// report_export.cpp (export), report_tax_cash_flow.cpp (tax and cash flow reports), and one file per
// later report: report_profit_loss.cpp, report_stock.cpp, report_statement.cpp, report_service.cpp,
// report_general.cpp, report_general_rows.cpp.

#include "core/backup/backup_service.h"
#include "modules/reports/general_report_rows.h"
#include "modules/reports/profit_loss_report.h"
#include "modules/reports/report_money.h"
#include "modules/reports/report_types.h"
#include "modules/reports/row_blocks.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppServices;
class QAbstractItemView;
class QFrame;
class QTableView;
class QWidget;
class WindowRequests;
struct ReportsWidgets;

namespace cash {
class CurrencyManager;
class FinancialTransactionManager;
}  // namespace cash

namespace reports {

namespace general {
struct AccountsPanelState;
class GeneralReportPages;
}  // namespace general

class ReportTableModel;
struct ViewContents;
struct ReportCell;

class ReportManager {
 public:
  ReportManager(AppServices& main_app, WindowRequests& requests, ReportsWidgets& reports_widgets);

  AppServices* main_app = nullptr;
  WindowRequests* requests = nullptr;
  ReportsWidgets& reports_widgets;
  cash::CurrencyManager* currency_manager = nullptr;
  // Runs `work` off the GUI thread behind the window's loading overlay, whose bar follows the
  // progress it reports; what `work` throws is thrown here. Every read of a report runs through it.
  void run_work(const QString& message,
                const std::function<void(const core::backup_service::BackupProgress&)>& work);

  // ---- the tab ----
  // Builds the reports tab, hands each widget a report reads to `reports_widgets` and binds the
  // controls to this controller. Every combo is filled before its signal is connected, so building
  // the page runs no report.
  QWidget* build_page();

  // ---- period ----
  void _report_today();
  void _report_this_month();
  void _report_this_year();
  // Both fields from today (the clock in use) minus the day offsets, then one run.
  void _set_report_date_range(int start_delta_days, int end_delta_days);
  // (first day 00:00, last day 00:00), or nothing for both when the fields cannot be read.
  std::pair<std::optional<QDateTime>, std::optional<QDateTime>> _get_report_date_range() const;

  // ---- dispatch: the one road to every report ----
  void _report_type_changed();
  void _filter_report();

  // Runs a user action of the tab: an error is logged and shown in the "Hata" box, never passed
  // on to Qt. The tab's widgets reach the controller only through it.
  void _run_action(const std::function<void()>& action);

  // ---- summary cards ----
  QFrame* create_summary_card() const;
  // Texts as given; the figure's colour changes only with a non-empty colour.
  void _update_card(QFrame* card, const QString& title, const QString& value,
                    const std::optional<QString>& color = std::nullopt);
  void _hide_cards();

  // ---- the standard reports' table ----
  // The model of `report_transactions_table`; raises when the tab has no such table.
  ReportTableModel& _report_table_model() const;
  // Row count 0, these titles, every column stretched.
  ReportTableModel& _start_report_table(const QStringList& headers) const;

  // ---- standard reports ----
  void _generate_tax_report();
  void _generate_cash_flow_report();
  void _generate_profit_loss_report();
  // Whether an income of the period is already counted through a sale (the sale's own event is a
  // point-of-sale sale, or it points to one of the period's sales).
  bool _is_sale_linked_income_transaction(const core::db::FinancialTransaction& transaction,
                                          const HistoryEventIndex& customer_history_by_id,
                                          const QSet<QString>& filtered_sale_ids) const;
  // `stock_type`: "Product", "Ziynet" or "Scrap".
  void _generate_stock_report(const QString& stock_type);
  void _generate_customer_statement_report();
  void _generate_service_report();

  // ---- general report ----
  // The general report's name in the active language ("Genel Rapor" by default).
  QString _general_report_name() const;
  // Whether `report_type` (or, when empty or absent, the report list's current text) names the
  // general report.
  bool _is_general_report(const std::optional<QString>& report_type = std::nullopt) const;
  // Shows the general report's dashboard and hides the standard results and the cards, or back.
  void _set_report_display_mode(bool is_general);
  // The dashboard's depot list (the accessible depots, the show-all text only when there is none)
  // and person list (show-all, then the persons), earlier choices kept; runs no panel.
  void _refresh_general_report_filter_sources();
  // Rows of the period into `_general_report_rows` and the activity table, then both panels.
  void _generate_general_report();
  // Puts the name (trimmed) in the accounts panel's person field and runs the panel for it.
  void _focus_general_report_customer(const std::optional<QString>& person_name);
  // The barcode list dialog under `title` ("Barkodlar" when empty), modal.
  void _show_general_report_barcodes(const QString& title, const QStringList& barcode_entries);
  // Focuses the person, then shows the detail in a "Cari Kalan" box unless it is empty.
  void _show_general_report_remaining_detail(const QString& person_name, const QString& detail_text);
  // The customer ledger up to the period's last day: running balances per person, the period's
  // lines newest first, the debtor and creditor totals.
  void _update_general_report_accounts_panel();
  // The panel's table and totals from a state read and its lines (read by id a block at a time,
  // the first block already held); `one_person` drops the person column.
  void _show_general_report_accounts_panel(std::shared_ptr<const general::AccountsPanelState> state,
                                           std::shared_ptr<const RowBlocks<core::db::CustomerHistoryEvent>> lines,
                                           bool one_person);
  // The person the panel is chosen for; none for the whole list.
  std::optional<QString> _general_report_panel_person() const;
  // What the chosen depot (else the first accessible one) holds, valued at cost.
  void _update_general_report_depot_panel();
  // The rows of the period from the window's records (report_general_rows.cpp), as keys whose rows
  // are built when shown; the row rules themselves are reports::general's. Errors of the managers
  // pass to the caller. `ledger_pages`, when given, gets each page of the period's ledger lines
  // after the rows took theirs, in (date, entry order) order.
  std::shared_ptr<const general::GeneralReportPages> _collect_general_report_rows(
      const QDateTime& start_dt, const QDateTime& end_dt,
      const std::function<void(std::vector<core::db::CustomerHistoryEvent>)>& ledger_pages = {}) const;
  // The customer screen's title and consideration texts for event rows, when the window has it.
  general::EventTextRules _general_event_text_rules() const;
  // The window's language table as the row builders read it.
  general::LangLookup _general_lang() const;

  // ---- export ----
  // Copies the shown report (type, period, table, visible summary cards) into a PDF ("pdf") or a
  // workbook ("excel") at a path the user picks.
  void _export_report(const QString& export_type);
  // The general report's activity as its export writes it: every row built again from its record
  // on a worker; a failing read raises.
  ViewContents _general_report_contents(const QAbstractItemView& table);

 private:
  // Cell `column` of the activity table for `row`; links and buttons keep the row's values.
  ReportCell _general_report_cell(const general::GeneralReportRow& row, int column);
  // The model of one of the general report's tables; raises when the tab has no such table.
  static ReportTableModel& _general_model(QTableView* view, const char* name);

  // The display currency and the rates as the currency manager holds them now: the money reports
  // total in one currency without going to the network.
  DisplayRates _display_rates() const;
  // A card with a money total in the display currency; its title adds "(güncel kurla TRY)" when
  // the total holds rows converted at the live rate.
  void _update_money_card(QFrame* card, const QString& title, const MoneyTotal& total, const QString& color);
  // The transaction managers of every cash account, then of every card account.
  std::vector<cash::FinancialTransactionManager*> _account_transaction_managers() const;
  // The stock reports' depot list again from the depot manager, the chosen depot kept while it
  // exists; its signals stay blocked meanwhile, so the refill starts no run.
  void _refill_report_depot_combo();
};

}  // namespace reports
