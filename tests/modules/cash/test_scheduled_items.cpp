// The scheduled items without a window: due dates, the table's order, the due selection, the
// postponement arithmetic, and the completion under its row locks on the real server.

#include "modules/cash/scheduled_items.h"

#include "core/database/db_connector.h"
#include "core/errors.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "core/records/data_manager.h"
#include "core/records/records_money.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/financial_transaction_manager.h"
#include "support/test_database.h"
#include "tests/core/test_manager_helpers.h"

#include <QDate>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

using cash::scheduled::Postponement;
using core::db::ScheduledTransaction;
namespace scheduled = cash::scheduled;

// Status, due date and description are the only fields the tests vary. The description is the
// label by which a test recognises an item in a result; the rest is the same for all, so it can't
// account for a difference.
ScheduledTransaction item(const QString& status, const QString& due, const QString& description = QString()) {
  return ScheduledTransaction{.due_date = due,
                              .transaction_type = QStringLiteral("Income"),
                              .amount = 10,
                              .currency = QStringLiteral("TRY"),
                              .description = description,
                              .target = QStringLiteral("t"),
                              .status = status};
}

// Day and month may have one digit, so "1.2.2026" is 1 February, but the year needs exactly four.
// Nothing is trimmed, and the day has to exist: 29.02 is read in 2024 and refused in 2025. Year
// 0000 is refused, while 31.12.9999 is still a date.
TEST(ScheduledItems, DueDatesReadOnlyInTheirOneForm) {
  struct Case {
    const char* text;
    std::optional<QDate> date;
  } const cases[] = {
      {"15.12.2025", QDate(2025, 12, 15)}, {"1.2.2026", QDate(2026, 2, 1)},  {"29.02.2024", QDate(2024, 2, 29)},
      {"29.02.2025", std::nullopt},        {"", std::nullopt},               {" 15.12.2025", std::nullopt},
      {"15.12.2025 ", std::nullopt},       {"2025-12-15", std::nullopt},     {"15.12.25", std::nullopt},
      {"15.12.20255", std::nullopt},       {"123.12.2025", std::nullopt},    {"15.13.2025", std::nullopt},
      {"01.01.0000", std::nullopt},        {"31.12.9999", QDate(9999, 12, 31)}};
  for (const Case& c : cases) EXPECT_EQ(scheduled::parse_due_date(QString::fromUtf8(c.text)), c.date) << c.text;
}

// Completed comes before Pending, and in each group an item without a readable date leads: f
// before c, d before the rest. b and e share 15.12.2025 and keep their input order. a comes last
// with 03.01.2026, although as text it would sort before "15.12.2025", so dates are compared as
// dates.
TEST(ScheduledItems, TableOrderIsStatusThenDateWithUnreadableFirstAndStable) {
  const std::vector<ScheduledTransaction> items{
      item("Pending", "03.01.2026", "a"), item("Pending", "15.12.2025", "b"), item("Completed", "01.01.2026", "c"),
      item("Pending", "", "d"),           item("Pending", "15.12.2025", "e"), item("Completed", "", "f")};
  QStringList order;
  // The result holds positions into items, not items, so the list must not be reordered or
  // shortened while they are in use.
  for (std::size_t i : scheduled::display_order(items)) order << items[i].description;
  EXPECT_EQ(order, QStringList({"f", "c", "d", "b", "e", "a"}));
}

// Today itself counts as due, tomorrow does not. A date that can't be read, whether empty or
// "1.3.2026x", leaves the item out instead of making it due.
TEST(ScheduledItems, DueAreThoseOnOrBeforeTodayWithReadableDates) {
  const QDate today(2026, 3, 1);
  const std::vector<ScheduledTransaction> items{
      item("Pending", "02.03.2026", "tomorrow"), item("Pending", "01.03.2026", "today"),
      item("Pending", "", "undated"),           item("Pending", "28.02.2026", "yesterday"),
      item("Pending", "1.3.2026x", "broken"),   item("Pending", "01.01.1990", "long ago")};
  QStringList due;
  for (std::size_t i : scheduled::due_positions(items, today)) due << items[i].description;
  // This is the input order, not the date order, which would put "long ago" first.
  EXPECT_EQ(due, QStringList({"today", "yesterday", "long ago"}));
}

