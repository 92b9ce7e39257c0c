// Edit and delete of the movements of one account, shared by the cash and card pages.

#include "ui/money/finance_manager.h"

#include "core/config.h"
#include "core/decimal_mark.h"
#include "core/errors.h"
#include "core/records/change_capture.h"
#include "core/text_case.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/prompts.h"
#include "ui/widgets/user_action.h"
#include "ui/money/edit_transaction_dialog.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QItemSelectionModel>
#include <QSet>
#include <QTableView>

#include <cmath>
#include <set>

namespace cash {

namespace {

// Shared by the ways an edit can fail: it is the text given to run_action, the box shown when
// update_item returns false, and the text passed along with a caught exception.
const QString kUpdateFailed = QStringLiteral("Kayıt güncellenemedi.");

// Column 1 carries the movement's id under Qt::UserRole. A row without one gives an empty string,
// which the delete path skips.
QString movement_id(const QAbstractItemModel* model, int row) {
  const QVariant id = model->index(row, 1).data(Qt::UserRole);
  return id.isValid() && !id.isNull() ? id.toString() : QString();
}

// The item word is lowered because it is put into the middle of a sentence, in place of
// {item_type}.
void warn_nothing_selected(AppServices& w) {
  QString text = w.lang[QStringLiteral("no_selection")];
  text.replace(QStringLiteral("{item_type}"), core::unicode_lower(w.lang[QStringLiteral("financial_transaction")]));
  prompts::warning(w.dialog_parent(), w.lang[QStringLiteral("warning")], text);
}

// Besides the movement table, the current account table and the dashboard cards are asked to
// refresh, so a write here does not leave them showing old figures.
void refresh_after_write(WindowRequests& requests) {
  requests.refresh_cash_table();
  requests.refresh_current_account_table();
  requests.refresh_dashboard_cards();
}

// The amount as the money fields read it; anything else is refused in words.
double typed_amount(const QString& text, const QString& field_name) {
  // The same 2 has to go to the reading and to the refusal text, or the message would describe
  // another rule than the one applied.
  const core::TypedNumber typed = core::read_typed_number(text, 2);
  // A value that is present but not finite is not accepted either; it falls through to the
  // refusals below.
  if (typed.value && std::isfinite(typed.value->to_double())) return typed.value->to_double();
  if (typed.fault == core::TypedNumberFault::unreadable)
    throw core::ValidationError(QStringLiteral("Geçersiz tutar: '") + text + QLatin1Char('\''));
  throw core::ValidationError(core::typed_number_refusal(field_name, text, typed, 2));
}

}  // namespace

// Only the first selected row is edited, however many are selected, and ticked rows play no part.
// The record is read afresh through the manager, so the dialog starts from stored data and not
// from the table's text.
void FinanceManager::_edit_transaction(FinancialTransactionManager* manager, const QString& table_attr_name) {
  definitions::run_action(main_app.dialog_parent(), QStringLiteral("_edit_transaction"), kUpdateFailed, [&] {
    QTableView* table = transaction_table(table_attr_name);
    if (!table || !manager || !table->selectionModel()) return;
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
      warn_nothing_selected(main_app);
      return;
    }
    // selectedIndexes lists cells, not rows; any cell will do here, since movement_id goes by the
    // row.
    const QString id = movement_id(table->model(), selected.first().row());
    const std::optional<core::db::FinancialTransaction> record = manager->find_by_id(id);
    if (!record) {
      QString text = main_app.lang[QStringLiteral("data_error")];
      text.replace(QStringLiteral("{item_type}"), core::unicode_lower(main_app.lang[QStringLiteral("financial_transaction")]));
      // The same text serves as title; its placeholder is filled there too.
      prompts::critical(main_app.dialog_parent(), text, text);
      return;
    }
    EditTransactionDialog dialog(*record, main_app.lang, core::SUPPORTED_CURRENCIES(), main_app.dialog_parent());
    if (dialog.exec() != QDialog::Accepted) return;
    const QVariantMap data = dialog.get_data();
    // Reading the amount, converting it and writing it share one try, so an exception from any of
    // them ends in one box and the return below skips the refresh.
    try {
      const double amount =
          typed_amount(data.value(QStringLiteral("original_amount")).toString(), main_app.lang[QStringLiteral("amount")]);
      const QString currency = data.value(QStringLiteral("currency")).toString();
      // Recomputed on every edit because the amount or the currency may have changed; leaving it
      // out would keep a base amount belonging to the old values. Without a currency manager the
      // amount is taken over unconverted.
      const double base_amount = currency_manager ? currency_manager->_convert_to_base_currency(amount, currency) : amount;
      const core::db::ColumnMap changes{
          {QStringLiteral("transaction_date"), data.value(QStringLiteral("transaction_date"))},
          {QStringLiteral("transaction_type"), data.value(QStringLiteral("transaction_type"))},
          {QStringLiteral("original_amount"), amount},
          {QStringLiteral("currency"), currency},
          {QStringLiteral("base_amount"), base_amount},
          {QStringLiteral("description"), data.value(QStringLiteral("description"))},
      };
      // A false return is a failure without an exception and needs its own box.
      if (!manager->update_item(id, changes)) {
        prompts::critical(main_app.dialog_parent(), QStringLiteral("Hata"), kUpdateFailed);
        return;
      }
    } catch (const std::exception& e) {
      const QString process_error = main_app.lang[QStringLiteral("process_error")];
      prompts::critical(main_app.dialog_parent(), process_error,
                        process_error + QStringLiteral(": ") + definitions::failure_text(e, kUpdateFailed));
      return;
    }
    refresh_after_write(requests);
    main_app._show_status_message(main_app.lang[QStringLiteral("financial_transaction")] + QStringLiteral(" updated."));
  });
}

