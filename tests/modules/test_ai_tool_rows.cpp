// The assistant's queries against the real server, as its read-only account: the rows' JSON form,
// the cut after 12,000 code points, and what the account may not do.

#include "core/database/readonly_account.h"
#include "core/database/readonly_account_views.h"
#include "core/errors.h"
#include "modules/ai/ai_tool_rows.h"
#include "support/test_database.h"

#include <QFileInfo>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

class AiToolRows : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the inserts below already use db().
    DatabaseTest::SetUp();
    // One profile and one user: later tests expect exactly these rows back, so another row here
    // changes their JSON.
    db().execute_non_query(QStringLiteral("INSERT INTO profiles (id, name) VALUES (UUID(), 'Merkez')"));
    db().execute_non_query(QStringLiteral(
        "INSERT INTO users (id, profile_id, username, full_name, password_hash) VALUES (UUID(), NULL, 'ayse', 'Ayşe', 'h')"));
    core::ensure_read_only_account(db());
  }

  // Sends one query through the assistant's path and returns its JSON text. Ten seconds is the
  // limit unless a test passes its own.
  QString rows(const QString& sql, int seconds = 10) { return ai::tool_rows_json(db(), sql, seconds); }

  // Counts through db() and not through rows(), so the check does not depend on the path under
  // test. COUNT(*) yields a row even for an empty table, so the result can be dereferenced
  // directly.
  qint64 profiles() {
    return db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM profiles"))->value("n").toLongLong();
  }
};

// A DECIMAL is written as a string with its full scale, 12.5 at four places giving "12.5000",
// while a double stays a number and keeps ".0" when whole. 18446744073709551615 is above the
// signed 64-bit maximum, so it comes out right only if unsigned values are read as unsigned.
TEST_F(AiToolRows, ValuesTakeTheirJsonForms) {
  EXPECT_EQ(rows("SELECT 'Çay \"x\"' AS t, 5 AS i, -7 AS neg, 2.5e0 AS f, 1e0 AS g, CAST(12.5 AS DECIMAL(19,4)) AS d, "
                 "DATE '2026-01-31' AS dt, CAST('2026-01-31 14:05:09' AS DATETIME) AS ts, NULL AS n, "
                 "CAST(18446744073709551615 AS UNSIGNED) AS u"),
            QStringLiteral("[{\"t\": \"Çay \\\"x\\\"\", \"i\": 5, \"neg\": -7, \"f\": 2.5, \"g\": 1.0, \"d\": \"12.5000\", "
                           "\"dt\": \"2026-01-31\", \"ts\": \"2026-01-31 14:05:09\", \"n\": null, \"u\": 18446744073709551615}]"));
  EXPECT_EQ(rows("SELECT name FROM profiles"), QStringLiteral("[{\"name\": \"Merkez\"}]"));
  // No matching row is an empty list, not an error or null.
  EXPECT_EQ(rows("SELECT id FROM profiles WHERE 1 = 0"), QStringLiteral("[]"));
}

TEST_F(AiToolRows, CutAfterTwelveThousandCodePoints) {
  // [{"v": "…"}] is the value plus 11 characters; "ç" is two bytes but one code point.
  const QString whole = rows("SELECT REPEAT('ç', 11989) AS v");
  // 11,989 + 11 = 12,000, exactly the limit, so nothing is cut. QString counts UTF-16 units, and
  // "ç" is one of them, so size() equals the code points here.
  EXPECT_EQ(whole.size(), 12000);
  EXPECT_TRUE(whole.endsWith(QStringLiteral("ç\"}]")));

  // One more letter makes 12,001. The first 12,000 are kept, 8 + 11,990 + 2, so only the closing
  // "]" is lost and the marker takes its place. A cut answer is therefore no longer valid JSON.
  const QString cut = rows("SELECT REPEAT('ç', 11990) AS v");
  EXPECT_EQ(cut, QStringLiteral("[{\"v\": \"") + QString(11990, u'ç') + QStringLiteral("\"}") + ai::kCutMarker);

  // 5,000 tiny rows (the server stops a recursion after 1,000 steps, so two of 100 are crossed).
  const QString many = rows(
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99) "
      "SELECT a.i * 100 + b.i + 1 AS i FROM n a CROSS JOIN n b ORDER BY i LIMIT 5000");
  EXPECT_TRUE(many.startsWith(QStringLiteral("[{\"i\": 1}, {\"i\": 2}, ")));
  EXPECT_TRUE(many.endsWith(ai::kCutMarker));
  // The marker comes on top of the 12,000 and is not counted within them.
  EXPECT_EQ(many.size(), 12000 + ai::kCutMarker.size());
}

