/*
 * Checks that a schema reused between tests cannot be told from a newly made one. A test takes the
 * schema from the shared KeptSchema instance, changes it over separate connections, gives it back
 * and takes it again. A schema with changed rows and counters must return under the same name and
 * match one built by MySQLAdapter in structure and contents; one that was altered or dropped must
 * be replaced under another name. The tests need a running MySQL server and an account that may
 * create and drop databases.
 */
#include "support/kept_schema.h"

#include "core/database/db_adapters.h"
#include "core/database/db_connector.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using testsupport::KeptSchema;

// The commit comes after the last statement, so it is not reached if one throws. ALTER TABLE does
// not depend on it, since MySQL commits such statements by itself.
void run_on(const QString& database, const QStringList& statements) {
  core::detail::DirectConnection connection(testsupport::admin_connect_options(database));
  auto cursor = connection.cursor();
  for (const QString& statement : statements) cursor->execute(statement);
  connection.commit();
}

// Every table's rows as text, in key order, and its next counter. Columns a new schema fills from
// the clock or a random id (the device's id, creation stamps) are compared by whether they hold a
// value, since two new schemas never share them.
std::map<QString, QStringList> contents_of(const QString& database) {
  core::detail::DirectConnection connection(testsupport::admin_connect_options(database));
  auto cursor = connection.cursor();
  cursor->execute(QStringLiteral("SELECT TABLE_NAME AS t, AUTO_INCREMENT AS n FROM information_schema.TABLES "
                                 "WHERE TABLE_SCHEMA = %s AND TABLE_TYPE = 'BASE TABLE'"),
                  {database});
  std::map<QString, QStringList> contents;
  // The table list is fetched in full first, because the loop reuses the same cursor for each
  // table's rows.
  const core::Rows tables = cursor->fetchall();
  for (const core::Row& table : tables) {
    const QString name = table.value(QStringLiteral("t")).toString();
    // Indexing creates the entry even for a table without rows, so a table present in only one
    // schema shows up as a difference.
    QStringList& lines = contents[name];
    // The counter is NULL for a table without AUTO_INCREMENT, which leaves the text after "next: "
    // empty.
    lines << QStringLiteral("next: ") + table.value(QStringLiteral("n")).toString();
    // A table name cannot be bound as a value, so it is joined in between backquotes. ORDER BY 1
    // sorts on the first column and makes the line order repeatable.
    cursor->execute(QStringLiteral("SELECT * FROM `") + name + QStringLiteral("` ORDER BY 1"));
    const QStringList columns = cursor->column_names();
    for (const core::Row& row : cursor->fetchall()) {
      QStringList cells;
      for (const QString& column : columns) {
        const QVariant value = row.value(column);
        const bool made_fresh = column == QStringLiteral("device_id") || column.endsWith(QStringLiteral("_at"));
        // NULL is tested first, so an unset stamp still differs from a filled one: created_at=NULL
        // against created_at=set.
        cells << column + u'=' + (value.isNull() ? QStringLiteral("NULL") : made_fresh ? QStringLiteral("set") : value.toString());
      }
      lines << cells.join(u' ');
    }
  }
  return contents;
}

TEST(KeptSchemaTest, AClearedSchemaHoldsWhatANewOneHolds) {
  KeptSchema& kept = KeptSchema::instance();
  const QString name = kept.take();
  // What tests leave behind: rows in tables with and without counters, changed and deleted rows of
  // those a new schema holds, counters moved on.
  run_on(name, {
                   QStringLiteral("INSERT INTO profiles (id, name) VALUES ('p1', 'Merkez')"),
                   QStringLiteral("INSERT INTO app_settings (profile_id, setting_key, setting_value) "
                                  "VALUES ('p1', 'theme', 'koyu')"),
                   QStringLiteral("INSERT INTO financial_transactions (id, profile_id, amount, currency) "
                                  "VALUES ('f1', 'p1', 5, 'TRY')"),
                   QStringLiteral("INSERT INTO local_sync_queue (transaction_uuid, table_name) VALUES ('t1', 'profiles')"),
                   QStringLiteral("INSERT INTO conflict_logs (message) VALUES ('çakışma')"),
                   QStringLiteral("UPDATE sync_state SET last_pulled_event_id = 42, device_id = 'other'"),
               });
  core::detail::DirectConnection connection(testsupport::admin_connect_options(name));
  auto cursor = connection.cursor();
  cursor->execute(QStringLiteral("SELECT TABLE_NAME AS t FROM information_schema.TABLES WHERE TABLE_SCHEMA = %s "
                                 "AND AUTO_INCREMENT IS NOT NULL"),
                  {name});
  // Moves each existing counter to 1000, well past the few rows inserted above, so a counter that
  // was not reset shows in the "next: " line.
  for (const core::Row& row : cursor->fetchall())
    cursor->execute(QStringLiteral("ALTER TABLE `") + row.value(QStringLiteral("t")).toString() +
                    QStringLiteral("` AUTO_INCREMENT = 1000"));
  kept.give_back();

  const QString cleared = kept.take();
  const QString fresh = testsupport::unique_database_name();
  {
    // Connecting to an unused name builds the schema. The adapter is closed before the comparison
    // starts.
    core::MySQLAdapter adapter(testsupport::test_db_config(), fresh);
    adapter.connect();
    adapter.close();
  }
  // The same name shows that the schema was cleared and not rebuilt; a rebuilt one would match the
  // new schema just as well.
  EXPECT_EQ(cleared, name);
  EXPECT_EQ(KeptSchema::structure_of(cleared), KeptSchema::structure_of(fresh));
  EXPECT_EQ(contents_of(cleared), contents_of(fresh));
  // The fresh database belongs to this test alone, so it is dropped here. The checks above are
  // non-fatal, so a mismatch still reaches this cleanup and the give_back.
  testsupport::drop_database(fresh);
  kept.give_back();
}

TEST(KeptSchemaTest, AChangedOrDroppedSchemaIsMadeAgainUnderANewName) {
  KeptSchema& kept = KeptSchema::instance();
  const QString first = kept.take();
  // An added column changes the structure, which clearing rows would not undo.
  run_on(first, {QStringLiteral("ALTER TABLE profiles ADD COLUMN extra INT")});
  kept.give_back();
  const QString second = kept.take();
  EXPECT_NE(second, first);
  // An empty structure under the old name means the altered schema is gone and not just set aside.
  EXPECT_EQ(KeptSchema::structure_of(first), QStringList());
  kept.give_back();

  testsupport::drop_database(second);
  // Called with the database already dropped and no take since the last give_back; the next take
  // must still hand out a complete schema.
  kept.give_back();
  const QString third = kept.take();
  EXPECT_NE(third, second);
  EXPECT_FALSE(KeptSchema::structure_of(third).isEmpty());
  kept.give_back();
}

}  // namespace
