#pragma once

// The older accounts screen's dialog for a new receivable or payable, in money or in goods. It
// writes nothing: the caller posts what get_data hands back.

#include "core/config.h"
#include "core/records/records_money.h"

#include "ui/widgets/number_fields.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace crm {

class AddDebtDialog : public QDialog {
 public:
  AddDebtDialog(const QString& record_type, const QString& person_name, const core::SafeLangDict& lang,
                const QStringList& product_names, const QStringList& depot_names,
                const std::vector<core::db::CashAccount>& cash_accounts,
                const std::vector<core::db::CardAccount>& card_accounts, QWidget* parent = nullptr);

  QString record_type;
  core::SafeLangDict lang;
  QWidget* main_app = nullptr;

  QDateEdit* date_entry = nullptr;
  QCheckBox* due_date_checkbox = nullptr;
  QDateEdit* due_date_entry = nullptr;
  QLineEdit* description_entry = nullptr;
  QRadioButton* type_cash_radio = nullptr;
  QRadioButton* type_product_radio = nullptr;
  QWidget* cash_widgets = nullptr;
  QLabel* amount_label = nullptr;
  ui::NumberField* cash_amount_entry = nullptr;
  QComboBox* cash_currency_combo = nullptr;
  QLabel* source_label = nullptr;
  QComboBox* source_combo = nullptr;
  QWidget* product_widgets = nullptr;
  QLabel* product_type_label = nullptr;
  QComboBox* product_combo = nullptr;
  QLabel* product_quantity_label = nullptr;
  ui::NumberField* product_quantity_entry = nullptr;
  QLabel* product_depot_label = nullptr;
  QComboBox* product_depot_combo = nullptr;
  QCheckBox* affect_stock_checkbox = nullptr;
  QDialogButtonBox* buttons = nullptr;

  void _toggle_debt_type_widgets(bool is_cash);
  // The window's affect-cash switch; true when the window has none.
  bool _get_main_affect_cash_value() const;
  // The entry, or nothing when it is incomplete (only a missing depot says so, in a warning).
  std::optional<QVariantMap> get_data();
};

}  // namespace crm
