// Gathers the general report's sources from the window's managers and hands them to the row rules.

#include "ui/reports/report_manager.h"
#include "ui/reports/reports_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include "modules/cash/account_managers.h"
#include "modules/reports/general_report_pages.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/ledger_period_pages.h"
#include "modules/crm/statement/statement_texts.h"
#include "modules/sales/sale_manager.h"
#include "modules/stock/stock_movement_manager.h"

#include <algorithm>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

namespace reports {

general::EventTextRules ReportManager::_general_event_text_rules() const {
  general::EventTextRules rules;
  const AppServices* app = main_app;
  rules.display_event_type = [app](const core::db::CustomerHistoryEvent& event) {
    return crm::_get_display_event_type(app->lang, event);
  };
  rules.bedelli_desc = [](const core::db::CustomerHistoryEvent& event) { return crm::_build_bedelli_desc(event); };
  return rules;
}

general::LangLookup ReportManager::_general_lang() const {
  const AppServices* app = main_app;
  return [app](const QString& key, const QString& fallback) { return app->lang.get(key, fallback); };
}

std::shared_ptr<const general::GeneralReportPages> ReportManager::_collect_general_report_rows(
    const QDateTime& start_dt, const QDateTime& end_dt,
    const std::function<void(std::vector<core::db::CustomerHistoryEvent>)>& ledger_pages) const {
  AppServices& app = *main_app;
  // The dated sources are read for the period only; the row rules then apply the exact limits.
  const QDateTime last_second(end_dt.date(), QTime(23, 59, 59));
  general::GeneralRowRules rules{{}, _general_lang(), _general_event_text_rules()};
  if (app.cash_account_manager)
    for (const auto& account : app.cash_account_manager->get_all()) rules.account_names.insert(account.id, account.name);
  if (app.card_account_manager)
    for (const auto& account : app.card_account_manager->get_all()) rules.account_names.insert(account.id, account.name);
  general::GeneralRowCollector collector(start_dt, end_dt);
  sales::SaleManager* sales = app.sale_manager;
  if (sales) collector.add_sales(sales->get_all_in_period(start_dt, last_second));
  const std::vector<cash::FinancialTransactionManager*> accounts = _account_transaction_managers();
  stock::StockMovementManager* movements = app.stock_movement_manager;
  const QStringList depots = movements ? app._get_accessible_depots() : QStringList();
  // The money and stock movements are read on a thread of their own while the ledger is; the
  // collector takes one source's records at a time.
  std::mutex collector_lock;
  std::future<void> others = std::async(std::launch::async, [&] {
    // A month of movements at a time: one read of a year holds all of its cells at once.
    for (QDate from = start_dt.date(); from <= end_dt.date(); from = from.addMonths(1)) {
      const QDate to = std::min(from.addMonths(1).addDays(-1), end_dt.date());
      for (cash::FinancialTransactionManager* manager : accounts) {
        const std::vector<core::db::FinancialTransaction> links = manager->get_period_links(from, to);
        const std::lock_guard lock(collector_lock);
        collector.add_transactions(links);
      }
    }
    if (!movements) return;
    const std::vector<core::db::StockMovement> moved = movements->get_all_in_period(start_dt, last_second);
    const std::lock_guard lock(collector_lock);
    collector.add_stock_movements(moved, depots);
  });
  crm::CustomerHistoryManager* ledger = app.customer_history_manager;
  if (ledger) {
    // A page at a time along the date index: one read of the period would walk the profile's
    // whole ledger. Pages of whole records stay small.
    crm::for_each_period_page(*ledger, start_dt, last_second, 2000, [&](crm::CustomerHistoryManager::LedgerPage page) {
      {
        const std::lock_guard lock(collector_lock);
        collector.add_events(page.lines);
      }
      // The accounts panel that takes the pages may still be reading the years before them.
      if (ledger_pages) ledger_pages(std::move(page.lines));
    });
  }
  others.get();

  general::GeneralRecordReader reader;
  if (ledger) reader.events = [ledger](const QStringList& ids) { return ledger->get_by_ids(ids); };
  reader.transactions = [accounts](const QStringList& ids) {
    // A movement is its account's; each account's manager is asked for what is still missing.
    std::vector<core::db::FinancialTransaction> found;
    QStringList missing = ids;
    for (cash::FinancialTransactionManager* manager : accounts) {
      if (missing.isEmpty()) break;
      for (core::db::FinancialTransaction& transaction : manager->get_by_ids(missing)) {
        missing.removeAll(transaction.id);
        found.push_back(std::move(transaction));
      }
    }
    return found;
  };
  if (movements) reader.stock_movements = [movements](const QStringList& ids) { return movements->get_by_ids(ids); };
  if (sales) reader.sales = [sales](const QStringList& ids) { return sales->get_by_ids(ids); };
  return std::make_shared<const general::GeneralReportPages>(collector.finish(), std::move(reader), std::move(rules));
}

}  // namespace reports
