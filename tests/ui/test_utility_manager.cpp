// The batched table filler: what the first call fills, what later event-loop turns fill, and how a
// fill ends when its table is refilled, cleared or destroyed.

#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/tools/utility_manager.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testsupport::WindowTest;

// Runs the filler of a real window's manager against small one-column tables and compares two
// moments: right after the call returns, and after the event loop has been drained. The row
// callback from writer notes each row index it is given, so the tests can see which rows were
// handed out and in what order, apart from what the table shows. Texts from numbered carry the row
// number and a list prefix, so a cell tells which list wrote it.
class UtilityManagerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    win = open_window();
    utility = &testsupport::part<utils::UtilityManager>(*win);
    ASSERT_NE(utility, nullptr);
  }
  void TearDown() override {
    // The window goes first, while what the base fixture set up still stands; utility must not be
    // used after this.
    win.reset();
    WindowTest::TearDown();
  }

  // Lets every pending zero-delay step run.
  static void drain() {
    // A fixed number of passes, not a wait for a condition: a fill needing more than 50 would show
    // up as missing rows in the checks that follow.
    for (int i = 0; i < 50; ++i) QApplication::processEvents();
  }

  static std::vector<QString> numbered(int n, const QString& prefix = QStringLiteral("r")) {
    std::vector<QString> out;
    for (int i = 0; i < n; ++i) out.push_back(prefix + QString::number(i));
    return out;
  }

  static std::function<void(int, const QString&)> writer(QTableWidget* table, std::vector<int>* calls = nullptr) {
    return [table, calls](int row, const QString& value) {
      // Noted before the table is touched, so even a call that went wrong in setItem would be
      // counted. Both pointers are captured raw and must outlive every call of the filler.
      if (calls) calls->push_back(row);
      table->setItem(row, 0, new QTableWidgetItem(value));
    };
  }

  testsupport::OwnedWindow win;
  utils::UtilityManager* utility = nullptr;
};

