/*
 * Searches one table in two stages: a LIKE on part of the term cuts down the rows the server
 * sends, then holds() checks each fetched row against the full term. narrowing_part() picks that
 * part and may find none, in which case every live row in scope is read batch by batch. The LIKE
 * may therefore let through too much but must not drop a real hit, because the second stage sees
 * only what the first returns.
 */
#include "modules/tools/record_search.h"

#include "core/records/data_manager.h"
#include "core/text_case.h"

#include <algorithm>

namespace utils {
namespace {

// Characters every case-blind collation puts level with each character that folds to them: no sign
// (Kelvin, Ångström) folds to them, and no dotless or dotted i, which all fold to "i". Letters
// outside the shop's alphabets stay out, for the column's collation may not know them.
bool collation_safe(QChar c) {
  const char16_t u = c.unicode();
  // "%", "_" and "\" have a special meaning in LIKE; leaving them out means the part needs no
  // escaping.
  if (u == u'%' || u == u'_' || u == u'\\' || u == u'i' || u == u'k') return false;
  if (u >= 0x20 && u < 0x7F) return !c.isUpper();
  static const QString letters = QStringLiteral("àáâãäæçèéêëìíîïðñòóôõöøùúûüýþğş");
  return letters.contains(c);
}

// The longest run of the term the server can narrow by without missing a hit.
QString narrowing_part(const QString& term) {
  // For "ahmet kilic" the runs are "ahmet ", "l" and "c", since k and i break them; the first,
  // with its space, is used. On a tie the earlier run stays.
  QString best, run;
  for (const QChar c : term) {
    if (collation_safe(c)) {
      run += c;
      if (run.size() > best.size()) best = run;
    } else {
      run.clear();
    }
  }
  return best;
}

// `term` has to arrive folded already; only the column's text is folded here.
bool holds(const QVariant& value, const QString& term, bool folded) {
  const QString text = value.toString();
  if (text.isEmpty()) return false;
  return (folded ? core::name_search_key(text) : text).contains(term);
}

}  // namespace

SearchSource person_search_source() {
  return {.lower_cased_columns = {QStringLiteral("full_name")},
          .stored_columns = {QStringLiteral("phone_number")},
          .name_column = QStringLiteral("full_name"),
          .detail_column = QStringLiteral("phone_number"),
          .condition = {},
          .condition_params = {}};
}

SearchSource two_text_search_source(const QString& name_column, const QString& detail_column) {
  return {.lower_cased_columns = {name_column, detail_column},
          .stored_columns = {},
          .name_column = name_column,
          .detail_column = detail_column,
          .condition = {},
          .condition_params = {}};
}

SearchHitRows search_records(core::db::BaseManagerBase& manager, const SearchSource& source, const QString& term,
                             int limit) {
  SearchHitRows out;
  const core::db::DataManager& dm = manager.data_manager;
  QStringList columns{QStringLiteral("id"), source.name_column, source.detail_column};
  columns += source.lower_cased_columns;
  columns += source.stored_columns;
  // The name column is usually also a searched one and would otherwise be selected twice.
  columns.removeDuplicates();
  QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                manager.table_name + QStringLiteral(" WHERE ");
  core::Params params;
  if (dm.is_aggregate) {
    // An empty IN () list is not valid SQL, and no profiles means no hits.
    if (dm.profile_ids.isEmpty()) return out;
    sql += QStringLiteral("profile_id IN (") + QStringList(dm.profile_ids.size(), QStringLiteral("%s")).join(u',') +
           QLatin1Char(')');
    for (const QString& id : dm.profile_ids) params << id;
  } else {
    sql += QStringLiteral("profile_id = %s");
    params << manager.profile_id;
  }
  sql += QStringLiteral(" AND is_deleted = 0");
  if (!source.condition.isEmpty()) {
    sql += QStringLiteral(" AND (") + source.condition + QLatin1Char(')');
    // Values must be appended in the order their %s marks appear in the statement.
    params += source.condition_params;
  }
  const QString part = narrowing_part(term);
  if (!part.isEmpty()) {
    QStringList likes;
    for (const QString& column : source.lower_cased_columns + source.stored_columns) {
      likes << column + QStringLiteral(" LIKE %s");
      params << QLatin1Char('%') + part + QLatin1Char('%');
    }
    sql += QStringLiteral(" AND (") + likes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
  }
  sql += QStringLiteral(" AND id > %s ORDER BY id LIMIT %s");

  // A batch holds more rows than hits wanted: the server's match is wider than the rule.
  const int batch = std::max(4 * (limit + 1), 200);
  QString last_id;
  for (;;) {
    core::Params page = params;
    // Copies the shared values, so each round adds only its own start id and batch size.
    page << last_id << batch;
    const core::Rows rows = manager.db.fetch_all(sql, page);
    for (const core::Row& row : rows) {
      bool hit = false;
      for (const QString& column : source.lower_cased_columns) hit = hit || holds(row.value(column), term, true);
      for (const QString& column : source.stored_columns) hit = hit || holds(row.value(column), term, false);
      if (!hit) continue;
      if (static_cast<int>(out.rows.size()) == limit) {
        // Set only once a further row has passed the check, so exactly `limit` hits leave it
        // false.
        out.more = true;
        return out;
      }
      out.rows.push_back({row.value(QStringLiteral("id")).toString(), row.value(source.name_column).toString(),
                          row.value(source.detail_column).toString()});
    }
    if (rows.size() < batch) return out;
    // Continues after the last row read, hit or not. Unlike an offset, this is not shifted by rows
    // added or removed between batches.
    last_id = rows.last().value(QStringLiteral("id")).toString();
  }
}

}  // namespace utils
