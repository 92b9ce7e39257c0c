// The scheduled transactions page: adding from the form, the table, editing and deleting.

#include "ui/window/main_window.h"

#include "core/records/records_money.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/scheduled_items.h"
#include "modules/prompts.h"
#include "ui/definitions/definition_pages.h"
#include "ui/money/edit_scheduled_transaction_dialog.h"

#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <vector>

namespace {

// Carries scheduled items from the form fields or the edit dialog into
// scheduled_transaction_manager, then rebuilds the table from what the manager holds. Each of the
// three handlers runs its steps in a lambda given to definitions::run_action, leaves early when a
// check fails, and ends a success with update_scheduled_transactions_display and a status message.
// That redraw also puts the item ids into the rows among which edit and delete find their
// selection. An amount from the dialog may reach kMaxAmount, that value included.
constexpr double kMaxAmount = 999999999.0;

// Ordinal order of the names; equal names keep the list's order.
template <class Account>
std::vector<Account> by_name(std::vector<Account> accounts) {
  // The argument is a by-value copy, so sorting leaves the caller's list alone. The comparison
  // goes by character code, which puts capitals before small letters: "Zed" comes ahead of
  // "alpha".
  std::stable_sort(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) {
    return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
  });
  return accounts;
}

// The item has no owner until setItem hands it to the table, which then deletes it.
QTableWidgetItem* cell(const QString& text) { return new QTableWidgetItem(text); }

}  // namespace

// Amount, description and account are checked in that order, and the first that fails ends the add
// before anything is stored or cleared.
void ZivazezEdovaRaz::_add_scheduled_transaction() {
  definitions::run_action(this, QStringLiteral("_add_scheduled_transaction"),
                          QStringLiteral("Scheduled transaction could not be added."), [this] {
    if (!st_amount_entry || !scheduled_transaction_manager) return;
    const QString due_date = st_due_date ? st_due_date->date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
    // The choice is read by its shown text, so the combo's entry must carry the same "income"
    // translation; any other text counts as an expense.
    const bool income = st_type_combo && st_type_combo->currentText() == lang[QStringLiteral("income")];
    const std::optional<double> amount = get_float_from_entry(st_amount_entry, lang[QStringLiteral("amount")], false);
    if (!amount) return;
    const QString currency = st_currency_combo ? st_currency_combo->currentText() : QString();
    const QString description = st_description_entry ? st_description_entry->text().trimmed() : QString();
    if (description.isEmpty()) {
      prompts::warning(this, lang[QStringLiteral("warning")], lang[QStringLiteral("missing_info")]);
      return;
    }
    // With nothing chosen the data converts to an empty list, so the size check below catches that
    // case too. The second element becomes the item's target.
    const QStringList account = st_target_account_combo ? st_target_account_combo->currentData().toStringList()
                                                        : QStringList();
    if (account.size() < 2) {
      QString text = lang[QStringLiteral("no_selection")];
      text.replace(QStringLiteral("{item_type}"), lang[QStringLiteral("source_account")]);
      prompts::warning(this, lang[QStringLiteral("warning")], text);
      return;
    }
    const QString person = st_person_combo ? st_person_combo->currentText().trimmed() : QString();

    // The type is stored as a fixed word whatever the interface language. The table lowercases it
    // for the translation lookup, so "Income" is found under "income".
    core::db::ScheduledTransaction item{.due_date = due_date,
                                        .transaction_type = income ? QStringLiteral("Income") : QStringLiteral("Expense"),
                                        .amount = *amount,
                                        .currency = currency,
                                        .description = description,
                                        .target = account.at(1)};
    if (!person.isEmpty()) item.person_full_name = person;
    scheduled_transaction_manager->add_item(item);

    update_scheduled_transactions_display();
    _show_status_message(QStringLiteral("Scheduled transaction added."));
    st_amount_entry->clear();
    if (st_description_entry) st_description_entry->clear();
  });
}

