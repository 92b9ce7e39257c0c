#include "ui/money/edit_transaction_dialog.h"

#include "ui/widgets/enter_key.h"
#include "ui/widgets/number_fields.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace cash {

EditTransactionDialog::EditTransactionDialog(const core::db::FinancialTransaction& transaction,
                                             const core::SafeLangDict& lang, const QStringList& supported_currencies,
                                             QWidget* parent)
    : QDialog(parent), lang_(lang) {
  setWindowTitle(lang_[QStringLiteral("edit_transaction")]);
  auto* form = new QFormLayout(this);

  date_entry = new QLineEdit(transaction.transaction_date);
  form->addRow(lang_[QStringLiteral("date")] + QStringLiteral(" (DD.MM.YYYY):"), date_entry);

  transaction_type_combo = new QComboBox;
  transaction_type_combo->addItems({lang_[QStringLiteral("income")], lang_[QStringLiteral("expense")]});
  transaction_type_combo->setCurrentIndex(transaction.transaction_type == QLatin1String("Income") ? 0 : 1);
  form->addRow(lang_[QStringLiteral("transaction_type")], transaction_type_combo);

  auto* amount_row = new QHBoxLayout;
  amount_entry = new ui::NumberField(2, nullptr, lang_[QStringLiteral("amount")]);
  amount_entry->setText(QString::number(transaction.original_amount, 'f', 2));
  currency_combo = new QComboBox;
  currency_combo->addItems(supported_currencies);
  // A currency outside the list stays offered, so saving without a change keeps it.
  if (currency_combo->findText(transaction.currency) < 0 && !transaction.currency.isEmpty())
    currency_combo->addItem(transaction.currency);
  currency_combo->setCurrentText(transaction.currency);
  amount_row->addWidget(amount_entry);
  amount_row->addWidget(currency_combo);
  form->addRow(lang_[QStringLiteral("amount")] + QLatin1Char(':'), amount_row);

  description_entry = new QLineEdit(transaction.description);
  form->addRow(lang_[QStringLiteral("description")], description_entry);

  buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);

  for (QLineEdit* entry : std::initializer_list<QLineEdit*>{date_entry, amount_entry, description_entry}) {
    connect(entry, &QLineEdit::returnPressed, this, &QDialog::accept);
    ui::keep_enter_in_field(entry);
  }
}

void EditTransactionDialog::accept() {
  if (ui::typed_numbers_read(this)) QDialog::accept();
}

QVariantMap EditTransactionDialog::get_data() const {
  return {{QStringLiteral("transaction_date"), date_entry->text()},
          {QStringLiteral("transaction_type"), transaction_type_combo->currentText() == lang_[QStringLiteral("income")]
                                                   ? QStringLiteral("Income")
                                                   : QStringLiteral("Expense")},
          {QStringLiteral("original_amount"), amount_entry->text()},
          {QStringLiteral("currency"), currency_combo->currentText()},
          {QStringLiteral("description"), description_entry->text()}};
}

}  // namespace cash
