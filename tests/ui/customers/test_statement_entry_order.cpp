// The customer statement of a person whose three lines share one second: the rows stand newest
// first in the reverse of the order they were written, whatever their ids, and the balance at each
// cutoff is the one that existed after that line.

#include "accounts_page_fixture.h"
#include "ui/window/main_window.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class StatementEntryOrder : public accountstest::AccountsPageTest {
 protected:
  void SetUp() override {
    AccountsPageTest::SetUp();
    if (HasFatalFailure()) return;
    add_person("Ayşe Kaya");
    // Written in this order; the second id sorts last, the third first.
    add_line("bbbbbbbb-0000-4000-8000-000000000001", "Fiş 1", 13750, 0);
    add_line("cccccccc-0000-4000-8000-000000000002", "Fiş 2", 0, 750);
    add_line("aaaaaaaa-0000-4000-8000-000000000003", "Fiş 3", 0, 5000);
    win->rebuild_customer_category_tab();
    show_active();
    win->tabs->setCurrentWidget(win->contacts_tab_widget);
    auto* customers = qobject_cast<QTabWidget*>(win->contacts_tab_widget.data());
    customers->setCurrentWidget(customers->findChild<QWidget*>(QStringLiteral("accounts_tab")));
  }

  void add_line(const char* id, const char* receipt, double debt, double credit) {
    core::db::CustomerHistoryEvent line{.person_full_name = QStringLiteral("Ayşe Kaya"),
                                        .event_date = QStringLiteral("10.03.2025 14:20"),
                                        .event_type = QStringLiteral("Nakit"),
                                        .description = QString::fromUtf8(receipt),
                                        .debt_original = debt,
                                        .credit_original = credit};
    line.currency = QStringLiteral("TRY");
    line.id = QString::fromLatin1(id);
    testsupport::part<AppServices>(*win).customer_history_manager->add_item(line);
  }

  QStringList descriptions() const {
    QStringList texts;
    for (int row = 0; row < win->excel_table->model()->rowCount(); ++row)
      texts << win->excel_table->model()->index(row, 2).data().toString();
    return texts;
  }
};

TEST_F(StatementEntryOrder, LinesOfOneSecondStandInTheOrderWrittenWithTheBalancesThatExisted) {
  choose("Ayşe Kaya");
  EXPECT_EQ(descriptions(), (QStringList{"Fiş 3", "Fiş 2", "Fiş 1"}));
  EXPECT_EQ(win->lbl_borclu_val->text(), QStringLiteral("8,000 TRY"));
  QTest::mouseClick(win->acc_balance_down_btn, Qt::LeftButton);
  EXPECT_EQ(win->acc_balance_cutoff_row, 1);
  EXPECT_EQ(win->lbl_borclu_val->text(), QStringLiteral("13,000 TRY"));
  QTest::mouseClick(win->acc_balance_down_btn, Qt::LeftButton);
  EXPECT_EQ(win->acc_balance_cutoff_row, 2);
  EXPECT_EQ(win->lbl_borclu_val->text(), QStringLiteral("13,750 TRY"));
  EXPECT_EQ(win->lbl_alacakli_val->text(), QStringLiteral("0"));

  // Read again, the same rows: the order is the lines' own, not the read's.
  win->refresh_current_account_table();
  EXPECT_EQ(descriptions(), (QStringList{"Fiş 3", "Fiş 2", "Fiş 1"}));
}

}  // namespace
