// The counter-value rows of a paid entry (amount, type and the "Hasa Çevir" button) and the gold
// details a gold product asks for: total grams and karat, kept on the widget that holds the type's
// name until the result is read.

#include "core/config.h"
#include "core/json_writer.h"
#include "modules/crm/crm_logging.h"
#include "modules/prompts.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/row_values.h"
#include "ui/customers/excel_style_transaction_dialog.h"
#include "ui/widgets/number_fields.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>
#include <exception>

namespace cash {

namespace {

// A number of a gold detail; nothing for null, text and anything that is no finite number.
std::optional<double> gram_value(const QVariant& gram) {
  // Infinity and NaN are dropped here because the callers compare with 0: NaN fails `gram <= 0`
  // and would pass as a usable weight.
  const std::optional<double> number = stock::strict_number(gram);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

// The gram as the prompt offers it again: empty for none, empty text or 0.
QString gram_text(const QVariant& gram) {
  if (!gram.isValid() || gram.isNull()) return QString();
  // Text is offered again as it was typed, so a text "0" stays "0", while a numeric 0 becomes
  // empty below.
  if (gram.typeId() == QMetaType::QString) return gram.toString().trimmed();
  const std::optional<double> number = gram_value(gram);
  if (number && *number == 0.0) return QString();
  return number ? QString::fromStdString(core::json::format_double(*number)) : gram.toString().trimmed();
}

// Details count as complete only with both parts: 5.2 grams with a blank karat is incomplete, and
// so is a karat with 0 grams.
bool gold_meta_complete(const QWidget* target) {
  const QVariant gram = target->property("gram");
  if (!gram.isValid() || gram.isNull()) return false;
  if (gram.typeId() == QMetaType::QString && gram.toString().isEmpty()) return false;
  const std::optional<double> number = gram_value(gram);
  if (number && *number == 0.0) return false;
  return !target->property("karat").toString().trimmed().isEmpty();
}

}  // namespace

// Gold details live in three dynamic properties of a widget: the grams, the karat and the type
// they were given for. Setting an invalid value removes the gram property, so later reads see no
// gram rather than 0.
void ExcelStyleTransactionDialog::_clear_gold_meta(QWidget* target) {
  target->setProperty("gram", QVariant());
  target->setProperty("karat", QString());
  target->setProperty("meta_type", QString());
}

void ExcelStyleTransactionDialog::_add_exchange_row() {
  if (!exchange_table) return;
  const int row = exchange_table->rowCount();
  exchange_table->insertRow(row);
  auto* amount = new ui::NumberField(3);
  amount->setPlaceholderText(QStringLiteral("0.00"));
  // The table takes ownership of its cell widgets, so removing the row also destroys them and ends
  // the connections made on them.
  exchange_table->setCellWidget(row, 0, amount);
  auto* type = new QComboBox;
  type->setEditable(true);
  // Filled before the handlers are bound, since filling changes the current text and could
  // otherwise open the gold prompt for a row nobody has touched.
  _fill_all_types(type);
  exchange_table->setCellWidget(row, 1, type);
  _bind_exchange_row_meta(amount, type, row);
  _follow_has_button_rule(type, _put_has_button(row));
  amount->setFocus();
}

void ExcelStyleTransactionDialog::_remove_exchange_row() {
  if (!exchange_table) return;
  // Without a current row the index is -1 and the last row goes instead; an empty table is left
  // alone.
  const int current = exchange_table->currentRow();
  if (current >= 0)
    exchange_table->removeRow(current);
  else if (exchange_table->rowCount() > 0)
    exchange_table->removeRow(exchange_table->rowCount() - 1);
}

QPushButton* ExcelStyleTransactionDialog::_put_has_button(int row) {
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* button = new QPushButton(QStringLiteral("Hasa Çevir"), holder);
  button->setObjectName(QStringLiteral("primaryButton"));
  layout->addWidget(button);
  connect(button, &QPushButton::clicked, this,
          [this] { _run("_convert_exchange_to_has", [this] { _convert_exchange_to_has(); }); });
  exchange_table->setCellWidget(row, 2, holder);
  exchange_table->resizeRowToContents(row);
  // The inner button is returned, not the holder, so the visibility rule hides the button while
  // the holder stays in its cell.
  return button;
}

void ExcelStyleTransactionDialog::_follow_has_button_rule(QComboBox* type_combo, QPushButton* button) {
  // Money and fine gold need no conversion.
  const auto apply = [type_combo, button] {
    const QString type = type_combo->currentText().trimmed();
    button->setVisible(!core::SUPPORTED_CURRENCIES().contains(type) && type != QLatin1String("Has"));
  };
  // The button is the context object, so the rule stops being called once the button is destroyed
  // with its row.
  connect(type_combo, &QComboBox::currentTextChanged, button, apply);
  // The signal reports later changes only, so the rule is applied once for the text already in the
  // combo.
  apply();
}

// Matches the trimmed text exactly against the names of the product manager alone; coins and scrap
// have managers of their own that are not asked. With no manager, or when reading the names fails,
// the type counts as no gold product and no details are requested. The names are fetched on each
// call.
bool ExcelStyleTransactionDialog::_is_gold_product_type(const QString& type_str) const {
  const QString type = type_str.trimmed();
  if (type.isEmpty() || !managers.product) return false;
  QStringList names;
  try {
    names = managers.product->get_product_names();
  } catch (const std::exception& e) {
    qCWarning(lc_crm).noquote() << QStringLiteral("Gold product names could not be read: ") + QString::fromUtf8(e.what());
    return false;
  }
  for (const QString& name : names)
    if (name.trimmed() == type) return true;
  return false;
}

bool ExcelStyleTransactionDialog::_prompt_gold_meta(QWidget* target, const QString& title, const QString& label_prefix,
                                                    const QString& type_str) {
  const QString current_gram = gram_text(target->property("gram"));
  const QString current_karat = target->property("karat").toString().trimmed();
  // The prefix arrives with an open quote that is closed here: row 2 with type X reads "2. satır -
  // 'X' için toplam gram girin:".
  const std::optional<QString> gram_answer =
      prompts::active().text_input(this, title, label_prefix + QStringLiteral("' için toplam gram girin:"),
                                   current_gram.isEmpty() ? QStringLiteral("0.000") : current_gram);
  // Cancelling is silent, whereas unreadable or non-positive grams are explained first; in each
  // case the caller gets false and decides what to do with the old details.
  if (!gram_answer) return false;
  const std::optional<double> gram = _plain_number(*gram_answer);
  if (!gram) {
    prompts::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Geçersiz gramaj değeri."));
    return false;
  }
  if (*gram <= 0) {
    prompts::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Gramaj 0'dan büyük olmalıdır."));
    return false;
  }
  const std::optional<QString> karat_answer =
      prompts::active().text_input(this, title, label_prefix + QStringLiteral("' için ayar girin:"), current_karat);
  if (!karat_answer) return false;
  const QString karat = karat_answer->trimmed();
  if (karat.isEmpty()) {
    prompts::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Ayar bilgisi boş bırakılamaz."));
    return false;
  }
  // Nothing is written until both answers have passed, so a prompt abandoned at the karat never
  // leaves new grams beside an old karat.
  target->setProperty("gram", *gram);
  target->setProperty("karat", karat);
  target->setProperty("meta_type", type_str);
  return true;
}

bool ExcelStyleTransactionDialog::_prompt_gold_meta_for_exchange_row(int row_no, const QString& type_str,
                                                                     QLineEdit* amount_widget) {
  return _prompt_gold_meta(amount_widget, QStringLiteral("Bedel Detayı"),
                           QString::number(row_no) + QStringLiteral(". satır - '") + type_str, type_str);
}

bool ExcelStyleTransactionDialog::_prompt_gold_meta_for_type_combo(QComboBox* combo, const QString& type_str,
                                                                   const QString& field_label) {
  return _prompt_gold_meta(combo, QStringLiteral("Ürün Detayı"), field_label + QStringLiteral(" - '") + type_str,
                           type_str);
}

void ExcelStyleTransactionDialog::_bind_exchange_row_meta(QLineEdit* amount_widget, QComboBox* type_combo,
                                                          int row_index) {
  // The row number is fixed here: removing rows above does not renumber the prompt.
  connect(type_combo, &QComboBox::currentTextChanged, amount_widget, [this, amount_widget, type_combo, row_index] {
    // An editable combo reports each change of its text, so this runs while a name is being typed,
    // and the prompt opens as soon as the text equals a gold product's name.
    _run("_bind_exchange_row_meta", [this, amount_widget, type_combo, row_index] {
      const QString type = type_combo->currentText().trimmed();
      if (!_is_gold_product_type(type)) {
        _clear_gold_meta(amount_widget);
        return;
      }
      // Details are reused only for the type they were given for; switching from one gold product
      // to another asks again.
      if (gold_meta_complete(amount_widget) && amount_widget->property("meta_type").toString().trimmed() == type) return;
      // After a refusal the row keeps its gold type without details, and get_exchange_items stops
      // on it if it has an amount.
      if (!_prompt_gold_meta_for_exchange_row(row_index + 1, type, amount_widget)) _clear_gold_meta(amount_widget);
    });
  });
}

// Keeps the details on the combo itself and remembers the last accepted text in a property. If
// "Has" was accepted and the prompt for a gold product is then cancelled, the combo returns to
// "Has".
void ExcelStyleTransactionDialog::_bind_type_combo_meta(QComboBox* combo, const QString& field_label) {
  connect(combo, &QComboBox::currentTextChanged, combo, [this, combo, field_label] {
    if (_type_combo_meta_guard) return;
    _run("_bind_type_combo_meta", [this, combo, &field_label] {
      const QString type = combo->currentText().trimmed();
      const QString back = combo->property("last_valid_text").toString().trimmed();
      if (!_is_gold_product_type(type)) {
        _clear_gold_meta(combo);
        combo->setProperty("last_valid_text", type);
        return;
      }
      if ((gold_meta_complete(combo) && combo->property("meta_type").toString().trimmed() == type) ||
          _prompt_gold_meta_for_type_combo(combo, type, field_label)) {
        combo->setProperty("last_valid_text", type);
        return;
      }
      // No details given: the combo goes back to the last type it accepted, without asking again.
      _clear_gold_meta(combo);
      // Setting the text back would emit the change signal and enter this handler again. Blocking
      // silences this combo, and the guard holds off the handlers of the other bound combos
      // meanwhile.
      _type_combo_meta_guard = true;
      combo->blockSignals(true);
      combo->setCurrentText(back);
      combo->blockSignals(false);
      _type_combo_meta_guard = false;
    });
  });
}

// Collects the rows in table order. An empty list is a valid answer, given when there is no table
// or no filled row; nothing at all means a warning was shown and the caller must stop.
std::optional<QVariantList> ExcelStyleTransactionDialog::get_exchange_items() {
  QVariantList items;
  if (!exchange_table) return items;
  for (int row = 0; row < exchange_table->rowCount(); ++row) {
    auto* amount_field = qobject_cast<ui::NumberField*>(exchange_table->cellWidget(row, 0));
    auto* type_combo = qobject_cast<QComboBox*>(exchange_table->cellWidget(row, 1));
    if (!amount_field || !type_combo) continue;
    const double amount = _plain_field_value(amount_field);
    // Written as a negation so that NaN is skipped too, along with 0 and negative amounts. Such
    // rows, and rows without a type, are passed over without a message.
    if (!(amount > 0)) continue;
    const QString type = type_combo->currentText().trimmed();
    if (type.isEmpty()) continue;
    QVariantMap item{{QStringLiteral("amount"), amount}, {QStringLiteral("type"), type}};
    // Other types carry just amount and type: 100 of "Has" gives {amount: 100, type: "Has"}. A
    // gold product adds gram and karat, read from the amount field where the prompt stored them.
    if (_is_gold_product_type(type)) {
      const double gram = gram_value(amount_field->property("gram")).value_or(0.0);
      const QString karat = amount_field->property("karat").toString().trimmed();
      if (gram <= 0 || karat.isEmpty()) {
        // The number is the row's present position, which can differ from the one its prompt
        // showed if rows above were removed since. The first incomplete row ends the collection
        // and discards the items gathered so far.
        prompts::warning(this, QStringLiteral("Eksik Bedel Detayı"),
                         QString::number(row + 1) +
                             QStringLiteral(". satırdaki altın bedeli için gram ve ayar bilgisi zorunludur."));
        return std::nullopt;
      }
      item.insert(QStringLiteral("gram"), gram);
      item.insert(QStringLiteral("karat"), karat);
    }
    items.append(item);
  }
  return items;
}

}  // namespace cash
