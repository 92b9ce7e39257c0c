// The general report on a real window: choosing it, its depot and person lists, the activity table
// with its links and buttons clicked through the view, the accounts panel, the depot panel, the
// export, and the dashboard on the smallest screen.

#include "modules/prompts.h"
#include "modules/reports/general_report_pages.h"
#include "support/combo_texts.h"
#include "support/report_files.h"
#include "support/screenshot.h"
#include "support/window_parts.h"
#include "tests/ui/reports/general_report_fixture.h"
#include "ui/reports/action_cell_delegate.h"
#include "ui/reports/reports_widgets.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QHeaderView>
#include <QListWidget>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace reporttest {
namespace {

using testsupport::PromptCall;
using reports::ReportTableModel;

// Runs the general report in a real window and compares what its tables, lists, labels, message
// boxes and PDF show with known rows in the database. Rows are seeded first, then show_general()
// or a manager() method runs the report, and the tests read the outcome back through the table
// models. Clicks and keys go through the activity view, so its delegate and the handlers behind it
// take part. Prompts are recorded instead of being answered by a person, which lets a test queue a
// file name beforehand and count boxes afterwards. Where the window is opened again, the helpers
// follow it, because they look the widgets up on every call.
class GeneralReportTest : public GeneralReportFixture {
 protected:
  // The view must already hold a ReportTableModel, since the result of the cast is dereferenced
  // directly.
  static ReportTableModel& model_of(QTableView* view) { return *qobject_cast<ReportTableModel*>(view->model()); }
  // Fetched anew on each call and not to be kept across a run or a second open(), after which the
  // view may hold another model.
  ReportTableModel& activity() {
    return model_of(testsupport::part<ReportsWidgets>(*win).general_report_transactions_table);
  }
  ReportTableModel& accounts() {
    return model_of(testsupport::part<ReportsWidgets>(*win).general_report_accounts_table);
  }
  ReportTableModel& holdings() { return model_of(testsupport::part<ReportsWidgets>(*win).general_report_depot_table); }

  // With the default role this is the text the cell displays; Qt::ToolTipRole reads the hover text
  // of the same cell instead.
  static QString text(ReportTableModel& m, int row, int column, int role = Qt::DisplayRole) {
    return m.data(m.index(row, column), role).toString();
  }
  static QStringList row_of(ReportTableModel& m, int row) {
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c) out << text(m, row, c);
    return out;
  }
  static QStringList titles(ReportTableModel& m) {
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c) out << m.headerData(c, Qt::Horizontal).toString();
    return out;
  }
  static QStringList items(const QComboBox* combo) { return testsupport::combo_items(combo); }
  // The activity row whose cell in `column` ("Kişi / Hesap" by default) reads `shown`.
  int activity_row(const QString& shown, int column = 2) {
    // The first match from the top wins, so a name that occurs in several rows yields the
    // uppermost one. Without a match the result is -1, which a caller has to rule out before using
    // it as a row.
    for (int r = 0; r < activity().rowCount(); ++r)
      if (text(activity(), r, column) == shown) return r;
    return -1;
  }
  // A left click in the middle of the cell, through the view and its delegate.
  void click(int row, int column) {
    QTableView* view = testsupport::part<ReportsWidgets>(*win).general_report_transactions_table;
    const QModelIndex index = activity().index(row, column);
    // A row outside the visible part has a rectangle outside the viewport, and a click there would
    // miss it. Scrolling comes first, and pending events are handled before the rectangle is
    // taken.
    view->scrollTo(index);
    QApplication::processEvents();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }
  QList<PromptCall> boxes() const {
    QList<PromptCall> out;
    // The recorder also holds file dialogs, as the export tests show with their save dialog, so
    // message boxes are picked out by kind and kept in the order they appeared.
    for (const PromptCall& call : prompts.calls())
      if (call.kind == PromptCall::Kind::Message) out << call;
    return out;
  }
};

