/*
 * Builds a modal form from a copy of one debt record and turns the edited fields into a map. The
 * constructor decides what may change: the amount row is hidden for a debt that is not "Cash" and
 * disabled once something was paid. Collecting the data relies on that same enabled state, so the
 * amount and currency keys appear only when they were editable. The record copy itself is not
 * updated by the edits.
 */
#include "ui/customers/edit_debt_dialog.h"

#include "modules/prompts.h"
#include "ui/widgets/enter_key.h"
#include "ui/widgets/number_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace crm {
namespace {

// One format serves for reading the stored text, showing it and writing it back, so an untouched
// valid date returns as the same text.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QDateEdit* date_editor(QWidget* parent) {
  auto* editor = new QDateEdit(parent);
  editor->setCalendarPopup(true);
  editor->setDisplayFormat(kDateFormat);
  return editor;
}

// A text that does not read as a date leaves the editor's date as it was.
void set_date_text(QDateEdit* editor, const QString& text) {
  const QDate date = QDate::fromString(text, kDateFormat);
  if (date.isValid()) editor->setDate(date);
}

}  // namespace

EditDebtDialog::EditDebtDialog(const core::db::DebtRecord& debt, const core::SafeLangDict& lang_table,
                               QWidget* parent)
    : QDialog(parent), debt_record(debt), lang(lang_table) {
  setWindowTitle(lang[QStringLiteral("edit_debt_record")]);
  setModal(true);
  auto* form = new QFormLayout(this);
  const auto caption = [this](const char* key) { return lang[QString::fromLatin1(key)] + QLatin1Char(':'); };

  date_entry = date_editor(this);
  set_date_text(date_entry, debt_record.transaction_date);
  form->addRow(caption("date"), date_entry);

  due_date_checkbox = new QCheckBox(lang[QStringLiteral("due_date")], this);
  due_date_entry = date_editor(this);
  // A missing due date and an empty one both count as none, leaving the box unticked and the
  // editor disabled.
  const bool has_due = debt_record.due_date && !debt_record.due_date->isEmpty();
  due_date_checkbox->setChecked(has_due);
  if (has_due) set_date_text(due_date_entry, *debt_record.due_date);
  // The toggle signal is connected only after the box got its first state, so the editor's
  // starting state has to be set by hand.
  due_date_entry->setEnabled(has_due);
  connect(due_date_checkbox, &QCheckBox::toggled, due_date_entry, &QWidget::setEnabled);
  auto* due_row = new QHBoxLayout();
  due_row->addWidget(due_date_checkbox);
  due_row->addWidget(due_date_entry);
  form->addRow(due_row);

  description_entry = new QLineEdit(debt_record.description, this);
  form->addRow(caption("description"), description_entry);

  amount_entry = new QLineEdit(this);
  currency_combo = new QComboBox(this);
  amount_layout = new QHBoxLayout();
  amount_layout->addWidget(amount_entry);
  amount_layout->addWidget(currency_combo);
  form->addRow(caption("amount"), amount_layout);
  if (is_cash()) {
    // Shown with two decimals, so 1250.5 appears as "1250.50".
    amount_entry->setText(QString::number(debt_record.original_amount, 'f', 2));
    amount_entry->setValidator(ui::typed_number_validator(2, amount_entry));
    currency_combo->addItems(core::SUPPORTED_CURRENCIES());
    currency_combo->setCurrentText(debt_record.currency);
  } else {
    // The amount widgets exist for other debts too, so the layout and tab code can use the
    // pointers. The row has to be in the form already, since it is looked up by its layout.
    form->setRowVisible(amount_layout, false);
  }

  // Either kind of payment brings up the warning, also on a debt settled in quantity, where there
  // is no visible amount to lock.
  if (debt_record.paid_amount_base > 0 || debt_record.paid_quantity > 0) {
    warning_label = new QLabel(lang[QStringLiteral("edit_record_warning")], this);
    warning_label->setStyleSheet(QStringLiteral("color: red;"));
    form->addRow(warning_label);
    // Once money was paid the amount and its currency stay as they are.
    if (is_cash()) {
      amount_entry->setEnabled(false);
      currency_combo->setEnabled(false);
    }
  }

  buttons = ui::accepting_ok_cancel(this, {description_entry, amount_entry});
  form->addRow(buttons);

  // Each call links the previous widget to the next and then moves on, so the calls must follow
  // the order on screen. The hidden amount fields are left out for a debt that is not in cash.
  QWidget* previous = date_entry;
  const auto chain = [&previous](QWidget* next) {
    setTabOrder(previous, next);
    previous = next;
  };
  chain(due_date_checkbox);
  chain(due_date_entry);
  chain(description_entry);
  if (is_cash()) {
    chain(amount_entry);
    chain(currency_combo);
  }
  chain(buttons->button(QDialogButtonBox::Ok));
  chain(buttons->button(QDialogButtonBox::Cancel));
}

bool EditDebtDialog::is_cash() const { return debt_record.debt_type == QLatin1String("Cash"); }

std::optional<QVariantMap> EditDebtDialog::get_data() {
  QVariantMap data{
      {QStringLiteral("transaction_date"), date_entry->date().toString(kDateFormat)},
      {QStringLiteral("due_date"),
       due_date_checkbox->isChecked() ? due_date_entry->date().toString(kDateFormat) : QString()},
      {QStringLiteral("description"), description_entry->text().trimmed()},
  };
  // The enabled state doubles as the mark that nothing was paid yet. For a paid debt the two keys
  // are absent, which tells the caller to leave the amount alone.
  if (is_cash() && amount_entry->isEnabled()) {
    if (!ui::typed_numbers_read(this)) return std::nullopt;
    const core::TypedNumber typed = ui::read_field_number(amount_entry);
    const double amount = typed.value ? typed.value->to_double() : 0.0;
    // A number too large for a double becomes infinite and is refused just like text that does not
    // read as a number.
    if (!typed.value || !std::isfinite(amount)) {
      prompts::warning(this, lang[QStringLiteral("warning")], lang[QStringLiteral("invalid_amount")]);
      return std::nullopt;
    }
    data.insert(QStringLiteral("original_amount"), amount);
    data.insert(QStringLiteral("currency"), currency_combo->currentText());
  }
  return data;
}

}  // namespace crm