TEST_F(UtilityManagerTest, EmptyListLeavesNoRowsAndNeverCallsTheFiller) {
  QTableWidget table(5, 1);
  std::vector<int> calls;
  // The table starts with 5 rows, so a count of 0 shows that an empty list still clears old rows.
  utility->_populate_table_in_batches<QString>(&table, {}, writer(&table, &calls));
  drain();
  EXPECT_EQ(table.rowCount(), 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(UtilityManagerTest, FirstHundredRowsBeforeReturnThenOneStepPerTurn) {
  struct Case {
    int items;
    int filled_in_call;
  };
  // Sizes around the step of 100: 99 and 100 finish inside the call, 101 leaves a single row for
  // later, 250 leaves 150.
  for (const Case& c : {Case{250, 100}, Case{100, 100}, Case{99, 99}, Case{101, 100}}) {
    SCOPED_TRACE(c.items);
    QTableWidget table(0, 1);
    std::vector<int> calls;
    utility->_populate_table_in_batches<QString>(&table, numbered(c.items), writer(&table, &calls));
    EXPECT_EQ(table.rowCount(), c.items);
    EXPECT_EQ(static_cast<int>(calls.size()), c.filled_in_call);
    EXPECT_NE(table.item(c.filled_in_call - 1, 0), nullptr);
    // With 99 or 100 items there is no unfilled row to look at. With 250, row 100 already exists
    // but has no item yet.
    if (c.filled_in_call < c.items) {
      EXPECT_EQ(table.item(c.filled_in_call, 0), nullptr);
    }
    drain();
    ASSERT_EQ(static_cast<int>(calls.size()), c.items);
    for (int i = 0; i < c.items; ++i) EXPECT_EQ(calls[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(table.item(c.items - 1, 0)->text(), QStringLiteral("r%1").arg(c.items - 1));
  }
}

TEST_F(UtilityManagerTest, AFailingRowIsLoggedAndTheRestAreFilled) {
  testsupport::LogLines log;
  QTableWidget table(0, 1);
  utility->_populate_table_in_batches<QString>(&table, numbered(150), [&table](int row, const QString& value) {
    // Thrown before setItem, so cell 5 stays empty. Row 6 shows that the same step goes on, row
    // 149 that the later one still runs.
    if (row == 5) throw std::runtime_error("bozuk satır");
    table.setItem(row, 0, new QTableWidgetItem(value));
  });
  drain();
  EXPECT_EQ(table.item(5, 0), nullptr);
  EXPECT_EQ(table.item(6, 0)->text(), "r6");
  EXPECT_EQ(table.item(149, 0)->text(), "r149");
  EXPECT_EQ(log.count_containing(QStringLiteral("WARNING - Tablo satır hatası (Index: 5): bozuk satır")), 1);
}

TEST_F(UtilityManagerTest, SignalsAndPaintingAreOnAfterTheFirstStep) {
  QTableWidget table(0, 1);
  // Both are switched off beforehand, so the checks show that the filler turns them on rather than
  // restoring what it found.
  table.blockSignals(true);
  table.setUpdatesEnabled(false);
  int changes = 0;
  QObject::connect(&table, &QTableWidget::itemChanged, [&changes] { ++changes; });
  utility->_populate_table_in_batches<QString>(&table, numbered(10), writer(&table));
  EXPECT_FALSE(table.signalsBlocked());
  EXPECT_TRUE(table.updatesEnabled());
  // The filler's own writes emitted nothing.
  EXPECT_EQ(changes, 0);
}

TEST_F(UtilityManagerTest, DestroyingTheTableEndsThePendingFillQuietly) {
  auto* table = new QTableWidget(0, 1);
  std::vector<int> calls;
  utility->_populate_table_in_batches<QString>(table, numbered(500), writer(table, &calls));
  EXPECT_EQ(calls.size(), 100u);
  // 400 rows are still pending and the callback now holds a dead pointer. One more call would add
  // a 101st entry.
  delete table;
  drain();
  EXPECT_EQ(calls.size(), 100u);
}

TEST_F(UtilityManagerTest, ARefillEndsTheOlderFillOrOverwritesIt) {
  {
    SCOPED_TRACE("different length: the older fill stops");
    QTableWidget table(0, 1);
    std::vector<int> first;
    utility->_populate_table_in_batches<QString>(&table, numbered(300, "a"), writer(&table, &first));
    utility->_populate_table_in_batches<QString>(&table, numbered(120, "b"), writer(&table));
    drain();
    // Rows 100 to 299 of the older list were never handed out.
    EXPECT_EQ(first.size(), 100u);
    EXPECT_EQ(table.rowCount(), 120);
    for (int i = 0; i < 120; ++i) EXPECT_EQ(table.item(i, 0)->text(), QStringLiteral("b%1").arg(i));
  }
  {
    SCOPED_TRACE("same length: the newer list wins every row");
    QTableWidget table(0, 1);
    // No calls are recorded here: the older fill may go on writing, as long as the newer text is
    // the one left in each row.
    utility->_populate_table_in_batches<QString>(&table, numbered(300, "a"), writer(&table));
    utility->_populate_table_in_batches<QString>(&table, numbered(300, "b"), writer(&table));
    drain();
    for (int i = 0; i < 300; ++i) EXPECT_EQ(table.item(i, 0)->text(), QStringLiteral("b%1").arg(i));
  }
  {
    SCOPED_TRACE("cleared from elsewhere");
    QTableWidget table(0, 1);
    std::vector<int> calls;
    utility->_populate_table_in_batches<QString>(&table, numbered(300), writer(&table, &calls));
    // Emptied without the filler's knowledge, with 200 rows pending; none of them may be written.
    table.setRowCount(0);
    drain();
    EXPECT_EQ(calls.size(), 100u);
  }
}

}  // namespace
