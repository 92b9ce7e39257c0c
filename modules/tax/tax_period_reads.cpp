/*
 * Runs one scoped, date-bounded select on tax_applications and maps its rows through the inherited
 * manager.
 */
#include "modules/tax/tax_period_reads.h"

namespace tax {

TaxApplicationPeriodReader::RecordList TaxApplicationPeriodReader::created_around(const QDate& first_day,
                                                                                  const QDate& last_day) {
  QString sql = QStringLiteral(
      "SELECT id, profile_id, source_table, source_id, subtotal, tax_total, grand_total, currency, "
      "created_at FROM tax_applications");
  core::Params params;
  // Scope comes first, since the text added next begins with AND.
  if (!_profile_scope(sql, params)) return {};
  sql += QStringLiteral(" AND created_at >= %s AND created_at < %s ORDER BY id");
  // For 1 to 31 May the bounds are 30 April and 2 June, the latter excluded.
  params << first_day.addDays(-1).toString(Qt::ISODate) << last_day.addDays(2).toString(Qt::ISODate);
  return _records_from_rows(db.fetch_all(sql, params));
}

}  // namespace tax