// Text made of plain ASCII digits is a number of days; anything else, a sign, a space or a
// cancelled prompt (nullopt), leaves the item Unchanged. Digits that lead nowhere are Refused:
// 2147483648 is one past a 32-bit int, and 2147483647 fits but runs past 31.12.9999. Zero still
// counts as Moved, to the same date, and "007" moves 15.03 by seven days to 22.03.
TEST(ScheduledItems, PostponementArithmetic) {
  using O = Postponement::Outcome;
  struct Case {
    const char* due;
    std::optional<QString> typed;
    O outcome;
    const char* moved;
  } const cases[] = {
      {"15.03.2026", "10", O::Moved, "25.03.2026"},
      {"15.03.2026", "0", O::Moved, "15.03.2026"},
      {"25.01.2026", "10", O::Moved, "04.02.2026"},
      {"28.02.2024", "1", O::Moved, "29.02.2024"},
      {"28.02.2025", "1", O::Moved, "01.03.2025"},
      {"31.12.2025", "1", O::Moved, "01.01.2026"},
      {"15.03.2026", "007", O::Moved, "22.03.2026"},
      {"15.03.2026", " 1", O::Unchanged, ""},
      {"15.03.2026", "1 ", O::Unchanged, ""},
      {"15.03.2026", "-1", O::Unchanged, ""},
      {"15.03.2026", "+1", O::Unchanged, ""},
      {"15.03.2026", "a", O::Unchanged, ""},
      {"15.03.2026", "1.5", O::Unchanged, ""},
      {"15.03.2026", QString::fromUtf8("\xd9\xa3"), O::Unchanged, ""},  // an Arabic-Indic three
      {"15.03.2026", "", O::Unchanged, ""},
      {"15.03.2026", std::nullopt, O::Unchanged, ""},
      {"15.03.2026", "2147483648", O::Refused, ""},
      {"15.03.2026", "99999999999999999999", O::Refused, ""},
      {"15.03.2026", "2147483647", O::Refused, ""},
      {"30.12.9999", "1", O::Moved, "31.12.9999"},
      {"31.12.9999", "1", O::Refused, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((QString::fromUtf8(c.due) + " + " + c.typed.value_or("<cancel>")).toStdString());
    const Postponement p = scheduled::postpone(QString::fromUtf8(c.due), c.typed);
    EXPECT_EQ(p.outcome, c.outcome);
    // The new date is filled in only for Moved. For the other two outcomes it is empty, so a
    // caller has to look at the outcome before storing it.
    EXPECT_EQ(p.due_date, QString::fromUtf8(c.moved));
  }
}

// ---- the completion on the real server ----

class ScheduledCompletion : public testsupport::DatabaseTest {
 protected:
  // The base class goes first because db() is used from the next line on. Both managers are built
  // on dm, and dm is opened by the profile's name, which therefore has to match the row added just
  // before.
  void SetUp() override {
    DatabaseTest::SetUp();
    profile_id = managertest::add_profile(db(), core::new_uuid(), QStringLiteral("Merkez"));
    other_profile_id = managertest::add_profile(db(), core::new_uuid(), QStringLiteral("Şube"));
    dm = std::make_unique<core::db::DataManager>(db(), QStringLiteral("Merkez"));
    scheduled_manager = std::make_unique<cash::ScheduledTransactionManager>(*dm);
    account_id = add_account(profile_id, QStringLiteral("Ana Kasa"));
    // The manager learns its account from the id at the end of this name. Its postings are read
    // back from financial_transactions, where account_id tells the accounts apart.
    account_manager =
        std::make_unique<cash::FinancialTransactionManager>(*dm, QStringLiteral("cash_transactions_") + account_id);
    cash_managers.insert(account_id, account_manager.get());
  }
  // The reverse of SetUp: the map of plain pointers is emptied before the manager it points to is
  // destroyed, the managers go before the dm they were built on, and the database goes last.
  void TearDown() override {
    cash_managers.clear();
    account_manager.reset();
    scheduled_manager.reset();
    dm.reset();
    DatabaseTest::TearDown();
  }

  // Writes the row only. An account also needs an entry in cash_managers before an item can be
  // posted to it, which SetUp makes for account_id alone.
  QString add_account(const QString& profile, const QString& name) {
    const QString id = core::new_uuid();
    db().execute_non_query(
        QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, %s, 'cash')"),
        {id, profile, name});
    return id;
  }
  // A pending item of the open profile (its ADD event cleared from the outbox).
  ScheduledTransaction add_item(const QString& target) {
    // The status is left at its default, which the completion test later reads as Pending. The
    // angle brackets and Turkish letters in the description must reach the posted row unchanged.
    ScheduledTransaction t{.due_date = QStringLiteral("15.12.2025"),
                           .transaction_type = QStringLiteral("Expense"),
                           .amount = 1250.5,
                           .currency = QStringLiteral("USD"),
                           .description = QStringLiteral("Kira <ödemesi>"),
                           .target = target,
                           .person_full_name = QStringLiteral("Ayşe Yılmaz")};
    scheduled_manager->add_item(t);
    // Adding the item queues an event of its own. With the queue emptied here, whatever a test
    // counts there afterwards comes from the completion.
    db().execute_non_query(QStringLiteral("DELETE FROM local_sync_queue"));
    return t;
  }
  // Without a set of usable accounts there is no restriction by user; with one, the item's account
  // has to be in it.
  scheduled::CompletionBooks books(std::optional<QSet<QString>> usable = std::nullopt) {
    return {.db = db(),
            .profile_id = profile_id,
            .scheduled = *scheduled_manager,
            .cash_managers = cash_managers,
            .card_managers = card_managers,
            .currency_manager = nullptr,
            .usable_accounts = std::move(usable),
            .source = QStringLiteral("ZivazezEdovaRaz._complete_scheduled_transaction")};
  }
  // Reads the stored row, not a manager's copy. The result is used without a check, so the id must
  // still be in the table.
  QString status(const QString& id) {
    return db().fetch_one(QStringLiteral("SELECT status FROM scheduled_transactions WHERE id = %s"), {id})
        ->value(QStringLiteral("status"))
        .toString();
  }
  qint64 count(const QString& table) { return managertest::count(db(), table); }
  // The refusal's text, or empty when it went through.
  QString refusal(const QString& id, const scheduled::CompletionBooks& with) {
    // Only RidodaError and what derives from it becomes text; another exception leaves the helper
    // and fails the test.
    try {
      scheduled::complete_item(with, id, QDate::currentDate());
    } catch (const core::RidodaError& e) {
      return e.qmessage();
    }
    return QString();
  }

  QString profile_id, other_profile_id, account_id;
  std::unique_ptr<core::db::DataManager> dm;
  std::unique_ptr<cash::ScheduledTransactionManager> scheduled_manager;
  std::unique_ptr<cash::FinancialTransactionManager> account_manager;
  // The map holds borrowed pointers, owned by account_manager above. card_managers stays empty,
  // since no item here targets a card account.
  scheduled::AccountManagers cash_managers, card_managers;
};

