// The scheduled transactions page: adding from the form, the table, editing and deleting.

#include "ui/money/money_screen.h"

#include "core/records/records_money.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/scheduled_items.h"
#include "modules/prompts.h"
#include "ui/widgets/user_action.h"
#include "ui/money/edit_scheduled_transaction_dialog.h"
#include "ui/money/finance_manager.h"
#include "ui/money/money_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"
#include "ui/context/window_requests.h"
#include "ui/widgets/selection_buttons.h"

#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <vector>

namespace {

// Serves the scheduled items' form and table through references to the shared services and
// widgets, and ties the money lists to the refresh bus. The constructor registers three watches
// whose callbacks redraw the lists or refill the account pickers. The add, edit and delete
// handlers write through app.scheduled_transaction_manager and then redraw the table themselves,
// without relying on the bus. The redraw writes ids and translated statuses into the cells, and
// the button update reads the status text back, so column order and translation keys must agree
// between the two. An amount from the edit dialog may be at most kMaxAmount.
constexpr double kMaxAmount = 999999999.0;

// Ordinal order of the names; equal names keep the list's order.
template <class Account>
std::vector<Account> by_name(std::vector<Account> accounts) {
  // A stable sort on a copy: the list passed in keeps its order, and accounts with the same name
  // do not swap places between two openings of the dialog as long as the source order is the same.
  std::stable_sort(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) {
    return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
  });
  return accounts;
}

// Made without a parent; the table takes ownership at setItem, and the old items go when the rows
// are removed.
QTableWidgetItem* cell(const QString& text) { return new QTableWidgetItem(text); }

}  // namespace

// The services, requests and widgets are held by reference, so they must outlive this object. The
// controller is held as a reference to the window's unique_ptr rather than as a raw pointer, so a
// later reset or replacement is seen here at once.
MoneyScreen::MoneyScreen(AppServices& app_, WindowRequests& requests_, MoneyWidgets& widgets,
                         const std::unique_ptr<cash::FinanceManager>& finance, QObject* parent)
    : QObject(parent), app(app_), requests(requests_), money_widgets(widgets), finance_manager(finance) {
  // The lists follow a commit while the money page is shown, and the tab change's refresh
  // otherwise; the account pickers follow the writers' own refreshes only.
  const auto page_shown = [this] { return requests._page_shown(QStringLiteral("finance_tab_widget")); };
  // Dereferenced without a check, so the bus must already exist when this object is built.
  RefreshBus& bus = *app.refresh_bus;
  // One watch covers both tables because a change to either can alter both lists: the callback
  // redraws the cash and the card movements together.
  bus.watch(this, QStringLiteral("money_lists"),
            {QStringLiteral("financial_transactions"), QStringLiteral("financial_accounts")}, [this] {
              // The pointer is fetched when the callback runs, not when it is registered, since
              // the window may have let the controller go in between.
              cash::FinanceManager* finance = finance_manager.get();
              if (!finance) return;
              app._safe_ui_call(QStringLiteral("update_cash_transaction_display"),
                                &cash::FinanceManager::update_cash_transaction_display, finance);
              app._safe_ui_call(QStringLiteral("update_card_transaction_display"),
                                &cash::FinanceManager::update_card_transaction_display, finance);
              AppServices::_safe_repaint(money_widgets.cash_transaction_table);
              AppServices::_safe_repaint(money_widgets.card_transaction_table);
            }, page_shown);
  // This list needs no finance controller, so its callback calls this object directly and keeps
  // working when the controller is gone.
  bus.watch(this, QStringLiteral("scheduled_transactions"), {QStringLiteral("scheduled_transactions")}, [this] {
    app._safe_ui_call(QStringLiteral("update_scheduled_transactions_display"),
                      &MoneyScreen::update_scheduled_transactions_display, this);
    AppServices::_safe_repaint(money_widgets.scheduled_transactions_table);
  }, page_shown);
  // Watches the same accounts table as the money lists but under its own name and with a different
  // condition, so a commit to accounts can redraw the lists while leaving the pickers, and a
  // choice being made in them, alone.
  bus.watch(this, QStringLiteral("account_selectors"), {QStringLiteral("financial_accounts")}, [this] {
    if (cash::FinanceManager* finance = finance_manager.get())
      app._safe_ui_call(QStringLiteral("update_all_account_combos"), &cash::FinanceManager::update_all_account_combos,
                        finance);
  }, &RefreshBus::never_on_commit);
}