TEST_F(GeneralReportTest, ChoosingItShowsTheDashboardInsteadOfCardsAndTable) {
  open();
  seed_activity();
  show_general();
  EXPECT_FALSE(testsupport::part<ReportsWidgets>(*win).general_report_dashboard_widget->isHidden());
  EXPECT_TRUE(testsupport::part<ReportsWidgets>(*win).report_standard_results_widget->isHidden());
  EXPECT_TRUE(testsupport::part<ReportsWidgets>(*win).report_summary_widget->isHidden());
  // Has to hold before the next line reads through the pointer, so a failure ends the test here.
  ASSERT_TRUE(testsupport::part<ReportsWidgets>(*win)._general_report_rows);
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win)._general_report_rows->size(), 4u);
  EXPECT_EQ(activity().rowCount(), 4);
  EXPECT_EQ(titles(activity()).first(), QStringLiteral("Tarih/Saat"));
  // Column 8 is the last of the nine and carries the button captions, so its width has to follow
  // its contents.
  EXPECT_EQ(
      testsupport::part<ReportsWidgets>(*win).general_report_transactions_table->horizontalHeader()->sectionResizeMode(
          8),
      QHeaderView::ResizeToContents);

  // A period without activity: an empty table, and both panels still run.
  set_period(QDate(2024, 1, 1), QDate(2024, 1, 31));
  // The seeded rows fall in March 2025, so a run over January 2024 finds none of them.
  manager()._filter_report();
  EXPECT_EQ(activity().rowCount(), 0);
  EXPECT_EQ(accounts().rowCount(), 0);
  // Seven columns are those of the view over all persons, with the customer column in front. They
  // stay even when there is no row to show.
  EXPECT_EQ(accounts().columnCount(), 7);
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_depot_total_value_label->text(),
            QStringLiteral("Total Value: 0 TRY"));

  choose(kCashFlow);
  EXPECT_TRUE(testsupport::part<ReportsWidgets>(*win).general_report_dashboard_widget->isHidden());
  EXPECT_FALSE(testsupport::part<ReportsWidgets>(*win).report_standard_results_widget->isHidden());
  EXPECT_FALSE(testsupport::part<ReportsWidgets>(*win).report_summary_widget->isHidden());
  // Covers the whole test: neither the full run, the empty one nor the change to another report
  // raised a message.
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(GeneralReportTest, DepotAndPersonListsFollowTheUserAndKeepChoices) {
  const QString atolye = add_depot(QStringLiteral("Atölye"));
  const QString vitrin = add_depot(QStringLiteral("Vitrin"));
  add_person(QStringLiteral("Zeynep Kaya"));
  add_person(QStringLiteral("Ali Veli"));
  // This person is added as deleted, and none of the expected lists below contains the name.
  add_person(QStringLiteral("Silinmiş Kişi"), 1);
  const QString perm = QStringLiteral("perm_reports");
  // One step of a chain: `before` changes the window or the database, the lists are refreshed, and
  // the other fields are the expected entries and current texts. Each step starts from the state
  // the previous one left, so their order matters.
  struct Step {
    const char* name;
    std::function<void()> before;
    QStringList depots;
    QString depot;
    QStringList persons;
    QString person;
  };
  const QStringList all_persons{"Tümünü Göster", "Ali Veli", "Zeynep Kaya"};
  const QStringList left_persons{"Tümünü Göster", "Ali Veli"};
  // The window is looked up when the lambda runs, not when it is made, so it reaches the right
  // combo box after a step has opened another window.
  const auto type_person = [&](const QString& text) {
    testsupport::part<ReportsWidgets>(*win).general_report_customer_combo->setCurrentText(text);
  };
  // The lambdas are only stored here. Nothing is opened or changed until the loop below calls
  // them.
  const std::vector<Step> steps = {
      {"admin, first run",
       [&] { open(admin_user()); },
       {"Atölye", "Merkez", "Vitrin"},
       "Atölye",
       all_persons,
       "Tümünü Göster"},
      {"kept depot and person",
       [&] {
         testsupport::part<ReportsWidgets>(*win).general_report_depot_combo->setCurrentText(QStringLiteral("Vitrin"));
         // The blanks around the name are deliberate input: the refresh has to match the trimmed
         // text to the entry and show it without them.
         type_person(QStringLiteral(" Zeynep Kaya "));
       },
       {"Atölye", "Merkez", "Vitrin"},
       "Vitrin",
       all_persons,
       "Zeynep Kaya"},
      {"depot and person gone",
       [&] {
         // Both current choices disappear from the database behind the window's back. The refresh
         // then falls back to the first depot, "Atölye", and to the show-all entry for persons.
         db().execute_non_query("UPDATE depots SET is_deleted = 1 WHERE id = %s", {vitrin});
         db().execute_non_query("UPDATE persons SET is_deleted = 1 WHERE full_name = 'Zeynep Kaya'");
       },
       {"Atölye", "Merkez"},
       "Atölye",
       left_persons,
       "Tümünü Göster"},
      {"a typed part of a name",
       [&] { type_person(QStringLiteral("Ali")); },
       {"Atölye", "Merkez"},
       "Atölye",
       left_persons,
       "Tümünü Göster"},
      {"the show-all text itself",
       [&] { type_person(QStringLiteral("Tümünü Göster")); },
       {"Atölye", "Merkez"},
       "Atölye",
       left_persons,
       "Tümünü Göster"},
      {"staff with two depots",
       [&] {
         // Three depots are granted, but "Vitrin" was deleted two steps of depot changes earlier,
         // so two remain. They are listed by name, not in the order of the granted ids.
         open(employee_user(QStringLiteral("Ayşe"), {perm}, {vitrin, atolye, depot_id(QStringLiteral("Merkez"))}));
       },
       {"Atölye", "Merkez"},
       "Atölye",
       left_persons,
       "Tümünü Göster"},
      {"staff without depots",
       [&] { open(employee_user(QStringLiteral("Ayşe"), {perm})); },
       {"Tümünü Göster"},
       "Tümünü Göster",
       left_persons,
       "Tümünü Göster"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.before();
    // The spies are made after before(), because that call may replace the window and its combo
    // boxes, and its own setCurrentText() would otherwise be counted.
    QSignalSpy depot_changes(testsupport::part<ReportsWidgets>(*win).general_report_depot_combo.data(),
                             &QComboBox::currentIndexChanged);
    QSignalSpy person_changes(testsupport::part<ReportsWidgets>(*win).general_report_customer_combo.data(),
                              &QComboBox::currentIndexChanged);
    manager()._refresh_general_report_filter_sources();
    EXPECT_EQ(items(testsupport::part<ReportsWidgets>(*win).general_report_depot_combo), step.depots);
    EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_depot_combo->currentText(), step.depot);
    EXPECT_EQ(items(testsupport::part<ReportsWidgets>(*win).general_report_customer_combo), step.persons);
    EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_customer_combo->currentText(), step.person);
    // The lists are refilled muted: no panel runs from the refill.
    EXPECT_EQ(depot_changes.count(), 0);
    // A signal here would mean that a mere refill starts the panels, possibly while a list is only
    // half filled.
    EXPECT_EQ(person_changes.count(), 0);
  }
}

