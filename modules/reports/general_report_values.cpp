/*
 * Reads loosely typed values, held as QVariant or JSON, into plain texts, numbers and date-times,
 * and builds the report's payment and barcode texts from them. The two plain_text overloads decide
 * what counts as empty, and the text builders lean on that to leave parts out. Numbers go through
 * safe_float, which turns unreadable input into a default, so a builder needs only a "greater than
 * zero" test. The functions share no changing state; their static patterns and tables are built
 * once and then only read.
 */
#include "modules/reports/general_report_values.h"

#include "core/config.h"
#include "core/records/record.h"
#include "core/stored_json.h"
#include "core/text_case.h"

#include <QRegularExpression>

#include <cmath>

namespace reports::general {
namespace {

QString from_utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A JSON number in the form a reader of the stored values writes it: whole numbers without
// decimals, others in their shortest form.
QString number_text(const Json& value) {
  if (value.is_number_integer()) return QString::number(value.get<qint64>());
  if (value.is_number_unsigned()) return QString::number(value.get<quint64>());
  const double number = value.get<double>();
  QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
  // A whole value stored as a double keeps a sign of that: 5.0 is first written "5" and becomes
  // "5.0". Texts with an exponent stay as they are, and "inf" or "nan" must not get a decimal
  // part.
  if (std::isfinite(number) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
    text += QStringLiteral(".0");
  return text;
}

std::optional<double> read_number_text(QString text) {
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double number = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(number)) return std::nullopt;
  return number;
}

// The pointer leads into the object itself, so it holds only while that object lives and is not
// changed. The type is tested first because find is meant for objects; a list or text simply has
// no member.
const Json* value_member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Gives a copy, with null standing for an absent member, so that safe_float can answer both cases
// with its default.
Json value_member_or_null(const Json& object, const char* key) {
  const Json* value = value_member(object, key);
  return value ? *value : Json();
}

// Text of one value_member, or of the second when the first is absent or empty; trimmed.
QString first_filled(const Json& object, const char* key, const char* fallback) {
  QString text = member_plain_text(object, key);
  if (text.isEmpty()) text = member_plain_text(object, fallback);
  return text.trimmed();
}

// Bool is left out on purpose of the two callers: plain_text writes true as a word, and safe_float
// gives a bool the default instead of 1 or 0.
bool is_number(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

// Rejects impossible dates and times instead of rolling them over: 30 February or hour 24 gives
// none, and the caller can then try a shorter pattern.
std::optional<QDateTime> make_datetime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  const QDate date(year, month, day);
  const QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(date, time);
}

// The records' own date texts, "dd.MM.yyyy HH:mm" and "dd.MM.yyyy", read without a pattern: what
// the display reader gives them, or none for any other text or a date or time out of range.
std::optional<QDateTime> display_text_datetime(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  const QString text = value.toString();
  const qsizetype size = text.size();
  // The two layouts have exactly 10 and 16 characters. This test must stay ahead of the fixed
  // index reads below, which would otherwise run past the end of a shorter text.
  if (size != 10 && size != 16) return std::nullopt;
  // Reads a run of ASCII digits. A single other character makes the result -1, which the range
  // test further down turns into "no date".
  const auto digits = [&](qsizetype at, qsizetype count) {
    int n = 0;
    for (qsizetype i = at; i < at + count; ++i) {
      const char16_t c = text[i].unicode();
      if (c < u'0' || c > u'9') return -1;
      n = n * 10 + (c - u'0');
    }
    return n;
  };
  if (text[2] != QLatin1Char('.') || text[5] != QLatin1Char('.')) return std::nullopt;
  const int day = digits(0, 2), month = digits(3, 2), year = digits(6, 4);
  int hour = 0, minute = 0;
  if (size == 16) {
    if (text[10] != QLatin1Char(' ') || text[13] != QLatin1Char(':')) return std::nullopt;
    hour = digits(11, 2);
    minute = digits(14, 2);
  }
  if (day < 0 || month < 0 || year < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  const QDate date(year, month, day);
  if (!date.isValid()) return std::nullopt;
  return QDateTime(date, QTime(hour, minute));
}

}  // namespace

QString plain_text(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QString();
  // Zero counts as empty, so a stored 0 shows as a blank and not as "0". The test comes before the
  // switch, which has no case for numbers.
  if (is_number(value)) return value.toDouble() == 0.0 ? QString() : value.toString();
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("True") : QString();
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
      return value.toList().isEmpty() ? QString() : value.toStringList().join(QStringLiteral(", "));
    case QMetaType::QVariantMap:
      return value.toMap().isEmpty() ? QString() : QStringLiteral("{...}");
    default:
      break;
  }
  // A JSON value carried inside a QVariant is unwrapped and handed to the other overload, so both
  // ways of passing it give the same text.
  if (value.metaType() == QMetaType::fromType<Json>()) return plain_text(value.value<Json>());
  return value.toString();
}

QString plain_text(const Json& value) {
  if (value.is_null()) return QString();
  if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("True") : QString();
  if (value.is_number()) return value.get<double>() == 0.0 ? QString() : number_text(value);
  if (value.is_string()) return from_utf8(value.get<std::string>());
  // Only lists and objects reach this point as far as parsed JSON goes. An empty one gives "", a
  // filled one its compact JSON text.
  if (value.empty()) return QString();
  return from_utf8(value.dump());
}

QString member_plain_text(const Json& object, const char* key) {
  const Json* value = value_member(object, key);
  return value ? plain_text(*value) : QString();
}

// Works by type: numbers directly, texts through read_number_text, wrapped JSON through the other
// overload. Whatever else arrives, such as a bool or a list, gives the default.
double safe_float(const QVariant& value, double default_value) {
  if (!value.isValid() || value.isNull()) return default_value;
  if (is_number(value)) return std::isfinite(value.toDouble()) ? value.toDouble() : default_value;
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString();
    if (text.isEmpty()) return default_value;
    return read_number_text(text).value_or(default_value);
  }
  if (value.metaType() == QMetaType::fromType<Json>()) return safe_float(value.value<Json>(), default_value);
  return default_value;
}