// Gathers the form into one item. Only the amount field and the manager are required to exist; a
// missing optional widget yields an empty text or, for the type, an expense. A missing account
// picker gives an empty list and so ends at the account warning.
void MoneyScreen::_add_scheduled_transaction() {
  // Prompts need a widget as parent and this object is a plain QObject, so the parent comes from
  // the services.
  definitions::run_action(app.dialog_parent(), QStringLiteral("_add_scheduled_transaction"),
                          QStringLiteral("Scheduled transaction could not be added."), [this] {
    MoneyWidgets& form = money_widgets;
    const core::SafeLangDict& lang = app.lang;
    if (!form.st_amount_entry || !app.scheduled_transaction_manager) return;
    const QString due_date = form.st_due_date ? form.st_due_date->date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
    // Compares translated texts, so the combo must have been filled in the language now in use; a
    // text that does not match is taken as an expense.
    const bool income = form.st_type_combo && form.st_type_combo->currentText() == lang[QStringLiteral("income")];
    const std::optional<double> amount = app.get_float_from_entry(form.st_amount_entry, lang[QStringLiteral("amount")], false);
    if (!amount) return;
    const QString currency = form.st_currency_combo ? form.st_currency_combo->currentText() : QString();
    const QString description = form.st_description_entry ? form.st_description_entry->text().trimmed() : QString();
    // The text was trimmed beforehand, so a description of spaces alone is refused like an empty
    // one.
    if (description.isEmpty()) {
      prompts::warning(app.dialog_parent(), lang[QStringLiteral("warning")], lang[QStringLiteral("missing_info")]);
      return;
    }
    const QStringList account = form.st_target_account_combo ? form.st_target_account_combo->currentData().toStringList()
                                                             : QStringList();
    // Two elements are needed because the second is read by at(1) below, which requires a valid
    // index.
    if (account.size() < 2) {
      QString text = lang[QStringLiteral("no_selection")];
      // The translated sentence carries a placeholder, filled here with the translated word for
      // the account.
      text.replace(QStringLiteral("{item_type}"), lang[QStringLiteral("source_account")]);
      prompts::warning(app.dialog_parent(), lang[QStringLiteral("warning")], text);
      return;
    }
    const QString person = form.st_person_combo ? form.st_person_combo->currentText().trimmed() : QString();

    core::db::ScheduledTransaction item{.due_date = due_date,
                                        .transaction_type = income ? QStringLiteral("Income") : QStringLiteral("Expense"),
                                        .amount = *amount,
                                        .currency = currency,
                                        .description = description,
                                        .target = account.at(1)};
    // Without a name the optional stays unset instead of holding an empty string; the table shows
    // both as a blank cell.
    if (!person.isEmpty()) item.person_full_name = person;
    app.scheduled_transaction_manager->add_item(item);

    update_scheduled_transactions_display();
    app._show_status_message(QStringLiteral("Scheduled transaction added."));
    // Reached only after the item was handed over. The date, type, currency, account and person
    // keep their values, which suits entering several similar items.
    form.st_amount_entry->clear();
    if (form.st_description_entry) form.st_description_entry->clear();
  });
}

