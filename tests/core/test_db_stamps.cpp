// Stored local wall times around every clock change of a zone, read back through each read path:
// each text gives one instant, whatever the order of the read, the threads converting it or the
// C library's earlier conversions. The instants expected are built from Qt's own time-zone rules
// (its reading of the zone files), not from the C library that the reader uses.

#include "core/backup/cell_text.h"
#include "core/database/cell_page.h"
#include "core/database/db_adapters.h"
#include "scoped_env.h"
#include "support/test_database.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kDay = 86400;

QString wall_text(qint64 wall) {
  return QDateTime::fromSecsSinceEpoch(wall, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

qint64 wall_of(const QString& text) {
  QDateTime wall = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  wall.setTimeZone(QTimeZone::utc());
  return wall.toSecsSinceEpoch();
}

// A zone's changes as Qt reads them, and the instant of a wall time in it: in the offset before a
// change up to the change's instant, in the one after it from then on, and in the offset before
// where both or neither fit (the repeated hour's earlier instant; a skipped time read in the old
// offset). The change that counts is the first within two days of the wall time; after 2099 the
// last offset holds.
class ZoneRules {
 public:
  explicit ZoneRules(const QTimeZone& zone) {
    first_offset_ = zone.offsetFromUtc(QDateTime(QDate(1900, 1, 1), QTime(0, 0), QTimeZone::utc()));
    // A year at a time: over a longer span Qt lists only the changes the zone file lists, not
    // those its rule makes after them.
    for (int year = 1900; year < 2100; ++year) {
      const QTimeZone::OffsetDataList changes = zone.transitions(QDateTime(QDate(year, 1, 1), QTime(0, 0), QTimeZone::utc()),
                                                                 QDateTime(QDate(year + 1, 1, 1), QTime(0, 0), QTimeZone::utc()));
      for (const QTimeZone::OffsetData& data : changes) {
        const qint64 at = data.atUtc.toSecsSinceEpoch();
        if (!changes_.empty() && changes_.back().at >= at) continue;
        const QDateTime just_before = QDateTime::fromSecsSinceEpoch(at - 1, QTimeZone::utc());
        changes_.push_back({at, zone.offsetFromUtc(just_before), data.offsetFromUtc, zone.isDaylightTime(just_before),
                            data.daylightTimeOffset != 0});
      }
    }
  }

  qint64 instant(qint64 wall) const {
    const auto next = change_near(wall);
    if (next == changes_.end() || next->at > wall + 2 * kDay)
      return wall - (next == changes_.begin() ? first_offset_ : std::prev(next)->after);
    if (wall - next->before < next->at) return wall - next->before;
    if (wall - next->after >= next->at) return wall - next->after;
    return wall - next->before;
  }

  // Qt 6.4 keeps a local time as its wall time and daylight flag: where both instants of a
  // repeated hour have the same flag (a change of standard offset), its instant is whichever one
  // mktime picks when it is read.
  bool one_instant_kept(qint64 wall) const {
    const auto next = change_near(wall);
    if (next == changes_.end() || next->at > wall + 2 * kDay) return true;
    const bool repeated = wall - next->before < next->at && wall - next->after >= next->at;
    return !repeated || next->daylight_before != next->daylight_after;
  }

 private:
  struct Change {
    qint64 at;
    int before;
    int after;
    bool daylight_before;
    bool daylight_after;
  };

  std::vector<Change>::const_iterator change_near(qint64 wall) const {
    return std::lower_bound(changes_.begin(), changes_.end(), wall - 2 * kDay,
                            [](const Change& change, qint64 at) { return change.at < at; });
  }

  int first_offset_ = 0;
  std::vector<Change> changes_;
};

// Wall times at and around each change of `zone` between the two years: the edges of the skipped
// or repeated hour to the second, the middle of it, and the midnights of the days around it.
QStringList texts_around_changes(const QByteArray& zone_id, int first_year, int last_year) {
  const QTimeZone zone(zone_id);
  QStringList texts;
  const QTimeZone::OffsetDataList changes =
      zone.transitions(QDateTime(QDate(first_year, 1, 1), QTime(0, 0), QTimeZone::utc()),
                       QDateTime(QDate(last_year, 12, 31), QTime(23, 59, 59), QTimeZone::utc()));
  for (const QTimeZone::OffsetData& data : changes) {
    const qint64 change = data.atUtc.toSecsSinceEpoch();
    const int before = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(change - 1, QTimeZone::utc()));
    const int after = data.offsetFromUtc;
    if (before == after) continue;
    for (const qint64 edge : {change + before, change + after})
      for (const qint64 step : {-3601, -1, 0, 1, 1799, 3599, 3600})
        texts << wall_text(edge + step);
    const qint64 midnight = (change + before) / kDay * kDay;
    for (const qint64 day : {-1, 0, 1, 2}) {
      texts << wall_text(midnight + day * kDay);
      texts << wall_text(midnight + day * kDay - 1);
    }
  }
  return texts;
}

// A day's first stamp is made by Qt and the day's others are written in the form of that value, so
// every stamp is checked against the value Qt makes of its instant (and its instant wherever a
// local time keeps one), read forwards and backwards (a different first stamp each day), with a
// millisecond part, up to the last DATETIME. The zones change by whole hours, half hours and a
// whole day, by offset alone, by daylight flag alone (in the middle of a day) or by both; one run
// has TZ unset (the machine's own zone).
TEST(LocalStampsTest, EveryStampIsTheValueQtMakesOfItsInstant) {
  const std::optional<QByteArray> zones[] = {"Europe/Istanbul",  "America/New_York", "Australia/Lord_Howe",
                                             "Europe/Moscow",    "America/St_Johns", "America/Indiana/Petersburg",
                                             "Africa/Casablanca", "Asia/Kolkata",     "Pacific/Apia",
                                             "UTC",              std::nullopt};
  for (const std::optional<QByteArray>& zone_id : zones) {
    SCOPED_TRACE(zone_id.value_or("TZ unset").toStdString());
    std::optional<ScopedZone> scoped;
    if (zone_id) scoped.emplace(*zone_id);
    else scoped.emplace();
    const QTimeZone zone = zone_id ? QTimeZone(*zone_id) : QTimeZone::systemTimeZone();
    ASSERT_TRUE(zone.isValid());
    const ZoneRules rules(zone);
    std::vector<qint64> walls_ms;
    const qint64 last = wall_of(QStringLiteral("2038-01-01 00:00:00"));
    int step = 0;
    for (qint64 wall = wall_of(QStringLiteral("1970-01-02 00:00:00")); wall < last; wall += 613 * 60, ++step)
      walls_ms.push_back(wall * 1000 + (step * 7919) % 1000);
    // Past the 32-bit time_t, and the last time a DATETIME holds.
    for (const char* text : {"2038-01-19 03:14:07", "2038-01-19 03:14:08", "2075-07-04 12:00:00", "9999-12-31 23:59:59"})
      walls_ms.push_back(wall_of(QString::fromLatin1(text)) * 1000 + 999);
    int failures = 0;
    for (const bool backwards : {false, true}) {
      core::detail::LocalStamps stamps;
      for (std::size_t i = 0; i < walls_ms.size() && failures < 10; ++i) {
        const qint64 wall_ms = walls_ms[backwards ? walls_ms.size() - 1 - i : i];
        const QDateTime got = stamps.make(wall_ms);
        const qint64 instant_ms = rules.instant(wall_ms / 1000) * 1000 + wall_ms % 1000;
        const QDateTime want = QDateTime::fromMSecsSinceEpoch(instant_ms, Qt::LocalTime);
        if (got.timeSpec() != Qt::LocalTime || got != want || got.date() != want.date() || got.time() != want.time() ||
            got.isDaylightTime() != want.isDaylightTime() ||
            (rules.one_instant_kept(wall_ms / 1000) && got.toMSecsSinceEpoch() != instant_ms)) {
          ADD_FAILURE() << wall_text(wall_ms / 1000).toStdString() << (backwards ? " backwards" : "") << ": "
                        << got.toString(Qt::ISODateWithMs).toStdString() << " dst " << got.isDaylightTime() << ", want "
                        << want.toString(Qt::ISODateWithMs).toStdString() << " dst " << want.isDaylightTime();
          ++failures;
        }
      }
    }
  }
}

class DbStampsTest : public testsupport::DatabaseTest {
 protected:
  // The texts in a table, each repeated so that the result is long enough for the reader's helper
  // threads.
  void store(const QStringList& texts, int copies) {
    db().execute(QStringLiteral("CREATE TABLE t_stamps (n INT PRIMARY KEY, stamp DATETIME, text VARCHAR(19))"));
    QStringList values;
    int n = 0;
    for (int copy = 0; copy < copies; ++copy)
      for (const QString& text : texts) values << QStringLiteral("(%1, '%2', '%2')").arg(++n).arg(text);
    for (qsizetype at = 0; at < values.size(); at += 2000)
      db().execute(QStringLiteral("INSERT INTO t_stamps VALUES ") + values.mid(at, 2000).join(QLatin1Char(',')));
    rows_ = n;
  }

  // Every row of the table through the row maps, the cell reader and the backup's text, in both
  // orders, checked against the zone's rules.
  void expect_every_path(const QByteArray& zone_id) {
    const QTimeZone zone(zone_id);
    ASSERT_TRUE(zone.isValid());
    const ZoneRules rules(zone);
    for (const char* order : {"ASC", "DESC"}) {
      const QString select = QStringLiteral("SELECT n, stamp, text FROM t_stamps ORDER BY n %1").arg(QLatin1String(order));
      const core::Rows rows = db().fetch_all(select);
      ASSERT_EQ(rows.size(), rows_);
      for (const core::Row& row : rows) expect_value(zone, rules, row.value(QStringLiteral("text")).toString(), row.value(QStringLiteral("stamp")));

      db().with_cursor(
          [&](core::Cursor& cursor) {
            const core::CellPage page = core::read_cells(cursor, select);
            ASSERT_EQ(page.rows(), rows_);
            core::detail::LocalStamps stamps;
            const core::backup_service::CellText backup(page, {QStringLiteral("stamp")});
            for (qsizetype r = 0; r < page.rows(); ++r) {
              const QString text = QString::fromLatin1(page.cell(r, 2).data(), static_cast<qsizetype>(page.cell(r, 2).size()));
              expect_value(zone, rules, text, page.value(r, 1, stamps));
              std::string written;
              backup.append(written, r, stamps);
              QString iso = text;
              iso[10] = QLatin1Char('T');
              EXPECT_EQ(written, "{\"stamp\":\"" + iso.toStdString() + "\"}");
            }
          },
          false);
    }
  }

  static void expect_value(const QTimeZone& zone, const ZoneRules& rules, const QString& text, const QVariant& value) {
    SCOPED_TRACE(text.toStdString());
    ASSERT_EQ(value.typeId(), QMetaType::QDateTime);
    const QDateTime got = value.toDateTime();
    ASSERT_TRUE(got.isValid());
    EXPECT_EQ(got.timeSpec(), Qt::LocalTime);
    const qint64 wall = wall_of(text);
    const qint64 want = rules.instant(wall);
    EXPECT_EQ(got.toSecsSinceEpoch(), want);
    // A wall time the clocks did not skip shows as itself.
    if (wall - zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(want, QTimeZone::utc())) == want) {
      EXPECT_EQ(got.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), text);
    }
  }

  qsizetype rows_ = 0;
};

