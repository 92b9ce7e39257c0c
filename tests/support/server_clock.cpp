/*
 * Shifts the server's global time zone through admin statements and checks the effect through the
 * adapter under test. The current offset is kept in minutes, so successive moves add up.
 */
#include "support/server_clock.h"

#include "support/test_database.h"

#include <cstdlib>

namespace testsupport {
namespace {

// The offsets the server takes.
constexpr int kWestmost = -12 * 60;
constexpr int kEastmost = 13 * 60;

const QString kUtcMinutes = QStringLiteral("TIMESTAMPDIFF(MINUTE, UTC_TIMESTAMP(), NOW()) AS utc_minutes");

}  // namespace

ServerClock::ServerClock(core::BaseDBAdapter& db, int span_minutes) : db_(db) {
  const auto row = db.fetch_one(QStringLiteral("SELECT @@global.time_zone AS zone, ") + kUtcMinutes);
  zone_ = row->value("zone").toString();
  offset_minutes_ = row->value("utc_minutes").toInt();
  // Setting out from +180 with a span of 660 would reach 840, past 780, so the clock starts at
  // -720 and ends at -60.
  if (offset_minutes_ + span_minutes > kEastmost) set(kWestmost);
  if (offset_minutes_ + span_minutes < kWestmost) set(kEastmost);
}

// Puts back the zone's text as read, since a name such as "SYSTEM" would be lost in an offset.
ServerClock::~ServerClock() { run_admin_statement(QStringLiteral("SET GLOBAL time_zone = '%1'").arg(zone_)); }

bool ServerClock::move_by(int minutes) { return set(offset_minutes_ + minutes); }

bool ServerClock::set(int offset_minutes) {
  offset_minutes_ = offset_minutes;
  // The sign is written separately: -30 / 60 is 0 and would lose it. -90 becomes "-01:30".
  const int minutes = std::abs(offset_minutes);
  run_admin_statement(QStringLiteral("SET GLOBAL time_zone = '%1%2:%3'")
                          .arg(QLatin1Char(offset_minutes < 0 ? '-' : '+'))
                          .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                          .arg(minutes % 60, 2, 10, QLatin1Char('0')));
  return db_.fetch_one(QStringLiteral("SELECT ") + kUtcMinutes)->value("utc_minutes").toInt() == offset_minutes;
}

}  // namespace testsupport