double safe_float(const Json& value, double default_value) {
  if (value.is_number()) return std::isfinite(value.get<double>()) ? value.get<double>() : default_value;
  if (value.is_string()) {
    const QString text = from_utf8(value.get<std::string>());
    if (text.isEmpty()) return default_value;
    return read_number_text(text).value_or(default_value);
  }
  return default_value;
}

QString normalize_text(const QVariant& value) {
  return plain_text(value).replace(QLatin1Char('\n'), QStringLiteral(" | ")).trimmed();
}

TooltippedCell make_tooltipped_item(const QVariant& text) {
  const QString shown = plain_text(text);
  return TooltippedCell{shown, shown};
}

std::optional<QDateTime> parse_general_datetime(const QVariant& value) {
  if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
  // The common record layouts are tried first without any pattern; only a text they do not fit
  // goes on to the display reader and then to the expressions below.
  if (auto parsed = display_text_datetime(value)) return parsed;
  if (auto parsed = core::parse_date_from_display(value)) return parsed;
  const QString text = plain_text(value).trimmed();
  if (text.isEmpty()) return std::nullopt;

  // The patterns are tied to the start but not to the end, so trailing text is ignored. A match
  // with impossible parts does not end the search: if "2024-05-01 25:00:00" gets this far, hour 25
  // is refused and the day pattern gives 2024-05-01 at midnight. The timed form must therefore
  // stand before its day form, or the time would be lost.
  static const QRegularExpression iso_full(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2}) (\d{1,2}):(\d{1,2}):(\d{1,2}))"));
  static const QRegularExpression iso_day(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2}))"));
  static const QRegularExpression dotted_minute(QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{4}) (\d{1,2}):(\d{1,2}))"));
  static const QRegularExpression dotted_day(QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{4}))"));
  const auto n = [](const QRegularExpressionMatch& m, int i) { return m.captured(i).toInt(); };
  if (const auto m = iso_full.match(text); m.hasMatch())
    if (auto dt = make_datetime(n(m, 1), n(m, 2), n(m, 3), n(m, 4), n(m, 5), n(m, 6))) return dt;
  if (const auto m = iso_day.match(text); m.hasMatch())
    if (auto dt = make_datetime(n(m, 1), n(m, 2), n(m, 3))) return dt;
  if (const auto m = dotted_minute.match(text); m.hasMatch())
    if (auto dt = make_datetime(n(m, 3), n(m, 2), n(m, 1), n(m, 4), n(m, 5))) return dt;
  if (const auto m = dotted_day.match(text); m.hasMatch())
    if (auto dt = make_datetime(n(m, 3), n(m, 2), n(m, 1))) return dt;
  return std::nullopt;
}

