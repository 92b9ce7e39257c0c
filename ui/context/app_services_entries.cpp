// The entry rules every screen reads its amount and date fields by, and the validators that keep
// those fields to the forms the rules accept.

#include "ui/context/app_services.h"

#include "core/decimal.h"
#include "modules/calculations.h"
#include "modules/prompts.h"
#include "ui/widgets/number_fields.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>

#include <exception>

namespace {

// Whether the decimal's General Decimal Arithmetic scientific string uses exponent notation: a
// positive exponent, or an adjusted exponent below -6. Typed amounts so written are refused.
bool needs_exponent(const core::Decimal& value) {
  QString digits = value.to_string();
  if (digits.startsWith(QLatin1Char('-'))) digits.remove(0, 1);
  digits.remove(QLatin1Char('.'));
  while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
  const int adjusted = static_cast<int>(digits.size()) - 1 - value.scale();
  return adjusted < -6;
}

struct EntryAmount {
  std::optional<double> value;
  core::TypedNumber typed;
};

// The typed text read for a field of `places` decimals (negative: no limit), then held to the
// amount rules.
EntryAmount read_entry_amount(const QString& raw_text, bool allow_zero, int places) {
  EntryAmount result{std::nullopt, core::read_typed_number(raw_text, places)};
  if (!result.typed.value || needs_exponent(*result.typed.value)) return result;
  try {
    result.value = calculations::parse_decimal_input(result.typed.value->to_string(), allow_zero);
  } catch (const std::exception&) {
  }
  return result;
}

QString missing_text(const core::SafeLangDict& lang, const QString& field_name) {
  return QLatin1Char('\'') + field_name + QStringLiteral("' ") + lang[QStringLiteral("missing_info")].toLower() +
         QLatin1Char('.');
}

}  // namespace

QValidator* AppServices::_create_float_validator(int precision) {
  return ui::typed_number_validator(precision, nullptr);
}

QRegularExpressionValidator* AppServices::_create_date_validator() {
  return new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("^(0[1-9]|[12][0-9]|3[01])\\.(0[1-9]|1[012])\\.[0-9]{4}$")));
}

std::optional<double> AppServices::parse_entry_amount(const QString& raw_text, bool allow_zero,
                                                          std::optional<int> precision) {
  return read_entry_amount(raw_text, allow_zero, precision.value_or(-1)).value;
}

std::optional<double> AppServices::get_float_from_entry(QLineEdit* line_edit_widget, const QString& field_name,
                                                            bool allow_zero, std::optional<int> precision) {
  const QString raw = line_edit_widget->text().trimmed();
  if (raw.isEmpty()) {
    if (!field_name.isEmpty()) {
      prompts::warning(dialog_parent(), lang[QStringLiteral("missing_info")], missing_text(lang, field_name));
      line_edit_widget->setFocus();
    }
    return std::nullopt;
  }
  const int places = precision.value_or(ui::field_places(line_edit_widget));
  const EntryAmount amount = read_entry_amount(raw, allow_zero, places);
  if (amount.value) return amount.value;
  // A text that reads as no one figure is told by the reader, naming the field as the screen shows it.
  const QString label = ui::field_label(line_edit_widget, field_name);
  prompts::critical(dialog_parent(), lang[QStringLiteral("error")],
                    amount.typed.fault != core::TypedNumberFault::none
                        ? (precision ? core::typed_number_refusal(label, raw, amount.typed, places)
                                     : ui::typed_refusal(line_edit_widget, field_name))
                        : QString(QLatin1Char('\'') + label + QStringLiteral("' ") +
                                  lang[QStringLiteral("invalid_value")].toLower() +
                                  QStringLiteral(". Geçerli bir sayı giriniz.") + QLatin1Char('\n') +
                                  QStringLiteral("(Girdiğiniz: ") + raw + QLatin1Char(')')));
  line_edit_widget->setFocus();
  return std::nullopt;
}

bool AppServices::is_valid_entry_date(const QString& text) {
  static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})$"));
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch()) return false;
  const int year = m.captured(3).toInt();
  if (year < 1) return false;
  return QDate::isValid(year, m.captured(2).toInt(), m.captured(1).toInt());
}

std::optional<QString> AppServices::get_date_from_entry(QWidget* line_edit_widget, const QString& field_name,
                                                            bool is_optional) {
  QString text;
  if (auto* date_edit = qobject_cast<QDateEdit*>(line_edit_widget))
    text = date_edit->date().toString(QStringLiteral("dd.MM.yyyy"));
  else if (auto* line_edit = qobject_cast<QLineEdit*>(line_edit_widget))
    text = line_edit->text().trimmed();
  if (text.isEmpty()) {
    if (is_optional) return QString();
    prompts::warning(dialog_parent(), lang[QStringLiteral("missing_info")], missing_text(lang, field_name));
    if (line_edit_widget) line_edit_widget->setFocus();
    return std::nullopt;
  }
  if (is_valid_entry_date(text)) return text;
  prompts::critical(dialog_parent(), lang[QStringLiteral("invalid_format")],
                    QLatin1Char('\'') + field_name + QStringLiteral("' ") +
                        lang[QStringLiteral("invalid_format")].toLower() + QStringLiteral(". Expected DD.MM.YYYY."));
  if (line_edit_widget) line_edit_widget->setFocus();
  return std::nullopt;
}

QString AppServices::_get_selected_row_id(QTableWidget* table) {
  if (!table) return QString();
  const QList<QTableWidgetItem*> selected = table->selectedItems();
  if (selected.isEmpty()) return QString();
  const QTableWidgetItem* key_cell = table->item(selected.first()->row(), 0);
  if (!key_cell) return QString();
  const QVariant data = key_cell->data(Qt::UserRole);
  if (!data.isValid() || data.isNull()) return QString();
  return data.toString().trimmed();
}

void AppServices::_copy_text_to_clipboard(const QString& text) {
  if (text.isEmpty()) return;
  QApplication::clipboard()->setText(text);
  _show_status_message(QStringLiteral("Metin kopyalandı!"), 2000);
}
