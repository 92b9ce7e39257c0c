// The tables a commit names reach the commit notifier once, after the commit, from whichever
// thread committed; a rollback names nothing.

#include "core/database/commit_notifier.h"
#include "core/records/change_capture.h"
#include "core/records/sync_support.h"
#include "support/test_database.h"
#include "test_manager_helpers.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using core::db::queue_row_sync_event;

// Every test starts with one stored profile, whose id the rows and sync events below carry as
// profile_id. The base SetUp runs first because add_profile already writes through db().
class CommitNotifierDb : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    managertest::add_profile(db(), profile, "Merkez");
  }
  const QString profile = QStringLiteral("11111111-1111-4111-8111-111111111111");
};

// Sets as the GUI thread receives them, queued.
struct Received {
  // One entry per signal in order of arrival, so two commits show up as two lists and an empty
  // outer list means that no signal came.
  QList<QStringList> sets;
  // Sticky: one delivery on a thread other than the GUI thread keeps it true for the rest of the
  // case.
  bool off_thread = false;
};

// The row and its event go through the same cursor, so both belong to the caller's transaction and
// a rollback takes both away.
void add_depot(core::BaseDBAdapter& db, core::Cursor& cur, const QString& profile, const QString& id) {
  cur.execute("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, %s)", {id, profile, id});
  queue_row_sync_event(db, "depots", profile, "ADD", id, std::nullopt, std::nullopt, &cur);
}

TEST_F(CommitNotifierDb, ACommitNamesItsTablesOnceAndARollbackNothingOnAnyThread) {
  using Write = std::function<void(core::BaseDBAdapter&, const QString&)>;
  struct Case {
    const char* name;
    Write write;
    // The expected signals: the outer list has one entry per commit that is told, the inner one
    // the table names in order.
    QList<QStringList> told;
  };
  const std::vector<Case> cases{
      {"two tables, first mention first",
       [](core::BaseDBAdapter& db, const QString& p) {
         // The scope mentions depots, stock_items and depots again; the second depots is dropped
         // and the order of first mention stays, which gives one set of two names.
         db.transaction_scope([&](core::Cursor& cur) {
           add_depot(db, cur, p, "a");
           queue_row_sync_event(db, "stock_items", p, "UPDATE", "s1", std::nullopt, std::nullopt, &cur);
           add_depot(db, cur, p, "b");
         });
       },
       {{"depots", "stock_items"}}},
      {"rolled back",
       [](core::BaseDBAdapter& db, const QString& p) {
         try {
           db.transaction_scope([&](core::Cursor& cur) {
             add_depot(db, cur, p, "c");
             // Thrown after the event is queued, so the notifier has to forget a table that it
             // could already have noted.
             throw core::DatabaseError(std::string("injected"));
           });
         } catch (const core::DatabaseError&) {
         }
       },
       {}},
      {"a write without an event",
       [](core::BaseDBAdapter& db, const QString& p) {
         db.transaction_scope([&](core::Cursor& cur) {
           cur.execute("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, 'd')", {"d", p});
         });
       },
       {}},
      {"an event that is a transaction of its own",
       [](core::BaseDBAdapter& db, const QString& p) {
         // No cursor is passed here, so the event commits by itself and is told without a
         // surrounding scope.
         queue_row_sync_event(db, "repair_records", p, "DELETE", "r1", std::nullopt, std::nullopt);
       },
       {{"repair_records"}}},
      {"two transactions",
       [](core::BaseDBAdapter& db, const QString& p) {
         db.transaction_scope([&](core::Cursor& cur) { add_depot(db, cur, p, "e"); });
         db.transaction_scope([&](core::Cursor& cur) {
           queue_row_sync_event(db, "persons", p, "ADD", "x", std::nullopt, std::nullopt, &cur);
         });
       },
       {{"depots"}, {"persons"}}},
      {"replayed",
       [](core::BaseDBAdapter& db, const QString& p) {
         // This has to be a named local: it must still be alive when the scope below queues its
         // event and commits.
         core::db::sync_replay_mode replay;
         db.transaction_scope([&](core::Cursor& cur) { add_depot(db, cur, p, "f"); });
       },
       {}},
  };

  for (const bool on_worker : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (on_worker ? " (worker)" : " (GUI thread)"));
      // The second round inserts the same ids again, so the rows of the first must be gone.
      db().execute_non_query("DELETE FROM depots");
      Received received;
      QObject receiver;
      // The receiver lives on the GUI thread, so a queued call runs there even if a worker emits.
      // It is declared after the struct it fills and is therefore destroyed first, which ends the
      // connection before that struct goes away.
      QObject::connect(&core::CommitNotifier::instance(), &core::CommitNotifier::committed, &receiver,
                       [&received](quint64, const QStringList& tables) {
                         received.sets << tables;
                         received.off_thread = received.off_thread || QThread::currentThread() != qApp->thread();
                       },
                       Qt::QueuedConnection);
      // The notifier is shared by all cases and its sequence keeps growing, so only the difference
      // is compared: 2 for two transactions, 0 for a rollback.
      const quint64 before = core::CommitNotifier::instance().last_sequence();
      if (on_worker) {
        std::thread worker([&] { c.write(db(), profile); });
        worker.join();
      } else {
        c.write(db(), profile);
      }
      // Nothing reaches a queued receiver before its thread's event loop turns.
      EXPECT_TRUE(received.sets.isEmpty());
      QCoreApplication::processEvents();
      EXPECT_EQ(received.sets, c.told);
      EXPECT_FALSE(received.off_thread);
      EXPECT_EQ(core::CommitNotifier::instance().last_sequence() - before, quint64(c.told.size()));
    }
  }
}

}  // namespace