// The id is taken before the dialog opens and reused for the update, so a selection that changes
// meanwhile cannot redirect the edit to another item.
void MoneyScreen::_edit_scheduled_transaction() {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_edit_scheduled_transaction"),
                          QStringLiteral("Scheduled transaction could not be updated."), [this] {
    const core::SafeLangDict& lang = app.lang;
    if (!app.scheduled_transaction_manager) return;
    const QString id = app._get_selected_row_id(money_widgets.scheduled_transactions_table);
    if (id.isEmpty()) return;
    const std::optional<core::db::ScheduledTransaction> record = app.scheduled_transaction_manager->find_by_id(id);
    if (!record) return;

    // Offers the accounts the user can access, cash first and then cards. Each choice holds a
    // label, the fixed kind word and the id; only the label is translated.
    std::vector<cash::EditScheduledTransactionDialog::AccountChoice> accounts;
    const QString cash_word = lang[QStringLiteral("cash")];
    for (const auto& account : by_name(app._get_accessible_cash_accounts()))
      accounts.push_back({cash_word + QStringLiteral(" - ") + account.name, QStringLiteral("cash"), account.id});
    const QString card_word = lang[QStringLiteral("card")];
    for (const auto& account : by_name(app._get_accessible_card_accounts()))
      accounts.push_back({card_word + QStringLiteral(" - ") + account.name, QStringLiteral("card"), account.id});

    // The dialog lives on the stack and exec blocks until it closes, so its data must be read
    // before this lambda returns. Cancelling leaves the record untouched.
    cash::EditScheduledTransactionDialog dialog(*record, lang, accounts, app.dialog_parent());
    if (dialog.exec() != QDialog::Accepted) return;
    const std::optional<QVariantMap> data = dialog.get_data();
    // An amount the form would refuse is refused here too, not stored.
    const double amount = data ? data->value(QStringLiteral("amount")).toDouble() : 0.0;
    // Missing data, zero, negative amounts and NaN all end here: 0.01 and 999999999 pass, while 0
    // and 1000000000 are refused.
    if (!data || !(amount > 0.0 && amount <= kMaxAmount)) {
      prompts::warning(app.dialog_parent(), lang[QStringLiteral("warning")], lang[QStringLiteral("missing_info")]);
      return;
    }
    // The keys serve both as the dialog's field names and as column names, so a rename must be
    // made on both sides. Person and status are left out of the change.
    core::db::ColumnMap changes;
    for (const char* key : {"due_date", "transaction_type", "amount", "currency", "description", "target"})
      changes.insert(QString::fromLatin1(key), data->value(QString::fromLatin1(key)));
    if (!app.scheduled_transaction_manager->update_item(id, changes)) {
      prompts::critical(app.dialog_parent(), lang[QStringLiteral("error")],
                        QStringLiteral("Scheduled transaction could not be updated."));
      return;
    }
    update_scheduled_transactions_display();
    app._show_status_message(QStringLiteral("Scheduled transaction updated."));
  });
}

// Each check guards the next step: permission, manager, selection, then the user's confirmation.
// The table is redrawn only after delete_item reports success.
void MoneyScreen::_delete_scheduled_transaction() {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_delete_scheduled_transaction"),
                          QStringLiteral("Scheduled transaction could not be deleted."), [this] {
    const core::SafeLangDict& lang = app.lang;
    if (!app._ensure_delete_permission()) return;
    if (!app.scheduled_transaction_manager) return;
    const QString id = app._get_selected_row_id(money_widgets.scheduled_transactions_table);
    if (id.isEmpty()) return;
    if (!app._show_confirm_dialog(lang[QStringLiteral("delete")], lang[QStringLiteral("confirm_delete_prompt")])) return;
    if (!app.scheduled_transaction_manager->delete_item(id)) {
      prompts::critical(app.dialog_parent(), lang[QStringLiteral("error")],
                        QStringLiteral("Scheduled transaction could not be deleted."));
      return;
    }
    update_scheduled_transactions_display();
    app._show_status_message(QStringLiteral("Scheduled transaction deleted."));
  });
}