void FinanceManager::_delete_transaction(FinancialTransactionManager* manager, const QString& table_attr_name) {
  const QString failed_text = QStringLiteral("Kayıt silinemedi.");
  definitions::run_action(main_app.dialog_parent(), QStringLiteral("_delete_transaction"), failed_text, [&] {
    if (!main_app._ensure_delete_permission()) return;
    QTableView* table = transaction_table(table_attr_name);
    if (!table || !manager || !table->model()) return;
    const QAbstractItemModel* model = table->model();

    // Ticked rows win over the selection.
    QStringList ids;
    for (int row = 0; row < model->rowCount(); ++row) {
      // Column 0 holds the tick. Rows that are partially checked or have no check state are passed
      // over.
      if (model->index(row, 0).data(Qt::CheckStateRole).toInt() != Qt::Checked) continue;
      const QString id = movement_id(model, row);
      if (!id.isEmpty()) ids << id;
    }
    // Reached with no ticks, or when no ticked row had an id; only then does the selection count.
    if (ids.isEmpty()) {
      // The selection has one index per cell: two rows of a six column table give twelve indexes.
      // The set reduces them to two rows in ascending order, so no id is listed twice.
      std::set<int> rows;
      if (table->selectionModel())
        for (const QModelIndex& index : table->selectionModel()->selectedIndexes()) rows.insert(index.row());
      if (rows.empty()) {
        warn_nothing_selected(main_app);
        return;
      }
      for (int row : rows) {
        const QString id = movement_id(model, row);
        if (!id.isEmpty()) ids << id;
      }
    }

    QString question = main_app.lang[QStringLiteral("confirm_delete_transactions")];
    // The count is of ids collected, so the question names the number of deletions that will be
    // tried.
    question.replace(QStringLiteral("{count}"), QString::number(ids.size()));
    if (!main_app._show_confirm_dialog(main_app.lang[QStringLiteral("delete")], question)) return;

    // Each row is its own transaction; a refusal that raises stops here and is shown as it is.
    int deleted = 0;
    // A false return is only counted and the loop goes on with the next id.
    for (const QString& id : ids)
      if (manager->delete_item(id)) ++deleted;
    // Runs even if some rows failed, because the others are already gone from the database.
    refresh_after_write(requests);
    main_app._show_status_message(QString::number(deleted) + QStringLiteral(" transactions deleted."));
    // With five ids and three deletions the status line reports 3 and the box reports 2.
    const int failed = static_cast<int>(ids.size()) - deleted;
    if (failed > 0)
      prompts::critical(main_app.dialog_parent(), QStringLiteral("Hata"), QStringLiteral("%1 kayıt silinemedi.").arg(failed));
  });
}

}  // namespace cash
