// The person pickers refilled from one read, stepping through the accounts picker, and search
// hits that bring their record's page and row to the front.

#include "tests/ui/person_screen_fixture.h"

#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "modules/crm/debt_manager.h"
#include "support/window_parts.h"
#include "tests/ui/tools/search_clicks.h"
#include "ui/context/app_services.h"
#include "ui/customers/customers_widgets.h"
#include "ui/money/money_widgets.h"
#include "ui/profiles/transfer_widgets.h"
#include "ui/repairs/repairs_widgets.h"
#include "ui/reports/reports_widgets.h"
#include "ui/tools/tools_widgets.h"
#include "ui/tools/utility_manager.h"
#include "ui/window/shell_widgets.h"
#include "support/window_settled.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCompleter>
#include <QMainWindow>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

using persontest::PersonScreenTest;

// Drives the window through its manager objects and checks what combo boxes, tabs and tables show
// afterwards. The picker tests build combo boxes by hand, plant them in the window's widget
// structs and call crm, so the contents before a refill are known; the entry "eski" marks a picker
// that was not refilled. The search tests plant tables whose rows carry record ids, or use the
// person table, hand a hit to the navigation and compare the front tab and the selected row. A
// widget has to be planted before the call that is to find it.
QComboBox* picker(QWidget* parent, bool editable, const QStringList& items = {QStringLiteral("eski")}) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(editable);
  combo->addItems(items);
  return combo;
}

// Reads the items in order, including an empty first entry, so a comparison covers order and count
// as well as names.
QStringList entries(const QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

// Asks the combo's own completer what it would offer for the typed text. setCurrentRow returns
// false once the row is past the last match, which ends the loop. The combo needs a completer: an
// editable one has it, while a fixed list may return null here.
QStringList completions(QComboBox* combo, const QString& typed) {
  QCompleter* completer = combo->completer();
  completer->setCompletionPrefix(typed);
  QStringList out;
  for (int i = 0; completer->setCurrentRow(i); ++i) out << completer->currentCompletion();
  return out;
}

// Runs the same refill from several main tabs. A new picker holding just "eski" goes in each
// round, so its contents afterwards tell whether that round's call touched it.
TEST_F(PersonScreenTest, PickersAreRefilledOnlyWhileAWorkingPageIsShown) {
  add_person(QStringLiteral("Mehmet"));
  struct Case {
    int main_tab;  // -1: forced
    bool refilled;
  };
  // The forced case comes last on purpose of order: it sets no tab, so it runs on the one the
  // round before selected. When tab 6 or 7 exists, that is a tab where the unforced call is
  // expected to leave the picker alone, and the refill can then come from the force flag.
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{4, true}, Case{6, false}, Case{7, false}, Case{-1, true}}) {
    SCOPED_TRACE(c.main_tab);
    // A window with fewer tabs skips the case, because setCurrentIndex ignores an index out of
    // range and the check would then run against the previous tab.
    if (c.main_tab >= testsupport::part<ShellWidgets>(*win).tabs->count()) continue;
    if (c.main_tab >= 0) testsupport::part<ShellWidgets>(*win).tabs->setCurrentIndex(c.main_tab);
    QComboBox* combo = picker(&testsupport::part<QMainWindow>(*win), true);
    testsupport::part<MoneyWidgets>(*win).st_person_combo = combo;
    crm->update_person_comboboxes(c.main_tab < 0);
    // A refill puts an empty entry ahead of the names, so one person gives two entries: "" and
    // "Mehmet".
    EXPECT_EQ(entries(combo), c.refilled ? (QStringList{QString(), QStringLiteral("Mehmet")}) : QStringList{QStringLiteral("eski")});
    delete combo;
  }
}

