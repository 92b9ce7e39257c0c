/*
 * Carries a changed person name into the tables that store it, inside the transaction that writes
 * the person's row. The person's row goes first; only when that succeeds and the name differs are
 * the ledgers walked in list order. In each table the matching rows are locked, read, updated and
 * read again, and the two readings become sync events.
 */
#include "modules/crm/person_rename.h"

#include "core/records/sync_support.h"
#include "modules/crm/person_manager.h"

namespace crm {

using core::db::OrderedRow;

const std::vector<RenamedColumn>& renamed_columns() {
  // Table and column names are pasted into the SQL text while the values are bound, so entries
  // must stay fixed literals. Each table listed also needs `id` and `profile_id` columns.
  static const std::vector<RenamedColumn> columns = {
      {"debt_records", "person_full_name", false},
      {"sales", "customer_full_name", false},
      {"repair_records", "customer_full_name", false},
      {"customer_history_events", "person_full_name", false},
      {"scheduled_transactions", "person_full_name", false},
      {"financial_transactions", "related_person_id", true},
  };
  return columns;
}

void rename_person_in_ledgers(core::BaseDBAdapter& db, core::Cursor& cur, const QString& profile_id,
                              const QString& person_id, const QString& old_name, const QString& new_name) {
  const OrderedRow meta{{QStringLiteral("source"), QString::fromLatin1(PERSON_RENAME_SOURCE)}};
  for (const RenamedColumn& ledger : renamed_columns()) {
    const QString table = QString::fromLatin1(ledger.table);
    const QString column = QString::fromLatin1(ledger.column);
    const QString old_value = ledger.by_person_id ? person_id : old_name;
    const QString new_value = ledger.by_person_id ? person_id : new_name;

    // Locked table by table in a fixed order, so two renames never wait on each other crosswise.
    cur.execute(QStringLiteral("SELECT id FROM `%1` WHERE `%2`=%s AND profile_id=%s FOR UPDATE").arg(table, column),
                {old_value, profile_id});
    // The ids are kept from before the update, because afterwards the old name no longer finds
    // these rows.
    QStringList ids;
    for (const core::Row& row : cur.fetchall()) {
      const QVariant id = row.value(QStringLiteral("id"));
      if (!id.isNull() && id.isValid()) ids << id.toString();
    }
    const auto before = core::db::fetch_rows_by_ids(db, table, profile_id, ids, &cur);
    cur.execute(QStringLiteral("UPDATE `%1` SET `%2`=%s WHERE `%2`=%s AND profile_id=%s").arg(table, column),
                {new_value, old_value, profile_id});
    const auto after = core::db::fetch_rows_by_ids(db, table, profile_id, ids, &cur);
    for (const QString& id : ids) {
      const auto b = before.find(id);
      const auto a = after.find(id);
      const std::optional<OrderedRow> before_row = b == before.end() ? std::nullopt : std::optional(b->second);
      const std::optional<OrderedRow> after_row = a == after.end() ? std::nullopt : std::optional(a->second);
      // Where the match is by person id, the value written equals the one stored, so such a row
      // queues an event only if something else in it changed. A row missing from both readings is
      // skipped too.
      if (before_row == after_row) continue;
      core::db::queue_row_sync_event(db, table, profile_id, QString::fromLatin1(core::db::SYNC_ACTION_UPDATE), id,
                                     before_row, after_row, &cur, QString(), meta);
    }
  }
}

bool update_person_with_rename(PersonManager& persons, const QString& person_id, const core::db::ColumnMap& data,
                               const QString& stored_name) {
  return persons.db.transaction_scope([&](core::Cursor& cur) {
    if (!persons.update_item(person_id, data, &cur)) return false;
    // The name is compared as written, so going from "Ali" to "ALI" also rewrites the ledgers.
    const QString new_name = data.value(QStringLiteral("full_name")).toString();
    if (new_name != stored_name)
      rename_person_in_ledgers(persons.db, cur, persons.profile_id, person_id, stored_name, new_name);
    return true;
  });
}

}  // namespace crm
