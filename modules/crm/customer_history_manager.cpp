/*
 * Reads the customer ledger in several cuts: by person, by event type, by period and by id, plus a
 * net balance per currency. Most reads fetch whole rows and hand them to the base manager's row
 * mapping. The balance is summed by the database, and the id lookup reads raw cells to fill just
 * three fields. Lines that share a date are put in sequence by entry_order wherever a read sorts
 * by date.
 */
#include "modules/crm/customer_history_manager.h"

#include "core/database/cell_page.h"
#include "core/errors.h"
#include "core/records/cell_columns.h"

#include <algorithm>
#include <iterator>

namespace crm {

CustomerHistoryManager::CustomerHistoryManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("customer_history")) {}

// Lines come oldest first, the order a running balance needs; get_history_filtered and
// get_all_with_person_name give the newest first.
CustomerHistoryManager::RecordList CustomerHistoryManager::get_all_by_person(const QString& person_name) {
  return _records_from_rows(db.fetch_all(
      QStringLiteral("SELECT * FROM customer_history_events WHERE profile_id = %s "
                     "AND person_full_name = %s ORDER BY event_date ASC, entry_order ASC"),
      {profile_id, person_name}));
}

CustomerHistoryManager::RecordList CustomerHistoryManager::get_history_filtered(
    const QString& person_name, const QDate& start_date, const QDate& end_date) {
  // An invalid QDate turns into an empty text, which would otherwise reach the query as a bound.
  if (!start_date.isValid() || !end_date.isValid()) {
    throw core::ValidationError(QStringLiteral("Geçersiz tarih aralığı"));
  }
  const QString start_bound = start_date.toString(QStringLiteral("yyyy-MM-dd"));
  // Both days are included. For an end date of 2024-03-05 the bound is "2024-03-05 23:59:59"; the
  // bare date would compare as midnight and drop that day's later lines.
  const QString end_bound = end_date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
  return _records_from_rows(db.fetch_all(
      QStringLiteral("SELECT * FROM customer_history_events WHERE profile_id = %s "
                     "AND person_full_name = %s AND event_date >= %s AND event_date <= %s "
                     "ORDER BY event_date DESC, entry_order DESC"),
      {profile_id, person_name, start_bound, end_bound}));
}

CustomerHistoryManager::RecordList CustomerHistoryManager::get_all_with_event_type(const QString& event_type) {
  return _records_from_rows(_query_all(QStringLiteral("event_type = %s"), {event_type}));
}

CustomerHistoryManager::RecordList CustomerHistoryManager::get_all_with_person_name(const QString& person_name) {
  return _records_from_rows(_query_all(QStringLiteral("person_full_name = %s"), {person_name},
                                       QStringLiteral(" ORDER BY event_date DESC, entry_order DESC")));
}

// A positive value means debts exceed credits: debts of 100 and 50 with a credit of 30 in one
// currency give 120. Lines with no currency or with 'Karma' are left out by the query, those with
// an empty one by the loop. A currency without lines has no key in the map.
QMap<QString, double> CustomerHistoryManager::get_person_balance_sql(const QString& person_name) {
  const core::Rows rows = db.fetch_all(
      QStringLiteral("SELECT currency, SUM(debt_original - credit_original) AS net_balance "
                     "FROM customer_history_events WHERE profile_id = %s AND person_full_name = %s "
                     "AND currency IS NOT NULL AND currency != 'Karma' GROUP BY currency"),
      {profile_id, person_name});
  QMap<QString, double> balances;
  for (const core::Row& row : rows) {
    const QString currency = row.value(QStringLiteral("currency")).toString();
    if (currency.isEmpty()) continue;
    const QVariant net = row.value(QStringLiteral("net_balance"));
    double value = 0.0;
    // SUM is NULL when no row of the group has a usable difference; the currency then stays in the
    // map with 0.
    if (!net.isNull()) core::db::variant_to_value(net, value, "net_balance");
    balances.insert(currency, value);
  }
  return balances;
}