// Covers the ways a picker can hold a value before a refill: free text, a chosen entry, a name
// that has since been deleted, and a fixed list. All are refilled twice by forced calls, so the
// expectations hold for a repeated refill too.
TEST_F(PersonScreenTest, PickersKeepWhatTheyShowedAndOfferContainsCompletion) {
  for (const char* name : {"Ahmet", "Mehmet", "METE", "Zeynep", "Silinen"}) add_person(QString::fromUtf8(name));
  // "Meh" is typed text that equals no entry, so it can survive the refill just as text and not as
  // an index.
  QComboBox* typed = picker(&testsupport::part<QMainWindow>(*win), true);
  typed->setEditText(QStringLiteral("Meh"));
  QComboBox* chosen = picker(&testsupport::part<QMainWindow>(*win), true, {QString(), QStringLiteral("Zeynep")});
  chosen->setCurrentIndex(1);
  // addItems on an empty combo makes the first item current, so this picker already shows
  // "Silinen" without a setCurrentIndex call.
  QComboBox* deleted = picker(&testsupport::part<QMainWindow>(*win), true, {QStringLiteral("Silinen")});
  // Not editable, so it cannot show text that is missing from its list. It stands on "eski", which
  // the refill drops, and is expected to fall back to the empty entry at index 0.
  QComboBox* fixed =
      picker(&testsupport::part<QMainWindow>(*win), false, {QStringLiteral("Zeynep"), QStringLiteral("eski")});
  fixed->setCurrentIndex(1);
  // This picker starts with a "show all" entry where the others get an empty one, and the refill
  // has to keep that entry first and selected.
  QComboBox* repair_filter = picker(&testsupport::part<QMainWindow>(*win), true, {QStringLiteral("Tümünü Göster")});
  QComboBox* counter = picker(&testsupport::part<QMainWindow>(*win), true);
  testsupport::part<CustomersWidgets>(*win).acc_search_combo = typed;
  testsupport::part<ReportsWidgets>(*win).report_customer_combo = chosen;
  testsupport::part<MoneyWidgets>(*win).st_person_combo = deleted;
  testsupport::part<TransferWidgets>(*win).transfer_customer_select_combo = fixed;
  testsupport::part<RepairsWidgets>(*win).repair_filter_combo = repair_filter;
  // One counter picker reachable from two pages, and a page without one.
  const QVariantMap page{{"person_combo", AppServices::registry_value(counter)}};
  // The registry is keyed by category and then by page. Both pages hold the same combo pointer,
  // which lets the reset count below show whether it is filled once or twice per call.
  testsupport::stock_widgets(*win)[QStringLiteral("Product")].insert(QStringLiteral("Sale"), page);
  testsupport::stock_widgets(*win)[QStringLiteral("Product")].insert(QStringLiteral("Purchase"), page);
  // A page whose map lacks "person_combo" has to be passed over without an error in the log.
  testsupport::stock_widgets(*win)[QStringLiteral("Scrap")].insert(QStringLiteral("Sale"), QVariantMap{{"other", 1}});
  // Marks the person deleted straight in the database, so the pickers still show the name until
  // the refill reads the table.
  db().execute(QStringLiteral("UPDATE persons SET is_deleted = 1 WHERE full_name = 'Silinen'"));
  // Created after setCurrentIndex(1), so the change made during setup is not counted.
  QSignalSpy index_changes(chosen, &QComboBox::currentIndexChanged);
  testsupport::LogLines log;

  crm->update_person_comboboxes(true);
  // The model spies are attached between the two calls. They watch the model each picker has after
  // the first refill and count just the resets of the second.
  QSignalSpy counter_refills(counter->model(), &QAbstractItemModel::modelReset);
  QSignalSpy typed_refills(typed->model(), &QAbstractItemModel::modelReset);
  crm->update_person_comboboxes(true);

  // The order ignores case: "mehmet" sorts before "mete" because h precedes t. Comparing the raw
  // letters would put "METE" ahead of "Mehmet".
  const QStringList names{QString(), QStringLiteral("Ahmet"), QStringLiteral("Mehmet"), QStringLiteral("METE"),
                          QStringLiteral("Zeynep")};
  for (QComboBox* combo : {typed, chosen, deleted, fixed, counter}) EXPECT_EQ(entries(combo), names);
  EXPECT_EQ(typed->currentText(), QStringLiteral("Meh"));
  EXPECT_EQ(chosen->currentText(), QStringLiteral("Zeynep"));
  // "Zeynep" stood at index 1 and is now at 4, behind the empty entry and three names, so the
  // choice is restored by name and not by position.
  EXPECT_EQ(chosen->currentIndex(), 4);
  // The name is no longer among the entries, yet the edit text stays, as it does for typed text.
  EXPECT_EQ(deleted->currentText(), QStringLiteral("Silinen"));
  EXPECT_EQ(fixed->currentIndex(), 0);
  EXPECT_EQ(fixed->completer(), nullptr);
  EXPECT_EQ(entries(repair_filter).first(), QStringLiteral("Tümünü Göster"));
  EXPECT_EQ(repair_filter->currentIndex(), 0);
  // A lower-case word from the middle of the entry finds it, so completion matches anywhere and
  // ignores case.
  EXPECT_EQ(completions(repair_filter, QStringLiteral("göster")), QStringList{QStringLiteral("Tümünü Göster")});
  EXPECT_EQ(completions(typed, QStringLiteral("met")),
            (QStringList{QStringLiteral("Ahmet"), QStringLiteral("Mehmet"), QStringLiteral("METE")}));
  // One reset although two pages lead to this combo: the second call fills it once.
  EXPECT_EQ(counter_refills.count(), 1);
  EXPECT_EQ(typed_refills.count(), 1);
  // The index moved from 1 to 4 without a signal, so code listening to the picker does not take a
  // refill for a choice by the user.
  EXPECT_EQ(index_changes.count(), 0);
  EXPECT_EQ(log.count_containing(QStringLiteral("error")), 0);

  // Refilled twice, each picker still has one completer.
  EXPECT_EQ(typed->findChildren<QCompleter*>().size(), 1);
}

