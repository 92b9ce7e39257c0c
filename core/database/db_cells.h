#pragma once

// Internal to the adapter: one cell of the connector's text protocol turned into a value.

#include <mysql.h>

#include <QDateTime>
#include <QVariant>

#include <optional>
#include <unordered_map>

namespace core::detail {

// "YYYY-MM-DD" at `p` (the date may still be invalid); false for any other shape.
bool fixed_date(const char* p, QDate& date);
// "HH:MM:SS" at `p`; false for any other shape.
bool fixed_time(const char* p, int& hour, int& minute, int& second);

// Local date-times of one read. Qt turns a local date and time into an instant with the C
// library's mktime, which in a zone with a daylight-saving history (Europe/Istanbul) cost more
// than the rest of the row. A day whose offset is the same from the day before it to the day after
// it has no clock change, so each of its times is exactly one instant: the offset is looked up
// once per day and the instant built from it, and the one conversion left checks it gives back the
// same date and time. Days with a change, and anything the check refuses, take Qt's own conversion.
class LocalStamps {
 public:
  QDateTime make(QDate date, QTime time);
  // Whether every time of `date` is exactly one local instant (no clock change near it).
  bool steady(QDate date) { return offset(date).has_value(); }

 private:
  const std::optional<int>& offset(QDate date);
  static std::optional<int> steady_offset(QDate date);

  std::unordered_map<qint64, std::optional<int>> offsets_;
};

// What the connector's text protocol holds in a column of `field`'s type: the one reading of the
// field's type and character set that every cell reader goes by.
enum class CellKind { Integer, Bit, Decimal, Floating, Date, Stamp, Text, Binary };
CellKind cell_kind(const MYSQL_FIELD& field);

// The value of one cell of `field`'s column; `data` null for NULL.
QVariant read_value(const MYSQL_FIELD& field, const char* data, unsigned long size, LocalStamps& stamps);

}  // namespace core::detail