TEST_F(GeneralReportTest, CellsOfEachRowKindAndWhatTheirClicksDo) {
  open();
  seed_activity();
  show_general();
  ASSERT_EQ(activity().rowCount(), 4);
  const int rent = activity_row(QStringLiteral("Finans"), 1);
  const int sale = activity_row(QStringLiteral("Ayşe Kaya"));
  const int debt = activity_row(QStringLiteral("Ali Veli"));
  const int gold = activity_row(QStringLiteral("Zeynep Kaya"));
  // The rows were looked up by their text, so this single comparison pins their order: 0 finance,
  // 1 sale, 2 debt, 3 gold.
  EXPECT_EQ(std::vector<int>({rent, sale, debt, gold}), std::vector<int>({0, 1, 2, 3}));
  const auto look = [&](int row, int column) {
    return static_cast<reports::CellLook>(activity().data(activity().index(row, column), ReportTableModel::LookRole).toInt());
  };

  // The description keeps the barcodes as B2, then B1. The list opened by the button further down
  // has to show the same order.
  EXPECT_EQ(row_of(activity(), sale),
            (QStringList{"10.03.2025 14:20", "Alışveriş ekranı", "Ayşe Kaya", "Satış",
                         "Bilezik | 2.000 Adet | 20.50 gr | 22 | B2 | B1", "2,500 TRY Nakit", "Alacak", "Merkez",
                         "Barkodları Görüntüle"}));
  EXPECT_EQ(look(sale, 6), reports::CellLook::Link);
  // The hover text is the detail heading, an empty line and the amount. The box opened by this
  // link with the space key below shows exactly this text.
  EXPECT_EQ(text(activity(), sale, 6, Qt::ToolTipRole), QStringLiteral("Cari kalan detayı\n\n2,500 TRY"));
  EXPECT_EQ(look(sale, 8), reports::CellLook::Button);
  // The description may be cut off in a narrow column, so its tooltip repeats the whole cell.
  EXPECT_EQ(text(activity(), sale, 4, Qt::ToolTipRole), text(activity(), sale, 4));
  // mid(6) leaves columns 6 to 8: remaining balance, depot and button. The finance row has none of
  // them, and the looks checked next must be plain text so that nothing there can be clicked.
  EXPECT_EQ(row_of(activity(), rent).mid(6), (QStringList{"-", "", "-"}));
  EXPECT_EQ(look(rent, 6), reports::CellLook::Text);
  EXPECT_EQ(look(rent, 8), reports::CellLook::Text);
  EXPECT_EQ(text(activity(), debt, 6), QStringLiteral("Borç"));
  EXPECT_EQ(text(activity(), debt, 8), QStringLiteral("-"));
  EXPECT_EQ(text(activity(), gold, 8), QStringLiteral("Detay"));

  // The "Borç" link: the trimmed name in the person field, the panel for that person alone, then
  // the detail in a box.
  click(debt, 6);
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_customer_combo->currentText(),
            QStringLiteral("Ali Veli"));
  EXPECT_EQ(accounts().columnCount(), 6);
  ASSERT_EQ(accounts().rowCount(), 1);
  // With one person chosen the customer column is gone, so "Borç" moves from column 4 to column 3.
  EXPECT_EQ(text(accounts(), 0, 3), QStringLiteral("100 TRY"));
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(boxes()[0].title, QStringLiteral("Cari Kalan"));
  EXPECT_EQ(boxes()[0].text, QStringLiteral("Borç detayı\n\n100 TRY"));
  EXPECT_EQ(boxes()[0].icon, prompts::Icon::Information);

  // An empty detail focuses the person and shows no box.
  manager()._show_general_report_remaining_detail(QStringLiteral(" Zeynep Kaya "), QStringLiteral("  \n"));
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_customer_combo->currentText(),
            QStringLiteral("Zeynep Kaya"));
  EXPECT_EQ(accounts().rowCount(), 1);
  // Still the one box from the click before: a detail made only of blanks and a line break counts
  // as empty.
  EXPECT_EQ(boxes().size(), 1);

  // The barcode button lists the entries in their order.
  QStringList listed;
  // Has to be set up before the click, because a modal dialog holds up the click until it is
  // closed. The callback reads the list and then rejects the dialog, which lets the test go on. If
  // there is no list, `listed` stays empty and the comparison below fails without a crash.
  auto seen = testsupport::on_next_modal([&](QWidget* modal) {
    auto* list = modal->findChild<QListWidget*>();
    for (int i = 0; list && i < list->count(); ++i) listed << list->item(i)->text();
    qobject_cast<QDialog*>(modal)->reject();
  });
  click(sale, 8);
  // The dialog's title carries the full description of the row, not just the barcodes.
  EXPECT_EQ(*seen, QStringLiteral("Barkod Listesi: Bilezik | 2.000 Adet | 20.50 gr | 22 | B2 | B1"));
  EXPECT_EQ(listed, (QStringList{"B2", "B1"}));

  // "Detay" opens the consideration details of the row's description.
  QString consideration;
  // Set up afresh for the second dialog. The first three cells of row 0 are joined with single
  // blanks, which gives "3 Has 10 gr" to compare; with no table or no row the string stays empty.
  seen = testsupport::on_next_modal([&](QWidget* modal) {
    if (auto* table = modal->findChild<QTableWidget*>(); table && table->rowCount() > 0)
      consideration = table->item(0, 0)->text() + QLatin1Char(' ') + table->item(0, 1)->text() + QLatin1Char(' ') +
                      table->item(0, 2)->text();
    qobject_cast<QDialog*>(modal)->reject();
  });
  click(gold, 8);
  EXPECT_EQ(*seen, QStringLiteral("İşlem Bedelleri / Karşılıkları"));
  EXPECT_EQ(consideration, QStringLiteral("3 Has 10 gr"));

  // A plain cell runs nothing; the space key runs a link as a click does.
  click(rent, 6);
  // The count is unchanged from before the click on the "-" cell of the finance row.
  EXPECT_EQ(boxes().size(), 1);
  QTableView* view = testsupport::part<ReportsWidgets>(*win).general_report_transactions_table;
  // The key acts on the current cell, so the link has to be made current first.
  view->setCurrentIndex(activity().index(sale, 6));
  QTest::keyClick(view, Qt::Key_Space);
  ASSERT_EQ(boxes().size(), 2);
  EXPECT_EQ(boxes()[1].text, QStringLiteral("Cari kalan detayı\n\n2,500 TRY"));
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_customer_combo->currentText(),
            QStringLiteral("Ayşe Kaya"));
}

