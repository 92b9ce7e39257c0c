#include "core/database/db_cells.h"

#include "core/decimal.h"

#include <QByteArray>
#include <QString>

#include <charconv>
#include <limits>
#include <string_view>

namespace core::detail {
namespace {

constexpr unsigned int kBinaryCharset = 63;

bool two_digits(const char* p, int& out) {
  if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return false;
  out = (p[0] - '0') * 10 + (p[1] - '0');
  return true;
}

}  // namespace

bool fixed_date(const char* p, QDate& date) {
  int century = 0, year = 0, month = 0, day = 0;
  if (!two_digits(p, century) || !two_digits(p + 2, year) || p[4] != '-' || !two_digits(p + 5, month) ||
      p[7] != '-' || !two_digits(p + 8, day))
    return false;
  date = QDate(century * 100 + year, month, day);
  return true;
}

bool fixed_time(const char* p, int& hour, int& minute, int& second) {
  return two_digits(p, hour) && p[2] == ':' && two_digits(p + 3, minute) && p[5] == ':' && two_digits(p + 6, second);
}

namespace {

QVariant date_value(const char* data, std::size_t length) {
  QDate date;
  if (length != 10 || !fixed_date(data, date))
    date = QDate::fromString(QString::fromLatin1(data, static_cast<qsizetype>(length)), Qt::ISODate);
  return date.isValid() ? QVariant(date) : QVariant();
}

}  // namespace

const std::optional<int>& LocalStamps::offset(QDate date) {
  const qint64 day = date.toJulianDay();
  auto found = offsets_.find(day);
  if (found == offsets_.end()) {
    // Days are few beside cells; a read over more of them than this starts a fresh table.
    if (offsets_.size() >= 8192) offsets_.clear();
    found = offsets_.emplace(day, steady_offset(date)).first;
  }
  return found->second;
}

QDateTime LocalStamps::make(QDate date, QTime time) {
  if (const std::optional<int>& steady = offset(date)) {
    constexpr qint64 kUnixEpochJulianDay = 2440588;
    const qint64 local_ms = (date.toJulianDay() - kUnixEpochJulianDay) * 86400000 + time.msecsSinceStartOfDay();
    QDateTime dt = QDateTime::fromMSecsSinceEpoch(local_ms - qint64(*steady) * 1000, Qt::LocalTime);
    if (dt.date() == date && dt.time() == time) return dt;
  }
  return QDateTime(date, time);
}

// The offset of `date` when midnight of the day before, of the day itself and of the two after
// all have it.
std::optional<int> LocalStamps::steady_offset(QDate date) {
  const int offset = QDateTime(date.addDays(-1), QTime(0, 0)).offsetFromUtc();
  for (int days = 0; days <= 2; ++days)
    if (QDateTime(date.addDays(days), QTime(0, 0)).offsetFromUtc() != offset) return std::nullopt;
  return offset;
}

namespace {

// The server's own forms, "YYYY-MM-DD HH:MM:SS" with an optional fraction, are read by hand; a
// fraction is rounded to the millisecond as the slow path below does.
QVariant datetime_value(const char* data, std::size_t length, LocalStamps& stamps) {
  QDate date;
  int hour = 0, minute = 0, second = 0;
  if (length >= 19 && fixed_date(data, date) && data[10] == ' ' && fixed_time(data + 11, hour, minute, second)) {
    if (!date.isValid()) return QVariant();
    int msec = 0;
    if (length > 20) msec = qRound(QByteArray::fromRawData(data + 19, static_cast<qsizetype>(length - 19)).toDouble() * 1000.0);
    const QTime time(hour, minute, second, msec < 1000 ? msec : 0);
    if (!time.isValid()) return QVariant();
    QDateTime dt = stamps.make(date, time);
    if (!dt.isValid()) return QVariant();
    if (msec >= 1000) dt = dt.addMSecs(msec);
    return QVariant(dt);
  }
  const QString text = QString::fromLatin1(data, static_cast<qsizetype>(length));
  QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!dt.isValid()) return QVariant();
  if (text.size() > 20) dt = dt.addMSecs(qRound(text.mid(19).toDouble() * 1000.0));
  return QVariant(dt);
}

// DECIMAL text of up to 38 digits goes straight into the coefficient; longer text takes the
// general parser.
QVariant decimal_value(const char* data, std::size_t length) {
  const char* p = data;
  const char* end = data + length;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  int128_t coefficient = 0;
  int digits = 0, fraction = 0;
  bool point = false, simple = p != end;
  for (; p != end; ++p) {
    if (*p >= '0' && *p <= '9') {
      coefficient = coefficient * 10 + (*p - '0');
      ++digits;
      if (point) ++fraction;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      simple = false;
      break;
    }
  }
  if (simple && digits > 0 && digits <= 38)
    return QVariant::fromValue(Decimal::from_parts(negative ? -coefficient : coefficient, -fraction));
  const auto d = Decimal::parse(std::string_view(data, length));
  if (!d) return QVariant(QString::fromLatin1(data, static_cast<qsizetype>(length)));
  return QVariant::fromValue(*d);
}

QVariant integer_value(const MYSQL_FIELD& field, const char* data, std::size_t length) {
  if ((field.flags & UNSIGNED_FLAG) && field.type == MYSQL_TYPE_LONGLONG) {
    qulonglong u = 0;
    const auto [ptr, ec] = std::from_chars(data, data + length, u);
    if (ec == std::errc() && ptr == data + length && u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
      return QVariant(u);
  }
  qlonglong v = 0;
  const auto [ptr, ec] = std::from_chars(data, data + length, v);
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
      return CellKind::Text;
  }
}

QVariant read_value(const MYSQL_FIELD& field, const char* data, unsigned long size, LocalStamps& stamps) {
  if (data == nullptr) return QVariant();
  const auto length = static_cast<std::size_t>(size);
  switch (cell_kind(field)) {
    case CellKind::Integer:
      return integer_value(field, data, length);
    case CellKind::Bit: {
      qint64 v = 0;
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
      return QVariant(QByteArray(data, static_cast<qsizetype>(length)));
    case CellKind::Text:
      break;
  }
  return QVariant(QString::fromUtf8(data, static_cast<qsizetype>(length)));
}

}  // namespace core::detail
