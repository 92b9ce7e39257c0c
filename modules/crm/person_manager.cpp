#include "modules/crm/person_manager.h"

#include "core/database/cell_page.h"
#include "core/text_case.h"
#include "modules/crm/person_name_ranges.h"
#include "modules/crm/person_names.h"
#include "modules/crm/text_rules.h"

#include <algorithm>

namespace crm {

using core::db::Person;

PersonManager::PersonManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("persons")) {}

QString PersonManager::_clean_person_name(const QVariant& value) { return clean_person_name(value); }

QString PersonManager::_person_lookup_key(const QVariant& value) { return person_lookup_key(value); }

bool PersonManager::_is_prefix_match(const QVariant& raw_value, const QVariant& candidate_name) {
  return is_prefix_match(raw_value, candidate_name);
}

std::optional<Person> PersonManager::find_by_attribute(const QString& attr_name, const QVariant& value) {
  if (attr_name != QLatin1String("full_name")) return BaseManager::find_by_attribute(attr_name, value);

  const QString cleaned_value = clean_person_name(value);
  const QString lookup_key = person_lookup_key(cleaned_value);
  if (lookup_key.isEmpty()) return std::nullopt;

  // One query settles the usual case: the name typed as stored, up to case and edge blanks. The
  // comparison is case-blind already, so only names stored with leading blanks need the LOWER(TRIM())
  // form; the first two conditions let the name index narrow the rows, and ordering by id keeps the
  // row a table scan would meet first.
  const QString folded = core::unicode_casefold(cleaned_value);
  const std::optional<core::Row> exact = db.fetch_one(
      QStringLiteral("SELECT * FROM persons WHERE profile_id = %s AND is_deleted = 0 "
                     "AND (full_name = %s OR full_name LIKE ' %') AND LOWER(TRIM(full_name)) = %s "
                     "ORDER BY id LIMIT 1"),
      {profile_id, folded, folded});
  if (exact) return _map_sql_to_dataclass(*exact);

  // Any stored name this can find lies in the name index ranges of person_name_ranges.h, none of
  // them the whole of a common first word; the rules below then decide among the few names found,
  // in id order as a table scan meets them. The ranges are read on the name-first index: the
  // profile test is written so the server cannot plan them on a profile-first index instead,
  // where every key comparison of its hundreds of range estimates starts with the 36-character
  // profile id and costs several times the read.
  QString sql = QStringLiteral(
      "SELECT id, full_name FROM persons WHERE CONCAT(profile_id) = %s AND is_deleted = 0 AND (");
  core::Params params{profile_id};
  const QStringList patterns = person_name_patterns(cleaned_value);
  for (qsizetype i = 0; i < patterns.size(); ++i) {
    sql += i == 0 ? QStringLiteral("full_name LIKE %s") : QStringLiteral(" OR full_name LIKE %s");
    params.append(patterns[i]);
  }
  const core::Rows rows = db.fetch_all(sql + QStringLiteral(") ORDER BY id"), params);
  struct Candidate {
    qsizetype key_length;
    const core::Row* row;
  };
  const core::Row* found = nullptr;
  std::vector<Candidate> prefix_matches;
  for (const core::Row& row : rows) {
    const QVariant candidate_name = row.value(QStringLiteral("full_name"));
    const QString candidate_key = person_lookup_key(candidate_name);
    if (candidate_key == lookup_key) {
      found = &row;
      break;
    }
    if (is_prefix_match(cleaned_value, candidate_name)) {
      prefix_matches.push_back({code_point_count(candidate_key), &row});
    }
  }
  if (!found && !prefix_matches.empty()) {
    std::stable_sort(prefix_matches.begin(), prefix_matches.end(),
                     [](const Candidate& a, const Candidate& b) { return a.key_length > b.key_length; });
    found = prefix_matches.front().row;
  }
  if (!found) return std::nullopt;
  const std::optional<core::Row> person =
      db.fetch_one(QStringLiteral("SELECT * FROM persons WHERE id = %s AND profile_id = %s"),
                   {found->value(QStringLiteral("id")), profile_id});
  if (!person) return std::nullopt;
  return _map_sql_to_dataclass(*person);
}

std::optional<QString> PersonManager::resolve_person_name(const QVariant& value) {
  const std::optional<Person> person = find_by_attribute(QStringLiteral("full_name"), value);
  if (!person) return std::nullopt;
  return clean_person_name(person->full_name);
}

QStringList PersonManager::get_person_names() {
  const core::Rows rows = db.fetch_all(
      QStringLiteral("SELECT full_name FROM persons WHERE profile_id = %s AND is_deleted = 0 "
                     "ORDER BY full_name ASC"),
      {profile_id});
  QStringList names;
  names.reserve(rows.size());
  for (const core::Row& row : rows) names << row.value(QStringLiteral("full_name")).toString();
  return names;
}

std::vector<PersonListRow> PersonManager::get_person_list_rows() {
  // The address's first line is cut by the server: the list shows no more of it.
  QString sql = QStringLiteral(
      "SELECT id, full_name, phone_number, SUBSTRING_INDEX(address, CHAR(10), 1) FROM persons WHERE profile_id ");
  core::Params params;
  // The boss view lists every profile's persons, as get_all does.
  if (data_manager.is_aggregate) {
    if (data_manager.profile_ids.isEmpty()) return {};
    QStringList marks;
    for (const QString& id : data_manager.profile_ids) {
      marks << QStringLiteral("%s");
      params.append(id);
    }
    sql += QStringLiteral("IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
  } else {
    sql += QStringLiteral("= %s");
    params.append(profile_id);
  }
  core::CellPage cells;
  db.with_cursor([&](core::Cursor& cursor) { cells = core::read_cells(cursor, sql + QStringLiteral(" AND is_deleted = 0"), params); });
  const auto text = [&cells](qsizetype row, std::size_t column) {
    const std::string_view bytes = cells.cell(row, column);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  };
  std::vector<PersonListRow> out;
  out.reserve(static_cast<std::size_t>(cells.rows()));
  for (qsizetype row = 0; row < cells.rows(); ++row) out.push_back({text(row, 0), text(row, 1), text(row, 2), text(row, 3)});
  return out;
}

PersonManager::RecordList PersonManager::search_persons(const QString& query_str) {
  if (query_str.isEmpty()) return {};
  const QString search_pattern = QLatin1Char('%') + query_str + QLatin1Char('%');
  const core::Rows rows = db.fetch_all(
      QStringLiteral("SELECT * FROM persons WHERE profile_id = %s AND is_deleted = 0 "
                     "AND (full_name LIKE %s OR phone_number LIKE %s) ORDER BY full_name ASC LIMIT 50"),
      {profile_id, search_pattern, search_pattern});
  return _records_from_rows(rows);
}

}  // namespace crm
