#pragma once

// "Mevcut bir finansal işlemi düzenlemek için diyalog." The form of one stored movement: date,
// type, amount with currency, description. It holds an amount that reads two ways or has more
// than two decimals back with a message; the caller reads the rest of what was typed.

#include "core/config.h"
#include "core/records/records_money.h"

#include "ui/widgets/number_fields.h"

#include <QDialog>
#include <QStringList>
#include <QVariantMap>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;

namespace cash {

class EditTransactionDialog : public QDialog {
  Q_OBJECT

 public:
  EditTransactionDialog(const core::db::FinancialTransaction& transaction, const core::SafeLangDict& lang,
                        const QStringList& supported_currencies, QWidget* parent = nullptr);

  // "Düzenlenen verileri döndürür." Five texts: transaction_date, transaction_type ("Income" or
  // "Expense"), original_amount, currency, description.
  QVariantMap get_data() const;
  void accept() override;

  QLineEdit* date_entry = nullptr;
  QComboBox* transaction_type_combo = nullptr;
  ui::NumberField* amount_entry = nullptr;
  QComboBox* currency_combo = nullptr;
  QLineEdit* description_entry = nullptr;
  QDialogButtonBox* buttons = nullptr;

 private:
  core::SafeLangDict lang_;
};

}  // namespace cash
