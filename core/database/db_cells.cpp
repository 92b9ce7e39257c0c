/*
 * Turns one cell of a result set, given as text plus its field description, into a typed QVariant.
 * read_value is the entry: cell_kind picks a category from the column's type and character set,
 * and a reader for that category parses the bytes. Common shapes are parsed by hand, while unusual
 * dates, stamps and decimals fall back to Qt's or Decimal's general parsers. Stamps also pass
 * through the caller's LocalStamps, which turns a wall time into an instant and remembers offsets
 * per day, so one object should serve a whole read; it has no locking.
 */
#include "core/database/db_cells.h"

#include "core/decimal.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <limits>
#include <string_view>

namespace core::detail {
namespace {

// BLOB and TEXT columns arrive under the same type codes; only this character set number tells
// bytes from text.
constexpr unsigned int kBinaryCharset = 63;

bool two_digits(const char* p, int& out) {
  if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return false;
  out = (p[0] - '0') * 10 + (p[1] - '0');
  return true;
}

}  // namespace

// Reads ten bytes without a length, so the caller checks that first. True means only that the
// shape fits: "2024-02-31" returns true with an invalid date.
bool fixed_date(const char* p, QDate& date) {
  int century = 0, year = 0, month = 0, day = 0;
  if (!two_digits(p, century) || !two_digits(p + 2, year) || p[4] != '-' || !two_digits(p + 5, month) ||
      p[7] != '-' || !two_digits(p + 8, day))
    return false;
  date = QDate(century * 100 + year, month, day);
  return true;
}

// Needs eight readable bytes. Ranges are not checked here: "25:00:00" passes, and the caller finds
// out from an invalid QTime.
bool fixed_time(const char* p, int& hour, int& minute, int& second) {
  return two_digits(p, hour) && p[2] == ':' && two_digits(p + 3, minute) && p[5] == ':' && two_digits(p + 6, second);
}

namespace {

QVariant date_value(const char* data, std::size_t length) {
  QDate date;
  if (length != 10 || !fixed_date(data, date))
    date = QDate::fromString(QString::fromLatin1(data, static_cast<qsizetype>(length)), Qt::ISODate);
  // A zero date such as "0000-00-00" is no valid QDate, so it reads as null, just like NULL.
  return date.isValid() ? QVariant(date) : QVariant();
}

constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kDaySeconds = 86400;
constexpr qint64 kDayMs = kDaySeconds * 1000;

// Rounds towards minus infinity, where plain division rounds towards zero: floor_div(-1, 86400) is
// -1, not 0.
constexpr qint64 floor_div(qint64 a, qint64 b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

int LocalStamps::offset_at(qint64 instant_seconds) {
  const auto t = static_cast<std::time_t>(instant_seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

// The one offset of every instant from the day before `day` to two days after it, if there is one:
// every time of such a day has exactly one instant.
const std::optional<int>& LocalStamps::day_offset(qint64 day) {
  // Consecutive stamps of one day skip the hash lookup. An empty optional is a remembered answer
  // too: it marks a day near a clock change.
  if (last_offset_ != nullptr && last_day_ == day) return *last_offset_;
  auto found = offsets_.find(day);
  if (found == offsets_.end()) {
    // Days are few beside cells; a read over more of them than this starts a fresh table.
    if (offsets_.size() >= 8192) offsets_.clear();
    const qint64 start = day * kDaySeconds;
    // `start` is the day's midnight taken as UTC, while the local day can begin or end many hours
    // to either side. Sampling from one day before to two days after covers that shift for any
    // zone.
    std::optional<int> steady = offset_at(start - kDaySeconds);
    for (int days = 0; days <= 2 && steady; ++days)
      if (offset_at(start + days * kDaySeconds) != *steady) steady.reset();
    found = offsets_.emplace(day, steady).first;
  }
  // The pointer stays good when the table grows, since unordered_map does not move its elements,
  // but clear() ends it. It must therefore be set again here, before the next call reads it.
  last_day_ = day;
  last_offset_ = &found->second;
  return *last_offset_;
}

// A wall time near a clock change: of the offsets a day before and a day after, the ones that give
// this wall time back; the earlier instant when both do, the old offset when neither does.
qint64 LocalStamps::changing_instant(qint64 wall_seconds) {
  const int before = offset_at(wall_seconds - kDaySeconds);
  const int after = offset_at(wall_seconds + kDaySeconds);
  const qint64 in_before = wall_seconds - before;
  const qint64 in_after = wall_seconds - after;
  const bool before_fits = offset_at(in_before) == before;
  const bool after_fits = offset_at(in_after) == after;
  // Example: clocks go from +2h back to +1h at 01:00 UTC. Wall time 02:30 gives 00:30 UTC by the
  // old offset and 01:30 UTC by the new; both fit, and 00:30 UTC is returned.
  if (before_fits && after_fits) return std::min(in_before, in_after);
  if (after_fits) return in_after;
  return in_before;
}

QDateTime LocalStamps::make(qint64 wall_ms) {
  // The limit is one day past the epoch, not zero: east of UTC, an early wall time on 1970-01-01
  // is still an instant before 1970. UTC serves here only to split the number into date and time.
  if (wall_ms < kDayMs) {
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(wall_ms, Qt::UTC);
    return QDateTime(wall.date(), wall.time());
  }
  const qint64 wall_seconds = floor_div(wall_ms, 1000);
  qint64 offset_ms = 0;
  if (const std::optional<int>& steady = day_offset(floor_div(wall_seconds, kDaySeconds)))
    offset_ms = qint64(*steady) * 1000;
  else
    offset_ms = (wall_seconds - changing_instant(wall_seconds)) * 1000;
  // Offsets are whole seconds, so the milliseconds of wall_ms survive the subtraction.
  return QDateTime::fromMSecsSinceEpoch(wall_ms - offset_ms, Qt::LocalTime);
}

namespace {

// The server's own forms, "YYYY-MM-DD HH:MM:SS" with an optional fraction, are read by hand; a
// fraction is rounded to the millisecond.
QVariant datetime_value(const char* data, std::size_t length, LocalStamps& stamps) {
  QDate date;
  int hour = 0, minute = 0, second = 0;
  QTime time;
  // The length test comes first because both fixed readers look at bytes without checking bounds.
  if (length >= 19 && fixed_date(data, date) && data[10] == ' ' && fixed_time(data + 11, hour, minute, second)) {
    time = QTime(hour, minute, second);
  } else {
    const QString text = QString::fromLatin1(data, static_cast<qsizetype>(length));
    date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    time = text.size() >= 19 && text.at(10) == QLatin1Char(' ') ? QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"))
                                                                : QTime();
  }
  // Text without a full time part leaves `time` invalid, so it becomes null rather than midnight.
  if (!date.isValid() || !time.isValid()) return QVariant();
  int msec = 0;
  // The slice starts at the point: ".789" gives 789. ".9996" rounds to 1000, which carries into
  // the next second because the parts are summed as milliseconds below.
  if (length > 20) msec = qRound(QByteArray::fromRawData(data + 19, static_cast<qsizetype>(length - 19)).toDouble() * 1000.0);
  return QVariant(stamps.make((date.toJulianDay() - kUnixEpochJulianDay) * kDayMs + time.msecsSinceStartOfDay() + msec));
}

// DECIMAL text of up to 38 digits goes straight into the coefficient; longer text takes the
// general parser.
QVariant decimal_value(const char* data, std::size_t length) {
  // The largest 38-digit number is below 2^127, so the coefficient cannot overflow. Leading zeros
  // count as digits too.
  constexpr int kMostDigits = 38;
  const char* p = data;
  const char* end = data + length;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  int128_t coefficient = 0;
  int digits = 0, fraction = 0;
  bool point = false, simple = p != end;
  for (; p != end; ++p) {
    if (*p >= '0' && *p <= '9') {
      // Past 38 digits the coefficient could not hold the text; the general parser takes it.
      if (digits < kMostDigits) coefficient = coefficient * 10 + (*p - '0');
      ++digits;
      if (point) ++fraction;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      simple = false;
      break;
    }
  }
  // "-12.50" arrives here as coefficient 1250 with two fraction digits and becomes
  // from_parts(-1250, -2), keeping the trailing zero. Requiring a digit turns away a lone "-" or
  // ".".
  if (simple && digits > 0 && digits <= kMostDigits)
    return QVariant::fromValue(Decimal::from_parts(negative ? -coefficient : coefficient, -fraction));
  // Text the general parser rejects as well is handed back as a QString, so a DECIMAL column can
  // yield a string.
  const auto d = Decimal::parse(std::string_view(data, length));
  if (!d) return QVariant(QString::fromLatin1(data, static_cast<qsizetype>(length)));
  return QVariant::fromValue(*d);
}

QVariant integer_value(const MYSQL_FIELD& field, const char* data, std::size_t length) {
  // Only unsigned values above 9223372036854775807 come back as qulonglong; smaller ones fall
  // through and have the same type as signed columns.
  if ((field.flags & UNSIGNED_FLAG) && field.type == MYSQL_TYPE_LONGLONG) {
    qulonglong u = 0;
    const auto [ptr, ec] = std::from_chars(data, data + length, u);
    if (ec == std::errc() && ptr == data + length && u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
      return QVariant(u);
  }
  qlonglong v = 0;
  const auto [ptr, ec] = std::from_chars(data, data + length, v);
  // A number must fill the whole cell: "12a" stops early and reads as 0, not 12.
  if (ec != std::errc() || ptr != data + length) v = 0;
  return QVariant(v);
}

}  // namespace

CellKind cell_kind(const MYSQL_FIELD& field) {
  switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
      return CellKind::Integer;
    case MYSQL_TYPE_BIT:
      return CellKind::Bit;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      return CellKind::Decimal;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      return CellKind::Floating;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      return CellKind::Date;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      return CellKind::Stamp;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_GEOMETRY:
      return field.charsetnr == kBinaryCharset ? CellKind::Binary : CellKind::Text;
    default:
      // Types not listed, TIME among them, are passed on as the text the server sent.
      return CellKind::Text;
  }
}

QVariant read_value(const MYSQL_FIELD& field, const char* data, unsigned long size, LocalStamps& stamps) {
  // Only a null pointer means NULL; an empty string has a non-null pointer and length 0, and stays
  // an empty value.
  if (data == nullptr) return QVariant();
  const auto length = static_cast<std::size_t>(size);
  switch (cell_kind(field)) {
    case CellKind::Integer:
      return integer_value(field, data, length);
    case CellKind::Bit: {
      qint64 v = 0;
      // BIT cells hold raw bytes, highest first: 0x01 0x02 gives 1 * 256 + 2 = 258. The unsigned
      // cast keeps bytes from 0x80 up from being sign-extended over the earlier ones.
      for (std::size_t i = 0; i < length; ++i) v = (v << 8) | static_cast<unsigned char>(data[i]);
      return QVariant(v);
    }
    case CellKind::Decimal:
      return decimal_value(data, length);
    case CellKind::Floating:
      return QVariant(QByteArray::fromRawData(data, static_cast<qsizetype>(length)).toDouble());
    case CellKind::Date:
      return date_value(data, length);
    case CellKind::Stamp:
      return datetime_value(data, length, stamps);
    case CellKind::Binary:
      // This constructor copies the bytes, so the value does not depend on the connector's row
      // buffer; the uncopied view used for floating cells is gone before its case returns.
      return QVariant(QByteArray(data, static_cast<qsizetype>(length)));
    case CellKind::Text:
      break;
  }
  return QVariant(QString::fromUtf8(data, static_cast<qsizetype>(length)));
}

}  // namespace core::detail