TEST_F(AiToolRows, RefusedQueriesRaiseAndChangeNothing) {
  const QString outfile = testsupport::test_server_manager().secure_files_dir() + QStringLiteral("/ai_out.txt");
  // A file left by an earlier run would make the exists check below fail, and the server does not
  // write OUTFILE over an existing file, which would hide whether the account was refused.
  QFile::remove(outfile);
  const qint64 before = profiles();
  const QStringList refused{
      "SELECT * FROM no_such_table",
      "SELECT id INTO OUTFILE '" + outfile + "' FROM profiles",
      "SELECT 1;DELETE FROM profiles",
      "SELECT 1; DROP TABLE profiles",
      "SELECT * FROM mysql.user",
      "SELECT * FROM " + QStringLiteral("ai_other_db") + ".t",
      "SELECT * FROM users",
  };
  // The other database and its table really exist, so the refusal is not just that of a missing
  // table. IF NOT EXISTS lets the test run again on the same server.
  testsupport::run_admin_statement(QStringLiteral("CREATE DATABASE IF NOT EXISTS ai_other_db"));
  testsupport::run_admin_statement(QStringLiteral("CREATE TABLE IF NOT EXISTS ai_other_db.t (x INT)"));
  for (const QString& sql : refused) EXPECT_THROW(rows(sql), core::DatabaseError) << sql.toStdString();
  // The errors alone do not show that nothing happened: the file, the row count and the table
  // itself are checked too, for the OUTFILE, DELETE and DROP attempts.
  EXPECT_FALSE(QFileInfo::exists(outfile));
  EXPECT_EQ(profiles(), before);
  EXPECT_TRUE(db().fetch_one(QStringLiteral("SELECT 1 AS x FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                            "DATABASE() AND TABLE_NAME = 'profiles'")));
}

TEST_F(AiToolRows, ReadsWhatTheAccountMay) {
  // LOAD_FILE answers NULL, not an error, for a file it may not read, so this query succeeds with
  // a null.
  EXPECT_EQ(rows("SELECT LOAD_FILE('/etc/passwd') AS f"), QStringLiteral("[{\"f\": null}]"));
  // Named columns of users can be read, although SELECT * on the same table is among the refused
  // queries above.
  EXPECT_EQ(rows("SELECT username, full_name FROM users"),
            QStringLiteral("[{\"username\": \"ayse\", \"full_name\": \"Ayşe\"}]"));
}

// A SLEEP left to run returns its row: the error is the limit's.
TEST_F(AiToolRows, TimeLimitEndsALongQuery) { EXPECT_THROW(rows("SELECT SLEEP(30) AS s", 1), core::DatabaseError); }

// SetUp has already made the account once, so these are the second and third runs.
TEST_F(AiToolRows, AccountSetUpIsIdempotent) {
  core::ensure_read_only_account(db());
  core::ensure_read_only_account(db());
  EXPECT_EQ(rows("SELECT name FROM profiles"), QStringLiteral("[{\"name\": \"Merkez\"}]"));
}

TEST_F(AiToolRows, AccountSeesOnlyTheListedViewsAndNoSecretColumn) {
  // Added after the list was written: unreadable until it is listed.
  db().execute_non_query(QStringLiteral("CREATE TABLE later_table (id INT, profile_id CHAR(36))"));
  // Run again with later_table in place: what keeps the table out is the list, not the moment it
  // was created.
  core::ensure_read_only_account(db());
  QStringList expected;
  for (const core::ReaderTable& table : core::reader_tables()) expected << table.name;
  expected.sort();
  // The account's own database is the views database; it sees no other but the server's catalogue
  // (and the status tables the server opens to every account).
  EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM information_schema.TABLES WHERE TABLE_SCHEMA NOT IN "
                 "('information_schema', 'performance_schema', DATABASE())"),
            QStringLiteral("[{\"n\": 0}]"));
  const QString tables =
      rows("SELECT TABLE_NAME AS t FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME");
  QStringList seen;
  for (const auto& row : nlohmann::json::parse(tables.toStdString())) seen << QString::fromStdString(row["t"].get<std::string>());
  // Both lists are sorted by QString's rules, since the server's ORDER BY follows its own
  // collation and could place names differently.
  seen.sort();
  EXPECT_EQ(seen.join(u' ').toStdString(), expected.join(u' ').toStdString());
  const QString columns = rows("SELECT DISTINCT COLUMN_NAME AS c FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() ORDER BY c");
  // Parsing text that is not whole JSON would throw, so the closing bracket is asserted first and
  // the text shown on failure.
  ASSERT_TRUE(columns.endsWith(u']')) << columns.toStdString();
  for (const auto& row : nlohmann::json::parse(columns.toStdString()))
    EXPECT_FALSE(core::is_secret_column(QString::fromStdString(row["c"].get<std::string>()))) << row.dump();
  // Shows that the column list was really filled; the loop above would also pass on an empty one.
  EXPECT_TRUE(columns.contains(QStringLiteral("\"username\"")));
  // Tried by its bare name, which looks in the account's own database, and then by the full name
  // of the database that holds the table.
  EXPECT_THROW(rows("SELECT id FROM later_table"), core::DatabaseError);
  EXPECT_THROW(rows("SELECT id FROM " + database_name() + ".later_table"), core::DatabaseError);
}

TEST_F(AiToolRows, ColumnsAddedLaterReachTheViewsAtTheNextSetUp) {
  // The defaults also fill the row that already exists, so Merkez has both values without an
  // UPDATE.
  db().execute_non_query(QStringLiteral("ALTER TABLE profiles ADD COLUMN city VARCHAR(40) DEFAULT 'Bursa', "
                                        "ADD COLUMN sync_token VARCHAR(40) DEFAULT 'gizli'"));
  EXPECT_THROW(rows("SELECT city FROM profiles"), core::DatabaseError);
  core::ensure_read_only_account(db());
  EXPECT_EQ(rows("SELECT name, city FROM profiles"), QStringLiteral("[{\"name\": \"Merkez\", \"city\": \"Bursa\"}]"));
  // The token column stays unreadable after the set-up, and a star query on profiles now fails as
  // well, so a query has to name its columns.
  EXPECT_THROW(rows("SELECT sync_token FROM profiles"), core::DatabaseError);
  EXPECT_THROW(rows("SELECT * FROM profiles"), core::DatabaseError);
}

TEST(AiToolErrors, ErrorRecordEscapesNonAscii) {
  EXPECT_EQ(ai::tool_error_json(QStringLiteral("Güvenlik: \"x\"")),
            QStringLiteral("{\"error\": \"G\\u00fcvenlik: \\\"x\\\"\"}"));
}

}  // namespace
