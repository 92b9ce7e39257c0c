// The statement's delete and edit buttons: the selected line is asked about (or edited in the past
// event editor), then deleted or replaced in one transaction by modules/crm/statement, and the
// views refresh after the commit.

#include "ui/customers/crm_manager.h"

#include "core/records/records_people.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/quick_entry.h"
#include "modules/crm/statement/entry_changes.h"
#include "modules/prompts.h"
#include "ui/customers/advanced_edit_transaction_dialog.h"
#include "ui/customers/customers_widgets.h"
#include "ui/context/quick_entry_services.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QTableView>

#include <exception>
#include <optional>

namespace crm {
namespace {

using core::db::CustomerHistoryEvent;

// The event of the statement's selected row; nothing without a row, a first cell, an id or a
// stored event.
std::optional<CustomerHistoryEvent> selected_event(const CustomersWidgets& w, CustomerHistoryManager& history) {
  QTableView* table = w.excel_table;
  if (!table || !table->selectionModel()) return std::nullopt;
  const QModelIndexList selected = table->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return std::nullopt;
  // Any selected cell will do: its row is taken and the id read from column 0, where it is kept
  // under Qt::UserRole. With several rows selected, the row of the first index in the list counts.
  const QString id = table->model()->index(selected.first().row(), 0).data(Qt::UserRole).toString();
  if (id.isEmpty()) return std::nullopt;
  // Fetched again by id rather than taken from the rows on screen, so delete and edit start from
  // the history manager's record and not from the last painted state.
  return history.find_by_id(id);
}

// A missing checkbox counts as unticked, so cash is left out unless the user asked for it.
bool affect_cash_ticked(const CustomersWidgets& w) {
  return w.affect_cash_checkbox && w.affect_cash_checkbox->isChecked();
}

// Called from the catch blocks of delete and edit. The log gets the raw error on one line, while
// the box puts the user's wording on a second line under its prefix. The prefixes are plain char
// literals with Turkish letters, hence the conversion from UTF-8.
void show_rolled_back(const AppServices& app, const char* log_prefix, const char* box_prefix,
                      const std::exception& error) {
  qCCritical(lc_crm).noquote() << QString::fromUtf8(log_prefix) + QString::fromUtf8(error.what());
  prompts::critical(app.dialog_parent(), QStringLiteral("Hata"),
                    QString::fromUtf8(box_prefix) + QLatin1Char('\n') + shown_failure_text(error));
}

// After a commit: a view that cannot refresh is logged, never reported as a failed change.
template <class Refresh>
void refresh_logged(Refresh&& refresh) {
  try {
    refresh();
  } catch (const std::exception& error) {
    qCWarning(lc_crm).noquote() << QStringLiteral("Görünüm yenilenemedi: ") + QString::fromUtf8(error.what());
  }
}

}  // namespace

// Asks in a fixed order: permission, selected event, confirmation, then the delete. A refused
// permission, an empty selection or a declined question ends the call without any change, refresh
// or status text.
void CRMManager::_acc_excel_delete_transaction() {
  CustomersWidgets& w = customers_widgets;
  // A line's delete can take a money movement with it: the rights of every other delete apply.
  if (!main_app->_ensure_delete_permission()) return;
  // Declared outside the try because the status text after the commit is built from it.
  EntryDeleteOutcome outcome;
  try {
    const std::optional<CustomerHistoryEvent> event = selected_event(w, *customer_history_manager);
    if (!event) return;
    // Read once before the question, so the text the user confirms and the delete that follows
    // work from the same value.
    const bool affect_cash = affect_cash_ticked(w);
    if (!main_app->_show_confirm_dialog(QStringLiteral("İşlemi Sil"), entry_delete_question(*event, affect_cash)))
      return;
    outcome = delete_statement_entry(quick_entry_services(*main_app), *depot_manager, *event, affect_cash);
  } catch (const std::exception& error) {
    show_rolled_back(*main_app, "Silme hatası: ", "Silme işlemi geri alındı:", error);
    return;
  }
  // Cash is refreshed whatever the tick said, unlike after an edit, where the cash views depend on
  // it.
  refresh_logged([this] { _refresh_cari_views_after_transaction(true); });
  // Stands outside the logged refresh, so the user still learns of the delete when a view failed
  // to refresh.
  main_app->_show_status_message(entry_delete_status(outcome));
}

// Opens the editor on the stored event, takes its result on acceptance and has
// edit_statement_entry replace the entry. Everything up to that call shares one try, so an error
// while opening the editor gets the same box as a failed edit.
void CRMManager::_acc_excel_edit_transaction() {
  CustomersWidgets& w = customers_widgets;
  bool affect_cash = false;
  try {
    const std::optional<CustomerHistoryEvent> event = selected_event(w, *customer_history_manager);
    if (!event) return;
    // The struct only carries pointers the controller and the window already hold; they must stay
    // valid while the dialog is open.
    const cash::QuickTransactionManagers managers{.cash_acc = cash_account_manager,
                                                  .card_acc = card_account_manager,
                                                  .product = product_manager,
                                                  .ziynet = main_app->ziynet_manager,
                                                  .scrap = main_app->scrap_manager,
                                                  .depot = depot_manager,
                                                  .person = person_manager};
    QVariantMap result;
    {
      // The dialog has a block of its own so that it is destroyed before the edit runs; only its
      // result map leaves the block.
      cash::AdvancedEditTransactionDialog dialog(*event, managers, main_app->lang, main_app->dialog_parent());
      if (dialog.exec() != QDialog::Accepted) return;
      result = dialog.get_data();
    }
    // This one value steers the edit, the choice of views to refresh and the status text, so the
    // three agree. The variable sits outside the try for the same reason.
    affect_cash = affect_cash_ticked(w);
    edit_statement_entry(quick_entry_services(*main_app), *depot_manager, *event, result, affect_cash);
  } catch (const std::exception& error) {
    show_rolled_back(*main_app, "Düzenleme hatası: ", "Düzenleme geri alındı:", error);
    return;
  }
  // Without the tick only the account table is refreshed, matching the status text, which says
  // that stock and cash did not change. The tick is captured by value.
  refresh_logged([this, affect_cash] {
    requests->refresh_current_account_table();
    if (affect_cash) {
      requests->refresh_cash_table();
      requests->refresh_account_balances();
      requests->refresh_dashboard_cards();
    }
  });
  main_app->_show_status_message(affect_cash ? QStringLiteral("İşlem yeniden düzenlendi ve stok/kasa güncellendi.")
                                             : QStringLiteral("Sadece cari kayıt düzenlendi (Stok/Kasa değişmedi)."));
}

}  // namespace crm