TEST_F(ScheduledCompletion, PostsTheItemMarksItAndQueuesBothEvents) {
  const QString person_id = core::new_uuid();
  // The item carries only the person's name. The posted row is expected to carry this person's id,
  // so the completion has to find the row by profile and full name.
  db().execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, %s)"),
                         {person_id, profile_id, QStringLiteral("Ayşe Yılmaz")});
  const ScheduledTransaction t = add_item(account_id);
  scheduled::complete_item(books(), t.id, QDate::currentDate());

  const core::Rows posted = db().fetch_all(QStringLiteral("SELECT * FROM financial_transactions"));
  ASSERT_EQ(posted.size(), 1);
  const core::Row& row = posted.first();
  // The posting takes the day handed to complete_item, not the item's due date of 15.12.2025.
  EXPECT_EQ(row.value("transaction_date").toDate(), QDate::currentDate());
  EXPECT_EQ(row.value("transaction_type").toString(), "Expense");
  EXPECT_EQ(row.value("amount").toDouble(), 1250.5);
  // books() passes no currency manager, so the USD amount of 1250.5 is stored unconverted as the
  // base amount.
  EXPECT_EQ(row.value("base_amount").toDouble(), 1250.5);
  EXPECT_EQ(row.value("currency").toString(), "USD");
  EXPECT_EQ(row.value("description").toString(), "Kira <ödemesi>");
  EXPECT_EQ(row.value("related_record_id").toString(), t.id);
  EXPECT_EQ(row.value("account_id").toString(), account_id);
  EXPECT_EQ(row.value("profile_id").toString(), profile_id);
  EXPECT_EQ(row.value("related_person_id").toString(), person_id);
  // Asked through the same manager the completion was given, so its view has to agree with the
  // table.
  const auto found = account_manager->find_by_id(row.value("id").toString());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->person_full_name, std::optional<QString>("Ayşe Yılmaz"));
  EXPECT_EQ(status(t.id), "Completed");

  const core::Rows events = managertest::events(db());
  // The order matters: the posting's event comes before the item's status change. Each has its own
  // transaction_uuid although one completion wrote both.
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[0].value("table_name").toString(), "financial_transactions");
  EXPECT_EQ(events[0].value("action_type").toString(), "ADD");
  EXPECT_EQ(events[1].value("table_name").toString(), "scheduled_transactions");
  EXPECT_EQ(events[1].value("action_type").toString(), "UPDATE");
  EXPECT_EQ(events[1].value("record_id").toString(), t.id);
  EXPECT_NE(events[0].value("transaction_uuid"), events[1].value("transaction_uuid"));
  const auto payload = core::json::parse(events[1].value("payload_json").toString().toStdString());
  EXPECT_EQ(payload["profile_id"], profile_id.toStdString());
  EXPECT_EQ(payload["before"]["status"], "Pending");
  EXPECT_EQ(payload["after"]["status"], "Completed");
  EXPECT_EQ(payload["before"]["id"], t.id.toStdString());
  // The whole object is compared, so an extra key in meta would fail too. The text is the source
  // given in books().
  EXPECT_EQ(payload["meta"], nlohmann::ordered_json({{"source", "ZivazezEdovaRaz._complete_scheduled_transaction"}}));
}