// Two worked examples of the rules, in Istanbul's 2011 changes: 03:00 became 04:00 on 28 March and
// 04:00 became 03:00 again on 30 October.
TEST_F(DbStampsTest, SkippedAndRepeatedHoursReadAsTheDocumentedInstants) {
  const ScopedZone zone("Europe/Istanbul");
  const auto row = db().fetch_one(QStringLiteral(
      "SELECT CAST('2011-03-28 03:30:00' AS DATETIME) AS skipped, CAST('2011-10-30 03:30:00' AS DATETIME) AS repeated, "
      "CAST('2011-10-30 04:00:00' AS DATETIME) AS after_repeat, CAST('1969-07-20 20:17:40' AS DATETIME) AS early"));
  ASSERT_TRUE(row);
  const QDateTime skipped = row->value(QStringLiteral("skipped")).toDateTime();
  EXPECT_EQ(skipped.toUTC(), QDateTime(QDate(2011, 3, 28), QTime(1, 30), QTimeZone::utc()));
  EXPECT_EQ(skipped.time(), QTime(4, 30));
  const QDateTime repeated = row->value(QStringLiteral("repeated")).toDateTime();
  EXPECT_EQ(repeated.toUTC(), QDateTime(QDate(2011, 10, 30), QTime(0, 30), QTimeZone::utc()));
  EXPECT_EQ(repeated.time(), QTime(3, 30));
  EXPECT_EQ(row->value(QStringLiteral("after_repeat")).toDateTime().toUTC(),
            QDateTime(QDate(2011, 10, 30), QTime(2, 0), QTimeZone::utc()));
  // Before 1970 a stamp shows as its own text.
  EXPECT_EQ(row->value(QStringLiteral("early")).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QStringLiteral("1969-07-20 20:17:40"));
}

