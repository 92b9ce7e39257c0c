/*
 * Keeps one schema for the tests of a process and brings it back to its first state between them.
 * `create` records the structure, table and sequence names and counters, and copies the first rows
 * to a seed database; `clear` works from these records. `take` creates or clears as needed, and
 * `give_back` compares the structure and drops both databases when it differs. An empty `name_`
 * means that there is no schema now, so the next `take` makes one.
 */
#include "support/kept_schema.h"

#include "core/database/db_adapters.h"
#include "core/database/db_connector.h"
#include "support/test_database.h"

namespace testsupport {
namespace {

// Names cannot be bound as query values, so they go into the statement's text; a backtick inside a
// name is doubled to keep it from ending the quotes.
QString quoted(const QString& name) {
  QString text = name;
  text.replace(u'`', QStringLiteral("``"));
  return u'`' + text + u'`';
}

// Keeps a null cell apart from one holding the text NULL: the first gives NULL, the second 'NULL'.
QString cell_text(const QVariant& value) { return value.isNull() ? QStringLiteral("NULL") : u'\'' + value.toString() + u'\''; }

QStringList lines_of(core::Cursor& cursor, const QString& query, const QString& database) {
  cursor.execute(query, {database});
  QStringList lines;
  const QStringList columns = cursor.column_names();
  for (const core::Row& row : cursor.fetchall()) {
    QStringList cells;
    for (const QString& column : columns) cells << cell_text(row.value(column));
    lines << cells.join(u' ');
  }
  return lines;
}

// Tables without an AUTO_INCREMENT value are missing from the map, not listed with 0.
std::map<QString, qlonglong> counters_of(core::Cursor& cursor, const QString& database) {
  cursor.execute(QStringLiteral("SELECT TABLE_NAME AS t, AUTO_INCREMENT AS n FROM information_schema.TABLES "
                                "WHERE TABLE_SCHEMA = %s AND AUTO_INCREMENT IS NOT NULL"),
                 {database});
  std::map<QString, qlonglong> counters;
  for (const core::Row& row : cursor.fetchall())
    counters[row.value(QStringLiteral("t")).toString()] = row.value(QStringLiteral("n")).toLongLong();
  return counters;
}

// Each query has a fixed order, so equal structures give equal lists. Rows and counters are left
// out: a test that only writes data does not change the result. Triggers and routines are listed
// by name, without their bodies.
QStringList structure_on(core::Cursor& cursor, const QString& database) {
  static const char* const queries[] = {
      "SELECT TABLE_NAME, TABLE_TYPE, ENGINE, TABLE_COLLATION FROM information_schema.TABLES "
      "WHERE TABLE_SCHEMA = %s ORDER BY TABLE_NAME",
      "SELECT TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, "
      "COLLATION_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %s ORDER BY TABLE_NAME, ORDINAL_POSITION",
      "SELECT TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME, NON_UNIQUE FROM information_schema.STATISTICS "
      "WHERE TABLE_SCHEMA = %s ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX",
      "SELECT TABLE_NAME, CONSTRAINT_NAME, REFERENCED_TABLE_NAME, UPDATE_RULE, DELETE_RULE "
      "FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = %s ORDER BY TABLE_NAME, CONSTRAINT_NAME",
      "SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = %s "
      "ORDER BY TRIGGER_NAME",
      "SELECT ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = %s "
      "ORDER BY ROUTINE_NAME",
  };
  QStringList lines;
  for (const char* query : queries) lines << lines_of(cursor, QString::fromLatin1(query), database);
  return lines;
}

}  // namespace

// Uses a connection of its own and no state of the instance. A database that does not exist gives
// an empty list, as information_schema simply has no rows for it.
QStringList KeptSchema::structure_of(const QString& database) {
  core::detail::DirectConnection connection(admin_connect_options());
  return structure_on(*connection.cursor(), database);
}

KeptSchema& KeptSchema::instance() {
  // Never dropped: the server and its folder go when the process ends.
  static KeptSchema kept;
  return kept;
}

QString KeptSchema::take() {
  if (name_.isEmpty()) create();
  // Right after `create` the mark is false, so a new schema is not cleared. A second `take` clears
  // even when nothing was given back in between.
  if (dirty_) clear();
  dirty_ = true;
  return name_;
}

void KeptSchema::give_back() {
  if (name_.isEmpty()) return;
  core::detail::DirectConnection connection(admin_connect_options());
  auto cursor = connection.cursor();
  // Tests put triggers in to make a write fail; dropping them is cheaper than a new schema.
  cursor->execute(QStringLiteral("SELECT TRIGGER_NAME AS t FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = %s"),
                  {name_});
  // All names are fetched before the loop starts, so the same cursor can run the DROP statements.
  for (const core::Row& row : cursor->fetchall())
    cursor->execute(QStringLiteral("DROP TRIGGER ") + quoted(name_) + u'.' + quoted(row.value(QStringLiteral("t")).toString()));
  // Compared only after the triggers are gone, since they are part of the list and one left over
  // would cost a new schema. A database the test dropped gives an empty list and so differs too.
  if (structure_on(*cursor, name_) != structure_) drop();
}

void KeptSchema::create() {
  name_ = unique_database_name();
  seed_name_ = name_ + QStringLiteral("_seed");
  {
    // The schema is made as the program makes it: by an adapter's first connect.
    core::MySQLAdapter adapter(test_db_config(), name_);
    adapter.connect();
    adapter.close();
  }
  // The new schema is this connection's default database, so the table names below need no prefix,
  // while those in the seed database do.
  core::detail::DirectConnection connection(admin_connect_options(name_));
  auto cursor = connection.cursor();
  structure_ = structure_on(*cursor, name_);
  // Only base tables are emptied later. Sequences are listed apart because they are restarted, not
  // deleted from.
  cursor->execute(QStringLiteral("SELECT TABLE_NAME AS t FROM information_schema.TABLES "
                                 "WHERE TABLE_SCHEMA = %s AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"),
                  {name_});
  tables_.clear();
  for (const core::Row& row : cursor->fetchall()) tables_ << row.value(QStringLiteral("t")).toString();
  cursor->execute(QStringLiteral("SELECT TABLE_NAME AS t FROM information_schema.TABLES "
                                 "WHERE TABLE_SCHEMA = %s AND TABLE_TYPE = 'SEQUENCE' ORDER BY TABLE_NAME"),
                  {name_});
  sequences_.clear();
  for (const core::Row& row : cursor->fetchall()) sequences_ << row.value(QStringLiteral("t")).toString();
  counters_ = counters_of(*cursor, name_);
  // The rows a new schema holds (the sync state) are kept in a second database,
  // so a clear copies them back on the server.
  cursor->execute(QStringLiteral("CREATE DATABASE ") + quoted(seed_name_));
  seeded_tables_.clear();
  for (const QString& table : tables_) {
    cursor->execute(QStringLiteral("SELECT 1 AS hit FROM ") + quoted(table) + QStringLiteral(" LIMIT 1"));
    // A table that starts empty needs no copy: the DELETE in `clear` is enough for it.
    if (cursor->fetchall().isEmpty()) continue;
    seeded_tables_ << table;
    // LIKE copies columns and indexes but no foreign keys, so the seed tables can be filled in any
    // order.
    cursor->execute(QStringLiteral("CREATE TABLE ") + quoted(seed_name_) + u'.' + quoted(table) +
                    QStringLiteral(" LIKE ") + quoted(table));
    cursor->execute(QStringLiteral("INSERT INTO ") + quoted(seed_name_) + u'.' + quoted(table) +
                    QStringLiteral(" SELECT * FROM ") + quoted(table));
  }
  connection.commit();
  // After a `drop` the mark is still true from the last `take`; without this the new schema would
  // be cleared at once.
  dirty_ = false;
}

void KeptSchema::clear() {
  core::detail::DirectConnection connection(admin_connect_options(name_));
  auto cursor = connection.cursor();
  // The tables are handled by name, not by dependency. With the checks on, deleting a parent
  // before its children, or filling a child before its parent, could fail.
  cursor->execute(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
  for (const QString& table : tables_) cursor->execute(QStringLiteral("DELETE FROM ") + quoted(table));
  for (const QString& table : seeded_tables_)
    cursor->execute(QStringLiteral("INSERT INTO ") + quoted(table) + QStringLiteral(" SELECT * FROM ") +
                    quoted(seed_name_) + u'.' + quoted(table));
  connection.commit();
  // A deleted row's number is not given again: the counters are set back as a new schema has them.
  for (const auto& [table, counter] : counters_of(*cursor, name_)) {
    // If a fresh counter is 1 and a test added three rows, 4 is set back to 1. The rows must be
    // gone by then, as InnoDB does not set a counter below the highest number in use. Unchanged
    // counters are skipped to save an ALTER.
    const auto fresh = counters_.find(table);
    if (fresh == counters_.end() || fresh->second == counter) continue;
    cursor->execute(QStringLiteral("ALTER TABLE ") + quoted(table) +
                    QStringLiteral(" AUTO_INCREMENT = %1").arg(fresh->second));
  }
  for (const QString& sequence : sequences_)
    cursor->execute(QStringLiteral("ALTER SEQUENCE ") + quoted(sequence) + QStringLiteral(" RESTART"));
  cursor->execute(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
  connection.commit();
  dirty_ = false;
}

// Only the names are emptied; `create` writes the other records anew.
void KeptSchema::drop() {
  if (name_.isEmpty()) return;
  drop_database(name_);
  drop_database(seed_name_);
  name_.clear();
  seed_name_.clear();
}

}  // namespace testsupport
