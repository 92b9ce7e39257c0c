#pragma once

// "Vadeli işlemi düzenlemek için diyalog." The form of one scheduled transaction: due date, type,
// amount with currency, description and target account. It writes nothing; its caller stores what
// get_data gives.

#include "core/config.h"
#include "core/records/records_money.h"

#include "ui/widgets/number_fields.h"

#include <QDialog>
#include <QVariantMap>

#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLineEdit;

namespace cash {

class EditScheduledTransactionDialog : public QDialog {
  Q_OBJECT

 public:
  // (display text, account type "cash" | "card", account id)
  struct AccountChoice {
    QString text;
    QString account_type;
    QString account_id;
  };

  EditScheduledTransactionDialog(const core::db::ScheduledTransaction& transaction, const core::SafeLangDict& lang,
                                 const std::vector<AccountChoice>& accounts, QWidget* parent = nullptr);

  // due_date, transaction_type, amount, currency, description, target; nothing when the amount is
  // not a number or no account is current.
  std::optional<QVariantMap> get_data() const;

  core::SafeLangDict lang;
  QDateEdit* st_due_date = nullptr;
  QComboBox* st_type_combo = nullptr;
  ui::NumberField* st_amount_entry = nullptr;
  QComboBox* st_currency_combo = nullptr;
  QLineEdit* st_description_entry = nullptr;
  QComboBox* st_target_account_combo = nullptr;
  QDialogButtonBox* buttons = nullptr;
};

}  // namespace cash