// Istanbul 2006-2016 and New York 2006-2026, each read in its own zone and in UTC, several times,
// while another thread keeps the C library converting local times of repeated hours (the state
// its mktime carries from one call to the next).
TEST_F(DbStampsTest, EveryTextAroundTheClockChangesReadsAsOneInstantOnEveryPath) {
  QStringList texts = texts_around_changes("Europe/Istanbul", 2006, 2016);
  texts += texts_around_changes("America/New_York", 2006, 2026);
  ASSERT_GT(texts.size(), 1000);
  store(texts, 7);
  ASSERT_GT(rows_, 4 * 2048);

  for (const QByteArray& zone_id : {QByteArray("Europe/Istanbul"), QByteArray("America/New_York"), QByteArray("UTC")}) {
    SCOPED_TRACE(zone_id.toStdString());
    const ScopedZone zone(zone_id);
    std::atomic<bool> done{false};
    std::thread disturber([&] {
      int i = 0;
      while (!done.load()) {
        const QString text = texts.at(i++ % texts.size());
        QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime::fromString(text.mid(11), Qt::ISODate))
            .toMSecsSinceEpoch();
      }
    });
    for (int run = 0; run < 2; ++run) expect_every_path(zone_id);
    done = true;
    disturber.join();
  }
}

}  // namespace
