/*
 * Gives loosely typed values one notion of emptiness and one text form, and answers two Unicode
 * questions about text. value_text asks is_empty_value first, so its own branches see only
 * non-empty values.
 */
#include "modules/crm/text_rules.h"

#include "core/decimal.h"
#include "core/json_writer.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <unicode/uchar.h>


namespace crm {

bool is_empty_value(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return true;
  switch (value.typeId()) {
    case QMetaType::QString:
      return value.toString().isEmpty();
    case QMetaType::Bool:
      return !value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return value.toLongLong() == 0;
    case QMetaType::Double:
    case QMetaType::Float:
      return value.toDouble() == 0.0;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
      return value.toList().isEmpty();
    case QMetaType::QVariantMap:
      return value.toMap().isEmpty();
    case QMetaType::QByteArray:
      return value.toByteArray().isEmpty();
    default:
      break;
  }
  // Decimal is a custom type whose id is assigned at run time, so it cannot be a case label and is
  // compared after the switch.
  if (value.metaType() == QMetaType::fromType<core::Decimal>()) {
    return value.value<core::Decimal>().is_zero();
  }
  // Types not handled above, dates and times among them, count as filled once they are not null.
  return false;
}

QString value_text(const QVariant& value) {
  if (is_empty_value(value)) return QString();
  switch (value.typeId()) {
    case QMetaType::QString:
      return value.toString();
    case QMetaType::Bool:
      // False has already returned as empty, so only true gets here.
      return QStringLiteral("True");
    case QMetaType::Double:
    case QMetaType::Float:
      return QString::fromStdString(core::json::format_double(value.toDouble()));
    case QMetaType::QDate:
      return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      QString text = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      // Milliseconds are written as six-digit microseconds: 7 ms becomes 7000 and then ".007000".
      // Whole seconds get no fraction.
      if (dt.time().msec() != 0) text += QStringLiteral(".%1").arg(dt.time().msec() * 1000, 6, 10, QLatin1Char('0'));
      return text;
    }
    case QMetaType::QTime:
      return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
      return QString::fromUtf8(value.toByteArray());
    default:
      break;
  }
  if (value.metaType() == QMetaType::fromType<core::Decimal>()) {
    return value.value<core::Decimal>().to_string();
  }
  return value.toString();
}

bool is_white_space(char32_t code_point) {
  const auto c = static_cast<UChar32>(code_point);
  // The category test is needed for the no-break space, whose bidirectional class is a separator
  // for numbers and not white space. Tab and line feed are control characters, so only the
  // direction test finds them.
  if (u_charType(c) == U_SPACE_SEPARATOR) return true;
  switch (u_charDirection(c)) {
    case U_WHITE_SPACE_NEUTRAL:
    case U_SEGMENT_SEPARATOR:
    case U_BLOCK_SEPARATOR:
      return true;
    default:
      return false;
  }
}

qsizetype code_point_count(const QString& text) {
  // QString::size counts UTF-16 units, so a character outside the basic plane, such as U+1F600,
  // would count as 2; here it counts as 1.
  return static_cast<qsizetype>(text.toStdU32String().size());
}

}  // namespace crm
