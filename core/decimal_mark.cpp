/*
 * Turns numbers typed with either a comma or a dot as decimal mark into Decimal values, and words
 * the Turkish message shown when a text is refused. read_typed_number reads the text twice, once
 * under each convention, and compares the two values, so a text that means two different numbers
 * is reported instead of guessed. read_unsigned_number adds a sign check to that result, and
 * typed_number_refusal turns its fault into a sentence. with_dot_decimal_mark stands apart: it
 * only rewrites the marks and checks nothing.
 */
#include "core/decimal_mark.h"

#include <QList>

namespace core {

QString with_dot_decimal_mark(QString text) {
  const bool has_comma = text.contains(QLatin1Char(','));
  if (has_comma && text.contains(QLatin1Char('.'))) {
    // With both marks present the later one is the decimal mark: "1.234,56" and "1,234.56" both
    // become "1234.56".
    if (text.lastIndexOf(QLatin1Char(',')) > text.lastIndexOf(QLatin1Char('.'))) {
      // Grouping dots go first; after the replacement the decimal dot would be removed with them.
      text.remove(QLatin1Char('.'));
      text.replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
      text.remove(QLatin1Char(','));
    }
  } else if (has_comma) {
    // A comma alone counts as the decimal mark, so "1,234" becomes "1.234", a text that
    // read_typed_number may report as having two readings.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
  }
  return text;
}

namespace {

// True for empty text, which lets read_form accept "12," and ",5"; callers that need a digit check
// for emptiness themselves.
bool all_digits(QStringView text) {
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// Holds no sign, and decimals counts the digits as typed, trailing zeros included: "8.750" read
// with a dot mark gives 3.
struct FormReading {
  QString digits;  // "1234.56": the whole part, "." and the decimals
  int decimals = 0;
};

// The text read with `group` between thousands and `mark` before the decimals: groups of three
// after a first group of one to three digits that starts with no zero.
std::optional<FormReading> read_form(QStringView body, QChar group, QChar mark) {
  const qsizetype mark_at = body.indexOf(mark);
  if (mark_at >= 0 && body.indexOf(mark, mark_at + 1) >= 0) return std::nullopt;
  const QStringView whole = mark_at >= 0 ? body.left(mark_at) : body;
  const QStringView fraction = mark_at >= 0 ? body.mid(mark_at + 1) : QStringView();
  // Also refuses a group separator after the mark, so "1,234.5" has no reading with a comma mark.
  if (!all_digits(fraction)) return std::nullopt;
  QString whole_digits;
  if (whole.contains(group)) {
    const QList<QStringView> groups = whole.split(group);
    const QStringView first = groups.front();
    // These limits settle many texts: "0.750" and "1234.567" cannot be grouped thousands, so the
    // dot can only be their decimal mark.
    if (first.isEmpty() || first.size() > 3 || first.front() == QLatin1Char('0') || !all_digits(first))
      return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i)
      if (groups[i].size() != 3 || !all_digits(groups[i])) return std::nullopt;
    for (const QStringView part : groups) whole_digits += part;
  } else {
    if (!all_digits(whole)) return std::nullopt;
    whole_digits = whole.toString();
  }
  if (whole_digits.isEmpty() && fraction.isEmpty()) return std::nullopt;
  if (whole_digits.isEmpty()) whole_digits = QStringLiteral("0");
  FormReading reading{whole_digits, static_cast<int>(fraction.size())};
  if (!fraction.isEmpty()) reading.digits += QLatin1Char('.') + fraction.toString();
  return reading;
}

std::optional<Decimal> to_decimal(const FormReading& reading, bool negative) {
  // Never rounded: a number longer than the coefficient holds reads as none.
  return Decimal::parse((negative ? QStringLiteral("-") : QString()) + reading.digits);
}

// A sample the reader takes in every field of this many decimals.
QString sample(int places) {
  // A whole-number field gets a sample without decimals, since it would refuse "2500,5".
  return places == 0 ? QStringLiteral("2500") : QStringLiteral("2500 ya da 2500,5");
}

// A figure written so it reads one way: no grouping, a comma before the decimals, and exactly
// three decimals said in words ("12 virgül 345"), since "12,345" is the very text of two readings.
QString plain(const Decimal& value) {
  // Normalizing first means 8.750 shows as "8,75", and only a value that truly needs three
  // decimals is spelled with the word.
  const QString text = value.normalized().to_string();
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  if (point >= 0 && text.size() - point - 1 == 3)
    return text.left(point) + QStringLiteral(" virgül ") + text.mid(point + 1);
  return QString(text).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

// A negative `places` turns off the limit on decimals.
TypedNumber read_typed_number(const QString& text, int places) {
  TypedNumber result;
  QStringView body = QStringView(text).trimmed();
  // Only one leading minus is taken off; a plus, a second minus or a blank after the sign stays in
  // the body and fails both readings.
  const bool negative = body.startsWith(QLatin1Char('-'));
  if (negative) body = body.mid(1);
  if (body.isEmpty()) return result;

  const std::optional<FormReading> program = read_form(body, QLatin1Char(','), QLatin1Char('.'));
  const std::optional<FormReading> turkish = read_form(body, QLatin1Char('.'), QLatin1Char(','));
  const std::optional<Decimal> program_value = program ? to_decimal(*program, negative) : std::nullopt;
  const std::optional<Decimal> turkish_value = turkish ? to_decimal(*turkish, negative) : std::nullopt;
  if (!program_value && !turkish_value) return result;

  const FormReading* chosen = program_value ? &*program : &*turkish;
  std::optional<Decimal> value = program_value ? program_value : turkish_value;
  // The values differ only for a single separator followed by three digits: "1.234" is 1.234 or
  // 1234. "1250" gives the same value twice and passes.
  if (program_value && turkish_value && !(*program_value == *turkish_value)) {
    // "8.750" in a field that shows three decimals is that field's own writing of 8.75.
    const bool field_form = places > 0 && body.contains(QLatin1Char('.')) && program->decimals == places;
    if (!field_form) {
      result.fault = TypedNumberFault::two_readings;
      result.program_reading = *program_value;
      result.turkish_reading = *turkish_value;
      return result;
    }
  }
  // Counts typed digits, not value, so "1250,00" is refused where places is 0. It comes after the
  // ambiguity test, so "1.234" in a two-decimal field is reported as two readings.
  if (places >= 0 && chosen->decimals > places) {
    result.fault = TypedNumberFault::too_many_decimals;
    return result;
  }
  result.fault = TypedNumberFault::none;
  result.value = value;
  return result;
}

TypedNumber read_unsigned_number(const QString& text, int places) {
  TypedNumber result = read_typed_number(text, places);
  // "-0" passes, as its value is not below zero; a text that already failed has no value here and
  // keeps its first fault.
  if (result.value && result.value->is_negative()) {
    result.value.reset();
    result.fault = TypedNumberFault::negative;
  }
  return result;
}

// `places` should be the number given to the reader, or the sample may not suit the field.
QString typed_number_refusal(const QString& field_name, const QString& typed, const TypedNumber& reading,
                             int places) {
  const QString field = QLatin1Char('\'') + field_name + QStringLiteral("' ");
  const QString shown = QLatin1Char('"') + typed.trimmed() + QLatin1Char('"');
  switch (reading.fault) {
    case TypedNumberFault::none:
      return QString();
    case TypedNumberFault::two_readings:
      return field + QStringLiteral("alanına yazılan ") + shown + QStringLiteral(" iki türlü okunabilir: ") +
             plain(reading.program_reading) + QStringLiteral(" ya da ") + plain(reading.turkish_reading) +
             QStringLiteral(". Binlik ayırıcı koymadan yazınız, örneğin ") + sample(places) + QLatin1Char('.');
    case TypedNumberFault::too_many_decimals:
      if (places == 0)
        return field + QStringLiteral("alanı küsurat almaz: ") + shown + QStringLiteral(". Tam sayı yazınız, örneğin ") +
               sample(places) + QLatin1Char('.');
      return field + QStringLiteral("alanı en çok ") + QString::number(places) +
             QStringLiteral(" ondalık basamak alır: ") + shown + QStringLiteral(". Örneğin ") + sample(places) +
             QStringLiteral(" biçiminde yazınız.");
    case TypedNumberFault::negative:
      return field + QStringLiteral("alanına eksi sayı yazılamaz: ") + shown + QStringLiteral(". Örneğin ") +
             sample(places) + QStringLiteral(" biçiminde yazınız.");
    // Leaves the switch for the general "could not be read" sentence at the end.
    case TypedNumberFault::unreadable:
      break;
  }
  return field + QStringLiteral("alanına yazılan ") + shown + QStringLiteral(" bir sayı olarak okunamadı. Örneğin ") +
         sample(places) + QStringLiteral(" biçiminde yazınız.");
}

}  // namespace core
