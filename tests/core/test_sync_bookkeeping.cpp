/*
 * Checks the records a SyncWorker keeps about itself: the device id in sync_state, the pull cursor
 * of each profile, the rows of the outgoing queue and the conflict notices. Running through the
 * tests is one rule on failure: a read that fails raises, because a made-up answer would mislead
 * the caller, while a failed write is logged or worked around and the caller goes on. Failures are
 * brought about in the real test database, by a trigger that refuses inserts or by dropping
 * tables.
 */
#include "core/errors.h"
#include "core/sync/sync_worker.h"

#include "support/test_database.h"
#include "test_db_log_capture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <thread>

namespace {

// A version 4 UUID in small letters without braces: the third group starts with 4, the fourth with
// 8, 9, a or b.
const QRegularExpression kUuid4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

class SyncBookkeepingTest : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // The worker gets a profile id that has no row in profiles; tests that need a real profile add
    // one and pass its id to the calls.
    worker = std::make_unique<core::SyncWorker>(db(), QStringLiteral("p-1"));
  }
  void TearDown() override {
    // The worker was built on db(), so it goes before the base class tears the database down.
    worker.reset();
    DatabaseTest::TearDown();
  }
  // The table name is joined into the text because a placeholder can stand only for a value. COUNT
  // gives a row even for an empty table, so the result can be read without a check.
  qint64 count(const QString& table) {
    return db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)->value(QStringLiteral("n")).toLongLong();
  }
  // Uses the id as the name too and returns it, so a test can add and name the profile in one
  // line.
  QString add_profile(const QString& id) {
    db().execute_non_query(QStringLiteral("INSERT INTO profiles (id, name) VALUES (%s, %s)"), {id, id});
    return id;
  }
  std::unique_ptr<core::SyncWorker> worker;
};

}  // namespace

TEST_F(SyncBookkeepingTest, DeviceIdIsKeptOnceStored) {
  // The schema set-up stored one.
  const QVariantMap first = worker->_get_or_create_sync_state();
  EXPECT_TRUE(kUuid4.match(first.value(QStringLiteral("device_id")).toString()).hasMatch());
  // The whole state is compared, so a second call may change neither the id nor any other entry.
  EXPECT_EQ(worker->_get_or_create_sync_state(), first);
  EXPECT_EQ(count(QStringLiteral("sync_state")), 1);
}

TEST_F(SyncBookkeepingTest, ConcurrentFirstCallsLeaveOneRow) {
  // Takes away the stored row, so that all callers find none and try to create it.
  db().execute_non_query(QStringLiteral("DELETE FROM sync_state"));
  constexpr int kCallers = 8;
  // Holds every thread until the eighth arrives, so that the calls overlap as much as possible.
  // The count has to equal the number of threads, or they would wait for ever.
  std::latch start(kCallers);
  std::mutex mutex;
  QStringList returned;
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&] {
      start.arrive_and_wait();
      const QVariantMap state = worker->_get_or_create_sync_state();
      // Taken after the worker's call, so it protects just the list and does not put the calls in
      // a row.
      const std::lock_guard lock(mutex);
      returned << state.value(QStringLiteral("device_id")).toString();
    });
  }
  // The threads use this function's locals by reference, and the list may be read only once they
  // have all ended.
  for (auto& caller : callers) caller.join();

  ASSERT_EQ(count(QStringLiteral("sync_state")), 1);
  const auto row = db().fetch_one(QStringLiteral("SELECT last_pulled_event_id, device_id FROM sync_state"));
  EXPECT_EQ(row->value(QStringLiteral("last_pulled_event_id")).toLongLong(), 0);
  const QString stored = row->value(QStringLiteral("device_id")).toString();
  EXPECT_TRUE(kUuid4.match(stored).hasMatch()) << stored.toStdString();
  // At least one caller must have been given the id that was stored; the test does not ask it of
  // all eight.
  EXPECT_TRUE(returned.contains(stored));
  EXPECT_EQ(worker->_get_or_create_sync_state().value(QStringLiteral("device_id")), stored);
}

