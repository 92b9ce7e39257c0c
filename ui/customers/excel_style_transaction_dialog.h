#pragma once

// The quick transaction window of the customer accounts tab ("Hızlı İşlem"): one entry on the open
// customer's running account, typed in spreadsheet fashion. It only collects and checks what is
// typed; the customer controller posts the record that get_data hands back.

#include "core/config.h"
#include "core/records/change_capture.h"
#include "core/records/records_money.h"

#include "ui/widgets/number_fields.h"

#include <QDialog>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class AppServices;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QEvent;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace cash {
class CardAccountManager;
class CashAccountManager;
}  // namespace cash
namespace crm {
class PersonManager;
}
namespace stock {
class DepotManager;
class ProductDefinitionManager;
class StockManager;
}  // namespace stock

namespace cash {

// The managers the customer screens open the quick dialogs with, one per role; null means the role
// has no manager.
struct QuickTransactionManagers {
  CashAccountManager* cash_acc = nullptr;
  CardAccountManager* card_acc = nullptr;
  stock::ProductDefinitionManager* product = nullptr;
  stock::ProductDefinitionManager* ziynet = nullptr;
  stock::ProductDefinitionManager* scrap = nullptr;
  stock::StockManager* product_stock = nullptr;
  stock::StockManager* ziynet_stock = nullptr;
  stock::StockManager* scrap_stock = nullptr;
  stock::DepotManager* depot = nullptr;
  crm::PersonManager* person = nullptr;
};

using AccountLists = std::pair<std::vector<core::db::CashAccount>, std::vector<core::db::CardAccount>>;

// The cash and card accounts a dialog over `main_app` offers: those the signed-in user may use;
// without a window, every account of the profile through the managers.
AccountLists offered_accounts(AppServices* main_app, const QuickTransactionManagers& managers);
// The depots stock may be posted in, by the same rule.
QStringList offered_depot_names(AppServices* main_app, const QuickTransactionManagers& managers);
// Fills `combo` with "Kasa: <name>" and "Banka/Kart: <name>" items whose data is the pair (kind,
// id); a lone "Hesap bulunamadı" without data when there is none.
void fill_account_combo(QComboBox* combo, const AccountLists& accounts, bool include_cash = true,
                        bool include_card = true);

class ExcelStyleTransactionDialog : public QDialog {
 public:
  // `parent` is the main window (or none); the dialog reaches the window's accounts, depots,
  // settings and tax definitions through it.
  ExcelStyleTransactionDialog(const QString& mode, const QVariant& person_name,
                              const QuickTransactionManagers& managers, const core::SafeLangDict& lang,
                              QWidget* parent = nullptr);

  // ---- names of the customer and the transfer target ----
  static QString _clean_person_name(const QVariant& value);
  static QString _person_lookup_key(const QVariant& value);
  void _warn_invalid_person();
  std::optional<QString> _resolve_person_name(const QVariant& value);
  bool _validate_person_context();

  // ---- frame ----
  QString _get_title() const;
  void _init_ui();
  void _print_document();
  // The record and the kind ("invoice" or "receipt") the print hands the document service;
  // nothing after a warning or a cancelled choice.
  std::optional<std::pair<QVariantMap, QString>> _document_request();
  // The stock line {qty, qty_int, product_name, depot_name}; an empty map outside the stock modes;
  // nothing after a warning.
  std::optional<QVariantMap> _validate_stock_inputs();
  void accept_save();
  // A typed has rate (blanks dropped) read by the typed-number rule for two decimals; 0 otherwise.
  static double _parse_decimal_text(const QVariant& value);
  double _cash_amount_value() const;
  void accept_save_as_has();
  void accept_payment();
  bool _is_gold_product_type(const QString& type_str) const;
  bool _prompt_gold_meta_for_exchange_row(int row_no, const QString& type_str, QLineEdit* amount_widget);
  void _bind_exchange_row_meta(QLineEdit* amount_widget, QComboBox* type_combo, int row_index);
  bool _prompt_gold_meta_for_type_combo(QComboBox* combo, const QString& type_str, const QString& field_label);
  void _bind_type_combo_meta(QComboBox* combo, const QString& field_label);
  std::optional<QVariantList> get_exchange_items();
  // The result record, its fields in their fixed order; nothing after a warning.
  std::optional<core::db::OrderedRow> get_data();
  // Asked with the result record before the window closes on it: the reason the posting would
  // refuse the entry (a line of no price paid on the spot), shown over the window, which stays open
  // with everything typed. Unset, or nothing: the window closes.
  std::function<std::optional<QString>(const QVariantMap& entry)> entry_refusal;
  void _auto_populate_payment();
  void _add_exchange_row();
  void _convert_exchange_to_has();

  // ---- stock line ----
  void _on_stock_product_changed(const QString& text);
  static double _normalize_milyem_value(const QVariant& value);
  static double _gross_to_has_995(const QVariant& gram, const QVariant& milyem);
  double _calculate_stock_unit_price_from_live_rate(double rate) const;
  void _on_live_rate_changed(const QString& text = QString());

