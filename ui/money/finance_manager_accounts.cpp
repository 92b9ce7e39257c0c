// Upkeep of the cash and card accounts: add, rename, delete, and the account buttons' state. The
// two kinds are twins told apart by one AccountSide each.

#include "ui/money/finance_manager.h"

#include "core/config.h"
#include "core/records/records_money.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/container.h"
#include "modules/prompts.h"
#include "ui/widgets/user_action.h"
#include "ui/money/money_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QComboBox>
#include <QPushButton>

namespace cash {

namespace {

// The width of financial_accounts.name.
constexpr int kNameLength = 100;

// Each add, edit and delete runs one template for both kinds, and the AccountSide passed in picks
// the texts, the manager registry and the few rules that differ. A change goes from prompt to
// checks to database write, then to the registry where an account appears or goes, and last to the
// table, the combos and the status line. That order matters: a failed or refused write must leave
// registry and screen as they were.
struct AccountSide {
  bool cash;
  const char* add_key;
  const char* edit_key;
  const char* label_key;
  const char* delete_key;
  // Put before the account id to form the data key of the account's transaction manager: a cash
  // account with id "7" gets "cash_transactions_7".
  const char* data_key_prefix;
  const char* kind_word;  // the status messages' first words
};

const AccountSide kCash{true, "add_cash_account", "edit_cash_account", "cash_account_name_placeholder",
                        "delete_cash_account", "cash_transactions_", "Cash account"};
const AccountSide kCard{false, "add_card_account", "edit_card_account", "card_account_name", "delete_card_account",
                        "card_transactions_", "Card account"};

QString key(const char* text) { return QString::fromLatin1(text); }

// May be null, so callers test the pointer before they insert or remove.
AppServices::TransactionManagers* registry(AppServices& w, const AccountSide& side) {
  return side.cash ? w.cash_managers : w.card_managers;
}

// The counter sale's service reads its own copy of the registries, which are the container's.
void share_registries(AppServices& w) {
  if (w.container) w.container->share_account_maps();
}

// Called only after a write succeeded. The combos are reloaded as well because they list accounts
// by name, and an add, a rename or a delete changes that list.
void refresh_after_change(WindowRequests& requests) {
  requests.refresh_cash_table();
  requests.reload_related_combos();
}

// A name the column cannot hold is refused before anything is written.
bool name_fits(AppServices& w, const QString& name) {
  // QString::size counts UTF-16 units: 100 pass, 101 are refused, and a character outside the
  // basic plane, such as an emoji, counts as two.
  if (name.size() <= kNameLength) return true;
  prompts::warning(w.dialog_parent(), w.lang[QStringLiteral("warning")],
                   QStringLiteral("Hesap adı en fazla %1 karakter olabilir.").arg(kNameLength));
  return false;
}

// Record is the row type to create and has to be named by the caller, as no argument reveals it;
// Manager is deduced.
template <class Record, class Manager>
void add_account(FinanceManager& fm, Manager* manager, const AccountSide& side) {
  AppServices& w = fm.main_app;
  const std::optional<QString> typed = prompts::active().text_input(w.dialog_parent(), w.lang[key(side.add_key)],
                                                                    w.lang[key(side.label_key)], QString());
  // No value means the prompt gave no answer, which is different from an empty answer; both end
  // without a message.
  if (!typed) return;
  // A card account's name is stored as typed; only a cash account's is trimmed.
  const QString name = side.cash ? typed->trimmed() : *typed;
  if (name.isEmpty() || !manager) return;
  if (!name_fits(w, name)) return;
  // The search uses the final name, so " Kasa " typed for a cash account is compared as "Kasa",
  // while for a card account the spaces take part in the comparison.
  if (manager->find_by_attribute(QStringLiteral("name"), name)) {
    prompts::warning(w.dialog_parent(), w.lang[QStringLiteral("warning")], w.lang[QStringLiteral("existing_item")]);
    return;
  }
  // The row is written before its manager is registered, so an add_item that throws leaves no
  // manager behind for an account that was not saved.
  Record account;
  account.name = name;
  manager->add_item(account);
  // The posting and list pages look up an account's manager by id in this registry and do nothing
  // useful without it, so a new account must be entered here before it can be used.
  if (AppServices::TransactionManagers* managers = registry(w, side); managers && w.container) {
    managers->insert(account.id, w.container->make_financial_manager(key(side.data_key_prefix) + account.id));
    share_registries(w);
  }
  refresh_after_change(fm.requests);
  w._show_status_message(key(side.kind_word) + QStringLiteral(" '") + name + QStringLiteral("' added."));
}

// Changes only the name column. The id stays, and with it the account's entry in the manager
// registry, so nothing has to be registered or shared again.
template <class Manager>
void edit_account(FinanceManager& fm, Manager* manager, QComboBox* selector, const AccountSide& side) {
  AppServices& w = fm.main_app;
  if (!selector || !manager) return;
  const QString id = selector->currentData().toString();
  if (id.isEmpty()) return;
  // The stored name fills the prompt and, for cash, is what the answer is compared with.
  const auto account = manager->find_by_id(id);
  if (!account) return;
  const std::optional<QString> typed = prompts::active().text_input(w.dialog_parent(), w.lang[key(side.edit_key)],
                                                                    w.lang[key(side.label_key)], account->name);
  if (!typed) return;
  QString name;
  // A cash name that is unchanged after trimming ends here without a write: "Kasa " for "Kasa"
  // does nothing. A card name is written even when it equals the old one.
  if (side.cash) {
    name = typed->trimmed();
    if (name.isEmpty() || name == account->name) return;
  } else {
    name = *typed;
    if (name.isEmpty()) return;
  }
  if (!name_fits(w, name)) return;
  // On false the method stops before the refresh, so no success message follows the error box.
  if (!manager->update_item(id, core::db::ColumnMap{{QStringLiteral("name"), name}})) {
    prompts::critical(w.dialog_parent(), QStringLiteral("Hata"), QStringLiteral("Hesap güncellenemedi."));
    return;
  }
  refresh_after_change(fm.requests);
  w._show_status_message(side.cash ? QStringLiteral("Cash account updated to '") + name + QStringLiteral("'.")
                                   : QStringLiteral("Card account '") + name + QStringLiteral("' updated."));
}

template <class Manager>
void delete_account(FinanceManager& fm, Manager* manager, QComboBox* selector, const AccountSide& side) {
  AppServices& w = fm.main_app;
  // Permission comes first, before the account is looked up or a question is asked.
  if (!w._ensure_delete_permission()) return;
  if (!selector || !manager) return;
  const QString id = selector->currentData().toString();
  if (id.isEmpty()) return;
  // Read before the deletion because the name is still needed for the question and for the status
  // message.
  const auto account = manager->find_by_id(id);
  if (!account) return;
  QString message;
  if (side.cash) {
    // Every cash account of the profile counts, also those this user cannot open.
    if (manager->get_all().size() <= 1) {
      prompts::warning(w.dialog_parent(), w.lang[QStringLiteral("warning")],
                       QStringLiteral("You must have at least one cash account."));
      return;
    }
    message = w.lang[QStringLiteral("confirm_delete_cash_account")];
    message.replace(QStringLiteral("{name}"), account->name);
  } else {
    message = QStringLiteral("'") + account->name + QStringLiteral("' - ") + w.lang[QStringLiteral("confirm_delete_prompt")];
  }
  if (!w._show_confirm_dialog(w.lang[key(side.delete_key)], message)) return;
  // The registry is touched only after this succeeds; an account that could not be deleted keeps
  // its manager and stays usable.
  if (!manager->delete_item(id)) {
    prompts::critical(w.dialog_parent(), QStringLiteral("Hata"), QStringLiteral("Hesap silinemedi."));
    return;
  }
  // remove returns how many entries went, so the maps are shared again only when the registry
  // really changed.
  if (AppServices::TransactionManagers* managers = registry(w, side); managers && managers->remove(id) > 0)
    share_registries(w);
  refresh_after_change(fm.requests);
  w._show_status_message(key(side.kind_word) + QStringLiteral(" '") + account->name + QStringLiteral("' deleted."));
}

// Goes by the visible text, so an empty selector, or none at all, disables both buttons. Either
// button may be missing.
void set_account_buttons(QComboBox* selector, QPushButton* edit_btn, QPushButton* delete_btn) {
  const bool chosen = selector && !selector->currentText().isEmpty();
  if (edit_btn) edit_btn->setEnabled(chosen);
  if (delete_btn) delete_btn->setEnabled(chosen);
}

// Account writes fail as one sentence of ours; the server's words go only to the log.
const QString kAccountWriteFailed = QStringLiteral("Hesap kaydedilemedi.");

}  // namespace

// No manager is checked here. The account ones may be null, and the add, edit and delete templates
// test for that themselves.
FinanceManager::FinanceManager(AppServices& app, WindowRequests& requests_in, MoneyWidgets& widgets)
    : main_app(app),
      requests(requests_in),
      money_widgets(widgets),
      cash_account_manager(app.cash_account_manager),
      card_account_manager(app.card_account_manager),
      currency_manager(app.currency_manager),
      data_manager(app.data_manager) {}

void FinanceManager::_add_cash_account() {
  // The record type is spelled out since add_account cannot deduce it; the edit and delete
  // templates need no such argument.
  definitions::run_action(main_app.dialog_parent(), QStringLiteral("_add_cash_account"), kAccountWriteFailed,
                          [this] { add_account<core::db::CashAccount>(*this, cash_account_manager, kCash); });
}

void FinanceManager::_edit_cash_account() {
  definitions::run_action(main_app.dialog_parent(), QStringLiteral("_edit_cash_account"), kAccountWriteFailed, [this] {
    edit_account(*this, cash_account_manager, money_widgets.cash_account_selector_combo, kCash);
  });
}

void FinanceManager::_delete_cash_account() {
  definitions::run_action(
      main_app.dialog_parent(), QStringLiteral("_delete_cash_account"), kAccountWriteFailed,
      [this] { delete_account(*this, cash_account_manager, money_widgets.cash_account_selector_combo, kCash); });
}

// Has to run again whenever the selector's choice changes, as the buttons do not follow it by
// themselves.
void FinanceManager::_update_cash_account_button_states() {
  set_account_buttons(money_widgets.cash_account_selector_combo, money_widgets.edit_cash_account_btn,
                      money_widgets.delete_cash_account_btn);
}

void FinanceManager::_add_card_account() {
  definitions::run_action(main_app.dialog_parent(), QStringLiteral("_add_card_account"), kAccountWriteFailed,
                          [this] { add_account<core::db::CardAccount>(*this, card_account_manager, kCard); });
}

void FinanceManager::_edit_card_account() {
  definitions::run_action(main_app.dialog_parent(), QStringLiteral("_edit_card_account"), kAccountWriteFailed, [this] {
    // The selector and kCard must belong to the same kind: the id comes from the combo, while the
    // rules and the texts come from the side.
    edit_account(*this, card_account_manager, money_widgets.card_account_selector_combo, kCard);
  });
}

void FinanceManager::_delete_card_account() {
  definitions::run_action(
      main_app.dialog_parent(), QStringLiteral("_delete_card_account"), kAccountWriteFailed,
      [this] { delete_account(*this, card_account_manager, money_widgets.card_account_selector_combo, kCard); });
}

void FinanceManager::_update_card_account_button_states() {
  set_account_buttons(money_widgets.card_account_selector_combo, money_widgets.edit_card_account_btn,
                      money_widgets.delete_card_account_btn);
}

}  // namespace cash