// With the entries "", "A" and "B" the steps run in a ring over indexes 0, 1 and 2. The empty
// entry counts as a stop of its own and is not skipped.
TEST_F(PersonScreenTest, PreviousAndNextWrapWithTheEmptyEntryAsAStop) {
  QComboBox* combo =
      picker(&testsupport::part<QMainWindow>(*win), true, {QString(), QStringLiteral("A"), QStringLiteral("B")});
  testsupport::part<CustomersWidgets>(*win).acc_search_combo = combo;
  combo->setCurrentIndex(0);
  QStringList walked;
  for (int i = 0; i < 4; ++i) {
    crm->_select_next_person();
    walked << combo->currentText();
  }
  // From index 0 four steps give 1, 2, 0 and 1: after "B" comes the empty entry, then "A" again.
  EXPECT_EQ(walked, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QString(), QStringLiteral("A")}));
  crm->_select_previous_person();
  EXPECT_EQ(combo->currentIndex(), 0);
  // One step back from index 0 wraps to index 2, which is "B".
  crm->_select_previous_person();
  EXPECT_EQ(combo->currentText(), QStringLiteral("B"));
  // With nothing selected, the index is -1 and the next step lands on the first entry.
  combo->setCurrentIndex(-1);
  crm->_select_next_person();
  EXPECT_EQ(combo->currentIndex(), 0);
  // An empty picker has no entry to wrap to, so both steps have to leave the index at -1.
  combo->clear();
  crm->_select_next_person();
  crm->_select_previous_person();
  EXPECT_EQ(combo->currentIndex(), -1);
}

// ---- search hits ----

class NavigationTest : public PersonScreenTest {
 protected:
  // A table inside the first page of `category`, listing `ids` in column 0.
  QTableWidget* table_in(QWidget* category, const QStringList& ids, int page_index = 0) {
    // The category has to be a QTabWidget and page_index a page it owns, since neither the cast
    // nor the page is checked before use.
    auto* pages = qobject_cast<QTabWidget*>(category);
    QWidget* page = pages->widget(page_index);
    auto* table = new QTableWidget(static_cast<int>(ids.size()), 1, page);
    // The table is laid out in the page so that it is shown and hidden with it. A page that
    // already has a layout keeps it, because a widget can hold just one.
    if (!page->layout()) new QVBoxLayout(page);
    page->layout()->addWidget(table);
    for (int row = 0; row < ids.size(); ++row) {
      auto* item = new QTableWidgetItem(QStringLiteral("satır ") + QString::number(row));
      // The id goes into the item's user data while the visible text is just "satır" and a number,
      // so a row can be found by id but not by its text.
      item->setData(Qt::UserRole, ids[row]);
      table->setItem(row, 0, item);
    }
    return table;
  }

  // Returns the row of the first selected index, or -1 with no selection. When a whole row is
  // selected, its cells share one row number, so the first is enough.
  static int selected_row(QAbstractItemView* table) {
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
  }
};

