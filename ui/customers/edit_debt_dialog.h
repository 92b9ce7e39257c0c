#pragma once

// Edits the editable fields of one debt record (dates, description and, for a money debt nothing
// was paid on, its amount and currency). It only collects the values; the caller saves them.

#include "core/config.h"
#include "core/records/records_people.h"

#include <QDialog>
#include <QVariantMap>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace crm {

class EditDebtDialog : public QDialog {
  Q_OBJECT

 public:
  EditDebtDialog(const core::db::DebtRecord& debt, const core::SafeLangDict& lang, QWidget* parent = nullptr);

  core::db::DebtRecord debt_record;
  core::SafeLangDict lang;

  QDateEdit* date_entry = nullptr;
  QCheckBox* due_date_checkbox = nullptr;
  QDateEdit* due_date_entry = nullptr;
  QLineEdit* description_entry = nullptr;
  QLineEdit* amount_entry = nullptr;
  QComboBox* currency_combo = nullptr;
  QHBoxLayout* amount_layout = nullptr;
  // Shown only when something was already paid on the debt.
  QLabel* warning_label = nullptr;
  QDialogButtonBox* buttons = nullptr;

  // transaction_date, due_date (empty when unticked) and description; for a money debt whose
  // amount may still change also original_amount and currency. None after an unreadable amount,
  // which a warning box has named.
  std::optional<QVariantMap> get_data();

 private:
  bool is_cash() const;
};

}  // namespace crm