TEST_F(SyncBookkeepingTest, FailedCreationGivesAnUnsavedIdAndAFailedReadRaises) {
  db().execute_non_query(QStringLiteral("DELETE FROM sync_state"));
  // Inserts fail while reads still work, which separates a failed creation from a failed read.
  db().execute_non_query(QStringLiteral("CREATE TRIGGER refuse_sync_state BEFORE INSERT ON sync_state FOR EACH ROW "
                                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
  const QString once = worker->_get_or_create_sync_state().value(QStringLiteral("device_id")).toString();
  const QString twice = worker->_get_or_create_sync_state().value(QStringLiteral("device_id")).toString();
  EXPECT_TRUE(kUuid4.match(once).hasMatch());
  // An id that could not be saved is not remembered either: the next call makes another one.
  EXPECT_NE(once, twice);
  EXPECT_EQ(count(QStringLiteral("sync_state")), 0);

  db().execute_non_query(QStringLiteral("DROP TABLE sync_state"));
  // Now the read itself fails. A new id here would hide that the device may already have one.
  EXPECT_THROW(worker->_get_or_create_sync_state(), core::DatabaseError);
}

TEST_F(SyncBookkeepingTest, PullCursorRules) {
  const QString pid = add_profile(QStringLiteral("11111111-1111-4111-8111-111111111111"));
  dbtest::LogCapture log("core.config");
  EXPECT_EQ(worker->_get_profile_last_pulled_event_id(pid), 0);  // no row yet
  EXPECT_EQ(worker->_get_profile_last_pulled_event_id(QStringLiteral("   ")), 0);

  // Zero, negative, null and empty cursors mean there is nothing to record, so no row appears.
  for (const QVariant& nothing : {QVariant(0), QVariant(-1), QVariant(), QVariant(QString())})
    worker->_set_profile_last_pulled_event_id(pid, nothing);
  // A good cursor with a blank profile id is dropped as well.
  worker->_set_profile_last_pulled_event_id(QStringLiteral("  "), 50);
  EXPECT_EQ(count(QStringLiteral("sync_profile_state")), 0);

  // The id is trimmed on writing, and with the tab below on reading, so every spelling meets the
  // same row.
  worker->_set_profile_last_pulled_event_id(QStringLiteral(" ") + pid + QStringLiteral(" "), 800);
  EXPECT_EQ(worker->_get_profile_last_pulled_event_id(pid), 800);
  worker->_set_profile_last_pulled_event_id(pid, 500);  // replaced, not kept at its maximum
  EXPECT_EQ(worker->_get_profile_last_pulled_event_id(QStringLiteral("\t") + pid), 500);
  EXPECT_EQ(count(QStringLiteral("sync_profile_state")), 1);
  // Refused input is not an error and leaves nothing in the log.
  EXPECT_TRUE(log.errors().isEmpty());
}

TEST_F(SyncBookkeepingTest, FailedCursorReadRaisesAndFailedWritesAreLogged) {
  const QString pid = add_profile(QStringLiteral("22222222-2222-4222-8222-222222222222"));
  // A cursor of 40 is stored first, so there was a real position that a failed read must not turn
  // into 0.
  worker->_set_profile_last_pulled_event_id(pid, 40);
  db().execute_non_query(QStringLiteral("DROP TABLE sync_profile_state"));
  db().execute_non_query(QStringLiteral("DROP TABLE local_sync_queue"));
  db().execute_non_query(QStringLiteral("DROP TABLE conflict_logs"));

  // Reading 0 here would apply every event of the profile again.
  EXPECT_THROW(worker->_get_profile_last_pulled_event_id(pid), core::DatabaseError);

  dbtest::LogCapture log("core.config");
  // The cursor may come as text; the message below shows it as 41. None of these three calls may
  // throw, although their tables are gone.
  worker->_set_profile_last_pulled_event_id(pid, QStringLiteral("41"));
  worker->_delete_queue_row(5);
  worker->_insert_conflict_log(QStringLiteral("x"));
  const QStringList errors = log.errors();
  // Fatal, because the entries are then read by index, in the order of the calls.
  ASSERT_EQ(errors.size(), 3) << errors.join(QLatin1Char('\n')).toStdString();
  // Compared by its beginning only, since the database's own error text follows.
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Could not update sync_profile_state (") + pid +
                                   QStringLiteral(", 41): ")));
  EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Could not delete local_sync_queue row (5): ")));
  EXPECT_TRUE(errors[2].startsWith(QStringLiteral("Could not insert conflict log: ")));
}

TEST_F(SyncBookkeepingTest, QueueRowsAndConflictNotices) {
  db().execute_non_query(QStringLiteral("INSERT INTO local_sync_queue (transaction_uuid, table_name, action_type, "
                                        "record_id, payload_json) VALUES ('t', 'persons', 'ADD', 'r', '{}')"));
  // The database assigns the queue id, so it is read back and not assumed.
  const qint64 id = db().fetch_one(QStringLiteral("SELECT id FROM local_sync_queue"))->value(QStringLiteral("id")).toLongLong();
  dbtest::LogCapture log("core.config");
  worker->_delete_queue_row(id + 1000);  // gone already: nothing changes, nothing is logged
  EXPECT_EQ(count(QStringLiteral("local_sync_queue")), 1);
  worker->_delete_queue_row(id);
  EXPECT_EQ(count(QStringLiteral("local_sync_queue")), 0);

  // Turkish letters and a line break, to see that the notice comes back unchanged from the
  // database.
  const QString message = QStringLiteral("DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!\n"
                                         "Yerel geri alma hatası: şğüöçı kaydı bulunamadı");
  worker->_insert_conflict_log(message);
  const auto row = db().fetch_one(QStringLiteral("SELECT message, is_read, created_at FROM conflict_logs"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value(QStringLiteral("message")).toString(), message);
  // A new notice starts as unread and carries its time of creation, though the caller gives only
  // the message.
  EXPECT_EQ(row->value(QStringLiteral("is_read")).toLongLong(), 0);
  EXPECT_FALSE(row->value(QStringLiteral("created_at")).isNull());
  EXPECT_TRUE(log.errors().isEmpty());
}