TEST_F(NavigationTest, EachKindOfHitOpensItsPageAndRow) {
  auto* services = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).repair_tab_widget.data());
  auto* stocks = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).stocks_tab_widget.data());
  ASSERT_GE(services->count(), 2);
  // The repair table below is put on page 0 while page 1 is in front, so the navigation has to
  // change the inner page as well as the main tab.
  services->setCurrentIndex(1);
  // The id "r2" stands in rows 1 and 2, and the hit is expected to select the upper one, row 1.
  testsupport::part<RepairsWidgets>(*win).repair_table =
      table_in(services, {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r2")});
  // The page is looked up by object name, so the test does not depend on where the definitions
  // page stands among the stock tabs.
  int definitions_page = -1;
  for (int i = 0; i < stocks->count(); ++i)
    if (stocks->widget(i)->objectName() == QLatin1String("product_definitions_Scrap")) definitions_page = i;
  ASSERT_GE(definitions_page, 0);
  QTableWidget* scrap_table = table_in(stocks, {QStringLiteral("s1"), QStringLiteral("s2")}, definitions_page);
  testsupport::stock_widgets(*win)[QStringLiteral("Scrap")].insert(
      QStringLiteral("def_form"), QVariantMap{{"table", AppServices::registry_value(scrap_table)}});
  add_person(QStringLiteral("Ali"));
  const QString zeki = add_person(QStringLiteral("Zeki"));
  // The people were written to the database; the table shows them after this call, sorted, with
  // Ali in row 0 and Zeki in row 1.
  refill();

  struct Case {
    const char* label;
    QVariantMap hit;
    QWidget* main_page;
    QAbstractItemView* table;
    int row;
  };
  // Every case expects its main page in front, also when the id is not found; in that last case no
  // row is selected and -1 comes back.
  const std::vector<Case> cases = {
      {"repair, upper of two",
       {{"type", "repair"}, {"id", "r2"}},
       testsupport::part<ShellWidgets>(*win).repair_tab_widget,
       testsupport::part<RepairsWidgets>(*win).repair_table,
       1},
      {"scrap definition",
       {{"type", "scrap_def"}, {"id", "s2"}},
       testsupport::part<ShellWidgets>(*win).stocks_tab_widget,
       scrap_table,
       1},
      {"person",
       {{"type", "person"}, {"id", zeki}},
       testsupport::part<ShellWidgets>(*win).contacts_tab_widget,
       testsupport::part<CustomersWidgets>(*win).person_table,
       1},
      {"person no longer listed",
       {{"type", "person"}, {"id", "gone"}},
       testsupport::part<ShellWidgets>(*win).contacts_tab_widget,
       testsupport::part<CustomersWidgets>(*win).person_table,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::part<ShellWidgets>(*win).tabs->setCurrentIndex(0);
    // Without this the last case would still see row 1, selected by the person case before it in
    // the same table.
    c.table->clearSelection();
    testsupport::navigate_to_item(*win, c.hit);
    EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentWidget(), c.main_page);
    // isVisibleTo tells whether the table would show if the window did, so the window itself need
    // not be shown. It is false while the table's inner page is behind another.
    EXPECT_TRUE(c.table->isVisibleTo(&testsupport::part<QMainWindow>(*win)));
    EXPECT_EQ(selected_row(c.table), c.row);
  }
  // The person's row loads the form as a click would.
  testsupport::navigate_to_item(*win, {{"type", "person"}, {"id", zeki}});
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).contact_full_name_entry->text(), QStringLiteral("Zeki"));
}

TEST_F(NavigationTest, MissingTargetsStopSilently) {
  // Parks the window on tab 2, sends the hit and returns true when tab 2 is still in front. The
  // result is meaningful for hits whose target is a different tab.
  const auto unchanged = [this](const QVariantMap& hit) {
    testsupport::part<ShellWidgets>(*win).tabs->setCurrentIndex(2);
    testsupport::navigate_to_item(*win, hit);
    return testsupport::part<ShellWidgets>(*win).tabs->currentIndex() == 2;
  };
  testsupport::stock_widgets(*win).remove(QStringLiteral("Product"));
  EXPECT_TRUE(unchanged({{"type", "product_def"}, {"id", "x"}}));  // no definitions table
  EXPECT_TRUE(unchanged({{"type", "debt"}, {"id", "x"}}));         // no accounts tab
  EXPECT_TRUE(unchanged({{"type", "başka"}, {"id", "x"}}));
  EXPECT_TRUE(unchanged({}));
  // Here the page exists and just the table is gone, so the main tab changes first and the search
  // for a row then ends without a prompt.
  testsupport::part<RepairsWidgets>(*win).repair_table = nullptr;
  EXPECT_FALSE(unchanged({{"type", "repair"}, {"id", "x"}}));  // the category still comes to the front
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentWidget(),
            testsupport::part<ShellWidgets>(*win).repair_tab_widget.data());
  EXPECT_TRUE(prompts.calls().isEmpty());
}

