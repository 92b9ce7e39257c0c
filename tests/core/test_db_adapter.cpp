/*
 * Exercises the database adapter against a live server: single statements, transaction and posting
 * scopes, the connection pool, session state, and the conversion of values in both directions. The
 * fixture creates one table, and most tests write to it in some scope and then count its rows. The
 * count runs on a connection of its own, so it sees just what was committed, and that is how kept
 * work is told from discarded work. Where a test needs a second party, it uses an admin session
 * outside the pool, other threads, or a nested call that takes another connection.
 */
#include "core/database/db_adapters.h"
#include "core/database/db_factory.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "support/test_database.h"

#include <QDateTime>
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
    // The columns cover the kinds of value that the conversion test sends. Apart from the id they
    // may all be null, so the other tests can insert a name alone.
    db().execute(QStringLiteral("CREATE TABLE t_items (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100), "
                                "amount DECIMAL(18,4), weight DOUBLE, made DATE, stamp DATETIME, raw BLOB)"));
  }
  // COUNT(*) returns a row even for an empty table, so the result is used without a check. Called
  // inside an open scope, it does not see that scope's uncommitted rows.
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
  // The return value is the number of rows affected; a DELETE that finds nothing gives 0 and is no
  // error.
  EXPECT_EQ(db().execute(QStringLiteral("DELETE FROM t_items WHERE id = %s"), {999}), 0);
  EXPECT_EQ(db().execute_non_query(QStringLiteral("DELETE FROM t_items WHERE id = %s"), {999}), 0);
}

TEST_F(DbAdapterTest, FetchAllEmptyAndFetchOneAbsent) {
  EXPECT_TRUE(db().fetch_all(QStringLiteral("SELECT * FROM t_items")).isEmpty());
  EXPECT_FALSE(db().fetch_one(QStringLiteral("SELECT * FROM t_items")).has_value());
}

}  // namespace

