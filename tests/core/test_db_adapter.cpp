#include "core/db_adapters.h"
#include "core/db_factory.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

namespace {

using core::Cursor;
using core::Decimal;

class DbAdapterTest : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    db().execute(QStringLiteral("CREATE TABLE t_items (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100), "
                                "amount DECIMAL(18,4), weight DOUBLE, made DATE, stamp DATETIME, raw BLOB)"));
  }
  qint64 count_items() {
    const auto row = db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM t_items"));
    return row->value(QStringLiteral("n")).toLongLong();
  }
};

TEST_F(DbAdapterTest, ExecuteInsertReturnsOneAndRowIsVisible) {
  EXPECT_EQ(db().execute(QStringLiteral("INSERT INTO t_items (name) VALUES (%s)"), {QStringLiteral("yüzük")}), 1);
  const auto row = db().fetch_one(QStringLiteral("SELECT name FROM t_items"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value(QStringLiteral("name")).toString(), QStringLiteral("yüzük"));
  EXPECT_EQ(db().execute(QStringLiteral("DELETE FROM t_items WHERE id = %s"), {999}), 0);
  EXPECT_EQ(db().execute_non_query(QStringLiteral("DELETE FROM t_items WHERE id = %s"), {999}), 0);
}

TEST_F(DbAdapterTest, FetchAllEmptyAndFetchOneAbsent) {
  EXPECT_TRUE(db().fetch_all(QStringLiteral("SELECT * FROM t_items")).isEmpty());
  EXPECT_FALSE(db().fetch_one(QStringLiteral("SELECT * FROM t_items")).has_value());
}

}  // namespace
