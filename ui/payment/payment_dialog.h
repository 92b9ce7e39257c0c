#pragma once

// Splits a total into payment parts before anything is posted: cash or card amounts, products
// taken in or handed out in trade (gold pieces one by one), and the unpaid remainder as credit on
// the person's account. Writes nothing; the opener reads get_payment_breakdown after OK.

#include "core/config.h"
#include "core/records/records_money.h"
#include "modules/sales/payment_parts.h"
#include "ui/context/dialog_host.h"

#include "ui/widgets/number_fields.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QValidator;
class QTableWidget;

namespace cash {
class CurrencyManager;
}

namespace stock {
class DepotManager;
class ProductDefinitionManager;
class StockManager;
}  // namespace stock

namespace counter {

class PaymentDialog : public QDialog, public stock::DialogHost {
 public:
  PaymentDialog(double total_amount, const QString& display_currency, const QString& person_name,
                std::vector<core::db::CashAccount> cash_accounts, std::vector<core::db::CardAccount> card_accounts,
                stock::DepotManager* depot_manager, stock::ProductDefinitionManager* product_manager,
                stock::StockManager* stock_manager, const core::SafeLangDict& lang,
                cash::CurrencyManager* currency_manager, std::optional<QStringList> allowed_depots = std::nullopt,
                const QString& product_trade_direction = QStringLiteral("in"), bool allow_product_trade = true,
                bool allow_credit = true, bool allow_installments = true, QWidget* parent = nullptr);

  stock::HostAttributes host_attributes() const override;

  double total_amount;
  QString display_currency;
  QString person_name;
  std::vector<core::db::CashAccount> cash_accounts;
  std::vector<core::db::CardAccount> card_accounts;
  stock::DepotManager* depot_manager;
  stock::ProductDefinitionManager* product_manager;
  stock::StockManager* stock_manager;
  core::SafeLangDict lang;
  cash::CurrencyManager* currency_manager;
  QStringList allowed_depots;
  QString product_trade_direction;
  bool allow_product_trade;
  bool allow_credit;
  bool allow_installments;
  QWidget* main_app = nullptr;
  core::db::SettingsManager* settings_manager = nullptr;
  stock::BarcodeHistoryManager* barcode_history_manager = nullptr;
  // The coin and scrap definitions, taken from the window when it is `main_app`.
  stock::ProductDefinitionManager* ziynet_manager = nullptr;
  stock::ProductDefinitionManager* scrap_manager = nullptr;
  sales::PaymentParts payments;

  QLabel* total_amount_label = nullptr;
  QLabel* paid_amount_label = nullptr;
  QLabel* remaining_amount_label = nullptr;
  QComboBox* payment_mode_combo = nullptr;
  QWidget* cash_widget = nullptr;
  QComboBox* account_combo = nullptr;
  ui::NumberField* cash_amount_entry = nullptr;
  QComboBox* cash_currency_combo = nullptr;
  QWidget* product_widget = nullptr;
  QComboBox* product_combo = nullptr;
  QComboBox* product_depot_combo = nullptr;
  ui::NumberField* product_qty_entry = nullptr;
  ui::NumberField* product_price_entry = nullptr;
  QTableWidget* payments_table = nullptr;
  QCheckBox* credit_checkbox = nullptr;
  QDialogButtonBox* buttons = nullptr;

  static QValidator* _create_float_validator(int decimals = 2);
  static double _get_payment_applied_amount(const sales::Json& payment);
  QString _get_selected_cash_currency() const;
  bool _is_outgoing_trade() const;
  void _on_mode_changed(int index);
  void _on_cash_currency_changed(const QString& _currency);
  void _on_product_selected(const QString& product_name);

  void _add_payment_part();
  sales::PaymentParts get_payment_breakdown() const;

  bool _is_gold_product(const QString& product_name) const;
  static double _normalize_milyem_value(const QVariant& value);
  static double _gross_to_has_995(const QVariant& gram_value, const QVariant& milyem_value);
  double _get_available_trade_qty(const QString& product_name, const QString& depot_name) const;
  std::optional<std::vector<stock::GoldPieceDetails>> _collect_gold_trade_details(const QString& product_name,
                                                                                 int quantity,
                                                                                 const QString& depot_name);
  void _convert_payment_to_has(int row);

  void _update_payments_table();
  void _update_totals();
  double _calculate_remaining() const;
  void _auto_fill_remaining();
  void _remove_payment_part(int row);
  void accept() override;

 private:
  void _build_layout();
  void _connect_signals();
  bool _person_is_valid() const;
  QString _money(double amount) const;
  void _warn(const QString& title_key, const QString& text);
  // A user action's failure: logged, and shown as the database failure it is where it is one.
  void _report_failure(const QString& log_text, const std::exception& error);
  // Each returns the built part, or nothing after its own message (or none where none is due).
  std::optional<sales::Json> _cash_part_from_fields();
  std::optional<sales::Json> _product_part_from_fields();
};

}  // namespace counter
