/*
 * Reads the service jobs started within a span of days by one query limited to the manager's
 * profile scope.
 */
#include "modules/services/service_period_reads.h"

namespace services {

ServiceJobPeriodReader::RecordList ServiceJobPeriodReader::started_between(const QDate& first_day,
                                                                           const QDate& last_day) {
  QString sql = QStringLiteral(
      "SELECT id, profile_id, service_def_id, customer_name, description, status, fee, currency, "
      "start_date, delivery_date FROM service_jobs");
  core::Params params;
  // Must run before the day filter is added, whose AND continues the scope's condition; without a
  // scope the result is empty.
  if (!_profile_scope(sql, params)) return {};
  sql += QStringLiteral(" AND start_date BETWEEN %s AND %s ORDER BY id");
  params << first_day.toString(Qt::ISODate) << last_day.toString(Qt::ISODate);
  return _records_from_rows(db.fetch_all(sql, params));
}

}  // namespace services
