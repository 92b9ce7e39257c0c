// The account choices of the money screens, refilled from the accounts the user may use.

#include "ui/money/finance_manager.h"

#include "core/logging.h"
#include "core/records/records_money.h"
#include "ui/money/money_widgets.h"
#include "ui/context/app_services.h"

#include <QComboBox>
#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace cash {

namespace {

// Ordinal order of the names (code points, not the locale); equal names keep the source order.
template <class Account>
std::vector<Account> sorted_by_name(std::vector<Account> accounts) {
  // Upper case comes before lower case, so "Zeta" stands before "alfa" (Z is 90, a is 97). The
  // stable sort is what keeps equal names in source order; std::sort would not promise it.
  std::stable_sort(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) {
    return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
  });
  return accounts;
}

struct Entry {
  QString text;
  // What findData matches on a refill: the bare id in the two page selectors, a type and id pair
  // in the shared combos.
  QVariant data;
};

// One combo: the remembered choice comes back by its data; the blocker lets the signals out again
// however the refill ends.
void refill(QComboBox* combo, const std::vector<Entry>& entries) {
  // Must be read before clear, which drops the current item. An empty combo yields an invalid
  // QVariant, and then nothing is restored.
  const QVariant remembered = combo->count() > 0 ? combo->currentData() : QVariant();
  // Without this, clear and addItem would send index changes for choices the user never made. It
  // also means that listeners are not told when the remembered account is gone, so dependent
  // displays have to be refreshed separately.
  const QSignalBlocker blocker(combo);
  combo->clear();
  for (const Entry& entry : entries) combo->addItem(entry.text, entry.data);
  if (remembered.isValid()) {
    // -1 means that the account is no longer in the list; the combo then keeps the index it got
    // while being filled.
    const int index = combo->findData(remembered);
    if (index != -1) combo->setCurrentIndex(index);
  }
}

// Catches per combo, so one failed refill does not stop the others. The prefix ends in an open
// bracket that is closed here, giving "Account combo error (cash_account_selector_combo): " and
// the reason.
void guarded_refill(const QString& name, QComboBox* combo, const std::vector<Entry>& entries, const QString& log_prefix) {
  if (!combo) return;
  try {
    refill(combo, entries);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << log_prefix + name + QStringLiteral("): ") + QString::fromUtf8(e.what());
  }
}

}  // namespace

// The order is fixed: the posting pages read the type at index 0 and the id at index 1.
QStringList FinanceManager::account_data(const QString& account_type, const QString& account_id) {
  return {account_type, account_id};
}

void FinanceManager::update_all_account_combos() {
  // Both lists are fetched and sorted before a combo is touched, so an exception here leaves the
  // combos with their old entries.
  const std::vector<core::db::CashAccount> cash = sorted_by_name(main_app._get_accessible_cash_accounts());
  const std::vector<core::db::CardAccount> card = sorted_by_name(main_app._get_accessible_card_accounts());

  std::vector<Entry> cash_selector, card_selector, both;
  const QString cash_word = main_app.lang[QStringLiteral("cash")];
  const QString card_word = main_app.lang[QStringLiteral("card")];
  for (const auto& account : cash) {
    cash_selector.push_back({account.name, account.id});
    // The type goes along with the id because both kinds share one combo; a cash and a card
    // account with equal ids stay distinct.
    both.push_back({cash_word + QStringLiteral(" - ") + account.name, account_data(QStringLiteral("cash"), account.id)});
  }
  // Cards are appended after all cash accounts. Names are sorted within each kind, not across the
  // two.
  for (const auto& account : card) {
    card_selector.push_back({account.name, account.id});
    both.push_back({card_word + QStringLiteral(" - ") + account.name, account_data(QStringLiteral("card"), account.id)});
  }

  const QString selector_log = QStringLiteral("Account combo error (");
  guarded_refill(QStringLiteral("cash_account_selector_combo"), money_widgets.cash_account_selector_combo,
                 cash_selector, selector_log);
  guarded_refill(QStringLiteral("card_account_selector_combo"), money_widgets.card_account_selector_combo,
                 card_selector, selector_log);

  // Holds the addresses of the QPointers, which turn null when their widget is destroyed;
  // guarded_refill skips a null one.
  const std::pair<const char*, QPointer<QComboBox>*> account_combos[] = {
      {"daily_income_dest_account_combo", &money_widgets.daily_income_dest_account_combo},
      {"daily_expense_source_account_combo", &money_widgets.daily_expense_source_account_combo},
      {"st_target_account_combo", &money_widgets.st_target_account_combo},
      {"exchange_source_account_combo", &money_widgets.exchange_source_account_combo},
      {"exchange_dest_account_combo", &money_widgets.exchange_dest_account_combo},
      {"transfer_source_combo", &money_widgets.transfer_source_combo},
      {"transfer_dest_combo", &money_widgets.transfer_dest_combo},
      {"quick_acc_account_combo", &money_widgets.quick_acc_account_combo},
  };
  for (const auto& [name, combo] : account_combos)
    guarded_refill(QString::fromLatin1(name), combo->data(), both, QStringLiteral("Combo update error in loop ("));
}

}  // namespace cash
