/*
 * Turns QVariant values, as rows and callers supply them, into the typed fields of records and
 * back, and makes the texts that new records start with. The field walk in the header picks a
 * conversion overload by the member's C++ type, so the overloads here decide what NULL, numbers,
 * dates and JSON become. Richer overloads lean on simpler ones: optional text on text, int on
 * double, text lists on JSON. A per-thread flag, raised by StoredValuesScope, makes the id and
 * stamp makers return empty text. Values that do not fit end in a ValidationError naming the
 * field.
 */
#include "core/records/record.h"

#include "core/decimal.h"
#include "core/ids.h"
#include "core/stored_json.h"
#include "core/records/variant_json.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace core::db {

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// without a name. The "?" is reached only by a value outside the enumerators.
const char* field_kind_name(FieldKind kind) {
  switch (kind) {
    case FieldKind::Text: return "text";
    case FieldKind::OptionalText: return "optional text";
    case FieldKind::Real: return "real";
    case FieldKind::Integer: return "integer";
    case FieldKind::Boolean: return "boolean";
    case FieldKind::TextList: return "list of text";
    case FieldKind::Json: return "json";
  }
  return "?";
}

namespace {
// Kept per thread, so building a blank record on one thread does not blank the ids and stamps
// being made on another.
thread_local bool fresh_defaults_left_blank = false;
}

// Saves the previous flag rather than assuming false: when scopes nest, the end of the inner one
// leaves the flag raised for the outer one. The destructor runs on exceptions too, so a throwing
// record constructor cannot leave the thread blanked.
StoredValuesScope::StoredValuesScope() : outer_(fresh_defaults_left_blank) { fresh_defaults_left_blank = true; }
StoredValuesScope::~StoredValuesScope() { fresh_defaults_left_blank = outer_; }

QString new_record_id() { return fresh_defaults_left_blank ? QString() : core::new_uuid(); }

// The fraction is padded to six digits, so 42 microseconds gives ".000042" and 500000 gives
// ".500000"; trailing zeros stay.
QString iso_stamp(const QDateTime& local_time, int microseconds) {
  QString out = local_time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  if (microseconds != 0) out += QStringLiteral(".%1").arg(microseconds, 6, 10, QLatin1Char('0'));
  return out;
}

QString creation_stamp() {
  if (fresh_defaults_left_blank) return {};
  // QDateTime keeps milliseconds only; the stamp carries the clock's microseconds.
  const auto now = std::chrono::system_clock::now();
  // One clock reading supplies both parts, so the fraction belongs to the second it is joined to.
  // For example, 1700000000000042 us splits into 1700000000 s and 42 us.
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  const qint64 secs = us / 1000000;
  const int micro = static_cast<int>(us % 1000000);
  return iso_stamp(QDateTime::fromSecsSinceEpoch(secs), micro);
}

QString person_creation_stamp() {
  if (fresh_defaults_left_blank) return {};
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

// Fixed-width digits written by hand: the formatting QDate/QDateTime::toString does per call (format
// parsing, locale lookups) cost more than the rest of mapping a row. Years outside 1..9999 are
// left to Qt, whose padding and sign rules apply there.
void put_digits(QChar*& out, int value, int width) {
  // Fills from the last digit backwards, then moves the caller's pointer past the field: 7 in
  // width 2 writes "07". The value must not be negative, and digits beyond the width are dropped,
  // which is why callers let only years 1 to 9999 through.
  for (int i = width - 1; i >= 0; --i) {
    out[i] = QLatin1Char(static_cast<char>('0' + value % 10));
    value /= 10;
  }
  out += width;
}

// Year, month and day in one calendar conversion; false where Qt's own text is wanted.
bool plain_date(const QDate& date, int& year, int& month, int& day) {
  if (!date.isValid()) return false;
  date.getDate(&year, &month, &day);
  return year >= 1 && year <= 9999;
}

}  // namespace

QString stamp_text(const QVariant& value) {
  if (value.isNull()) return QString();
  if (value.metaType().id() == QMetaType::QDateTime) {
    const QDateTime dt = value.toDateTime();
    int year = 0, month = 0, day = 0;
    if (!plain_date(dt.date(), year, month, day)) return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QTime time = dt.time();
    // The buffer starts uninitialized, so the writes below must cover exactly 19 characters: 14
    // digits and 5 separators. A change of format has to change this length as well.
    QString out(19, Qt::Uninitialized);
    QChar* p = out.data();
    put_digits(p, year, 4);
    *p++ = QLatin1Char('-');
    put_digits(p, month, 2);
    *p++ = QLatin1Char('-');
    put_digits(p, day, 2);
    *p++ = QLatin1Char(' ');
    put_digits(p, time.hour(), 2);
    *p++ = QLatin1Char(':');
    put_digits(p, time.minute(), 2);
    *p++ = QLatin1Char(':');
    put_digits(p, time.second(), 2);
    return out;
  }
  return value.toString();
}