TEST_F(GeneralReportTest, LinksKeepTheValuesOfTheirRun) {
  open();
  seed_activity();
  show_general();
  // The row is looked up before the window's list is dropped, so the reset falls between filling
  // the table and clicking the link.
  const int debt = activity_row(QStringLiteral("Ali Veli"));
  // Whatever later happens to the window's list, the link answers with the row it was filled from.
  testsupport::part<ReportsWidgets>(*win)._general_report_rows.reset();
  click(debt, 6);
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(boxes()[0].text, QStringLiteral("Borç detayı\n\n100 TRY"));
}

TEST_F(GeneralReportTest, LinkLooksAndPointer) {
  open();
  seed_activity();
  show_general();
  QTableView* view = testsupport::part<ReportsWidgets>(*win).general_report_transactions_table;
  auto* delegate = qobject_cast<reports::ActionCellDelegate*>(view->itemDelegate());
  ASSERT_TRUE(delegate);
  const QModelIndex link = activity().index(activity_row(QStringLiteral("Ali Veli")), 6);
  // The neighbouring cell in the same row, so that only the column decides between hand and normal
  // pointer.
  const QModelIndex plain = activity().index(link.row(), 5);
  // From elsewhere first: a pointer left on that spot by an earlier test would not move at all.
  QTest::mouseMove(view->viewport(), QPoint(1, 1));
  QTest::mouseMove(view->viewport(), view->visualRect(link).center());
  EXPECT_EQ(delegate->hovered(), link);
  EXPECT_EQ(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(view->viewport(), view->visualRect(plain).center());
  // Leaving the link must clear the remembered cell as well as the pointer, or the link would go
  // on being drawn as hovered.
  EXPECT_FALSE(delegate->hovered().isValid());
  EXPECT_NE(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
  // Buttons are at least as tall and wide as a push button with their caption.
  const QModelIndex button = activity().index(activity_row(QStringLiteral("Ayşe Kaya")), 8);
  EXPECT_GE(view->columnWidth(8), view->fontMetrics().horizontalAdvance(QStringLiteral("Barkodları Görüntüle")));
  EXPECT_TRUE(reports::is_action_cell(button));
  EXPECT_FALSE(reports::is_action_cell(plain));
}

TEST_F(GeneralReportTest, AccountsPanelBalancesAndTotals) {
  open();
  // Dated before the period of 1 to 31 March, so it gets no row, yet its 70 goes into the debtors'
  // total: 70 + 100 = 170 TRY.
  add_line(QStringLiteral("Eski Müşteri"), "2025-02-10 10:00:00", "Veresiye", "Eski borç", 70, 0);
  // The first moment of the period, and two lines below the last minute of its final day: both
  // belong to it. The 999 at midnight on 1 April is already outside.
  add_line(QStringLiteral("Ali Veli"), "2025-03-01 00:00:00", "Veresiye", "Bilezik", 100, 0);
  add_line(QStringLiteral("Ali Veli"), "2025-03-31 23:59:00", "Tahsilat", "Dolar", 0, 40, "USD");
  add_line(QStringLiteral("Ali Veli"), "2025-04-01 00:00:00", "Veresiye", "Sonraki gün", 999, 0);
  add_line(QStringLiteral("Zeynep Kaya"), "2025-03-15 11:00:00", "Alış", kGoldIn, 0, 0);
  show_general();

  EXPECT_EQ(titles(accounts()), (QStringList{"Müşteri", "Tarih", "İşlem", "Açıklama", "Borç", "Alacak", "Bakiye"}));
  ASSERT_EQ(accounts().rowCount(), 3);
  // The newest line comes first, and its balance includes the older ones of the same person.
  // Currencies are not set off against each other: 100 TRY owed and 40 USD paid give "100 TRY |
  // -40 USD".
  EXPECT_EQ(row_of(accounts(), 0), (QStringList{"Ali Veli", "31.03.2025 23:59", "Tahsilat", "Dolar", "", "40 USD",
                                                "100 TRY | -40 USD"}));
  EXPECT_EQ(row_of(accounts(), 2), (QStringList{"Ali Veli", "01.03.2025 00:00", "Veresiye", "Bilezik", "100 TRY", "",
                                                "100 TRY"}));
  // Gold taken in: the item text on the debt side, and the person owed 3 of it.
  EXPECT_EQ(text(accounts(), 1, 4), QStringLiteral("3.000 Has (10 gr, 22)"));
  // The sign shows who owes: the line stands in the debt column, but the balance is negative
  // because the shop owes the person. The balance also writes the item without the comma used in
  // the cell.
  EXPECT_EQ(text(accounts(), 1, 6), QStringLiteral("-3.000 Has (10 gr 22)"));
  EXPECT_EQ(text(accounts(), 0, 5, Qt::ToolTipRole), QStringLiteral("40 USD"));
  // Red marks the debt cell of the oldest row, and green the credit cell of the newest.
  EXPECT_EQ(accounts().data(accounts().index(2, 4), Qt::ForegroundRole).value<QBrush>().color(), QColor("#D32F2F"));
  EXPECT_EQ(accounts().data(accounts().index(0, 5), Qt::ForegroundRole).value<QBrush>().color(), QColor("#388E3C"));
  const QFont balance_font = accounts().data(accounts().index(0, 6), Qt::FontRole).value<QFont>();
  EXPECT_TRUE(balance_font.bold());
  EXPECT_EQ(balance_font.pointSize(), 9);
  EXPECT_EQ(balance_font.family(), QStringLiteral("Segoe UI"));
  EXPECT_EQ(
      testsupport::part<ReportsWidgets>(*win).general_report_accounts_table->horizontalHeader()->sectionResizeMode(0),
      QHeaderView::Interactive);
  // The earlier customer has no row but counts; the next day counts nowhere.
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_borclu_label->text(),
            QStringLiteral("Borçlu: 170 TRY"));
  // Joins the gold owed to Zeynep Kaya and the 40 USD of Ali Veli, who also counts among the
  // debtors with 100 TRY.
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_alacakli_label->text(),
            QStringLiteral("Alacaklı: 3.000 Has (10 gr 22) | 40 USD"));

  // One person through the list: six columns and that person's two sides.
  testsupport::part<ReportsWidgets>(*win).general_report_customer_combo->setCurrentText(QStringLiteral("Ali Veli"));
  // Called directly, so the checks do not depend on whether setting the text alone starts the
  // panel.
  manager()._update_general_report_accounts_panel();
  EXPECT_EQ(titles(accounts()), (QStringList{"Tarih", "İşlem", "Açıklama", "Borç", "Alacak", "Bakiye"}));
  EXPECT_EQ(accounts().rowCount(), 2);
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_borclu_label->text(),
            QStringLiteral("Borçlu: 100 TRY"));
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_alacakli_label->text(),
            QStringLiteral("Alacaklı: 40 USD"));

  // A half-typed name: no rows and nothing owed either way.
  manager()._focus_general_report_customer(QStringLiteral("Ali V"));
  // Here the unfinished name filters down to nobody, whereas a refresh of the lists turns such a
  // text back into show-all.
  EXPECT_EQ(accounts().rowCount(), 0);
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_borclu_label->text(), QStringLiteral("Borçlu: 0"));
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_alacakli_label->text(),
            QStringLiteral("Alacaklı: 0"));

  // Start after end: no rows, the balances as of the end day.
  manager()._focus_general_report_customer(std::nullopt);
  set_period(QDate(2025, 3, 20), QDate(2025, 2, 28));
  manager()._update_general_report_accounts_panel();
  EXPECT_EQ(accounts().rowCount(), 0);
  // Only the 70 of 10 February lies on or before the end day, 28 February. The 100 of 1 March
  // comes too late to count.
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_borclu_label->text(),
            QStringLiteral("Borçlu: 70 TRY"));
}

