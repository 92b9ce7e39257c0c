/*
 * Finds the unpaid debt behind a table selection, refreshes the window once a settlement is
 * committed, and reports one that failed. The lookup ends in an empty optional for each way it can
 * miss, so a caller has one result to test before it starts. Refreshing swallows standard
 * exceptions after logging them, while a failure report goes to both the log and a message box.
 */
#include "ui/customers/debt_action_steps.h"

#include "modules/crm/crm_logging.h"
#include "modules/crm/debt_manager.h"
#include "modules/prompts.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QTableWidget>

namespace crm {

std::optional<core::db::DebtRecord> selected_open_debt(const CustomersWidgets& widgets, DebtManager& debts,
                                                       const QString& record_type) {
  // Only the exact text "Receivable" picks the receivables table.
  QTableWidget* table =
      record_type == QLatin1String("Receivable") ? widgets.receivables_table.data() : widgets.payables_table.data();
  if (!table) return std::nullopt;
  const QList<QTableWidgetItem*> selected = table->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  const QTableWidgetItem* first_cell = table->item(selected.first()->row(), 0);
  if (!first_cell) return std::nullopt;
  // Column 0 carries the record id in its user role, so the lookup works from whichever cell of
  // the row is selected. The record is read again through the manager, because the row may show a
  // debt that has since been paid or removed.
  std::optional<core::db::DebtRecord> debt = debts.find_by_id(first_cell->data(Qt::UserRole).toString());
  if (!debt || debt->is_paid) return std::nullopt;
  return debt;
}

void refresh_after_commit(WindowRequests& requests, RefreshOrder order) {
  try {
    // The dashboard cards come last in either order. An exception skips the refreshes after it,
    // and the commit stands regardless.
    if (order == RefreshOrder::CashFirst) {
      requests.refresh_cash_table();
      requests.refresh_current_account_table();
    } else {
      requests.refresh_current_account_table();
      requests.refresh_cash_table();
    }
    requests.refresh_dashboard_cards();
  } catch (const std::exception& error) {
    qCWarning(lc_crm).noquote() << QStringLiteral("Görünüm yenilenemedi: ") + QString::fromUtf8(error.what());
  }
}

void report_failure(AppServices& app, const QString& log_prefix, const QString& shown_prefix,
                    const std::exception& error) {
  qCCritical(lc_crm).noquote() << log_prefix + QString::fromUtf8(error.what());
  prompts::critical(app.dialog_parent(), QStringLiteral("Hata"), shown_prefix + shown_failure_text(error));
}

}  // namespace crm