QString display_date_text(const QDate& date) {
  int year = 0, month = 0, day = 0;
  if (!plain_date(date, year, month, day)) return date.toString(QStringLiteral("dd.MM.yyyy"));
  QString out(10, Qt::Uninitialized);
  QChar* p = out.data();
  put_digits(p, day, 2);
  *p++ = QLatin1Char('.');
  put_digits(p, month, 2);
  *p++ = QLatin1Char('.');
  put_digits(p, year, 4);
  return out;
}

QString today_display_date() {
  if (fresh_defaults_left_blank) return {};
  return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

bool is_integer_type(int id) {
  return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong ||
         id == QMetaType::ULongLong || id == QMetaType::Long || id == QMetaType::ULong ||
         id == QMetaType::Short || id == QMetaType::UShort;
}

bool is_char_type(int id) { return id == QMetaType::Char || id == QMetaType::SChar || id == QMetaType::UChar; }

namespace {

// The multi-argument form of arg() fills the places in one pass, so a value whose text contains
// "%2" is not substituted again. Being noreturn, it lets callers go on without a return after the
// call.
[[noreturn]] void raise_conversion(const char* field, const QVariant& in, const char* want) {
  throw ValidationError(QStringLiteral("Alan '%1' icin %2 beklenir, gelen: %3 (%4)")
                            .arg(QString::fromLatin1(field), QString::fromLatin1(want),
                                 in.toString(), QString::fromLatin1(in.typeName())));
}

// In Qt 6 a QVariant holding a null QString is not itself null, so such a value takes the text
// branches and not the NULL ones.
bool is_null(const QVariant& v) { return !v.isValid() || v.isNull(); }

int type_id(const QVariant& v) { return v.metaType().id(); }

bool is_text_type(int id) { return id == QMetaType::QString || id == QMetaType::QByteArray; }

// Decimal and ordered_json are not built-in meta types and have no enumerator to compare an id
// with, so they are matched by QMetaType object, built once.
const QMetaType& decimal_type() {
  static const QMetaType t = QMetaType::fromType<Decimal>();
  return t;
}

const QMetaType& json_type() {
  static const QMetaType t = QMetaType::fromType<nlohmann::ordered_json>();
  return t;
}

}  // namespace

QVariant value_to_variant(const QString& v) {
  // A null QString and "" must bind alike; keep it an empty text.
  return v.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(v);
}
// Keeps absent and empty apart: nullopt becomes a null QVariant, while a present "" stays an empty
// text.
QVariant value_to_variant(const std::optional<QString>& v) {
  return v ? value_to_variant(*v) : QVariant();
}
QVariant value_to_variant(double v) { return QVariant(v); }
QVariant value_to_variant(int v) { return QVariant(v); }
QVariant value_to_variant(bool v) { return QVariant(v); }
QVariant value_to_variant(const QStringList& v) { return QVariant(v); }
QVariant value_to_variant(const nlohmann::ordered_json& v) { return QVariant::fromValue(v); }

void variant_to_value(const QVariant& in, QString& out, const char* field) {
  if (is_null(in)) {
    out = QString(QLatin1String(""));
    return;
  }
  const int id = type_id(in);
  // Must come before the generic conversion: Qt turns a QStringList with a single element into
  // that element's text, so a list would pass as plain text.
  if (id == QMetaType::QVariantList || id == QMetaType::QVariantMap || id == QMetaType::QStringList ||
      in.metaType() == json_type()) {
    raise_conversion(field, in, "metin");
  }
  if (in.metaType() == decimal_type()) {
    out = in.value<Decimal>().to_string();
    return;
  }
  // Stamps read back from DATETIME columns (created_at, updated_at) keep the database's form.
  if (id == QMetaType::QDateTime) {
    out = in.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return;
  }
  if (id == QMetaType::QDate) {
    out = in.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return;
  }
  if (!in.canConvert<QString>()) raise_conversion(field, in, "metin");
  out = in.toString();
}

void variant_to_value(const QVariant& in, std::optional<QString>& out, const char* field) {
  if (is_null(in)) {
    out.reset();
    return;
  }
  // Converted into a local first, so a throw leaves the caller's value as it was.
  QString text;
  variant_to_value(in, text, field);
  out = text;
}

void variant_to_value(const QVariant& in, double& out, const char* field) {
  if (is_null(in)) {
    out = 0.0;
    return;
  }
  const int id = type_id(in);
  if (in.metaType() == decimal_type()) {
    out = in.value<Decimal>().to_double();
  } else if (id == QMetaType::Double || id == QMetaType::Float || is_integer_type(id) ||
             id == QMetaType::Bool) {
    out = in.toDouble();
  } else if (is_text_type(id)) {
    bool ok = false;
    const double v = in.toString().trimmed().toDouble(&ok);
    if (!ok) raise_conversion(field, in, "sayi");
    out = v;
  } else {
    raise_conversion(field, in, "sayi");
  }
}

void variant_to_value(const QVariant& in, int& out, const char* field) {
  if (is_null(in)) {
    out = 0;
    return;
  }
  double v = 0.0;
  const int id = type_id(in);
  if (is_integer_type(id) || id == QMetaType::Bool) {
    const qint64 whole = in.toLongLong();
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) {
      raise_conversion(field, in, "tam sayi");
    }
    out = static_cast<int>(whole);
    return;
  }
  variant_to_value(in, v, field);
  // Truncating before the range test lets 2147483647.9 through as 2147483647. The finiteness test
  // is needed because NaN passes both comparisons, and the range test because casting an
  // out-of-range double to int is undefined.
  v = std::trunc(v);
  if (!std::isfinite(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
    raise_conversion(field, in, "tam sayi");
  }
  out = static_cast<int>(v);
}

void variant_to_value(const QVariant& in, bool& out, const char* /*field*/) {
  if (is_null(in)) {
    out = false;
    return;
  }
  const int id = type_id(in);
  if (is_text_type(id)) {
    // Matching is exact after trimming, so the texts "TRUE", "Yes" and "2" give false without an
    // error, although the integer 2 gives true.
    static const QStringList truthy{QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("True"),
                                    QStringLiteral("yes"), QStringLiteral("YES")};
    out = truthy.contains(in.toString().trimmed());
  } else if (in.metaType() == decimal_type()) {
    out = !in.value<Decimal>().is_zero();
  } else if (id == QMetaType::QVariantList || id == QMetaType::QStringList) {
    out = !in.toList().isEmpty();
  } else if (id == QMetaType::QVariantMap) {
    out = !in.toMap().isEmpty();
  } else if (in.metaType() == json_type()) {
    // Reads the JSON in place instead of copying it; the cast is valid only because the branch has
    // just checked the type.
    const auto& j = *static_cast<const nlohmann::ordered_json*>(in.constData());
    out = !(j.is_null() || j.empty() || (j.is_boolean() && !j.get<bool>()));
  } else {
    out = in.toDouble() != 0.0 || in.toBool();
  }
}

void variant_to_value(const QVariant& in, QStringList& out, const char* field) {
  if (is_null(in)) {
    out.clear();
    return;
  }
  nlohmann::ordered_json j;
  // Going through the JSON overload lets lists and stored JSON text share one path: the text
  // ["a","b"] gives two entries, while plain text becomes a JSON string and is refused below.
  variant_to_value(in, j, field);
  if (!j.is_array()) raise_conversion(field, in, "metin listesi");
  QStringList list;
  for (const auto& item : j) {
    // One element that is not a string refuses the whole list, and since the result is assigned
    // last, the field keeps its old content.
    if (!item.is_string()) raise_conversion(field, in, "metin listesi");
    list << QString::fromStdString(item.get<std::string>());
  }
  out = list;
}

void variant_to_value(const QVariant& in, nlohmann::ordered_json& out, const char* /*field*/) {
  if (is_null(in)) {
    out = nullptr;
    return;
  }
  if (in.metaType() == json_type()) {
    out = *static_cast<const nlohmann::ordered_json*>(in.constData());
    return;
  }
  if (is_text_type(type_id(in))) {
    // A text that is no JSON stays text, as the row held it.
    const std::string text = in.toString().toStdString();
    std::optional<nlohmann::ordered_json> parsed = stored_json::read(text);
    out = parsed ? std::move(*parsed) : nlohmann::ordered_json(text);
    return;
  }
  out = variant_to_json(in);
}

nlohmann::ordered_json variant_to_json(const QVariant& value) {
  return json::from_variant(value, json::VariantForm::Record);
}

QVariant json_to_variant(const nlohmann::ordered_json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return QVariant();
    case nlohmann::json::value_t::boolean: return QVariant(value.get<bool>());
    // Signed and unsigned numbers have separate cases, so that values above the signed 64-bit
    // maximum survive.
    case nlohmann::json::value_t::number_integer: return QVariant(qint64(value.get<std::int64_t>()));
    case nlohmann::json::value_t::number_unsigned: return QVariant(quint64(value.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float: return QVariant(value.get<double>());
    case nlohmann::json::value_t::string:
      return QVariant(QString::fromStdString(value.get<std::string>()));
    case nlohmann::json::value_t::array: {
      QVariantList list;
      for (const auto& item : value) list << json_to_variant(item);
      return list;
    }
    case nlohmann::json::value_t::object: {
      // QVariantMap sorts by key, so the member order that ordered_json keeps is lost here:
      // {"b":1,"a":2} comes out as a, b.
      QVariantMap map;
      for (auto it = value.begin(); it != value.end(); ++it) {
        map.insert(QString::fromStdString(it.key()), json_to_variant(it.value()));
      }
      return map;
    }
    // Binary and discarded values have no plain counterpart and become a null QVariant.
    default: return QVariant();
  }
}

// from_map calls this while walking the given values, before its check for required fields, so a
// map with both problems reports the unknown name.
void raise_unknown_field(const char* type_name, const QString& name) {
  throw ValidationError(QStringLiteral("%1 kaydinda '%2' adli alan yok")
                            .arg(QString::fromLatin1(type_name), name));
}

void raise_missing_field(const char* type_name, const char* field) {
  throw ValidationError(QStringLiteral("%1 kaydi icin '%2' alani gerekli")
                            .arg(QString::fromLatin1(type_name), QString::fromLatin1(field)));
}

}  // namespace core::db
