#include "ui/money/edit_scheduled_transaction_dialog.h"

#include "ui/money/finance_manager.h"
#include "ui/widgets/enter_key.h"
#include "ui/widgets/number_fields.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace cash {

EditScheduledTransactionDialog::EditScheduledTransactionDialog(const core::db::ScheduledTransaction& transaction,
                                                               const core::SafeLangDict& lang_table,
                                                               const std::vector<AccountChoice>& accounts,
                                                               QWidget* parent)
    : QDialog(parent), lang(lang_table) {
  setWindowTitle(lang[QStringLiteral("edit_scheduled_transaction")]);
  auto* form = new QFormLayout(this);
  const auto label = [this](const char* key) { return lang[QString::fromLatin1(key)] + QLatin1Char(':'); };

  st_due_date = new QDateEdit;
  st_due_date->setCalendarPopup(true);
  st_due_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  st_due_date->setDate(QDate::fromString(transaction.due_date, QStringLiteral("dd.MM.yyyy")));
  form->addRow(label("due_date"), st_due_date);

  st_type_combo = new QComboBox;
  st_type_combo->addItems({lang[QStringLiteral("income")], lang[QStringLiteral("expense")]});
  st_type_combo->setCurrentIndex(transaction.transaction_type == QLatin1String("Income") ? 0 : 1);
  form->addRow(label("transaction_type"), st_type_combo);

  auto* amount_row = new QHBoxLayout;
  st_amount_entry = new ui::NumberField(2);
  st_amount_entry->setText(QString::number(transaction.amount, 'f', 2));
  st_currency_combo = new QComboBox;
  st_currency_combo->addItems(core::SUPPORTED_CURRENCIES());
  if (const int index = st_currency_combo->findText(transaction.currency); index >= 0)
    st_currency_combo->setCurrentIndex(index);
  amount_row->addWidget(st_amount_entry);
  amount_row->addWidget(st_currency_combo);
  form->addRow(label("amount"), amount_row);

  st_description_entry = new QLineEdit(transaction.description);
  form->addRow(label("description"), st_description_entry);

  st_target_account_combo = new QComboBox;
  int target_index = -1;
  for (const AccountChoice& account : accounts) {
    st_target_account_combo->addItem(account.text, FinanceManager::account_data(account.account_type, account.account_id));
    if (target_index < 0 && account.account_id == transaction.target) target_index = st_target_account_combo->count() - 1;
  }
  if (target_index >= 0) {
    st_target_account_combo->setCurrentIndex(target_index);
  } else if (!transaction.target.isEmpty()) {
    // A target the caller does not list (an account out of this user's reach, a deleted one) is
    // kept as it is: OK without a change must not move the payment to another account.
    st_target_account_combo->addItem(QStringLiteral("Unknown"), FinanceManager::account_data(QString(), transaction.target));
    st_target_account_combo->setCurrentIndex(st_target_account_combo->count() - 1);
  }
  form->addRow(label("source_account"), st_target_account_combo);

  buttons = ui::accepting_ok_cancel(this, {st_amount_entry, st_description_entry});
  form->addRow(buttons);
}

std::optional<QVariantMap> EditScheduledTransactionDialog::get_data() const {
  const std::optional<double> amount_read = st_amount_entry->figure();
  if (!amount_read) return std::nullopt;
  const double amount = *amount_read;
  const QStringList target = st_target_account_combo->currentData().toStringList();
  if (target.size() < 2) return std::nullopt;
  return QVariantMap{
      {QStringLiteral("due_date"), st_due_date->date().toString(QStringLiteral("dd.MM.yyyy"))},
      {QStringLiteral("transaction_type"),
       st_type_combo->currentText() == lang[QStringLiteral("income")] ? QStringLiteral("Income") : QStringLiteral("Expense")},
      {QStringLiteral("amount"), amount},
      {QStringLiteral("currency"), st_currency_combo->currentText()},
      {QStringLiteral("description"), st_description_entry->text().trimmed()},
      {QStringLiteral("target"), target.at(1)},
  };
}

}  // namespace cash
