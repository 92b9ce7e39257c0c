/*
 * Keeps a replay flag per thread, writes values as JSON text and checks names meant for SQL.
 * Encoding hands the document to json::from_variant in its sync form, which calls back into
 * default_ for values without a JSON kind. An unsupported type throws there, before any text is
 * returned.
 */
#include "core/records/sync_support.h"

#include "core/records/variant_json.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

namespace core::db {

const QSet<QString>& _SYNC_ACTIONS() {
  static const QSet<QString> actions{QString::fromLatin1(SYNC_ACTION_ADD),
                                     QString::fromLatin1(SYNC_ACTION_UPDATE),
                                     QString::fromLatin1(SYNC_ACTION_DELETE),
                                     QString::fromLatin1(SYNC_ACTION_ROLLBACK)};
  return actions;
}

// The reference is to the calling thread's own copy, so it must not be passed to another thread.
SyncContext& _SYNC_CONTEXT() {
  thread_local SyncContext context;
  return context;
}

bool is_sync_replay_mode() { return _SYNC_CONTEXT().replay_mode; }

// The old flag is stored before the body overwrites it: an inner scope of false within one of true
// ends by restoring true. The destructor writes to the thread it runs on, so a scope must end on
// the thread that began it.
sync_replay_mode::sync_replay_mode(bool enabled) : previous_(_SYNC_CONTEXT().replay_mode) {
  _SYNC_CONTEXT().replay_mode = enabled;
}

sync_replay_mode::~sync_replay_mode() { _SYNC_CONTEXT().replay_mode = previous_; }

QString decimal_to_scientific_string(const core::Decimal& value) {
  const int128_t coef = value.coefficient();
  const int exponent = value.exponent();
  const bool negative = coef < 0;
  // Decimal's checked arithmetic keeps the coefficient away from the int128 minimum.
  int128_t magnitude = negative ? -coef : coef;
  std::string digits;
  // The loop body runs at least once, so a zero coefficient still gives the digit "0".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);

  // The power of ten of the first digit. Coefficient 125000 with exponent -4 has six digits, so
  // adjusted is 1.
  const int adjusted = exponent + static_cast<int>(digits.size()) - 1;
  std::string out;
  // Plain notation reaches down to a first digit at 10^-6: coefficient 5 with exponent -6 gives
  // "0.000005", with exponent -7 it gives "5E-7".
  if (exponent <= 0 && adjusted >= -6) {
    if (exponent == 0) {
      out = digits;
    } else {
      // For 125000 and -4 this is 2, giving "12.5000"; the trailing zeros stay because they carry
      // the scale.
      const int point = static_cast<int>(digits.size()) + exponent;  // digits before the point
      if (point > 0) {
        out = digits.substr(0, point) + "." + digits.substr(point);
      } else {
        out = "0." + std::string(-point, '0') + digits;
      }
    }
  } else {
    // A positive exponent always comes here, so the text claims no digits the coefficient lacks:
    // 123 with exponent 2 gives "1.23E+4".
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E";
    out += adjusted >= 0 ? "+" : "-";
    out += std::to_string(adjusted >= 0 ? adjusted : -adjusted);
  }
  if (negative) out.insert(out.begin(), '-');
  return QString::fromStdString(out);
}

namespace {

QString iso_date_time(const QDateTime& dt) {
  QString out = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  const int ms = dt.time().msec();
  // Milliseconds are widened to six digits, so 7 ms becomes ".007000".
  if (ms != 0) out += QStringLiteral(".%1").arg(ms * 1000, 6, 10, QLatin1Char('0'));
  if (dt.timeSpec() != Qt::LocalTime) {
    const int offset = dt.offsetFromUtc();
    // The sign is split off before dividing, so -12600 seconds gives 210 minutes and "-03:30".
    const int abs_min = (offset < 0 ? -offset : offset) / 60;
    out += QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(abs_min / 60, 2, 10, QLatin1Char('0'))
               .arg(abs_min % 60, 2, 10, QLatin1Char('0'));
  }
  return out;
}

}  // namespace

QString SyncJSONEncoder::default_(const QVariant& obj) {
  const int id = obj.metaType().id();
  if (id == QMetaType::QDate) return obj.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  if (id == QMetaType::QDateTime) return iso_date_time(obj.toDateTime());
  if (obj.metaType() == QMetaType::fromType<core::Decimal>()) {
    return decimal_to_scientific_string(obj.value<core::Decimal>());
  }
  if (id == QMetaType::QUuid) return obj.toUuid().toString(QUuid::WithoutBraces);
  // The type name is null for an invalid QVariant, hence the fallback below.
  const char* name = obj.typeName();
  throw core::json::EncodingError(QStringLiteral("Object of type %1 is not JSON serializable")
                                      .arg(QString::fromLatin1(name ? name : "unknown")));
}

nlohmann::ordered_json SyncJSONEncoder::encode(const QVariant& value) {
  return json::from_variant(value, json::VariantForm::Sync);
}

std::string SyncJSONEncoder::dumps(const QVariant& value) {
  return core::json::dumps_compact(encode(value));
}

QString SyncJSONEncoder::dumps_q(const QVariant& value) { return QString::fromStdString(dumps(value)); }

namespace {

bool is_letter_or_number(char32_t cp) {
  switch (QChar::category(cp)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
      return true;
    default:
      return false;
  }
}

bool is_letter(char32_t cp) {
  switch (QChar::category(cp)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
      return true;
    default:
      return false;
  }
}

}  // namespace

QString backquoted(const QString& name) { return QLatin1Char('`') + name + QLatin1Char('`'); }

// "a_1" and "1a" pass, while "__" fails for lack of a letter or number. A backtick is a symbol and
// fails, so a name that passes cannot end the quoting of backquoted early.
bool _is_safe_identifier(const QString& name) {
  if (name.isEmpty()) return false;
  bool any = false;
  // A lone surrogate comes out as U+FFFD, a symbol, and fails.
  for (const char32_t cp : name.toUcs4()) {
    if (cp == U'_') continue;
    if (!is_letter_or_number(cp)) return false;
    any = true;
  }
  return any;
}

bool is_plain_identifier(const QString& name) {
  if (name.isEmpty()) return false;
  bool first = true;
  for (const char32_t cp : name.toUcs4()) {
    // A digit is refused only in first place, so "1a" fails here though _is_safe_identifier takes
    // it. Numbers that are not decimal digits, such as Roman numeral characters, fail anywhere.
    const bool ok = cp == U'_' || is_letter(cp) ||
                    (!first && QChar::category(cp) == QChar::Number_DecimalDigit);
    if (!ok) return false;
    first = false;
  }
  return true;
}

}  // namespace core::db