// Rebuilds the whole table from the manager instead of patching single rows, so add, edit and
// delete can share it. Without a table or a manager it does nothing.
void MoneyScreen::update_scheduled_transactions_display() {
  const core::SafeLangDict& lang = app.lang;
  QTableWidget* table = money_widgets.scheduled_transactions_table;
  if (!table || !app.scheduled_transaction_manager) return;
  table->setRowCount(0);
  const std::vector<core::db::ScheduledTransaction> items = app.scheduled_transaction_manager->get_all();
  // One read of every account name, deleted accounts included, rather than a lookup per row.
  const QHash<QString, cash::scheduled::AccountLabel> accounts = cash::scheduled::read_account_labels(
      app.scheduled_transaction_manager->db, app.scheduled_transaction_manager->profile_id);
  const QString cash_word = lang[QStringLiteral("cash")];
  const QString card_word = lang[QStringLiteral("card")];
  const QString unknown = QStringLiteral("Unknown");
  const QColor grey(QStringLiteral("gray"));

  // Holds back painting while the cells are filled; it must be switched on again after the loop or
  // the table stays frozen.
  table->setUpdatesEnabled(false);
  table->setRowCount(static_cast<int>(items.size()));
  int row = 0;
  // Walks positions in items rather than a sorted copy. If the order is 2, 0, 1, table row 0 shows
  // items[2].
  for (const std::size_t index : cash::scheduled::display_order(items)) {
    const core::db::ScheduledTransaction& item = items[index];
    auto* due = cell(item.due_date);
    // Keeps the item's id with the row, since the visible columns need not be unique.
    due->setData(Qt::UserRole, item.id);
    table->setItem(row, 0, due);
    // An unknown type falls back to its stored word, so the cell is not left blank for want of a
    // translation.
    table->setItem(row, 1, cell(lang.get(item.transaction_type.toLower(), item.transaction_type)));
    table->setItem(row, 2, cell(app.currency_manager ? app.currency_manager->format_currency(item.amount, item.currency)
                                                 : QString::number(item.amount)));
    table->setItem(row, 3, cell(item.person_full_name.value_or(QString())));
    table->setItem(row, 4, cell(item.description));
    // The target is turned into the same kind of key the label map uses. A target with no match
    // shows "Unknown"; a card named "Blue" with "Card" as the word shows "Card (Blue)".
    const auto account = accounts.constFind(cash::scheduled::account_key(item.target));
    table->setItem(row, 5, cell(account == accounts.constEnd()
                                    ? unknown
                                    : (account->card ? card_word : cash_word) + QStringLiteral(" (") + account->name +
                                          QLatin1Char(')')));
    // A stored status "Pending" is looked up as "status_pending", and the stored word is shown if
    // there is no translation. The button update compares against this text.
    auto* status = cell(lang.get(QStringLiteral("status_") + item.status.toLower(), item.status));
    if (item.status == QLatin1String(cash::scheduled::COMPLETED)) status->setForeground(grey);
    table->setItem(row, 6, status);
    ++row;
  }
  table->setUpdatesEnabled(true);
}

// Edit and delete need only a selection, whereas complete also needs the selected row to be
// pending.
void MoneyScreen::_update_scheduled_transaction_button_states() {
  QTableWidget* table = money_widgets.scheduled_transactions_table;
  const bool selected = ui_widgets::has_selection(table);
  ui_widgets::set_enabled(money_widgets.st_edit_btn, selected);
  ui_widgets::set_enabled(money_widgets.st_delete_btn, selected);
  bool pending = false;
  if (selected) {
    // Column 6 is the status cell written by the redraw. Its text is translated, so after a
    // language change the table must be redrawn before this comparison can match. A row without
    // that cell counts as not pending.
    const QTableWidgetItem* status = table->item(table->currentRow(), 6);
    pending = status && status->text() == app.lang[QStringLiteral("status_pending")];
  }
  ui_widgets::set_enabled(money_widgets.st_complete_btn, selected && pending);
}
