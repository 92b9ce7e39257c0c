/*
 * Reads a stored date and writes it as "dd.MM.yyyy" text. fmt_date picks its path by the variant's
 * type: date types format directly, while strings go through two regular-expression readers, the
 * full stamp first and then the bare date. Both readers hand their digits to date_of, which turns
 * down days the calendar lacks. A string that neither reader accepts is passed back as text, so
 * callers can't take the result as proof of a valid date.
 */
#include "modules/crm/debt_dates.h"

#include "modules/crm/text_rules.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <optional>

namespace crm {
namespace {

const QString kDisplayDate = QStringLiteral("dd.MM.yyyy");

// The patterns check digits, not the calendar: 2024-02-30 matches one but makes an invalid QDate
// and ends here as no value.
std::optional<QDate> date_of(int year, int month, int day) {
  const QDate date(year, month, day);
  if (!date.isValid()) return std::nullopt;
  return date;
}

// An ISO date-time: date, "T" or a blank, hours with optional minutes, seconds and fraction,
// and an optional offset (+HH:MM, -HHMM).
std::optional<QDate> read_iso_datetime(const QString& text) {
  // Groups 1 to 3 hold the date, 4 to 6 the time, 7 the fraction, 8 and 9 the offset. An optional
  // group that took no part captures as empty, which the checks below read as zero or skip.
  static const QRegularExpression form(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2})(?::(\d{2})(?::(\d{2})(?:[.,](\d{1,6}))?)?)?)"
      R"((?:[+-](\d{2}):?(\d{2})(?::?(\d{2}))?)?$)"));
  const auto m = form.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const int hour = m.captured(4).toInt();
  const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
  const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  if (!m.captured(8).isEmpty() && (m.captured(8).toInt() > 23 || m.captured(9).toInt() > 59)) {
    return std::nullopt;
  }
  // The day is taken as written and the offset is not applied: "2024-03-07T23:30+03:00" gives 7
  // March.
  return date_of(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// "%Y-%m-%d" as strptime reads it: month and day may have one digit.
std::optional<QDate> read_iso_date(const QString& text) {
  static const QRegularExpression form(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"));
  const auto m = form.match(text);
  if (!m.hasMatch()) return std::nullopt;
  return date_of(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

}  // namespace

QString fmt_date(const QVariant& value) {
  if (is_empty_value(value)) return QString();
  if (value.typeId() == QMetaType::QDate) return value.toDate().toString(kDisplayDate);
  if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date().toString(kDisplayDate);
  if (value.typeId() != QMetaType::QString) return value_text(value);

  const QString given = value.toString();
  QString text = given.trimmed();
  if (!text.contains(QLatin1Char('-')) || text.split(QLatin1Char('-')).size() != 3) return given;
  if (text.contains(QLatin1Char('T')) || text.contains(QLatin1Char(':'))) {
    QString stamp = text;
    // The pattern has no place for the UTC mark, so it is dropped first.
    stamp.remove(QLatin1Char('Z'));
    if (const auto date = read_iso_datetime(stamp)) return date->toString(kDisplayDate);
  }
  // The first ten characters can still hold a date when the time part was refused:
  // "2024-03-07T25:00" fails on its hour, yet gives "07.03.2024".
  if (const auto date = read_iso_date(text.left(10))) return date->toString(kDisplayDate);
  return text;
}

}  // namespace crm