QString extract_depot_from_text(const QVariant& text) {
  // The capture stops at "|" as well as at a line break, so it works on raw text and on text that
  // normalize_text has joined: "Depo: Merkez | Detay: B1" gives "Merkez".
  static const QRegularExpression depot(QStringLiteral(R"(Depo:\s*([^\n|]+))"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::UseUnicodePropertiesOption);
  const auto match = depot.match(plain_text(text));
  return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString format_payment_method_label(const QVariant& method) {
  const QString text = plain_text(method).trimmed();
  if (text.isEmpty()) return QString();
  static const QHash<QString, QString> labels{{QStringLiteral("cash"), QStringLiteral("Nakit")},
                                              {QStringLiteral("card"), QStringLiteral("Kart")},
                                              {QStringLiteral("bank"), QStringLiteral("Banka")},
                                              {QStringLiteral("debt"), QStringLiteral("Borç")},
                                              {QStringLiteral("account"), QStringLiteral("Cari")}};
  // The lookup uses the lower-case form, but an unknown method falls back to the trimmed text with
  // its own letter case.
  return labels.value(core::unicode_lower(text), text);
}

QString format_exchange_item_text(const Json& item) {
  const QString type = member_plain_text(item, "type").trimmed();
  const double amount = safe_float(value_member_or_null(item, "amount"), 0.0);
  // A missing, unreadable or non-finite amount has become 0.0 by now, so this one test drops those
  // together with zero and negative amounts.
  if (type.isEmpty() || !(amount > 0)) return QString();
  static const QStringList money{QStringLiteral("TRY"), QStringLiteral("USD"), QStringLiteral("EUR"),
                                 QStringLiteral("GBP")};
  // Money gets two decimals, any other type three. The comparison is exact, so "try" in small
  // letters would count as another type.
  QString text = core::format_number(amount, money.contains(type) ? 2 : 3) + QLatin1Char(' ') + type;
  const QString label = format_payment_method_label(member_plain_text(item, "method").trimmed());
  if (!label.isEmpty()) text += QLatin1Char(' ') + label;
  // Collected apart so that the brackets appear only when there is a weight or a karat to put in
  // them.
  QStringList extras;
  const double grams = safe_float(value_member_or_null(item, "gram"), 0.0);
  if (grams > 0) extras << core::format_number(grams, 2) + QStringLiteral(" gr");
  const QString karat = member_plain_text(item, "karat").trimmed();
  if (!karat.isEmpty()) extras << karat;
  if (!extras.isEmpty()) text += QStringLiteral(" (") + extras.join(QStringLiteral(", ")) + QLatin1Char(')');
  return text;
}

QString build_general_payment_text(const Json& exchange_items) {
  if (!exchange_items.is_array()) return QString();
  QStringList texts;
  for (const Json& item : exchange_items) {
    if (!item.is_object()) continue;
    const QString text = format_exchange_item_text(item);
    if (!text.isEmpty()) texts << text;
  }
  return texts.join(QStringLiteral(" + "));
}

QStringList extract_barcodes_from_json(const Json& payload) {
  // The member may be a list, a single object, or a text that itself holds JSON. The steps below
  // bring all three to a list; a text that cannot be read becomes an empty one, and the `barcodes`
  // list is still used.
  Json details = value_member_or_null(payload, "details_json");
  if (details.is_string()) {
    const std::string& text = details.get_ref<const std::string&>();
    // `text` refers to the string inside `details`. The new value is complete before the
    // assignment replaces that string, and `text` is not used afterwards.
    details = core::stored_json::read(std::string_view(text)).value_or(Json::array());
  }
  if (details.is_object()) details = Json::array({details});
  QStringList entries;
  if (details.is_array()) {
    for (const Json& detail : details) {
      if (!detail.is_object()) continue;
      const QString barcode = first_filled(detail, "barkod", "barcode");
      if (barcode.isEmpty()) continue;
      QStringList parts{barcode};
      const double grams = safe_float(value_member_or_null(detail, "gram"), 0.0);
      if (grams > 0) parts << core::format_number(grams, 2) + QStringLiteral(" gr");
      const QString purity = first_filled(detail, "saflik", "karat");
      if (!purity.isEmpty()) parts << purity;
      entries << parts.join(QStringLiteral(" - "));
    }
  }
  const Json* barcodes = value_member(payload, "barcodes");
  if (barcodes && barcodes->is_array()) {
    for (const Json& element : *barcodes) {
      const QString barcode = plain_text(element).trimmed();
      // The comparison is with whole entries. A detail row holding only a barcode gave the entry
      // "B1", so a bare "B1" is skipped here; "B1 - 5.30 gr" is a different entry. Repeats within
      // `barcodes` are dropped as well.
      if (!barcode.isEmpty() && !entries.contains(barcode)) entries << barcode;
    }
  }
  return entries;
}

QStringList extract_barcodes_from_text(const QVariant& description) {
  // As a pattern without the multi-line switch: "$" is the end, or just before a final line break.
  static const QRegularExpression detail(QStringLiteral(R"(Detay:\s*(.+)$)"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::UseUnicodePropertiesOption);
  const auto match = detail.match(plain_text(description));
  if (!match.hasMatch()) return {};
  QStringList pieces;
  for (const QString& piece : match.captured(1).split(QLatin1Char(','))) {
    const QString trimmed = piece.trimmed();
    if (!trimmed.isEmpty()) pieces << trimmed;
  }
  return pieces;
}

}  // namespace reports::general
