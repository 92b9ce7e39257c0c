// The cash page's movement list over an account of more rows than one read: the first page shown
// at once, newest first across the pages, the next page read only as the user scrolls, and what
// the page's readers (ticks, the picked row's id) get from rows read later.

#include "finance_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/money/finance_manager.h"
#include "ui/money/money_widgets.h"
#include "ui/window/shell_widgets.h"

#include <QMainWindow>
#include <QScrollBar>

namespace {

using financetest::FinanceTest;

class TransactionPaging : public FinanceTest {
 protected:
  // `count` movements of `account`: the date steps back one day every `per_day` rows, and the stamp
  // every `per_stamp` rows, so pages end inside runs of equal dates and stamps. A NULL date or
  // stamp where the callbacks say so. Ids "m00000".. in insertion order.
  void seed(const QString& account, int count, int per_day, int per_stamp,
            const std::function<bool(int)>& no_date = {}, const std::function<bool(int)>& no_stamp = {}) {
    for (int first = 0; first < count; first += 500) {
      QStringList rows;
      core::Params params;
      for (int i = first; i < std::min(count, first + 500); ++i) {
        rows << "(%s, %s, %s, DATE('2026-06-01') - INTERVAL %s DAY, 'Income', 1, 'TRY', 1, %s, "
                "TIMESTAMP('2026-06-01 12:00:00') - INTERVAL %s MINUTE)";
        params << id_of(i) << testsupport::part<AppServices>(*win).data_manager->profile_id << account << i / per_day
               << QStringLiteral("satır %1").arg(i) << i / per_stamp;
      }
      db().execute_non_query("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                             "transaction_type, amount, currency, base_amount, description, created_at) VALUES " +
                                 rows.join(", "),
                             params);
    }
    if (no_date || no_stamp)
      for (int i = 0; i < count; ++i) {
        if (no_date && no_date(i))
          db().execute_non_query("UPDATE financial_transactions SET transaction_date = NULL WHERE id = %s", {id_of(i)});
        if (no_stamp && no_stamp(i))
          db().execute_non_query("UPDATE financial_transactions SET created_at = NULL WHERE id = %s", {id_of(i)});
      }
  }
  static QString id_of(int i) { return QStringLiteral("m%1").arg(i, 5, 10, QLatin1Char('0')); }

  // The order the page had when it read every row and sorted them: date, stamp, id, all newest
  // first, a missing date or stamp last.
  QStringList expected_order(const QString& account) {
    QStringList ids;
    for (const core::Row& row : db().fetch_all(
             "SELECT id FROM financial_transactions WHERE account_id = %s AND is_deleted = 0 ORDER BY "
             "transaction_date IS NULL, transaction_date DESC, created_at IS NULL, created_at DESC, id DESC",
             {account}))
      ids << row.value("id").toString();
    return ids;
  }
  QStringList shown_ids() const {
    QStringList ids;
    for (int r = 0; r < cash_model()->rowCount(); ++r) ids << cash_model()->index(r, 1).data(Qt::UserRole).toString();
    return ids;
  }
  // Scrolls the page's table to its end until it reads no more.
  void scroll_to_end() {
    QTableView* table = testsupport::part<MoneyWidgets>(*win).cash_transaction_table;
    for (int turns = 0; turns < 50 && cash_model()->canFetchMore(QModelIndex()); ++turns) {
      table->scrollToBottom();
      QApplication::processEvents();
    }
  }
};

TEST_F(TransactionPaging, PagesFollowTheUsersScrollingInTheListsOrder) {
  open();
  const QString account = add_cash("Büyük Kasa");
  // 1,234 rows: three pages, each ending inside a run of one date and one stamp; missing dates and
  // stamps mixed in, and a deleted row that never shows.
  seed(account, 1234, 40, 7, [](int i) { return i % 97 == 5; }, [](int i) { return i % 89 == 3; });
  db().execute_non_query("UPDATE financial_transactions SET is_deleted = 1 WHERE id = %s", {id_of(600)});
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(
      testsupport::part<ShellWidgets>(*win).finance_tab_widget);
  qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).finance_tab_widget.data())
      ->setCurrentWidget(testsupport::part<ShellWidgets>(*win).cash_tab_widget);
  testsupport::part<QMainWindow>(*win).show();
  pick_cash(account);

  const QStringList all = expected_order(account);
  ASSERT_EQ(all.size(), 1233);
  // One page at first; what the model read is what it shows once the view has laid it out.
  EXPECT_EQ(cash_model()->entry_count(), 500);
  EXPECT_EQ(shown_ids(), all.mid(0, cash_model()->rowCount()));
  EXPECT_TRUE(cash_model()->canFetchMore(QModelIndex()));

  scroll_to_end();
  EXPECT_FALSE(cash_model()->canFetchMore(QModelIndex()));
  EXPECT_EQ(cash_model()->entry_count(), 1233);
  EXPECT_EQ(shown_ids(), all);
  const int last = cash_model()->rowCount() - 1;
  EXPECT_EQ(cash_model()->index(last, 4).data().toString(), "satır " + QString::number(all.last().mid(1).toInt()));
  EXPECT_EQ(cash_model()->index(last, 1).data().toString(), "");  // a missing date shows empty
}

TEST_F(TransactionPaging, TicksAndThePickedRowOfALaterPageReachTheActions) {
  open();
  const QString account = add_cash("Büyük Kasa");
  seed(account, 700, 10, 1);
  testsupport::part<QMainWindow>(*win).show();
  pick_cash(account);
  scroll_to_end();
  ASSERT_EQ(cash_model()->rowCount(), 700);
  const QStringList all = expected_order(account);
  // Ticked on the first page and on the second: both reach the delete.
  for (int r : {3, 650}) ASSERT_TRUE(cash_model()->setData(cash_model()->index(r, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(cash_model()->checked_ids(), (QStringList{all[3], all[650]}));
  prompts->answer("Evet");
  testsupport::part<cash::FinanceManager>(*win)._delete_cash_transaction();
  EXPECT_EQ(count("financial_transactions WHERE account_id = %s AND is_deleted = 0", {account}), 698);
  // The refill starts again at the newest page, without the two.
  EXPECT_EQ(cash_model()->entry_count(), 500);
  EXPECT_EQ(row_of(all[3]), -1);
  EXPECT_EQ(cash_model()->index(3, 1).data(Qt::UserRole).toString(), all[4]);
}

TEST_F(TransactionPaging, AFailedLaterPageEndsTheListAndKeepsWhatIsShown) {
  open();
  const QString account = add_cash("Büyük Kasa");
  seed(account, 600, 10, 1);
  testsupport::part<QMainWindow>(*win).show();
  pick_cash(account);
  const QStringList first_page = shown_ids();
  ASSERT_TRUE(cash_model()->canFetchMore(QModelIndex()));
  // The table goes away under the open page: the next read fails.
  db().execute_non_query("RENAME TABLE financial_transactions TO financial_transactions_gone");
  scroll_to_end();
  db().execute_non_query("RENAME TABLE financial_transactions_gone TO financial_transactions");
  EXPECT_FALSE(cash_model()->canFetchMore(QModelIndex()));
  EXPECT_EQ(cash_model()->entry_count(), 500);
  EXPECT_EQ(shown_ids(), first_page);
  EXPECT_TRUE(prompts->calls().isEmpty());  // a scroll raises no box
}

}  // namespace