  void _remove_exchange_row();
  void _init_exchange_ui(QVBoxLayout* layout);
  void _update_exchange_depot_combo(QComboBox* type_combo, QComboBox* account_combo);
  void _init_virman_ui(QVBoxLayout* layout);
  void _init_standard_ui(QVBoxLayout* layout);

  // ---- taxes ----
  void _toggle_tax_logic(bool checked);
  void _on_select_tax_clicked();

  void _setup_tab_order();
  bool _get_main_affect_cash_value() const;
  // Tab in the type cell of the counter-value table's last row goes on to its add-row button.
  bool eventFilter(QObject* source, QEvent* event) override;

  // ---- pickers ----
  void _fill_accounts(QComboBox* combo, bool include_cash = true, bool include_card = true);
  void _fill_all_types(QComboBox* combo);
  // The four heading lines of the type list, which name no type.
  static const QStringList& _type_headings();
  void _on_transaction_type_changed();

  QString mode;
  QString person_name;
  QuickTransactionManagers managers;
  core::SafeLangDict lang;
  AppServices* main_app = nullptr;
  double current_milyem = 0.0;
  double current_default_weight_gr = 0.0;
  QString action_type = QStringLiteral("save");

  QDateEdit* date_edit = nullptr;
  QLineEdit* desc_edit = nullptr;
  QPushButton* btn_save = nullptr;
  QPushButton* btn_payment = nullptr;
  QPushButton* btn_print_doc = nullptr;
  QPushButton* btn_save_as_has = nullptr;
  QPushButton* btn_cancel = nullptr;

  // Cash modes.
  QComboBox* type_combo = nullptr;
  QComboBox* source_combo = nullptr;
  ui::NumberField* amount_edit = nullptr;
  QComboBox* currency_combo = nullptr;

  // Stock modes.
  QComboBox* product_combo = nullptr;
  QComboBox* depot_combo = nullptr;
  ui::NumberField* live_rate_edit = nullptr;
  ui::NumberField* quantity_edit = nullptr;
  ui::NumberField* price_edit = nullptr;
  QLabel* lbl_has_kur = nullptr;
  QLabel* lbl_price = nullptr;
  QCheckBox* affect_real_checkbox = nullptr;
  QCheckBox* apply_taxes_checkbox = nullptr;
  QVariantList selected_taxes;
  QLabel* tax_info_label = nullptr;
  QPushButton* select_tax_btn = nullptr;

  // Paid modes.
  QTableWidget* exchange_table = nullptr;
  QPushButton* btn_add_bedel = nullptr;
  QPushButton* btn_remove_bedel = nullptr;

  // Transfer modes (the amount is `amount_edit`).
  QComboBox* target_person_combo = nullptr;
  QComboBox* source_asset_combo = nullptr;

  // Exchange modes.
  ui::NumberField* ex_out_amount = nullptr;
  QComboBox* ex_out_type = nullptr;
  ui::NumberField* ex_in_amount = nullptr;
  QComboBox* ex_in_type = nullptr;

  // Raised while a bound type combo's text is put back, for every bound combo of the dialog.
  bool _type_combo_meta_guard = false;

  // Set by the accept actions: the pieces of a product entry (absent otherwise) and the fine-gold
  // reading of a cash entry saved as has.
  std::optional<QVariantList> gold_details;
  double has_original_amount = 0.0;
  QString has_original_currency;
  double has_rate = 0.0;
  double has_gram = 0.0;

  // A typed amount or gram read by the typed-number rule for three decimals; nothing for empty
  // text or text that reads as no one figure.
  static std::optional<double> _plain_number(const QString& text);

 private:
  bool _use_has_calculation() const;
  void _build_cash_fields(QGridLayout* grid);
  void _build_stock_fields(QGridLayout* grid);
  void _build_counter_value_group(QVBoxLayout* layout);
  void _build_tax_row(QVBoxLayout* layout);
  // Runs a handler the user set off: a failure is logged and shown, never thrown into Qt.
  void _run(const char* name, const std::function<void()>& action);

  // Counter-value rows: the "Hasa Çevir" button of `row` and the rule that hides it for money and
  // has. The button sits in a holder, since the table shows its cell widgets again on every layout.
  QPushButton* _put_has_button(int row);
  void _follow_has_button_rule(QComboBox* type_combo, QPushButton* button);
  // Asks grams and karat for the gold product `type_str` and stores them on `target`.
  static void _clear_gold_meta(QWidget* target);
  bool _prompt_gold_meta(QWidget* target, const QString& title, const QString& label_prefix, const QString& type_str);
  // The gram and karat of a bound combo: zeros for a type that is no gold product, nothing after
  // the warning `missing_text` when a gold product lacks them.
  std::optional<std::pair<double, QString>> _combo_gold_meta(QComboBox* combo, const QString& missing_text);
  // What get_data would refuse, checked while the dialog is open, plus the amount and type of the
  // transfer and exchange sides.
  bool _result_checks_pass();
  void _accept_with(const QString& action);
  // Whether entry_refusal refused the entry (told over the window) or get_data warned.
  bool _entry_refused();
  static double _plain_field_value(const ui::NumberField* field);
};

}  // namespace cash
