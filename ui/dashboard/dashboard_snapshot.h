#pragma once

// The dashboard snapshot (cards, newest 15 transactions, rates, display currency), built from
// copies the GUI thread takes of the window's state. The same builder serves the page's own
// synchronous refresh and the dashboard worker, which runs it on its thread.

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppServices;

namespace cash {
class CashAccountManager;
class CardAccountManager;
class FinancialTransactionManager;
}  // namespace cash

// Everything one snapshot reads. Taken on the GUI thread; holds no widget, and nothing in it changes
// while a worker runs. The managers are the container's, which live as long as the window.
struct DashboardSources {
  // The signed-in user's role and allowed account lists only.
  QVariantMap current_user;
  cash::CashAccountManager* cash_account_manager = nullptr;
  cash::CardAccountManager* card_account_manager = nullptr;
  QMap<QString, cash::FinancialTransactionManager*> cash_managers;
  QMap<QString, cash::FinancialTransactionManager*> card_managers;
  QString cash_subtitle;
  QString card_subtitle;
  QString display_currency;
  // A deep copy of the rates cache: shares nothing with the currency manager's document.
  QVariantMap rates;
};

// The window's state as a snapshot reads it; GUI thread only.
DashboardSources dashboard_sources(AppServices& window);

// How many transactions the snapshot lists.
inline constexpr int DASHBOARD_RECENT_COUNT = 15;

// The snapshot of `sources`. `stop` is asked before each account (balances, then transactions);
// when it says yes the build ends with nothing. A balance that cannot be read marks its card with
// "balance_error" and the build goes on; a failed read of the account lists or of an account's
// transactions raises.
std::optional<QVariantMap> build_dashboard_snapshot(const DashboardSources& sources,
                                                    const std::function<bool()>& stop = {});
