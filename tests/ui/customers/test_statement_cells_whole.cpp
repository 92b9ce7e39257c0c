// A customer's statement on a 1024 x 768 screen with the shipped Turkish texts: a line whose
// description is too long for its column shows whole on hover; a short one pops no tip.

#include "accounts_page_fixture.h"
#include "support/screenshot.h"
#include "support/text_fit.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/customers_widgets.h"
#include "ui/window/shell_widgets.h"
#include "support/window_settled.h"

#include <QMainWindow>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Checks that a statement line whose description does not fit its column can still be read whole
// by hovering. SetUp stores one person with a long and a short line, reopens the window on the
// shipped language file, and leads it through the tabs to that person's statement. The test then
// finds both cells by the text they show and compares the room they have, the tooltip they carry
// and the tip that hovering brings up. The window member win is shared with the base fixture and
// is replaced during SetUp.
class StatementCellsWhole : public accountstest::AccountsPageTest {
 protected:
  void SetUp() override {
    AccountsPageTest::SetUp();
    // A fatal assertion in the base SetUp leaves just that function, so without the check the
    // lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    add_person("Ayşe Yılmaz", "0532 111 22 33", "Kadıköy");
    add_line("01.03.2025 10:00", kLong, 48250.75, 0);
    add_line("05.03.2025 09:30", "Elden", 0, 300);
    // Opened again on the shipped Turkish texts; the page lists the persons there are now.
    win.reset();
    ASSERT_TRUE(testsupport::use_shipped_language(QStringLiteral(RIDODA_SOURCE_DIR)));
    win = open_window();
    // The startup phase has to be over before the tabs are switched; the wait gives up after 60
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
    show_active();
    testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(
        testsupport::part<ShellWidgets>(*win).contacts_tab_widget);
    auto* customers = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).contacts_tab_widget.data());
    customers->setCurrentWidget(customers->findChild<QWidget*>(QStringLiteral("accounts_tab")));
    // The tab change's refresh, 50 ms later, before the choice it would undo.
    ASSERT_TRUE(testsupport::wait_past_timers(100));
    choose("Ayşe Yılmaz");
    ASSERT_TRUE(testsupport::wait_past_timers(30));
  }

  void add_line(const char* date, const char* description, double debt, double credit) {
    core::db::CustomerHistoryEvent event{.person_full_name = QStringLiteral("Ayşe Yılmaz"),
                                         .event_date = QString::fromUtf8(date),
                                         .event_type = QStringLiteral("Nakit"),
                                         .description = QString::fromUtf8(description),
                                         .debt_original = debt,
                                         .credit_original = credit};
    event.currency = QStringLiteral("TRY");
    testsupport::part<AppServices>(*win).customer_history_manager->add_item(event);
  }

  // The row and column showing `text`, or (-1, -1).
  std::pair<int, int> cell_of(const QString& text) const {
    // Scans row by row and stops at the first cell whose displayed text equals the whole of the
    // wanted one, so a cell showing a shortened text gives (-1, -1).
    const QAbstractItemModel* model = testsupport::part<CustomersWidgets>(*win).excel_table->model();
    for (int row = 0; row < model->rowCount(); ++row)
      for (int column = 0; column < model->columnCount(); ++column)
        if (model->index(row, column).data().toString() == text) return {row, column};
    return {-1, -1};
  }

  static constexpr const char* kLong =
      "Burma bilezik 22 ayar, iki adet, kalın model; kalan tutar ay sonunda elden ödenecek, fiş müşteride";
};

TEST_F(StatementCellsWhole, ALineCutShortShowsWholeOnHover) {
  QTableView* table = testsupport::part<CustomersWidgets>(*win).excel_table;
  ASSERT_TRUE(table->isVisible());
  ASSERT_EQ(table->model()->rowCount(), 2);
  EXPECT_FALSE(table->wordWrap()) << "a figure never wraps inside itself";

  const QString long_text = QString::fromUtf8(kLong);
  const auto [row, column] = cell_of(long_text);
  ASSERT_GE(row, 0) << "the description is shown as stored";
  // The tip proves something just when the text really is wider than its cell, so that is asserted
  // first; for "Elden" the opposite is asserted before the empty tip is expected.
  ASSERT_TRUE(testsupport::cell_wider_than_text_room(table, row, column));
  EXPECT_EQ(table->model()->index(row, column).data(Qt::ToolTipRole).toString(), long_text);
  EXPECT_EQ(testsupport::hover_tip(table, row, column), long_text);

  const auto [short_row, short_column] = cell_of(QStringLiteral("Elden"));
  ASSERT_GE(short_row, 0);
  ASSERT_FALSE(testsupport::cell_wider_than_text_room(table, short_row, short_column));
  EXPECT_EQ(testsupport::hover_tip(table, short_row, short_column), QString());
  testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win), QStringLiteral("statement-1024.png"));
}

}  // namespace