TEST_F(GeneralReportTest, DepotPanelHoldings) {
  open();
  const QString merkez = depot_id(QStringLiteral("Merkez"));
  // Three depot names that differ only in case or outer blanks. The panel for "Merkez" has to
  // include the stock of " Merkez " but not that of "merkez".
  const QString lower = add_depot(QStringLiteral("merkez"));
  const QString blanks = add_depot(QStringLiteral(" Merkez "));
  // The blanks around the barcode have to be gone in the table, and 3 pieces at 1000 give 3,000
  // TRY.
  add_stock(merkez, "Ziynet", "Çeyrek", 3, "  C1  ", 1000);
  // The shown quantity drops the fraction, 2.7 to "2 Adet", while the cost uses the full value:
  // 2.7 x 100 = 270. The empty barcode is replaced by "(Adet)".
  add_stock(merkez, "Product", "Bilezik", 2.7, "", 100);
  // Weighed stock keeps three decimals, 12.3456 to "12.346 gr", and its cost is 12.3456 x 2 =
  // 24.6912, shown as 24.69. The empty barcode becomes "(Yığın)".
  add_stock(merkez, "Scrap", "Hurda 22", 12.3456, "", 2);
  // Quantity zero, so this item must not appear among the four rows.
  add_stock(merkez, "Product", "Kolye", 0, "K0", 10);
  add_stock(lower, "Product", "Yüzük", 1, "Y1", 50);
  // The last argument enters the cost: 1 piece at 10 with 5.5 gives 55 TRY.
  add_stock(blanks, "Product", "Künye", 1, "G1", 10, 5.5);
  show_general();
  testsupport::part<ReportsWidgets>(*win).general_report_depot_combo->setCurrentText(QStringLiteral("Merkez"));
  manager()._update_general_report_depot_panel();

  EXPECT_EQ(titles(holdings()), (QStringList{"Type", "Product Name", "Detail / Barcode", "Quantity", "Cost Value"}));
  ASSERT_EQ(holdings().rowCount(), 4);
  // Copied out of the model so that the two gold rows can be sorted by name, which keeps the
  // comparison independent of their order in the table.
  QList<QStringList> shown;
  for (int r = 0; r < holdings().rowCount(); ++r) shown << row_of(holdings(), r);
  // Gold before scrap before coins; within gold the manager's order.
  std::sort(shown.begin(), shown.begin() + 2, [](const QStringList& a, const QStringList& b) { return a[1] < b[1]; });
  EXPECT_EQ(shown, (QList<QStringList>{{"Altın", "Bilezik", "(Adet)", "2 Adet", "270 TRY"},
                                       {"Altın", "Künye", "G1", "1 Adet", "55 TRY"},
                                       {"Hurda", "Hurda 22", "(Yığın)", "12.346 gr", "24.69 TRY"},
                                       {"Ziynet", "Çeyrek", "C1", "3 Adet", "3,000 TRY"}}));
  EXPECT_EQ(text(holdings(), 3, 2, Qt::ToolTipRole), QStringLiteral("C1"));
  // The sum of the four costs: 270 + 55 + 24.69 + 3,000 = 3,349.69.
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_depot_total_value_label->text(),
            QStringLiteral("Total Value: 3,349.69 TRY"));

  // Changing the depot runs the panel through the list's own signal.
  testsupport::part<ReportsWidgets>(*win).general_report_depot_combo->setCurrentText(QStringLiteral("merkez"));
  ASSERT_EQ(holdings().rowCount(), 1);
  EXPECT_EQ(text(holdings(), 0, 1), QStringLiteral("Yüzük"));

  // No depot chosen and none accessible.
  open(employee_user(QStringLiteral("Ayşe"), {QStringLiteral("perm_reports")}));
  show_general();
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_depot_total_value_label->text(),
            QStringLiteral("Total Value: 0 TRY"));
  // Without any entry there is no depot text at all. The label then reads "0.00" with no currency,
  // unlike the "0 TRY" of a run that had the show-all entry.
  testsupport::part<ReportsWidgets>(*win).general_report_depot_combo->clear();
  manager()._update_general_report_depot_panel();
  EXPECT_EQ(holdings().rowCount(), 0);
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_depot_total_value_label->text(),
            QStringLiteral("Total Value: 0.00"));
}