namespace {

// A type outside the adapter's own errors: catching it by this type shows that a scope rolls back
// on any exception and passes it on unwrapped.
struct BlockFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TEST_F(DbAdapterTest, FailingScopeWritesNothingAndPassesTheSameError) {
  try {
    db().transaction_scope([](Cursor& cursor) {
      cursor.execute(QStringLiteral("INSERT INTO t_items (name) VALUES (%s)"), {QStringLiteral("a")});
      // Thrown after the insert, so that there is something to roll back.
      throw BlockFailure("boom");
    });
    FAIL() << "no error";
  } catch (const BlockFailure& error) {
    EXPECT_STREQ(error.what(), "boom");
  }
  EXPECT_EQ(count_items(), 0);
  // A statement error rolls back the statements before it.
  EXPECT_THROW(db().transaction_scope([](Cursor& cursor) {
    cursor.execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('b')"));
    cursor.execute(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
  }),
               core::DatabaseError);
  EXPECT_EQ(count_items(), 0);
}

// A posting's scope begins again, from a new transaction, only for a deadlock or a lock wait that
// ran out, a bounded number of times, and never after a scope of its own committed meanwhile.
TEST_F(DbAdapterTest, PostingScopeBeginsAgainOnlyForALockConflictAndWritesOnce) {
  struct Case {
    const char* name;
    unsigned int server_errno;
    // Compared with the run counter: with 2, the first and second runs throw and the third goes
    // through.
    int failures;  // attempts that fail before one would go through
    bool commits_aside;
    // How often the block is expected to run in total, the failing attempts included.
    int runs;
    bool posted;
  };
  const int attempts = core::BaseDBAdapter::kPostingAttempts;
  // The first case needs a bound of at least 3 attempts. One failure fewer than the bound leaves
  // just the last permitted try to succeed, and 100 stands for a conflict that does not clear, so
  // the last error must come out. The other two cases must stop after one run.
  const Case cases[] = {
      {"deadlock twice", 1213, 2, false, 3, true},
      {"lock wait until the last try", 1205, attempts - 1, false, attempts, true},
      {"deadlock on every try", 1213, 100, false, attempts, false},
      {"a refusal of another kind", 1062, 1, false, 1, false},
      {"deadlock after a scope of its own committed", 1213, 1, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db().execute(QStringLiteral("DELETE FROM t_items"));
    int runs = 0;
    try {
      // The block runs once per attempt. Variables it captures, such as the run counter, are not
      // rolled back between attempts; only its database work is.
      const qint64 rows = db().posting_scope([&](Cursor& cursor) -> qint64 {
        ++runs;
        cursor.execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('sale')"));
        // This runs on another connection and commits at once. A repeated block would write the
        // row a second time, which is why the scope must not begin again after it.
        if (c.commits_aside) db().execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('aside')"));
        // The error is made by hand, so the decision to begin again rests on its server number. It
        // comes after the insert, so every failed attempt leaves a row that must be undone.
        if (runs <= c.failures) throw core::DatabaseError(QStringLiteral("refused"), c.server_errno);
        cursor.execute(QStringLiteral("SELECT COUNT(*) AS n FROM t_items WHERE name = 'sale'"));
        return cursor.fetchone()->value(QStringLiteral("n")).toLongLong();
      });
      EXPECT_TRUE(c.posted);
      // Counted inside the last attempt: after two failures that were not rolled back the count
      // would be 3.
      EXPECT_EQ(rows, 1);
    } catch (const core::DatabaseError& error) {
      EXPECT_FALSE(c.posted) << error.what();
      EXPECT_EQ(error.server_errno(), c.server_errno);
    }
    EXPECT_EQ(runs, c.runs);
    // Counts the sales alone, because the row committed aside stays even when the posting fails.
    const auto sales = db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM t_items WHERE name = 'sale'"));
    EXPECT_EQ(sales->value(QStringLiteral("n")).toLongLong(), c.posted ? 1 : 0);
  }
}

TEST_F(DbAdapterTest, ScopeThatCatchesItsOwnErrorCommitsAndReturnsItsValue) {
  const qint64 id = db().transaction_scope([](Cursor& cursor) -> qint64 {
    cursor.execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('kept')"));
    try {
      // The failed statement does not end the transaction, and since the error is caught within
      // the block the scope sees a normal return and commits the first insert.
      cursor.execute(QStringLiteral("SELECT * FROM no_such_table"));
    } catch (const core::DatabaseError&) {
    }
    // LAST_INSERT_ID() belongs to the connection, so it has to be asked through the cursor that
    // made the insert.
    cursor.execute(QStringLiteral("SELECT LAST_INSERT_ID() AS id"));
    return cursor.fetchone()->value(QStringLiteral("id")).toLongLong();
  });
  EXPECT_GT(id, 0);
  EXPECT_EQ(count_items(), 1);
}

TEST_F(DbAdapterTest, CommitFailureReachesTheCallerAndNothingIsWritten) {
  try {
    db().transaction_scope([](Cursor& cursor) {
      cursor.execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('lost')"));
      // Asked through the scope's own cursor, so that the KILL hits the very session that holds
      // the uncommitted insert. The block then ends normally and the loss first shows at the
      // commit.
      cursor.execute(QStringLiteral("SELECT CONNECTION_ID() AS id"));
      const qint64 id = cursor.fetchone()->value(QStringLiteral("id")).toLongLong();
      // A second session kills this one after the block's last statement.
      testsupport::run_admin_statement(QStringLiteral("KILL %1").arg(id));
    });
    FAIL() << "commit on a killed connection succeeded";
  } catch (const core::DatabaseError& error) {
    EXPECT_NE(error.server_errno(), 0u) << error.what();
  }
  EXPECT_EQ(count_items(), 0);
  // The pool brings the killed connection back for the next user.
  EXPECT_EQ(db().execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('next')")), 1);
  EXPECT_EQ(count_items(), 1);
}

TEST_F(DbAdapterTest, TenScopesOnTenThreadsAndTheEleventhFailsAtOnce) {
  // Eleven parties are the ten workers and this thread. The first barrier opens when all ten
  // scopes hold a connection; the second keeps them held until the refused calls below have
  // returned.
  std::barrier opened(11);
  std::barrier release(11);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 10; ++i) {
    // The index is captured by value, because the loop changes it while the threads run.
    threads.emplace_back([&, i] {
      try {
        db().transaction_scope([&](Cursor& cursor) {
          cursor.execute(QStringLiteral("INSERT INTO t_items (name) VALUES (%s)"), {QString::number(i)});
          opened.arrive_and_wait();
          release.arrive_and_wait();
        });
      } catch (...) {
        // An exception that left the thread function would end the whole process, so it is counted
        // here and checked after the join.
        ++failures;
      }
    });
  }
  opened.arrive_and_wait();
  // Every connection is held until after both calls: they can only come back by not waiting for one.
  EXPECT_THROW(db().transaction_scope([](Cursor&) {}), core::PoolExhaustedError);
  // A plain read needs a connection from the pool too, so it is refused in the same way as a
  // scope.
  EXPECT_THROW(db().fetch_all(QStringLiteral("SELECT 1")), core::PoolExhaustedError);
  release.arrive_and_wait();
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(count_items(), 10);
}

TEST_F(DbAdapterTest, UncommittedWorkOfCursorAndConnectionScopesIsDiscarded) {
  // Unlike execute() and transaction_scope(), these two scopes do not commit by themselves: what
  // the block leaves uncommitted is gone once the connection is given back.
  db().get_cursor([](Cursor& cursor) { cursor.execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('c')")); });
  db().get_connection([](core::Connection& connection) {
    auto cursor = connection.cursor();
    cursor->execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('d')"));
  });
  // A session variable left behind is gone for the next user too.
  db().with_cursor([](Cursor& cursor) { cursor.execute(QStringLiteral("SET @left_over = 5")); });
  EXPECT_EQ(count_items(), 0);
  EXPECT_EQ(db().fetch_one(QStringLiteral("SELECT @left_over AS v"))->value(QStringLiteral("v")), QVariant());
  // Autocommit has to be off again after a reset; otherwise the inserts above would be stored the
  // moment they ran.
  EXPECT_EQ(db().fetch_one(QStringLiteral("SELECT @@autocommit AS a"))->value(QStringLiteral("a")).toLongLong(), 0);
  // The session options come back after every reset.
  const auto session = db().fetch_one(
      QStringLiteral("SELECT @@character_set_client AS c, @@character_set_results AS r, %s AS echo"),
      {QStringLiteral("İşçi 💍")});
  EXPECT_EQ(session->value(QStringLiteral("c")).toString(), QStringLiteral("utf8mb4"));
  EXPECT_EQ(session->value(QStringLiteral("r")).toString(), QStringLiteral("utf8mb4"));
  // The ring emoji takes four bytes in UTF-8, so it survives the round trip only if the whole
  // session uses utf8mb4.
  EXPECT_EQ(session->value(QStringLiteral("echo")).toString(), QStringLiteral("İşçi 💍"));
  // A caller that commits on the connection keeps its row.
  db().get_connection([](core::Connection& connection) {
    connection.cursor()->execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('e')"));
    connection.commit();
  });
  EXPECT_EQ(count_items(), 1);
}

TEST_F(DbAdapterTest, ReadsSeeRowsOtherSessionsCommittedMeanwhile) {
  // With autocommit off even a SELECT opens a transaction. If that were left open on a pooled
  // connection, its snapshot could keep answering 0 after another session has committed.
  EXPECT_EQ(count_items(), 0);
  testsupport::run_admin_statement(QStringLiteral("INSERT INTO `%1`.t_items (name) VALUES ('x')").arg(database_name()));
  EXPECT_EQ(count_items(), 1);
  testsupport::run_admin_statement(QStringLiteral("INSERT INTO `%1`.t_items (name) VALUES ('y')").arg(database_name()));
  EXPECT_EQ(db().fetch_all(QStringLiteral("SELECT name FROM t_items ORDER BY id")).size(), 2);
}

TEST_F(DbAdapterTest, DecimalsAndOtherKindsComeBackExactly) {
  // The name column holds the same text as the amount, so each row carries its own expected
  // result. The first value fills all 18 digits of DECIMAL(18,4), more than a double can hold
  // exactly; the others check that sign and trailing zeros stay.
  const QStringList amounts = {QStringLiteral("12345678901234.5678"), QStringLiteral("0.0001"),
                               QStringLiteral("-0.5000"), QStringLiteral("0.0000")};
  for (const QString& text : amounts)
    db().execute(QStringLiteral("INSERT INTO t_items (name, amount) VALUES (%s, %s)"),
                 {text, QVariant::fromValue(Decimal::from_string(text))});
  for (const core::Row& row : db().fetch_all(QStringLiteral("SELECT name, amount FROM t_items"))) {
    const QVariant amount = row.value(QStringLiteral("amount"));
    ASSERT_EQ(amount.typeId(), qMetaTypeId<Decimal>());
    EXPECT_EQ(amount.value<Decimal>().to_string(), row.value(QStringLiteral("name")).toString());
  }
  // As doubles the three parameters would add up to 0.30000000000000004; the sum equals 0.3 only
  // if they reach the server as decimals.
  const auto sum = db().fetch_one(QStringLiteral("SELECT SUM(%s + %s + %s) AS s"),
                                  {QVariant::fromValue(Decimal::from_string(QStringLiteral("0.1"))),
                                   QVariant::fromValue(Decimal::from_string(QStringLiteral("0.1"))),
                                   QVariant::fromValue(Decimal::from_string(QStringLiteral("0.1")))});
  EXPECT_EQ(sum->value(QStringLiteral("s")).value<Decimal>(), Decimal::from_string(QStringLiteral("0.3")));

  const QDate date(2026, 2, 28);
  const QDateTime stamp(date, QTime(23, 59, 58));
  db().execute(QStringLiteral("INSERT INTO t_items (name, weight, made, stamp, raw) VALUES (%s, %s, %s, %s, %s)"),
               {QVariant(), 0.1, date, stamp, QByteArray("\x00\x01\xfe", 3)});
  // The decimal rows above have no date, so this condition picks the row just inserted.
  const auto row = db().fetch_one(QStringLiteral("SELECT * FROM t_items WHERE made IS NOT NULL"));
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->value(QStringLiteral("name")).isNull());
  EXPECT_TRUE(row->value(QStringLiteral("amount")).isNull());
  EXPECT_EQ(row->value(QStringLiteral("weight")).toDouble(), 0.1);
  EXPECT_EQ(row->value(QStringLiteral("made")).toDate(), date);
  EXPECT_EQ(row->value(QStringLiteral("stamp")).toDateTime(), stamp);
  // The length is given because the data begins with a zero byte, at which a plain C string would
  // end.
  EXPECT_EQ(row->value(QStringLiteral("raw")).toByteArray(), QByteArray("\x00\x01\xfe", 3));
  // An INT column comes back as a 64-bit integer.
  EXPECT_EQ(row->value(QStringLiteral("id")).typeId(), QMetaType::LongLong);
}

// The count is of rows matched, not of rows changed, which the server would report as 0 by
// default. A caller can therefore read 0 as "no such row".
TEST_F(DbAdapterTest, UpdateThatChangesNothingStillCountsItsRow) {
  db().execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('same')"));
  EXPECT_EQ(db().execute(QStringLiteral("UPDATE t_items SET name = 'same' WHERE name = 'same'")), 1);
}

TEST_F(DbAdapterTest, FetchOneTakesTheFirstRowAndCursorsGiveLabelsOrPositions) {
  for (int i = 0; i < 3; ++i) db().execute(QStringLiteral("INSERT INTO t_items (name) VALUES (%s)"), {QString::number(i)});
  const auto first = db().fetch_one(QStringLiteral("SELECT name AS label, id FROM t_items ORDER BY id"));
  EXPECT_EQ(first->value(QStringLiteral("label")).toString(), QStringLiteral("0"));
  EXPECT_EQ(db().fetch_all(QStringLiteral("SELECT id FROM t_items")).size(), 3);
  db().with_cursor(
      [](Cursor& cursor) {
        cursor.execute(QStringLiteral("SELECT name, id FROM t_items ORDER BY id"));
        EXPECT_EQ(cursor.column_names(), QStringList({QStringLiteral("name"), QStringLiteral("id")}));
        EXPECT_EQ(cursor.rowcount(), 3);
        // With false as the second argument of with_cursor, rows are keyed by column position, so
        // "0" is the first column; its value here is also "0", the name of the first row.
        EXPECT_EQ(cursor.fetchone()->value(QStringLiteral("0")).toString(), QStringLiteral("0"));
        // One of the three rows has been fetched, so two remain, and after them fetchone() gives
        // an empty optional.
        EXPECT_EQ(cursor.fetchall().size(), 2);
        EXPECT_FALSE(cursor.fetchone());
      },
      false);
}

TEST_F(DbAdapterTest, ScopeInsideAScopeIsItsOwnTransaction) {
  db().transaction_scope([&](Cursor& cursor) {
    cursor.execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('outer')"));
    EXPECT_EQ(count_items(), 0);  // the outer write is not visible to another connection yet
    // Committed at once on a second connection, so a later failure of the outer scope would not
    // take this row back.
    db().execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('inner')"));
  });
  EXPECT_EQ(count_items(), 2);
}

TEST_F(DbAdapterTest, ClosedAdapterConnectsAgainOnNextUse) {
  db().close();
  EXPECT_FALSE(db().is_connected());
  EXPECT_FALSE(db().has_pool());
  // No explicit connect is needed: the first statement after close() builds a new pool.
  EXPECT_EQ(db().execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('again')")), 1);
  EXPECT_TRUE(db().is_connected());
}

TEST_F(DbAdapterTest, ConnectionTakenBeforeCloseStaysUsable) {
  db().get_connection([&](core::Connection& connection) {
    // Closing drops the pool but does not cut a connection that is in use, so the insert and
    // commit below still go through; the count afterwards needs a new connection.
    db().close();
    auto cursor = connection.cursor();
    cursor->execute(QStringLiteral("INSERT INTO t_items (name) VALUES ('late')"));
    connection.commit();
  });
  EXPECT_EQ(count_items(), 1);
}

TEST_F(DbAdapterTest, DatabaseIsCreatedWithUnicodeCollation) {
  const auto row = db().fetch_one(
      QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME AS cs, DEFAULT_COLLATION_NAME AS co "
                     "FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = %s"),
      {database_name()});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value(QStringLiteral("cs")).toString(), QStringLiteral("utf8mb4"));
  // A table created without a collation of its own inherits this one, and it decides how text is
  // compared and sorted.
  EXPECT_EQ(row->value(QStringLiteral("co")).toString(), QStringLiteral("utf8mb4_unicode_ci"));
}

TEST_F(DbAdapterTest, LocalInfileIsRefused) {
  // LOCAL makes the client read a file from its own disk and send it to the server. The adapter
  // must refuse that, with an error and without a single row stored.
  EXPECT_THROW(db().execute(QStringLiteral("LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE t_items (name)")),
               core::DatabaseError);
  EXPECT_EQ(count_items(), 0);
}

}  // namespace
