/*
 * Checks the adapter's column lookup and its cache, the deletion of a profile across tables, and
 * the quick cloud start, all against a real server. Fixture tests go through db(), while the
 * failure and cloud tests build their own MySQLAdapter because they need altered settings or a
 * damaged schema. The order of steps carries the meaning: the schema is changed behind the cache
 * before the old answer is expected, and one cloud adapter repairs the database that the next one
 * starts from.
 */
#include "core/database/db_adapters.h"
#include "core/database/db_connector.h"
#include "core/errors.h"
#include "support/test_database.h"
#include "test_db_log_capture.h"

#include <gtest/gtest.h>

namespace {

using core::Cursor;

class DbColumnsTest : public testsupport::DatabaseTest {};

TEST_F(DbColumnsTest, LookupIsCachedUntilInvalidated) {
  EXPECT_TRUE(db().get_table_columns(QString()).empty());
  const auto columns = db().get_table_columns(QStringLiteral("stock_items"));
  EXPECT_TRUE(columns.count(QStringLiteral("profile_id")));
  EXPECT_TRUE(db().has_column(QStringLiteral("stock_items"), QStringLiteral("profile_id")));
  // Table and column names are matched by exact case, so an upper-case spelling of an existing
  // name counts as absent.
  EXPECT_FALSE(db().has_column(QStringLiteral("stock_items"), QStringLiteral("PROFILE_ID")));
  EXPECT_FALSE(db().has_column(QStringLiteral("STOCK_ITEMS"), QStringLiteral("profile_id")));

  // The ALTER runs through execute(), which leaves the cached column set as it was. Code that
  // changes a table must invalidate its entry itself.
  db().execute(QStringLiteral("ALTER TABLE stock_items ADD COLUMN extra_note VARCHAR(10)"));
  EXPECT_FALSE(db().has_column(QStringLiteral("stock_items"), QStringLiteral("extra_note")));  // cached answer
  // Invalidating a table that has no entry must be harmless; only the second call drops the set
  // that matters here.
  db().invalidate_table_columns_cache(QStringLiteral("no_entry_here"));
  db().invalidate_table_columns_cache(QStringLiteral("stock_items"));
  EXPECT_TRUE(db().has_column(QStringLiteral("stock_items"), QStringLiteral("extra_note")));

  // A successful lookup that finds no columns is cached as well, so the table stays empty to the
  // adapter even after it is created with column a.
  EXPECT_TRUE(db().get_table_columns(QStringLiteral("no_such_table")).empty());
  db().execute(QStringLiteral("CREATE TABLE no_such_table (a INT)"));
  EXPECT_TRUE(db().get_table_columns(QStringLiteral("no_such_table")).empty());
  // Without an argument the call clears the entries of all tables.
  db().invalidate_table_columns_cache();
  EXPECT_EQ(db().get_table_columns(QStringLiteral("no_such_table")), std::set<QString>{QStringLiteral("a")});
}

TEST(DbColumnsFailure, FailedLookupIsLoggedAndNeverCached) {
  QVariantMap settings = testsupport::test_db_config();
  // The login is refused, so the lookup itself fails, which is different from a lookup that finds
  // no columns.
  settings.insert(QStringLiteral("password"), QStringLiteral("not the password"));
  core::MySQLAdapter adapter(settings, testsupport::unique_database_name());
  dbtest::LogCapture capture("core.config");
  EXPECT_FALSE(adapter.has_column(QStringLiteral("stock_items"), QStringLiteral("id")));
  // ASSERT rather than EXPECT, because first() on an empty list is invalid.
  ASSERT_EQ(capture.warnings().size(), 1);
  EXPECT_TRUE(capture.warnings().first().startsWith(QStringLiteral("Kolon listesi alinamadi (stock_items): ")));
  // The next question asks the server again instead of reading a cached empty answer.
  EXPECT_TRUE(adapter.get_table_columns(QStringLiteral("stock_items")).empty());
  EXPECT_EQ(capture.warnings().size(), 2);
}

class DbDeleteProfileTest : public testsupport::DatabaseTest {
 protected:
  // Gives one profile a row in four tables, with ids derived from its own: "p1" yields u-p1, a-p1
  // and t-p1. The account goes in before the transaction that names it.
  void add_profile(const QString& id) {
    db().execute(QStringLiteral("INSERT INTO profiles (id, name) VALUES (%s, %s)"), {id, QStringLiteral("P ") + id});
    db().execute(QStringLiteral("INSERT INTO users (id, profile_id, username) VALUES (%s, %s, 'u')"),
                 {QStringLiteral("u-") + id, id});
    db().execute(QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name) VALUES (%s, %s, 'Kasa')"),
                 {QStringLiteral("a-") + id, id});
    db().execute(QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, amount) "
                                "VALUES (%s, %s, %s, 5)"),
                 {QStringLiteral("t-") + id, id, QStringLiteral("a-") + id});
  }
  // The table name is put into the text because a placeholder can only carry a value; arg()
  // replaces %1 and leaves %s for the driver. COUNT(*) returns a row even when nothing matches, so
  // the result can be dereferenced.
  qint64 rows_of(const QString& table, const QString& profile) {
    return db()
        .fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM `%1` WHERE profile_id = %s").arg(table), {profile})
        ->value(QStringLiteral("n"))
        .toLongLong();
  }
};