// The position of the stock tab is looked up with indexOf, and its inner page starts at 0 so that
// arriving at page 2 is a real change.
TEST_F(NavigationTest, MenuHitsMoveBetweenPagesWithinBounds) {
  auto* stocks = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).stocks_tab_widget.data());
  const int stock_index = testsupport::part<ShellWidgets>(*win).tabs->indexOf(stocks);
  stocks->setCurrentIndex(0);
  testsupport::navigate_to_item(*win, {{"type", "navigation"}, {"main_idx", stock_index}, {"sub_idx", 2}});
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentIndex(), stock_index);
  EXPECT_EQ(stocks->currentIndex(), 2);
  // A sub index equal to count() is one past the last page. It is ignored and page 2 stays in
  // front.
  testsupport::navigate_to_item(*win,
                                {{"type", "navigation"}, {"main_idx", stock_index}, {"sub_idx", stocks->count()}});
  EXPECT_EQ(stocks->currentIndex(), 2);
  // Beyond the last main tab: the main tab stays, the sub page still applies to the current one.
  testsupport::navigate_to_item(
      *win,
      {{"type", "navigation"}, {"main_idx", testsupport::part<ShellWidgets>(*win).tabs->count() + 3}, {"sub_idx", 1}});
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentIndex(), stock_index);
  EXPECT_EQ(stocks->currentIndex(), 1);
  // An empty variant stands for a hit that names a main tab and no inner page.
  testsupport::navigate_to_item(*win, {{"type", "navigation"}, {"main_idx", 0}, {"sub_idx", QVariant()}});
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentIndex(), 0);
}

TEST_F(NavigationTest, DebtHitsChooseTheTableByRecordType) {
  // Adds an accounts category at the end of the tabs; the tab widget takes ownership of the page.
  // The next statement fetches it back by its last index.
  testsupport::part<ShellWidgets>(*win).tabs->addTab(new QTabWidget, QStringLiteral("Cari"));
  auto* accounts = qobject_cast<QTabWidget*>(
      testsupport::part<ShellWidgets>(*win).tabs->widget(testsupport::part<ShellWidgets>(*win).tabs->count() - 1));
  accounts->addTab(new QWidget, QStringLiteral("Alacaklar"));
  testsupport::part<CustomersWidgets>(*win).accounts_tab_widget = accounts;
  core::db::DebtRecord owed;
  owed.record_type = QStringLiteral("Payable");
  owed.person_full_name = QStringLiteral("Ali");
  testsupport::part<AppServices>(*win).debt_manager->add_item(owed);
  // Both tables hold the same id, at row 0 in receivables and at row 1 in payables. Choosing the
  // wrong table for a "Payable" record would therefore show up as a selected row 0 there.
  testsupport::part<CustomersWidgets>(*win).receivables_table = table_in(accounts, {owed.id});
  testsupport::part<CustomersWidgets>(*win).payables_table = table_in(accounts, {QStringLiteral("x"), owed.id});
  testsupport::navigate_to_item(*win, {{"type", "debt"}, {"id", owed.id}});
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentWidget(), accounts);
  EXPECT_EQ(selected_row(testsupport::part<CustomersWidgets>(*win).payables_table), 1);
  EXPECT_EQ(selected_row(testsupport::part<CustomersWidgets>(*win).receivables_table), -1);
}

// Adds two hits by hand and reads them back through the results model: column 1 holds the name, 2
// the detail and 3 the text of the button.
TEST_F(NavigationTest, HitRowsKeepTheirOrderAndEachButtonGoesToItsOwnHit) {
  const QString ali = add_person(QStringLiteral("Ali"));
  const QString veli = add_person(QStringLiteral("Veli"));
  refill();
  utils::SearchResultsModel* results =
      utils::search_results_model(testsupport::part<ToolsWidgets>(*win).search_results_table);
  ASSERT_NE(results, nullptr);
  testsupport::part<utils::UtilityManager>(*win)._add_search_result(
      QStringLiteral("Kişi"), QStringLiteral("Ali"), QStringLiteral("Tel: "), {{"type", "person"}, {"id", ali}});
  testsupport::part<utils::UtilityManager>(*win)._add_search_result(
      QStringLiteral("Kişi"), QStringLiteral("Veli"), QStringLiteral("Tel: 1"), {{"type", "person"}, {"id", veli}});
  ASSERT_EQ(results->rowCount(), 2);
  EXPECT_EQ(results->index(1, 1).data().toString(), QStringLiteral("Veli"));
  EXPECT_EQ(results->index(1, 2).data().toString(), QStringLiteral("Tel: 1"));
  EXPECT_EQ(results->index(1, 3).data().toString(),
            testsupport::part<AppServices>(*win).lang[QStringLiteral("go_to_record")]);
  testsupport::part<QMainWindow>(*win).show();
  // The second row is clicked before the first, so a button that went to the latest or to the
  // first hit whatever its row would fail one of the two checks.
  searchtest::click_go(testsupport::part<ToolsWidgets>(*win).search_results_table, 1);
  EXPECT_EQ(selected_row(testsupport::part<CustomersWidgets>(*win).person_table), row_of(QStringLiteral("Veli")));
  searchtest::click_go(testsupport::part<ToolsWidgets>(*win).search_results_table, 0);
  EXPECT_EQ(selected_row(testsupport::part<CustomersWidgets>(*win).person_table), row_of(QStringLiteral("Ali")));
}

