#pragma once

// The zakat of the open profile's shop and of a visiting customer: gold and silver by their pure
// weight, money and debts in the display currency, against the nisab of 85 g of fine gold. Numbers
// keep full precision here; only the screens round them.

#include "core/errors.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cash {
class CurrencyManager;
class CashAccountManager;
class CardAccountManager;
class FinancialTransactionManager;
}  // namespace cash
namespace crm {
class DebtManager;
}
namespace stock {
class ProductDefinitionManager;
class StockManager;
}  // namespace stock

namespace zakat {

// What both screens say when the feed gave no usable price or rate: a verdict on a nisab of 0 or
// on a value converted at a guessed rate would be wrong.
inline const QString kRatesUnavailableText =
    QStringLiteral("Güncel altın ve kur fiyatları alınamadı; zekât hesaplanamadı.");

class RatesUnavailableError : public core::RidodaError {
 public:
  RatesUnavailableError() : core::RidodaError(kRatesUnavailableText) {}
};

struct BasePrices {
  double gold = 0.0;
  double silver = 0.0;
};

struct ZakatDetailRow {
  QString group;
  QString name;
  QString karat;
  double gross = 0.0;
  double pure = 0.0;
  double value = 0.0;
};

struct ZakatReport {
  std::vector<ZakatDetailRow> details;
  double total_gold_pure_gr = 0.0;
  double total_silver_pure_gr = 0.0;
  double total_cash = 0.0;
  double total_debts = 0.0;
  double net_asset_value = 0.0;
  double zakat_due = 0.0;
  QString currency;
  bool is_reached = false;
  QString hawl_status = QStringLiteral("-");
};

struct GuestZakatResult {
  double val_gold = 0.0;
  double val_silver = 0.0;
  double val_cash = 0.0;
  double val_debt = 0.0;
  double net_assets = 0.0;
  double nisap_val = 0.0;
  bool is_reached = false;
  double zakat_due = 0.0;
  QString currency;
};

using TransactionManagers = QMap<QString, cash::FinancialTransactionManager*>;

// The window's managers the calculator keeps for its whole life.
struct ZakatManagers {
  cash::CurrencyManager* cm = nullptr;
  stock::StockManager* stock_mgr = nullptr;
  stock::StockManager* ziynet_mgr = nullptr;
  stock::StockManager* scrap_mgr = nullptr;
  stock::ProductDefinitionManager* prod_def_mgr = nullptr;
  stock::ProductDefinitionManager* ziynet_def_mgr = nullptr;
  stock::ProductDefinitionManager* scrap_def_mgr = nullptr;
};

// What the calculator reads of the window afresh at every calculation.
struct WindowState {
  QString display_currency;
  cash::CashAccountManager* cash_account_manager = nullptr;
  cash::CardAccountManager* card_account_manager = nullptr;
  const TransactionManagers* cash_managers = nullptr;
  const TransactionManagers* card_managers = nullptr;
  crm::DebtManager* debt_manager = nullptr;
};

// What one calculation reads, taken on the GUI thread as it starts: the window's display currency,
// accounts, ledgers and debts, and the rates the currency manager holds at that moment (an empty
// document when it holds none).
struct ZakatInputs {
  QString display_currency;
  cash::CashAccountManager* cash_account_manager = nullptr;
  cash::CardAccountManager* card_account_manager = nullptr;
  TransactionManagers cash_managers;
  TransactionManagers card_managers;
  crm::DebtManager* debt_manager = nullptr;
  std::shared_ptr<const nlohmann::ordered_json> rates;
};

// The window keeps one as its child for its whole life.
class ZakatCalculator : public QObject {
  Q_OBJECT

 public:
  static constexpr double NISAP_GOLD_GRAMS = 85.0;
  // Normalised karat text -> share of pure metal. "24" counts at 995 thousandths.
  static const QHash<QString, double>& MILYEM_MAP();

  ZakatCalculator(const ZakatManagers& managers, std::function<WindowState()> window_state,
                  QObject* parent = nullptr);

  cash::CurrencyManager* const cm;
  stock::StockManager* const stock_mgr;
  stock::StockManager* const ziynet_mgr;
  stock::StockManager* const scrap_mgr;
  stock::ProductDefinitionManager* const prod_def_mgr;
  stock::ProductDefinitionManager* const ziynet_def_mgr;
  stock::ProductDefinitionManager* const scrap_def_mgr;

  // Gram prices of fine gold ("gram-altin") and silver ("gumus") in TRY, buy over sell; 0.0 for a
  // metal the feed does not price.
  static BasePrices _get_base_prices(const nlohmann::ordered_json& rates);
  // Purity from a karat text ("22 Ayar", "22K", "875", "0.585") in a category; 0.916 when the
  // karat reads as nothing. A silver category knows only 925, 900 and 800; any other silver is 1.0.
  static double _get_purity_factor(const QVariant& karat_str, const QString& category = QString());

  // On the GUI thread: the inputs of a calculation starting now. Stale rates are renewed on the
  // currency manager's worker for a later calculation; this one never waits for the network.
  ZakatInputs take_inputs();

  // On any thread, with the rates of `inputs` only. Raises RatesUnavailableError when the gold
  // price, a needed silver price or a needed exchange rate is unknown; any failing query reaches
  // the caller too. No partial report.
  ZakatReport calculate_report(const ZakatInputs& inputs, const std::optional<QString>& nisap_start_date_str) const;
  // The same with the inputs taken now.
  ZakatReport calculate_report(const std::optional<QString>& nisap_start_date_str = std::nullopt);

  // With the inputs taken now. `items` are maps with "type", "detail" and "amount"; the single
  // values count only without items. Same failures as calculate_report.
  GuestZakatResult calculate_guest_zakat(double gold_gr = 0.0, double silver_gr = 0.0, double cash_amount = 0.0,
                                         const QString& cash_currency = QStringLiteral("TRY"),
                                         double debts_amount = 0.0,
                                         const QString& debts_currency = QStringLiteral("TRY"),
                                         const std::optional<QVariantList>& items = std::nullopt);

  // The zakat-year status of a start date "d.m.yyyy" on the local clock: "-" without a date,
  // "Tarih Hatalı" when it does not read.
  static QString hawl_status_of(const std::optional<QString>& nisap_start_date_str);
  // A coin's unit weight from its name when its definition gives none.
  static double coin_weight_by_name(const QString& item_type);
  // "7.0", "1.75", "0" (the name lookup's no-match weight).
  static QString unit_weight_text(double weight, bool from_name_fallback);

 private:
  std::function<WindowState()> window_state_;
};

}  // namespace zakat
