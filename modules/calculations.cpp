/*
 * Reads loosely typed amounts into exact decimals, computes cart lines with them and hands the
 * results out as doubles or JSON. Amounts to compute with enter through _to_decimal, which chooses
 * a reader by the QVariant's type and sends text to one that sorts out comma and dot. hesapla
 * forms all products before it rounds, and turns a decimal overflow into the same ValidationError
 * the range check throws, so callers meet one refusal for amounts that are too large. Nothing is
 * kept between calls.
 */
#include "modules/calculations.h"

#include "core/errors.h"
#include "core/records/record.h"

#include <QMetaType>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace calculations {

using core::Decimal;

namespace {

const char* const kTooLarge = "Value is too large.";

// Amounts leave this module as doubles: a value no double holds is refused, never passed on as
// an infinity.
const Decimal& within_range(const Decimal& value) {
  if (!std::isfinite(value.to_double())) throw core::ValidationError(std::string(kTooLarge));
  return value;
}

std::optional<Decimal> text_to_decimal(const QString& raw, const std::optional<Decimal>& default_value) {
  QString text = raw.trimmed();
  if (text.isEmpty()) return default_value;
  // "1e3" would read as a thousand: a typed amount must say what it means.
  if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
    throw core::ValidationError(std::string("Scientific notation is not allowed."));
  const bool has_comma = text.contains(QLatin1Char(','));
  const bool has_dot = text.contains(QLatin1Char('.'));
  if (has_comma && has_dot) {
    // The later separator is the decimal one: "1.234,56" loses its dot and "1,234.56" its comma,
    // and both read as 1234.56.
    if (text.lastIndexOf(QLatin1Char(',')) > text.lastIndexOf(QLatin1Char('.'))) {
      text.remove(QLatin1Char('.'));
      text.replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
      text.remove(QLatin1Char(','));
    }
  } else {
    // With only one kind of separator present it is taken as the decimal one, never as grouping:
    // "1,234" reads as 1.234.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
  }
  // A number longer than the type holds is rounded, never taken for an unreadable text.
  auto parsed = Decimal::parse_rounded(text);
  if (!parsed) return default_value;
  return within_range(*parsed);
}

// What log_islem writes for one value: doubles in shortest form with ".0" kept, None for no value.
QString _text_form(const QVariant& value) {
  // A null QString is let through and is written as an empty text, not as "None".
  if (!value.isValid() || (value.isNull() && value.typeId() != QMetaType::QString))
    return QStringLiteral("None");
  if (value.metaType() == QMetaType::fromType<Decimal>()) return value.value<Decimal>().to_string();
  const int type_id = value.typeId();
  if (type_id == QMetaType::Bool) return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  if (type_id == QMetaType::Double || type_id == QMetaType::Float) {
    const double d = value.toDouble();
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    // 2.0 comes out as "2" and gets its ".0" below; the tests for "e" and "n" leave "1e+20", "inf"
    // and "nan" as they are.
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, d);
    QString text = QString::fromLatin1(buffer, static_cast<int>(res.ptr - buffer));
    // Whole doubles keep their ".0" so a quantity reads as a number of its own kind.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
        !text.contains(QLatin1Char('n')))
      text += QStringLiteral(".0");
    return text;
  }
  return value.toString();
}

}  // namespace

std::optional<Decimal> _to_decimal(const QVariant& value, const std::optional<Decimal>& default_value) {
  if (!value.isValid() || value.isNull()) {
    // A null QString still carries its type; only a typeless or null non-text value is "no value".
    if (value.typeId() != QMetaType::QString) return default_value;
  }
  const int type_id = value.typeId();
  if (value.metaType() == QMetaType::fromType<Decimal>()) return within_range(value.value<Decimal>());
  if (type_id == QMetaType::Bool || core::db::is_integer_type(type_id) || core::db::is_char_type(type_id)) {
    // Unsigned 64-bit values go by way of their text, because those above 9223372036854775807 do
    // not fit the signed conversion used for the other integers.
    if (type_id == QMetaType::ULongLong || type_id == QMetaType::ULong)
      return Decimal::from_string(QString::number(value.toULongLong()));
    return Decimal(static_cast<long long>(value.toLongLong()));
  }
  if (type_id == QMetaType::Double || type_id == QMetaType::Float)
    return Decimal::from_double(value.toDouble());
  if (type_id == QMetaType::QString) return text_to_decimal(value.toString(), default_value);
  if (type_id == QMetaType::QByteArray)
    return text_to_decimal(QString::fromUtf8(value.toByteArray()), default_value);
  std::optional<Decimal> parsed;
  try {
    // Types not handled above are read through their string form, without the comma handling of
    // typed text. One that has no string form gives an empty text and so the default.
    const QString text = value.toString();
    if (text.isEmpty()) return default_value;
    parsed = Decimal::parse_rounded(text);
  } catch (const std::exception&) {
    return default_value;
  }
  if (!parsed) return default_value;
  // Stands outside the try block, so the refusal of a huge value reaches the caller instead of
  // being turned into the default.
  return within_range(*parsed);
}

// The dereference relies on the default being set: each path of the other overload returns a
// number or that default, or throws.
Decimal _to_decimal(const QVariant& value) { return *_to_decimal(value, Decimal(0)); }