TEST_F(DbDeleteProfileTest, RemovesOneProfileWithItsRowsAndKeepsTombstones) {
  add_profile(QStringLiteral("p1"));
  add_profile(QStringLiteral("p2"));
  // This table has a profile_id column too, so a deletion going by that column alone would also
  // take the tombstone.
  db().execute(QStringLiteral("INSERT INTO deleted_profiles (profile_id) VALUES ('p1')"));
  // The result counts profiles, not rows: it is 1 although p1 also loses a user, an account and a
  // transaction.
  EXPECT_EQ(db().delete_profile(QStringLiteral("p1")), 1);
  for (const QString& table : {QStringLiteral("users"), QStringLiteral("financial_accounts"),
                               QStringLiteral("financial_transactions")}) {
    EXPECT_EQ(rows_of(table, QStringLiteral("p1")), 0) << table.toStdString();
    EXPECT_EQ(rows_of(table, QStringLiteral("p2")), 1) << table.toStdString();
  }
  EXPECT_FALSE(db().fetch_one(QStringLiteral("SELECT id FROM profiles WHERE id = 'p1'")));
  EXPECT_EQ(rows_of(QStringLiteral("deleted_profiles"), QStringLiteral("p1")), 1);
  EXPECT_EQ(db().delete_profile(QStringLiteral("nobody")), 0);
}

TEST_F(DbDeleteProfileTest, EmptyIdAndOddTableNamesFailWithNothingDeleted) {
  try {
    db().delete_profile(QString());
    FAIL();
  } catch (const core::RidodaError& error) {
    EXPECT_STREQ(error.what(), "profile_id gerekli");
  }
  add_profile(QStringLiteral("p1"));
  // The hyphen makes the name unusable without backticks, and delete_profile() refuses the whole
  // deletion because of it.
  db().execute(QStringLiteral("CREATE TABLE `profile-notes` (profile_id CHAR(36))"));
  db().execute(QStringLiteral("INSERT INTO `profile-notes` VALUES ('p1')"));
  try {
    db().delete_profile(QStringLiteral("p1"));
    FAIL();
  } catch (const core::RidodaError& error) {
    EXPECT_STREQ(error.what(), "Beklenmeyen tablo adi: profile-notes");
  }
  EXPECT_EQ(rows_of(QStringLiteral("financial_transactions"), QStringLiteral("p1")), 1);
  EXPECT_EQ(rows_of(QStringLiteral("profile-notes"), QStringLiteral("p1")), 1);
  EXPECT_TRUE(db().fetch_one(QStringLiteral("SELECT id FROM profiles WHERE id = 'p1'")));
}

}  // namespace

namespace {

TEST(DbCloudMode, FastStartOnlyWhenTheFourTablesExist) {
  const QString name = testsupport::unique_database_name();
  {
    // An ordinary connect and close leaves a complete schema behind for the steps below.
    core::MySQLAdapter full(testsupport::test_db_config(), name);
    full.connect();
    full.close();
  }
  {
    core::detail::DirectConnection admin(testsupport::admin_connect_options());
    auto cursor = admin.cursor();
    // The setting belongs to this session and ends with the block; with checks on, the server
    // refuses to drop a table that others refer to.
    cursor->execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    cursor->execute(QStringLiteral("DROP TABLE `%1`.stock_items").arg(name));
  }
  QVariantMap settings = testsupport::test_db_config();
  settings.insert(QStringLiteral("_cloud_mode"), true);
  {
    dbtest::LogCapture capture("core.config");
    // With stock_items gone, the full schema run must happen despite cloud mode. It also restores
    // the table, which the next block relies on.
    core::MySQLAdapter three(settings, name);
    three.connect();
    EXPECT_TRUE(three.has_column(QStringLiteral("stock_items"), QStringLiteral("profile_id")));  // the schema ran
    EXPECT_FALSE(capture.infos().join(u'|').contains(QStringLiteral("Bulut semasi")));
    three.close();
  }
  {
    dbtest::LogCapture capture("core.config");
    core::MySQLAdapter four(settings, name);
    four.connect();
    EXPECT_TRUE(capture.infos().contains(QStringLiteral("[DB] Bulut semasi tespit edildi. Hizli baslatma devrede.")));
    four.close();
  }
  // No fixture owns this database, so the test drops it once its adapters are closed.
  testsupport::drop_database(name);
}

}  // namespace