// The result can hold other persons' lines, since any name that starts with a space, tab or line
// break is fetched. The caller has to compare the trimmed names itself.
CustomerHistoryManager::RecordList CustomerHistoryManager::get_all_with_trimmed_person_name(const QString& person_name) {
  // Each alternative is a range of the (profile, person, date) index.
  return _records_from_rows(_query_all(
      QStringLiteral("person_full_name = %s OR person_full_name LIKE ' %' OR person_full_name LIKE '\t%' OR "
                     "person_full_name LIKE '\n%' OR person_full_name LIKE '\r%'"),
      {person_name}, QStringLiteral(" ORDER BY event_date, entry_order")));
}

// Both ends are included, so a line stamped exactly at `end` also belongs to a following period
// that starts there.
CustomerHistoryManager::RecordList CustomerHistoryManager::get_all_in_period(const QDateTime& start, const QDateTime& end) {
  return _records_from_rows(_query_all(QStringLiteral("`event_date` BETWEEN %s AND %s"), {start, end},
                                       QStringLiteral(" ORDER BY `event_date`, entry_order")));
}

// The records are partial: only the id, event type and related id are read, and the other fields
// hold a blank record's defaults, so they must not be saved back. Lines come in no set order, and
// ids that match nothing are simply absent.
CustomerHistoryManager::RecordList CustomerHistoryManager::get_links_with_ids(const QStringList& ids) {
  constexpr qsizetype kChunk = 500;
  QString scoped = QStringLiteral("SELECT id, event_type, related_id FROM ") + _quoted_table();
  core::Params scope;
  if (!_profile_scope(scoped, scope)) return {};
  if (_soft_delete_filter_applies(QueryKind::All)) scoped += QStringLiteral(" AND is_deleted = 0");
  enum Cell : std::size_t { Id, Type, Related, Count };
  // A copy of one blank record spares each line a fresh id and stamp it would never use.
  const core::db::CustomerHistoryEvent blank{};
  RecordList found;
  db.with_cursor([&](core::Cursor& cursor) {
    // With 1200 ids this runs three queries, of 500, 500 and 200 ids, on one cursor. An empty list
    // runs none, which also avoids an empty IN (). An id repeated within a chunk gives one line,
    // but repeated across chunks it gives one per chunk.
    for (qsizetype first = 0; first < ids.size(); first += kChunk) {
      const QStringList chunk = ids.mid(first, kChunk);
      // Each chunk starts from the scope's own parameters, because their placeholders come before
      // the ids in the SQL.
      core::Params params = scope;
      for (const QString& id : chunk) params << id;
      const QString sql = scoped + QStringLiteral(" AND (id IN (") +
                          QStringList(chunk.size(), QStringLiteral("%s")).join(QStringLiteral(", ")) +
                          QStringLiteral("))");
      const core::CellPage cells = core::read_cells(cursor, sql, params);
      // The cells are addressed by the Cell positions below, so a result of any other width is
      // passed over.
      if (cells.columns().size() != Count) continue;
      // The names must stay in the order of the Cell enum, which indexes what `read` returns.
      core::db::CellColumns columns(cells,
                                    {QStringLiteral("id"), QStringLiteral("event_type"), QStringLiteral("related_id")});
      for (qsizetype row = 0; row < cells.rows(); ++row) {
        const std::vector<const QVariant*>& cell = columns.read(row);
        core::db::CustomerHistoryEvent line = blank;
        try {
          core::db::variant_to_value(*cell[Id], line.id, "id");
          core::db::variant_to_value(*cell[Type], line.event_type, "event_type");
          core::db::variant_to_value(*cell[Related], line.related_id, "related_id");
        } catch (const std::exception& e) {
          // A row the record could not hold is left out, as the record read leaves it out.
          _log_mapping_error(QString::fromUtf8(e.what()), columns.whole_row(row));
          continue;
        }
        found.push_back(std::move(line));
      }
    }
  });
  return found;
}

}  // namespace crm
