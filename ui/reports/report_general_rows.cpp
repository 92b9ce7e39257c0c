// Gathers the general report's sources from the window's managers and hands them to the row rules.

#include "ui/customers/crm_manager.h"
#include "ui/reports/report_manager.h"
#include "ui/window/main_window.h"

#include "modules/cash/account_managers.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/sales/sale_manager.h"
#include "modules/stock/stock_movement_manager.h"

namespace reports {

general::EventTextRules ReportManager::_general_event_text_rules() const {
  general::EventTextRules rules;
  const crm::CRMManager* crm = main_app->crm_manager.get();
  if (!crm) return rules;
  rules.display_event_type = [crm](const core::db::CustomerHistoryEvent& event) {
    return crm->_get_display_event_type(event);
  };
  rules.bedelli_desc = [crm](const core::db::CustomerHistoryEvent& event) { return crm->_build_bedelli_desc(event); };
  return rules;
}

general::LangLookup ReportManager::_general_lang() const {
  const ZivazezEdovaRaz* app = main_app;
  return [app](const QString& key, const QString& fallback) { return app->lang.get(key, fallback); };
}

std::vector<general::GeneralReportRow> ReportManager::_collect_general_report_rows(
    const QDateTime& start_dt, const QDateTime& end_dt, std::vector<core::db::CustomerHistoryEvent>* period_lines) const {
  ZivazezEdovaRaz& app = *main_app;
  // The dated sources are read for the period only; the row rules then apply the exact limits.
  const QDateTime last_second(end_dt.date(), QTime(23, 59, 59));
  general::GeneralReportSources sources;
  if (app.cash_account_manager)
    for (const auto& account : app.cash_account_manager->get_all()) sources.account_names.insert(account.id, account.name);
  if (app.card_account_manager)
    for (const auto& account : app.card_account_manager->get_all()) sources.account_names.insert(account.id, account.name);
  if (crm::CustomerHistoryManager* ledger = app.customer_history_manager) {
    // A page at a time along the date index: one read of the period would walk the profile's
    // whole ledger.
    std::optional<crm::CustomerHistoryManager::PageKey> after;
    for (;;) {
      crm::CustomerHistoryManager::LedgerPage page = ledger->get_period_page(start_dt, last_second, after, 5000);
      std::move(page.lines.begin(), page.lines.end(), std::back_inserter(sources.events));
      if (!page.next) break;
      after = std::move(page.next);
    }
  }
  for (cash::FinancialTransactionManager* manager : _account_transaction_managers()) {
    auto transactions = manager->get_filtered_transactions(start_dt.date(), end_dt.date());
    std::move(transactions.begin(), transactions.end(), std::back_inserter(sources.transactions));
  }
  sources.accessible_depots = app._get_accessible_depots();
  if (app.stock_movement_manager)
    sources.stock_movements = app.stock_movement_manager->get_all_in_period(start_dt, last_second);
  if (app.sale_manager) sources.sales = app.sale_manager->get_all_in_period(start_dt, last_second);
  std::vector<general::GeneralReportRow> rows =
      general::collect_general_report_rows(sources, start_dt, end_dt, _general_lang(), _general_event_text_rules());
  if (period_lines) *period_lines = std::move(sources.events);
  return rows;
}

}  // namespace reports