TEST_F(NavigationTest, FromTheDashboardTheRowIsSelectedAgainAfterTheRefreshRefill) {
  QStringList ids;
  // The number is padded to three digits, so sorting by text gives the numeric order and ids[200],
  // "Kişi 200", stands in row 200.
  for (int i = 0; i < 250; ++i) ids << add_person(QStringLiteral("Kişi %1").arg(i, 3, 10, QLatin1Char('0')));
  refill();
  auto* customers = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).contacts_tab_widget.data());
  customers->setCurrentIndex(0);
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentIndex(0);
  // Lets a refresh started by the tab changes above run out before the spy is attached, so the
  // resets counted below belong to the navigation.
  ASSERT_TRUE(testsupport::wait_past_timers(80));

  QSignalSpy emptied(testsupport::part<CustomersWidgets>(*win).person_table->model(), &QAbstractItemModel::modelReset);
  // Only a fill whose rows came in after the navigation counts.
  int refills_after_emptying = 0;
  // The context object for the connection. It is declared after the counter and the spy that the
  // lambda captures by reference, so it is destroyed before them and takes the connection with it.
  QObject counted;
  QObject::connect(crm, &crm::CRMManager::person_list_refilled, &counted,
                   [&] { refills_after_emptying += emptied.count() > 0 ? 1 : 0; });
  testsupport::navigate_to_item(*win, {{"type", "person"}, {"id", ids[200]}});
  // Checked before the event loop runs again: the navigation selects the row at once, and the
  // later refresh has to restore it.
  EXPECT_EQ(selected_row(testsupport::part<CustomersWidgets>(*win).person_table), 200);
  // The tab change's refresh 50 ms later reads the list again, dropping the selection.
  ASSERT_TRUE(QTest::qWaitFor([&] { return refills_after_emptying > 0; }, 120000));
  // qWaitFor returns as soon as the condition holds; the 120000 ms is just an upper bound for a
  // slow machine.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        QWidget* table = testsupport::part<CustomersWidgets>(*win).person_table;
        return table->isVisibleTo(&testsupport::part<QMainWindow>(*win)) && customers->currentWidget()->isAncestorOf(table);
      },
      120000));
  EXPECT_TRUE(
      testsupport::part<CustomersWidgets>(*win).person_table->isVisibleTo(&testsupport::part<QMainWindow>(*win)));
  EXPECT_TRUE(customers->currentWidget()->isAncestorOf(testsupport::part<CustomersWidgets>(*win).person_table));
  EXPECT_EQ(selected_row(testsupport::part<CustomersWidgets>(*win).person_table), 200);
  // Selection alone does not bring a row into view. Row 200 of 250 lies far down the list, so its
  // centre is inside the viewport just when the table was scrolled to it.
  const QRect cell = testsupport::part<CustomersWidgets>(*win).person_table->visualRect(
      testsupport::part<CustomersWidgets>(*win).person_table->model()->index(200, 0));
  EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).person_table->viewport()->rect().contains(cell.center()));

  // A row the user picks meanwhile wins over the navigation's.
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentIndex(0);
  testsupport::navigate_to_item(*win, {{"type", "person"}, {"id", ids[200]}});
  click_cell(3, 0);
  // Reads the list again after the click, which is the moment a remembered navigation target could
  // take the selection back from row 3.
  refill();
  ASSERT_TRUE(testsupport::wait_past_timers(20));
  EXPECT_EQ(selected_row(testsupport::part<CustomersWidgets>(*win).person_table), 3);
}

}  // namespace