TEST_F(ScheduledCompletion, RefusalsAndFailuresLeaveNothingWritten) {
  struct Case {
    const char* name;
    // Runs inside the loop, after the item table has been emptied, so no case sees the item of an
    // earlier one.
    std::function<QString()> prepare;  // gives the id to complete
    QString refusal;
  } const cases[] = {
      {"row gone",
       [this] {
         const auto t = add_item(account_id);
         // The row is removed by SQL, behind the manager that added it. This case and the ones
         // like it show that the stored row decides, not what the manager was last told.
         db().execute_non_query(QStringLiteral("DELETE FROM scheduled_transactions WHERE id = %s"), {t.id});
         return t.id;
       },
       "Scheduled transaction not found or not in this profile."},
      {"soft-deleted",
       [this] {
         const auto t = add_item(account_id);
         db().execute_non_query(QStringLiteral("UPDATE scheduled_transactions SET is_deleted = 1 WHERE id = %s"),
                                  {t.id});
         return t.id;
       },
       "Scheduled transaction not found or not in this profile."},
      {"other profile",
       [this] {
         const auto t = add_item(account_id);
         db().execute_non_query(QStringLiteral("UPDATE scheduled_transactions SET profile_id = %s WHERE id = %s"),
                                  {other_profile_id, t.id});
         return t.id;
       },
       "Scheduled transaction not found or not in this profile."},
      {"account row missing",
       [this] {
         const auto t = add_item(account_id);
         // The manager for this account is still in cash_managers, so having a manager is not
         // enough: the account's row has to exist as well.
         db().execute_non_query(QStringLiteral("DELETE FROM financial_accounts WHERE id = %s"), {account_id});
         return t.id;
       },
       "Account not found for scheduled transaction (ID: %1)."},
      {"no manager for the stored target",
       [this] {
         // The opposite of the case above: the target has no entry in the map, and the refusal has
         // a different text that names the stored target.
         const auto t = add_item(QStringLiteral("gone"));
         return t.id;
       },
       "Account for scheduled transaction not found (ID: gone)"},
      {"already completed",
       [this] {
         const auto t = add_item(account_id);
         db().execute_non_query(QStringLiteral("UPDATE scheduled_transactions SET status = 'Completed' WHERE id = %s"),
                                  {t.id});
         return t.id;
       },
       "Scheduled transaction is not pending."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db().execute_non_query(QStringLiteral("DELETE FROM scheduled_transactions"));
    const QString id = c.prepare();
    const core::Rows before = db().fetch_all(QStringLiteral("SELECT * FROM scheduled_transactions"));
    // Only the missing account's text has a %1 for the id; arg() gives the other texts back
    // unchanged.
    EXPECT_EQ(refusal(id, books()), QString(c.refusal).arg(account_id));
    EXPECT_EQ(count("financial_transactions"), 0);
    EXPECT_EQ(count("local_sync_queue"), 0);
    EXPECT_EQ(db().fetch_all(QStringLiteral("SELECT * FROM scheduled_transactions")), before);
    // Puts back the account that one case deletes. In the other cases the row is still there and
    // IGNORE turns the duplicate into a no-op.
    db().execute_non_query(
        QStringLiteral("INSERT IGNORE INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, 'Ana Kasa', 'cash')"),
        {account_id, profile_id});
  }
}

TEST_F(ScheduledCompletion, AFailingInsertRollsEverythingBack) {
  const ScheduledTransaction t = add_item(account_id);
  // The trigger makes the server itself reject the posting, so the failure arises in the middle of
  // the completion's writes and not in a check before them.
  db().execute_non_query(QStringLiteral(
      "CREATE TRIGGER refuse_posting BEFORE INSERT ON financial_transactions FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
  EXPECT_THROW(scheduled::complete_item(books(), t.id, QDate::currentDate()), core::DatabaseError);
  EXPECT_EQ(count("financial_transactions"), 0);
  EXPECT_EQ(count("local_sync_queue"), 0);
  EXPECT_EQ(status(t.id), "Pending");
}

TEST_F(ScheduledCompletion, AnAccountTheUserMayNotUseIsRefused) {
  const ScheduledTransaction t = add_item(account_id);
  EXPECT_EQ(refusal(t.id, books(QSet<QString>{QStringLiteral("another")})), "Bu hesabı kullanma yetkiniz yok.");
  EXPECT_EQ(count("financial_transactions"), 0);
  EXPECT_EQ(status(t.id), "Pending");
  // The same item goes through once its account is in the set, so the refusal before left it fit
  // to be completed.
  EXPECT_EQ(refusal(t.id, books(QSet<QString>{account_id})), QString());
  EXPECT_EQ(count("financial_transactions"), 1);
}

TEST_F(ScheduledCompletion, CompletingTwicePostsOnce) {
  const ScheduledTransaction t = add_item(account_id);
  EXPECT_EQ(refusal(t.id, books()), QString());
  EXPECT_EQ(refusal(t.id, books()), "Scheduled transaction is not pending.");
  EXPECT_EQ(count("financial_transactions"), 1);
  // Both events belong to the first completion; the refused second one adds none.
  EXPECT_EQ(count("local_sync_queue"), 2);
}

// Another installation holds the row, completes it and commits a moment later: this completion
// waits for that commit and then refuses, so the item is posted only once.
TEST_F(ScheduledCompletion, WaitsForAnotherSessionsCompletionThenRefuses) {
  const ScheduledTransaction t = add_item(account_id);
  std::atomic<bool> locked{false};
  // Set just before the commit that frees the row: a completion that did not wait for the lock
  // returns while it is still false, however late this thread is scheduled.
  std::atomic<bool> releasing{false};
  std::thread other([&] {
    // A connection of its own is needed because a session is never blocked by its own row locks.
    core::detail::DirectConnection connection(testsupport::admin_connect_options(database_name()));
    auto cursor = connection.cursor();
    cursor->execute(QStringLiteral("START TRANSACTION"));
    cursor->execute(QStringLiteral("SELECT id FROM scheduled_transactions WHERE id = %s FOR UPDATE"), {t.id});
    cursor->fetchall();
    cursor->execute(QStringLiteral("UPDATE scheduled_transactions SET status = 'Completed' WHERE id = %s"), {t.id});
    // Set only once the lock is held and the new status written, so the main thread can't start
    // its completion too early and find the row free.
    locked = true;
    // Gives the completion time to reach the lock and wait there.
    QThread::msleep(200);
    releasing = true;
    connection.commit();
  });
  while (!locked) QThread::msleep(5);
  const QString refused = refusal(t.id, books());
  // Read before the join: once the other thread has ended, the flag is true in any case and would
  // prove nothing.
  const bool waited = releasing;
  other.join();
  EXPECT_EQ(refused, "Scheduled transaction is not pending.");
  EXPECT_TRUE(waited);
  EXPECT_EQ(count("financial_transactions"), 0);
  // The other session changed the status by plain SQL, so a posting or an event found here could
  // only come from the completion that should have refused.
  EXPECT_EQ(count("local_sync_queue"), 0);
  EXPECT_EQ(status(t.id), "Completed");
}

// The reply to COMMIT is lost: the posted row says whether the completion went through.
TEST_F(ScheduledCompletion, ALostCommitReplyIsSettledByThePostedRow) {
  const ScheduledTransaction stored_item = add_item(account_id);
  std::atomic<int> commits{0};
  db().set_commit_probe_for_tests([&](bool committed, unsigned long) {
    // Throws after the server has committed, and only for the first such commit. Later ones pass,
    // among them those of the add_item further down, which still runs under this probe.
    if (committed && commits++ == 0)
      throw core::CommitOutcomeUnknownError(QStringLiteral("2013 (HY000): Lost connection to server during query"), 2013);
  });
  // Empty means done: the commit raised an error, yet the completion reports success because its
  // posting is in the table.
  EXPECT_EQ(refusal(stored_item.id, books()), QString());
  EXPECT_EQ(count("financial_transactions"), 1);
  EXPECT_EQ(status(stored_item.id), "Completed");

  // The connection dies before its COMMIT: nothing is stored and the failure says so.
  const ScheduledTransaction dropped = add_item(account_id);
  std::atomic<bool> armed{true};
  db().set_commit_probe_for_tests([&](bool committed, unsigned long connection_id) {
    // The call with committed false comes before COMMIT is sent. The exchange disarms the probe,
    // so only one connection is killed and later commits are left alone.
    if (!committed && armed.exchange(false))
      testsupport::run_admin_statement(QStringLiteral("KILL %1").arg(connection_id));
  });
  try {
    scheduled::complete_item(books(), dropped.id, QDate::currentDate());
    ADD_FAILURE() << "a completion the server dropped was reported as done";
  } catch (const core::DatabaseError& error) {
    EXPECT_TRUE(error.qmessage().startsWith(QStringLiteral("Veritabanı hatası: "))) << error.what();
  }
  // The probe refers to local variables of this test, so it has to be gone before they are.
  db().set_commit_probe_for_tests({});
  // The one posting is that of the first half; the dropped completion added none.
  EXPECT_EQ(count("financial_transactions"), 1);
  EXPECT_EQ(status(dropped.id), "Pending");
}

TEST_F(ScheduledCompletion, AccountLabelsIncludeDeletedAccountsAndTellTheKinds) {
  const QString card = core::new_uuid();
  db().execute_non_query(
      QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type, is_deleted) VALUES "
                     "(%s, %s, 'Pos', 'card', 1), (%s, %s, 'Döviz', 'gold', 0), (%s, %s, 'Şube Kasa', 'cash', 0)"),
      {card, profile_id, core::new_uuid(), profile_id, core::new_uuid(), other_profile_id});
  const auto labels = scheduled::read_account_labels(db(), profile_id);
  // Four accounts exist by now. The gold one and the other profile's are left out, which leaves
  // the cash account and the deleted card.
  ASSERT_EQ(labels.size(), 2);
  EXPECT_FALSE(labels.value(scheduled::account_key(account_id)).card);
  EXPECT_EQ(labels.value(scheduled::account_key(account_id)).name, "Ana Kasa");
  // account_key evens out letter case and trailing spaces, so an id in upper case with two spaces
  // after it finds the same entry. Look labels up through it, not by the raw id.
  EXPECT_TRUE(labels.value(scheduled::account_key(card.toUpper() + "  ")).card);
  EXPECT_EQ(labels.value(scheduled::account_key(card)).name, "Pos");
}

}  // namespace
