// The income, expense, transfer and exchange pages' postings: each reads its page, asks what it
// must ask, hands plain values to its posting in modules/cash and reports. A refusal is a warning;
// any other failure is logged and shown as "Hata", the fields keep their text. What fails after
// the commit (a refresh, the status line) is only logged: the posting stands.

#include "ui/money/finance_manager.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/records/data_manager.h"
#include "core/text_case.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/cash/postings.h"
#include "modules/prompts.h"
#include "ui/widgets/error_text.h"
#include "ui/money/money_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"
#include "ui/context/window_requests.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>

#include <functional>
#include <optional>

namespace cash {

namespace {

// The posting pages identify an account by this pair, taken from a combo entry's data. From it
// come the transaction manager and the name, and a posting struct of plain values is built before
// anything is written. run_guarded then does the write and tells whether it committed; only then
// are the fields cleared and after_commit refreshes the screen. Keeping these stages apart stops a
// failed refresh from looking like a failed posting.
struct Account {
  QString type;  // "cash" or "card"
  QString id;
  // Compares both fields, so cash "7" and card "7" are different accounts and a transfer between
  // them is allowed.
  bool operator==(const Account&) const = default;
};

std::optional<Account> selected_account(const QComboBox* combo) {
  if (!combo) return std::nullopt;
  const QStringList data = combo->currentData().toStringList();
  // The size is tested before at(1) is read, as an empty combo gives an empty list. An entry
  // without an id counts as no selection.
  if (data.size() < 2 || data.at(1).isEmpty()) return std::nullopt;
  return Account{data.at(0), data.at(1)};
}

// Any type other than "cash" is looked up among the card managers. The result is null when the
// registry is missing or has no entry for the id.
FinancialTransactionManager* manager_for(const AppServices& w, const Account& account) {
  const AppServices::TransactionManagers* managers =
      account.type == QLatin1String("cash") ? w.cash_managers : w.card_managers;
  return managers ? managers->value(account.id, nullptr) : nullptr;
}

// The account's name from the cash accounts, else the card accounts, whatever the combo said.
std::optional<QString> account_name(const FinanceManager& fm, const QString& id) {
  if (fm.cash_account_manager)
    if (const auto account = fm.cash_account_manager->find_by_id(id)) return account->name;
  if (fm.card_account_manager)
    if (const auto account = fm.card_account_manager->find_by_id(id)) return account->name;
  return std::nullopt;
}

// The profile whose account rows a posting may lock.
QString open_profile(const FinanceManager& fm, const FinancialTransactionManager& manager) {
  // The data manager's profile wins; the posting manager's own is used only when there is no data
  // manager.
  return fm.data_manager ? fm.data_manager->profile_id : manager.profile_id;
}

// Day and month are padded to two digits: 5 March 2024 becomes "05.03.2024".
QString today() { return core::now().date().toString(QStringLiteral("dd.MM.yyyy")); }

// item_key is a language key, not a text: its translation is lowered and put in place of
// {item_type}.
void warn_no_selection(AppServices& w, const char* item_key) {
  prompts::warning(w.dialog_parent(), w.lang[QStringLiteral("warning")],
                   core::fill_placeholders(w.lang[QStringLiteral("no_selection")],
                                           {{QStringLiteral("item_type"),
                                             core::unicode_lower(w.lang[QString::fromLatin1(item_key)])}}));
}

// Runs a posting: a refusal becomes a warning box, any other failure a logged critical box.
// True when the posting committed.
bool run_guarded(AppServices& w, const QString& log_prefix, const QString& box_prefix,
                 const std::function<void()>& posting) {
  // Handlers are tried in order, so the refusal has to stand before the general one. The log
  // receives the exception's own text, the box the wording from shown_error.
  try {
    posting();
    return true;
  } catch (const core::ValidationError& refusal) {
    prompts::warning(w.dialog_parent(), w.lang[QStringLiteral("warning")], refusal.qmessage());
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << log_prefix + QString::fromUtf8(error.what());
    prompts::critical(w.dialog_parent(), QStringLiteral("Hata"), box_prefix + shown_error(error));
  }
  return false;
}

// What follows a commit: a failure here is logged and nothing more.
void after_commit(const QString& what, const std::function<void()>& step) {
  // An exception let out of here could be reported as a failed posting although it is committed,
  // and a user who believed that would enter it twice.
  try {
    step();
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << QStringLiteral("Refresh after ") + what + QStringLiteral(" failed: ") +
                                           QString::fromUtf8(error.what());
  }
}

}  // namespace

// "Income" selects the income page's widgets and any other value the expense page's, so callers
// must pass that word exactly. Each check returns before anything is written, leaving the fields
// as typed.
void FinanceManager::_add_daily_transaction(const QString& trans_type) {
  AppServices& w = main_app;
  MoneyWidgets& m = money_widgets;
  const bool income = trans_type == QLatin1String("Income");
  QLineEdit* amount_entry = income ? m.daily_income_amount : m.daily_expense_amount;
  QComboBox* currency_combo = income ? m.daily_income_currency : m.daily_expense_currency;
  QLineEdit* desc_entry = income ? m.daily_income_desc : m.daily_expense_desc;
  QComboBox* account_combo = income ? m.daily_income_dest_account_combo : m.daily_expense_source_account_combo;
  if (!amount_entry || !currency_combo || !desc_entry || !account_combo) return;

  // No value means that there is no usable amount, and the method ends before the account is
  // looked at.
  const std::optional<double> amount = w.get_float_from_entry(amount_entry, w.lang[QStringLiteral("amount")], false);
  if (!amount) return;
  const std::optional<Account> account = selected_account(account_combo);
  if (!account) {
    warn_no_selection(w, "source_account");
    return;
  }
  FinancialTransactionManager* manager = manager_for(w, *account);
  if (!manager) return;

  // Falls back to the raw type when the language has no entry for its lower case form, so the
  // default description is never left without a word.
  const QString type_word = w.lang.get(trans_type.toLower(), trans_type);
  QString description = desc_entry->text().trimmed();
  if (description.isEmpty())
    description = core::fill_placeholders(w.lang[QStringLiteral("manual_transaction_desc")],
                                          {{QStringLiteral("transaction_type"), type_word}});
  // Holds values, not widgets, so the status message can still use the amount and the currency
  // after the fields are cleared.
  const DailyPosting posting{trans_type,
                             account->id,
                             *amount,
                             currency_combo->currentText(),
                             description,
                             today(),
                             w.lang[QStringLiteral("insufficient_balance")]};
  const bool posted = run_guarded(w, QStringLiteral("Transaction Error: "), QStringLiteral("İşlem kaydedilemedi: "), [&] {
    post_daily_transaction(manager->db, open_profile(*this, *manager), *manager,
                           posting);
  });
  if (!posted) return;

  // Only what was typed is cleared; the account and the currency stay chosen for the next entry.
  amount_entry->clear();
  desc_entry->clear();
  after_commit(trans_type, [&] {
    requests.refresh_cash_table();
    requests.refresh_current_account_table();
    requests.refresh_dashboard_cards();
    // Without a currency manager the number is followed by a space and the currency code.
    const QString shown = currency_manager ? currency_manager->format_currency(posting.amount, posting.currency)
                                           : core::format_number(posting.amount) + QLatin1Char(' ') + posting.currency;
    w._show_status_message(w.lang[trans_type.toLower()] + QStringLiteral(" added: ") + shown);
  });
}

// Moves one amount in one currency between two accounts of either kind. The accounts are checked
// first, then the amount, then managers and names, and the posting is built only when all of them
// are there.
void FinanceManager::_execute_account_transfer() {
  AppServices& w = main_app;
  MoneyWidgets& m = money_widgets;
  if (!m.transfer_source_combo || !m.transfer_dest_combo || !m.transfer_amount_entry || !m.transfer_currency_combo ||
      !m.transfer_desc_entry)
    return;
  const std::optional<Account> source = selected_account(m.transfer_source_combo);
  const std::optional<Account> dest = selected_account(m.transfer_dest_combo);
  if (!source || !dest) {
    warn_no_selection(w, "source_account");
    return;
  }
  // Compared before the amount is read, so the user learns of this without having to enter a
  // number first.
  if (*source == *dest) {
    prompts::warning(w.dialog_parent(), w.lang[QStringLiteral("warning")],
                     w.lang[QStringLiteral("accounts_must_be_different")]);
    return;
  }
  const std::optional<double> amount =
      w.get_float_from_entry(m.transfer_amount_entry, w.lang[QStringLiteral("amount")], false);
  if (!amount) return;
  const QString currency = m.transfer_currency_combo->currentText();

  FinancialTransactionManager* source_manager = manager_for(w, *source);
  FinancialTransactionManager* dest_manager = manager_for(w, *dest);
  const std::optional<QString> source_name = account_name(*this, source->id);
  const std::optional<QString> dest_name = account_name(*this, dest->id);
  // The names are required as well as the managers, since the descriptions and the final message
  // are built from them. A combo may still list an account that can no longer be found.
  if (!source_manager || !dest_manager || !source_name || !dest_name) {
    prompts::critical(w.dialog_parent(), w.lang[QStringLiteral("error")],
                      QStringLiteral("Account information could not be retrieved."));
    return;
  }

  // A typed text is used for both descriptions. When it is blank, each gets its own template, and
  // both templates may use either name.
  const QString custom = m.transfer_desc_entry->text().trimmed();
  const QVariantMap names{{QStringLiteral("dest_name"), *dest_name}, {QStringLiteral("source_name"), *source_name}};
  const TransferPosting posting{
      source->id,
      dest->id,
      *source_name,
      *amount,
      currency,
      custom.isEmpty() ? core::fill_placeholders(w.lang[QStringLiteral("transfer_to_desc")], names) : custom,
      custom.isEmpty() ? core::fill_placeholders(w.lang[QStringLiteral("transfer_from_desc")], names) : custom,
      today(),
      w.lang[QStringLiteral("insufficient_balance")]};
  // Both managers go into one call, so the transfer is reported as a whole: one success or one
  // failure, never one per account.
  const bool posted = run_guarded(w, QStringLiteral("Transfer Error: "), QStringLiteral("Transfer tamamlanamadı: "), [&] {
    post_account_transfer(source_manager->db, open_profile(*this, *source_manager),
                          *source_manager, *dest_manager, posting);
  });
  if (!posted) return;

  m.transfer_amount_entry->clear();
  m.transfer_desc_entry->clear();
  // The refresh goes through the bus by naming the changed table, unlike the other two postings
  // here, which call the window requests one by one.
  after_commit(QStringLiteral("transfer"), [&] {
    w.refresh_bus->tell_committed({QStringLiteral("financial_transactions")});
    w._show_status_message(QLatin1Char('\'') + *source_name + QStringLiteral("' hesabından '") + *dest_name +
                           QStringLiteral("' hesabına transfer tamamlandı."));
  });
}

// Sells an amount in one currency from the source account and books the bought amount in another
// on the destination. Up to two questions may be asked, one on the balance and one on the rate,
// and declining either ends the method with nothing written and the fields intact.
void FinanceManager::_execute_exchange_transaction() {
  AppServices& w = main_app;
  MoneyWidgets& m = money_widgets;
  if (!m.exchange_source_account_combo || !m.exchange_dest_account_combo || !m.exchange_sold_amount ||
      !m.exchange_bought_amount || !m.exchange_sold_currency || !m.exchange_bought_currency)
    return;
  const std::optional<Account> source = selected_account(m.exchange_source_account_combo);
  const std::optional<Account> dest = selected_account(m.exchange_dest_account_combo);
  if (!source || !dest) {
    warn_no_selection(w, "account");
    return;
  }
  // Source and destination are not compared here, unlike in a transfer: one account may exchange
  // between its own currencies.
  FinancialTransactionManager* source_manager = manager_for(w, *source);
  FinancialTransactionManager* dest_manager = manager_for(w, *dest);
  const std::optional<QString> source_name = account_name(*this, source->id);
  const std::optional<QString> dest_name = account_name(*this, dest->id);
  if (!source_manager || !dest_manager || !source_name || !dest_name) {
    prompts::critical(w.dialog_parent(), w.lang[QStringLiteral("error")], QStringLiteral("Hesap bilgileri alınamadı."));
    return;
  }
  const std::optional<double> sold =
      w.get_float_from_entry(m.exchange_sold_amount, w.lang[QStringLiteral("sold_amount")], false);
  if (!sold) return;
  const std::optional<double> bought =
      w.get_float_from_entry(m.exchange_bought_amount, w.lang[QStringLiteral("bought_amount")], false);
  if (!bought) return;
  const QString sold_currency = m.exchange_sold_currency->currentText();
  const QString bought_currency = m.exchange_bought_currency->currentText();

  const QString log_prefix = QStringLiteral("Exchange Error: ");
  const QString box_prefix = QStringLiteral("Döviz çeviri işlemi kaydedilemedi: ");
  // Both questions come before the transaction: no row is locked while a box is open.
  std::optional<double> balance;
  // Used here for a read, so true means only that the balance was obtained; a failed read is shown
  // and ends the exchange. A currency the account does not hold counts as 0.0.
  if (!run_guarded(w, log_prefix, box_prefix,
                   [&] { balance = source_manager->calculate_balance().value(sold_currency, 0.0); }))
    return;
  // With a balance of 100 and 150 to sell the user is asked and may go on; selling exactly 100
  // raises no question. The posting below carries no insufficient balance text, unlike the daily
  // and transfer ones.
  if (*balance < *sold &&
      !w._show_confirm_dialog(QStringLiteral("Yetersiz Bakiye"),
                              QLatin1Char('\'') + *source_name + QStringLiteral("' hesabında yeterli ") + sold_currency +
                                  QStringLiteral(" yok. Yine de devam edilsin mi?")))
    return;
  // Empty when there is no currency manager or it has no rate for the pair; the case of rates
  // still on their way is handled next.
  const std::optional<double> market_rate =
      currency_manager ? currency_manager->get_exchange_rate(sold_currency, bought_currency) : std::nullopt;
  // The market check is only left out when the feed has nothing to give; while its first answer is
  // still coming, the shop is told to wait instead of posting unchecked.
  if (!market_rate && currency_manager && currency_manager->rates_on_the_way()) {
    prompts::warning(w.dialog_parent(), w.lang[QStringLiteral("warning")],
                     currency_manager->no_rate_text(sold_currency, bought_currency));
    return;
  }
  // No warning text means no question. Otherwise the posting goes on only if the user confirms.
  if (const std::optional<QString> warning =
          rate_deviation_warning(*sold, sold_currency, *bought, bought_currency, market_rate);
      warning && !w._show_confirm_dialog(QStringLiteral("Kur Uyarısı"), *warning))
    return;

  // Both amounts are formatted once so that the two descriptions quote the same figures.
  const QString sold_text = core::format_number(*sold) + QLatin1Char(' ') + sold_currency;
  const QString bought_text = core::format_number(*bought) + QLatin1Char(' ') + bought_currency;
  // Each description names the opposite account and both amounts: the outgoing one points to the
  // destination, the incoming one to the source. Either movement can thus be understood when seen
  // alone in its account's list.
  const ExchangePosting posting{
      source->id,
      dest->id,
      *sold,
      sold_currency,
      *bought,
      bought_currency,
      QStringLiteral("Çeviri Çıkışı: ") + sold_text + QStringLiteral(" -> ") + *dest_name + QStringLiteral(" (") +
          bought_text + QLatin1Char(')'),
      QStringLiteral("Çeviri Girişi: ") + bought_text + QStringLiteral(" <- ") + *source_name + QStringLiteral(" (") +
          sold_text + QLatin1Char(')'),
      today()};
  // A failure returns before the clearing below, so both amounts stay in their fields for another
  // try.
  if (!run_guarded(w, log_prefix, box_prefix, [&] {
        post_exchange(source_manager->db, open_profile(*this, *source_manager),
                      *source_manager, *dest_manager, posting);
      }))
    return;

  m.exchange_sold_amount->clear();
  m.exchange_bought_amount->clear();
  // Account balances are asked to refresh in place of the dashboard cards that a daily posting
  // refreshes.
  after_commit(QStringLiteral("exchange"), [&] {
    requests.refresh_cash_table();
    requests.refresh_current_account_table();
    requests.refresh_account_balances();
    w._show_status_message(QStringLiteral("Döviz çeviri işlemi başarıyla tamamlandı."));
  });
}

}  // namespace cash