Decimal _money(const Decimal& value) { return value.quantize(2, core::Rounding::HalfUp); }

Decimal _normalize_rate(const QVariant& rate) {
  const Decimal raw = _to_decimal(rate);
  if (raw < Decimal(0)) return Decimal(0);
  // Exactly 1 stays a fraction and means 100 percent, while 1.5 becomes 0.015. One percent
  // therefore has to be given as 0.01. Negative rates were already raised to 0 above.
  if (raw > Decimal(1)) return raw / Decimal(100);
  return raw;
}

double LineResult::at(const QString& key) const {
  if (key == QLatin1String("miktar")) return miktar;
  if (key == QLatin1String("fiyat")) return fiyat;
  if (key == QLatin1String("net")) return net;
  if (key == QLatin1String("vergi")) return vergi;
  if (key == QLatin1String("iskonto")) return iskonto;
  if (key == QLatin1String("toplam")) return toplam;
  throw std::out_of_range("hesapla: unknown key " + key.toStdString());
}

// ordered_json keeps the order of insertion, so the order of these assignments is the order of the
// output.
nlohmann::ordered_json LineResult::to_json() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["miktar"] = miktar;
  out["fiyat"] = fiyat;
  out["net"] = net;
  out["vergi"] = vergi;
  out["iskonto"] = iskonto;
  out["toplam"] = toplam;
  return out;
}

static LineResult line_amounts(const QVariant& miktar, const QVariant& fiyat, const QVariant& vergi,
                               const QVariant& iskonto) {
  const Decimal qty = _to_decimal(miktar);
  const Decimal unit = _to_decimal(fiyat);
  const Decimal tax_rate = _normalize_rate(vergi);
  const Decimal discount_rate = _normalize_rate(iskonto);

  // Tax and discount are both taken from the full net, so the discount does not lower the tax: 2 x
  // 50 with rates 18 and 10 gives net 100, tax 18, discount 10 and total 108.
  const Decimal net = qty * unit;
  const Decimal tax_amount = net * tax_rate;
  const Decimal discount_amount = net * discount_rate;
  const Decimal total = net + tax_amount - discount_amount;

  // Each amount is rounded on its own from exact values. For 1 x 0.30 with rates 18 and 5, tax
  // 0.054 becomes 0.05, discount 0.015 becomes 0.02 and the total 0.339 becomes 0.34, although the
  // rounded parts add up to 0.33.
  const Decimal net_m = _money(net);
  const Decimal tax_m = _money(tax_amount);
  const Decimal discount_m = _money(discount_amount);
  const Decimal total_m = _money(total);

  LineResult result;
  // The quantity keeps all its decimals. The unit price is rounded only for output, as net was
  // formed from the exact one: 3 x "0.335" gives fiyat 0.34 but net 1.01, not 1.02.
  result.miktar = within_range(qty).to_double();
  result.fiyat = within_range(_money(unit)).to_double();
  result.net = within_range(net_m).to_double();
  result.vergi = within_range(tax_m).to_double();
  result.iskonto = within_range(discount_m).to_double();
  result.toplam = within_range(total_m).to_double();
  return result;
}

LineResult hesapla(const QVariant& miktar, const QVariant& fiyat, const QVariant& vergi,
                   const QVariant& iskonto) {
  try {
    return line_amounts(miktar, fiyat, vergi, iskonto);
  } catch (const std::overflow_error&) {
    // Only amounts far beyond any real price get here: the decimal's exponent ran out.
    throw core::ValidationError(std::string(kTooLarge));
  }
}

nlohmann::ordered_json grid_to_json(const nlohmann::ordered_json& rows) {
  nlohmann::ordered_json result = nlohmann::ordered_json::array();
  // Anything but an array, null included, gives an empty array rather than an error.
  if (!rows.is_array()) return result;
  for (const auto& row : rows) {
    if (!row.is_object() || row.empty()) continue;
    result.push_back(row);
  }
  return result;
}

double parse_decimal_input(const QString& raw_text, bool allow_zero) {
  // Blank or unreadable text arrives here as 0, so it passes when zero is allowed and is refused
  // with the "greater than zero" text otherwise.
  const double value = _to_decimal(QVariant(raw_text)).to_double();
  // Tested before the sign, so with allow_zero off a negative amount gets this message and not the
  // one below.
  if (!allow_zero && value <= 0) throw core::ValidationError(std::string("Value must be greater than zero."));
  if (value < 0) throw core::ValidationError(std::string("Negative values are not allowed."));
  if (value > 999999999) throw core::ValidationError(std::string(kTooLarge));
  return value;
}

void log_islem(const QVariant& tip, const QVariant& miktar, const QVariant& tutar,
               const QVariant& vergi, const QVariant& net) {
  // The five texts go into one arg() call, which fills all places in a single pass; with chained
  // calls a "%2" inside tip would be taken for a place to fill.
  const QString line = QStringLiteral("İşlem: %1 %2 %3 %4 %5\n")
                           .arg(_text_form(tip), _text_form(miktar), _text_form(tutar),
                                _text_form(vergi), _text_form(net));
  const QByteArray bytes = line.toUtf8();
  // Writes the UTF-8 bytes with their explicit length, and the flush that follows makes the line
  // appear at once even when stdout is buffered.
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

}  // namespace calculations