// Works from the stored record, not from the cell texts: the selected id is looked up in the
// manager, and an id no longer found ends the edit quietly.
void ZivazezEdovaRaz::_edit_scheduled_transaction() {
  definitions::run_action(this, QStringLiteral("_edit_scheduled_transaction"),
                          QStringLiteral("Scheduled transaction could not be updated."), [this] {
    if (!scheduled_transaction_manager) return;
    const QString id = _get_selected_row_id(scheduled_transactions_table);
    if (id.isEmpty()) return;
    const std::optional<core::db::ScheduledTransaction> record = scheduled_transaction_manager->find_by_id(id);
    if (!record) return;

    // Cash accounts come before cards, each group sorted by name. With "Cash" as the word, an
    // account named "Till" is labelled "Cash - Till"; its id travels beside the label, so equal
    // names stay distinct.
    std::vector<cash::EditScheduledTransactionDialog::AccountChoice> accounts;
    const QString cash_word = lang[QStringLiteral("cash")];
    for (const auto& account : by_name(_get_accessible_cash_accounts()))
      accounts.push_back({cash_word + QStringLiteral(" - ") + account.name, QStringLiteral("cash"), account.id});
    const QString card_word = lang[QStringLiteral("card")];
    for (const auto& account : by_name(_get_accessible_card_accounts()))
      accounts.push_back({card_word + QStringLiteral(" - ") + account.name, QStringLiteral("card"), account.id});

    cash::EditScheduledTransactionDialog dialog(*record, lang, accounts, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::optional<QVariantMap> data = dialog.get_data();
    // An amount the form would refuse is refused here too, not stored.
    const double amount = data ? data->value(QStringLiteral("amount")).toDouble() : 0.0;
    if (!data || !(amount > 0.0 && amount <= kMaxAmount)) {
      prompts::warning(this, lang[QStringLiteral("warning")], lang[QStringLiteral("missing_info")]);
      return;
    }
    // Six columns go to update_item; the person and the status are not among them.
    core::db::ColumnMap changes;
    for (const char* key : {"due_date", "transaction_type", "amount", "currency", "description", "target"})
      changes.insert(QString::fromLatin1(key), data->value(QString::fromLatin1(key)));
    if (!scheduled_transaction_manager->update_item(id, changes)) {
      prompts::critical(this, lang[QStringLiteral("error")], QStringLiteral("Scheduled transaction could not be updated."));
      return;
    }
    update_scheduled_transactions_display();
    _show_status_message(QStringLiteral("Scheduled transaction updated."));
  });
}

// Permission is asked for first and confirmation last, so the question appears only when the
// delete is permitted and a row is selected.
void ZivazezEdovaRaz::_delete_scheduled_transaction() {
  definitions::run_action(this, QStringLiteral("_delete_scheduled_transaction"),
                          QStringLiteral("Scheduled transaction could not be deleted."), [this] {
    if (!_ensure_delete_permission()) return;
    if (!scheduled_transaction_manager) return;
    const QString id = _get_selected_row_id(scheduled_transactions_table);
    if (id.isEmpty()) return;
    if (!_show_confirm_dialog(lang[QStringLiteral("delete")], lang[QStringLiteral("confirm_delete_prompt")])) return;
    if (!scheduled_transaction_manager->delete_item(id)) {
      prompts::critical(this, lang[QStringLiteral("error")], QStringLiteral("Scheduled transaction could not be deleted."));
      return;
    }
    update_scheduled_transactions_display();
    _show_status_message(QStringLiteral("Scheduled transaction deleted."));
  });
}

void ZivazezEdovaRaz::update_scheduled_transactions_display() {
  QTableWidget* table = scheduled_transactions_table;
  if (!table || !scheduled_transaction_manager) return;
  table->setRowCount(0);
  const std::vector<core::db::ScheduledTransaction> items = scheduled_transaction_manager->get_all();
  // One read of every account name, deleted accounts included, rather than a lookup per row.
  const QHash<QString, cash::scheduled::AccountLabel> accounts =
      cash::scheduled::read_account_labels(scheduled_transaction_manager->db, scheduled_transaction_manager->profile_id);
  const QString cash_word = lang[QStringLiteral("cash")];
  const QString card_word = lang[QStringLiteral("card")];
  const QString unknown = QStringLiteral("Unknown");
  const QColor grey(QStringLiteral("gray"));

  table->setUpdatesEnabled(false);
  // The rows must exist before the cells are filled, because setItem does not add rows.
  table->setRowCount(static_cast<int>(items.size()));
  int row = 0;
  // The order is a list of positions in items, so that vector must stay unchanged during the loop;
  // row counts the table's own lines.
  for (const std::size_t index : cash::scheduled::display_order(items)) {
    const core::db::ScheduledTransaction& item = items[index];
    auto* due = cell(item.due_date);
    // The id sits unseen behind the date text, tying the row to its item however the rows are
    // ordered.
    due->setData(Qt::UserRole, item.id);
    table->setItem(row, 0, due);
    table->setItem(row, 1, cell(lang.get(item.transaction_type.toLower(), item.transaction_type)));
    table->setItem(row, 2, cell(currency_manager ? currency_manager->format_currency(item.amount, item.currency)
                                                 : QString::number(item.amount)));
    table->setItem(row, 3, cell(item.person_full_name.value_or(QString())));
    table->setItem(row, 4, cell(item.description));
    const auto account = accounts.constFind(cash::scheduled::account_key(item.target));
    table->setItem(row, 5, cell(account == accounts.constEnd()
                                    ? unknown
                                    : (account->card ? card_word : cash_word) + QStringLiteral(" (") + account->name +
                                          QLatin1Char(')')));
    auto* status = cell(lang.get(QStringLiteral("status_") + item.status.toLower(), item.status));
    // The test uses the stored status, not the translated text, so greying does not depend on the
    // language.
    if (item.status == QLatin1String(cash::scheduled::COMPLETED)) status->setForeground(grey);
    table->setItem(row, 6, status);
    ++row;
  }
  table->setUpdatesEnabled(true);
}