TEST_F(GeneralReportTest, ExportReadsCaptionsOfLinksAndButtons) {
  open();
  seed_activity();
  show_general();
  QTemporaryDir folder;
  const QString pdf = folder.filePath(QStringLiteral("genel.pdf"));
  // Queued before the export, because the save dialog asks for the path during that call.
  prompts.answer(pdf);
  manager()._export_report(QStringLiteral("pdf"));
  ASSERT_EQ(prompts.calls().size(), 2);  // the save dialog, then the writer's success box
  // The proposed name is built from the chosen period, first and last day.
  EXPECT_EQ(prompts.calls().first().proposed, QStringLiteral("Genel_Rapor_01-03-2025_31-03-2025.pdf"));
  // Cells wrap in the PDF, so runs of blanks and line breaks are reduced to single blanks. For the
  // same reason the two words of the barcode caption are looked for separately.
  const QString shown = testsupport::pdf_text(pdf).simplified();
  for (const char* part : {"Tarih/Saat", "Aksiyon", "Kira", "Ayşe Kaya", "Alacak", "Borç", "Barkodları", "Görüntüle",
                           "Detay", "Zeynep", "Ali Veli", "1,500 TRY"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part;
}

// The export builds every row again from its record: a ledger that can no longer be read fails it
// with the one box, in the shop's words, and writes no file with blank rows.
TEST_F(GeneralReportTest, ExportWhoseRecordsCannotBeReadWritesNothing) {
  open();
  seed_activity();
  show_general();
  QTemporaryDir folder;
  const QString pdf = folder.filePath(QStringLiteral("genel.pdf"));
  // Done after the report has been shown, so the run itself succeeds and only the export meets the
  // missing table.
  db().execute_non_query(QStringLiteral("RENAME TABLE customer_history_events TO customer_history_events_away"));
  prompts.answer(pdf);
  manager()._export_report(QStringLiteral("pdf"));
  // Restored before the first check, because a failed ASSERT leaves the test at once and would
  // leave the table renamed.
  db().execute_non_query(QStringLiteral("RENAME TABLE customer_history_events_away TO customer_history_events"));
  EXPECT_FALSE(QFile::exists(pdf));
  // One call in total means that the failure box came without a save dialog before it, so the
  // queued path was not used.
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls().back().text, QStringLiteral("Rapor oluşturulamadı: kayıtlar veritabanından okunamadı."));
}

TEST_F(GeneralReportTest, ARunReadsWhatItsTablesShowFirst) {
  open();
  seed_activity();
  show_general();
  // Hidden, nothing paints during the run; afterwards the tables' first rows are there without
  // the tables they came from, so the first paint of a run waits on no read.
  testsupport::part<QMainWindow>(*win).hide();
  manager()._generate_general_report();
  db().execute_non_query(QStringLiteral("RENAME TABLE customer_history_events TO customer_history_events_away, "
                                        "financial_transactions TO financial_transactions_away"));
  // With both tables renamed, these texts can only come from what the run has already read. A row
  // that was not read in time would not match and would give -1.
  const int debt = activity_row(QStringLiteral("Ali Veli"));
  const int rent = activity_row(QStringLiteral("Finans"), 1);
  const QStringList first_line = row_of(accounts(), 0);
  // The results are held in local variables, so the tables get their names back before anything is
  // checked.
  db().execute_non_query(QStringLiteral("RENAME TABLE customer_history_events_away TO customer_history_events, "
                                        "financial_transactions_away TO financial_transactions"));
  EXPECT_GE(debt, 0);
  EXPECT_GE(rent, 0);
  ASSERT_FALSE(first_line.isEmpty());
  EXPECT_FALSE(first_line.first().isEmpty());
}

TEST_F(GeneralReportTest, DashboardFitsTheSmallestScreen) {
  open();
  seed_busy_month();
  show_general();
  // The larger value in each direction of the layout's hint and the explicitly set minimum, so
  // neither can hide a window that is too big.
  const QSize minimum = testsupport::part<QMainWindow>(*win).minimumSizeHint().expandedTo(
      testsupport::part<QMainWindow>(*win).minimumSize());
  EXPECT_LE(minimum.width(), 1024);
  EXPECT_LE(minimum.height(), 768);
  // Shows that the size was measured with well-filled tables and not with an empty dashboard.
  EXPECT_EQ(activity().rowCount(), 32);
  EXPECT_EQ(holdings().rowCount(), 4);
  // Checks nothing; it leaves a picture of the filled dashboard to look at.
  testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win), QStringLiteral("general-report.png"));
}

}  // namespace
}  // namespace reporttest
