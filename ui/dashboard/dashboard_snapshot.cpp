/*
 * Copies the window's state into a DashboardSources, then turns that copy into the variant map the
 * page draws. The copying step is the one that touches the window, so it comes first and the build
 * can run on another thread. Building a card also collects its account's transaction manager, and
 * that list then drives the merge of the newest transactions. A stop request discards the whole
 * build, so no partial snapshot comes out.
 */
#include "ui/dashboard/dashboard_snapshot.h"

#include "core/json_writer.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "ui/context/app_services.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// Sorting moves a pointer and a number instead of a whole record. It is valid only while the `top`
// and `batch` of the same round stay unchanged.
struct TransactionRef {
  const core::db::FinancialTransaction* record;
  qsizetype sequence;
};

// Owns its record, because the batch it came from ends with its round, and keeps its sequence so
// ties sort the same way in later rounds.
struct RankedTransaction {
  core::db::FinancialTransaction record;
  qsizetype sequence;
};

// The card's entry; its manager, when it has one, is added to `managers` for the transactions.
template <class Account>
QVariantMap card_entry(const Account& account, const QString& prefix, const QString& subtitle,
                       const QMap<QString, cash::FinancialTransactionManager*>& map,
                       std::vector<cash::FinancialTransactionManager*>& managers) {
  // An account without a manager still gets a card, with empty balances, no error mark and no
  // transactions.
  cash::FinancialTransactionManager* manager = map.value(account.id, nullptr);
  // The prefix keeps the two kinds apart: a cash and a card account both with id "7" become
  // "cash_7" and "card_7".
  QVariantMap card{{QStringLiteral("id"), prefix + account.id},
                   {QStringLiteral("title"), account.name},
                   {QStringLiteral("subtitle"), subtitle}};
  QVariantMap balances;
  if (manager) {
    // Added before the balance is read, so an account whose balance fails still contributes its
    // transactions.
    managers.push_back(manager);
    try {
      const QMap<QString, double> result = manager->calculate_balance();
      for (auto it = result.cbegin(); it != result.cend(); ++it) balances.insert(it.key(), it.value());
    } catch (const std::exception&) {
      // The manager logged it; an unknown balance must not read as zero, and the other accounts
      // still show.
      card.insert(QStringLiteral("balance_error"), true);
    }
  }
  card.insert(QStringLiteral("balances"), balances);
  return card;
}

}  // namespace

DashboardSources dashboard_sources(AppServices& window) {
  DashboardSources sources;
  for (const char* key : {"role", "allowed_cash_accounts", "allowed_card_accounts"}) {
    const QString name = QString::fromLatin1(key);
    // A key the user record lacks stays absent in the copy instead of turning into an invalid
    // value.
    if (window.current_user.contains(name)) sources.current_user.insert(name, window.current_user.value(name));
  }
  sources.cash_account_manager = window.cash_account_manager;
  sources.card_account_manager = window.card_account_manager;
  // The map is copied but its pointers are shared, so refilling the window's map does not change
  // this one.
  if (window.cash_managers) sources.cash_managers = *window.cash_managers;
  if (window.card_managers) sources.card_managers = *window.card_managers;
  sources.cash_subtitle = window.lang.get(QStringLiteral("cash"), QStringLiteral("Nakit"));
  sources.card_subtitle = window.lang.get(QStringLiteral("card"), QStringLiteral("Kart"));
  sources.display_currency = window.display_currency;
  if (window.currency_manager) {
    const auto document = window.currency_manager->rates_cache();
    // A missing, empty or non-object document leaves `rates` an empty map.
    if (document && document->is_object() && !document->empty())
      sources.rates = core::json::to_variant(*document).toMap();
  }
  return sources;
}

std::optional<QVariantMap> build_dashboard_snapshot(const DashboardSources& sources, const std::function<bool()>& stop) {
  // An empty `stop` means the build can't be interrupted; calling an empty std::function would
  // throw.
  const auto stopped = [&stop] { return stop && stop(); };

  QVariantList cards;
  std::vector<cash::FinancialTransactionManager*> managers;
  if (sources.cash_account_manager) {
    const auto accounts = filter_accessible_accounts(sources.cash_account_manager->get_all(), sources.current_user,
                                                     QStringLiteral("allowed_cash_accounts"));
    for (const core::db::CashAccount& account : accounts) {
      if (stopped()) return std::nullopt;
      cards.append(card_entry(account, QStringLiteral("cash_"), sources.cash_subtitle, sources.cash_managers, managers));
    }
  }
  if (sources.card_account_manager) {
    const auto accounts = filter_accessible_accounts(sources.card_account_manager->get_all(), sources.current_user,
                                                     QStringLiteral("allowed_card_accounts"));
    for (const core::db::CardAccount& account : accounts) {
      if (stopped()) return std::nullopt;
      cards.append(card_entry(account, QStringLiteral("card_"), sources.card_subtitle, sources.card_managers, managers));
    }
  }

  // Newest first; equal stamps keep their collection order (cash accounts before card accounts,
  // then the account's own order). Each account hands only the rows that can be among its newest
  // 15 (ties included); the best 15 so far are kept between accounts.
  const auto newer = [](const TransactionRef& a, const TransactionRef& b) {
    if (a.record->created_at != b.record->created_at) return a.record->created_at > b.record->created_at;
    // partial_sort is not stable, so the sequence has to decide between equal stamps.
    return a.sequence < b.sequence;
  };
  std::vector<RankedTransaction> top;
  qsizetype sequence = 0;
  for (cash::FinancialTransactionManager* manager : managers) {
    if (stopped()) return std::nullopt;
    const std::vector<core::db::FinancialTransaction> batch = manager->get_newest(DASHBOARD_RECENT_COUNT);
    std::vector<TransactionRef> refs;
    refs.reserve(top.size() + batch.size());
    for (const RankedTransaction& kept : top) refs.push_back({&kept.record, kept.sequence});
    // The count runs on across accounts. If the first hands three rows (0 to 2) and the second two
    // (3 and 4), a tie between 2 and 3 goes to the first account.
    for (const auto& record : batch) refs.push_back({&record, sequence++});
    // With 15 kept and 17 handed over, 15 of 32 stay; with 4 rows in all, `keep` is 4, which keeps
    // the sort's middle iterator in range.
    const size_t keep = std::min<size_t>(DASHBOARD_RECENT_COUNT, refs.size());
    std::partial_sort(refs.begin(), refs.begin() + static_cast<std::ptrdiff_t>(keep), refs.end(), newer);
    std::vector<RankedTransaction> next;
    next.reserve(keep);
    // Copied into a separate vector because `refs` still points into `top`; writing to `top` here
    // would break the pointers not yet read.
    for (size_t i = 0; i < keep; ++i) next.push_back({*refs[i].record, refs[i].sequence});
    top = std::move(next);
  }
  QVariantList recent;
  for (const RankedTransaction& ranked : top) {
    const core::db::FinancialTransaction& t = ranked.record;
    recent.append(QVariantMap{{QStringLiteral("created_at"), t.created_at},
                              {QStringLiteral("transaction_type"), t.transaction_type},
                              {QStringLiteral("original_amount"), t.original_amount},
                              {QStringLiteral("currency"), t.currency},
                              {QStringLiteral("description"), t.description}});
  }
  // Rates and currency date from when the sources were taken, while balances and transactions are
  // read during the build.
  return QVariantMap{{QStringLiteral("cards"), cards},
                     {QStringLiteral("recent_transactions"), recent},
                     {QStringLiteral("rates"), sources.rates},
                     {QStringLiteral("display_currency"), sources.display_currency}};
}
