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

// Local date-times of one read. A stored stamp is a local wall time; its instant depends only on
// its text and the process's zone: offsets are read instant by instant (localtime_r), never through
// mktime, whose answer for an hour that comes twice follows its earlier calls on any thread.
// - A time of a day with no clock change near it has one instant; the day's offset is looked up
//   once.
// - A time the clocks passed twice (the hour after summer time ends) is the earlier instant, the
//   one still in the old offset.
// - A time the clocks skipped (the hour summer time starts) is read in the offset before the
//   change, so it shows as the same distance past the change: 03:30 where 03:00 became 04:00 reads
//   as 04:30 of the new offset. Both rules are those of an IANA zone's first reading of a wall
//   time (fold 0).
// Before 1970 Qt keeps a local time at the zone's standard offset with no clock changes; those
// stamps take Qt's own reading, which has no hidden state either.
// Qt 6.4 keeps a local time as its wall time and daylight flag and works its instant out with
// mktime when asked: where both instants of a repeated hour have the same flag (a change of
// standard offset, as Istanbul's in 1984 or Moscow's in 2014), no value holds the earlier one, and
// the instant read back is mktime's pick.
class LocalStamps {
 public:
  LocalStamps() = default;
  // A copy keeps the days, not the pointer to the last one, which points into its own table.
  LocalStamps(const LocalStamps& other) : offsets_(other.offsets_) {}
  LocalStamps& operator=(const LocalStamps& other) {
    offsets_ = other.offsets_;
    last_offset_ = nullptr;
    return *this;
  }

  // `wall_ms` is the wall time in milliseconds since the epoch as if it were UTC.
  QDateTime make(qint64 wall_ms);

 private:
  const std::optional<int>& day_offset(qint64 day);
  static int offset_at(qint64 instant_seconds);
  static qint64 changing_instant(qint64 wall_seconds);

  std::unordered_map<qint64, std::optional<int>> offsets_;
  // The last day asked for: a page's stamps mostly share their day with the one before.
  qint64 last_day_ = 0;
  const std::optional<int>* last_offset_ = nullptr;
};

// What the connector's text protocol holds in a column of `field`'s type: the one reading of the
// field's type and character set that every cell reader goes by.
enum class CellKind { Integer, Bit, Decimal, Floating, Date, Stamp, Text, Binary };
CellKind cell_kind(const MYSQL_FIELD& field);

// The value of one cell of `field`'s column; `data` null for NULL.
QVariant read_value(const MYSQL_FIELD& field, const char* data, unsigned long size, LocalStamps& stamps);

}  // namespace core::detail
