// The reports tab as built, the type dispatch with its filter visibilities, the depot refill, the
// period presets on a fixed clock, the summary cards and the errors of a report.

#include "core/records/settings_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/stock/depot_manager.h"
#include "support/combo_texts.h"
#include "support/window_parts.h"
#include "tests/ui/reports/general_report_fixture.h"
#include "tests/ui/reports/report_tab_fixture.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/reports/reports_widgets.h"
#include "ui/window/shell_widgets.h"
#include "ui/window/ui_builder.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace reporttest {
namespace {

using testsupport::PromptCall;

// Searches all descendants of the page and returns the first button whose text matches exactly, or
// nullptr. Tests that click the result at once depend on the label being spelled as on screen.
QPushButton* button(QWidget* page, const QString& text) {
  for (QPushButton* b : page->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// The real transaction manager of an account, counting the period reads it serves.
class CountingTransactions : public cash::FinancialTransactionManager {
 public:
  using FinancialTransactionManager::FinancialTransactionManager;
  std::vector<core::db::FinancialTransaction> get_filtered_transactions(const std::optional<QDate>& start,
                                                                        const std::optional<QDate>& end) override {
    // Counted before the real read, so a read that throws is counted too.
    ++reads;
    last_start = start;
    last_end = end;
    return FinancialTransactionManager::get_filtered_transactions(start, end);
  }
  // Runs up until a test sets it back to zero, which has to be done before each action to be
  // measured.
  int reads = 0;
  // The bounds of the latest read only; empty where the caller gave no bound.
  std::optional<QDate> last_start, last_end;
};

// Looks at the tab twice: right after the build, while the customer names are not loaded yet, and
// again when the startup phase is over. Neither the build nor the load may run a report.
TEST_F(ReportTabTest, BuildingTheTabRunsNoReport) {
  // Written before the window opens, so the names are there for its load to find. They go in as
  // Zeynep, then Ali, to show that the list sorts them.
  db().execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, %s), (%s, %s, %s)"),
                         {core::new_uuid(), profile_id, QStringLiteral("Zeynep Kaya"), core::new_uuid(), profile_id,
                          QStringLiteral("Ali Veli")});
  open(std::nullopt, false);
  auto* tools = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).tools_tab_widget.data());
  ASSERT_TRUE(tools);
  EXPECT_EQ(tools->tabText(0), QStringLiteral("Reporting"));
  EXPECT_EQ(tools->widget(0)->objectName(), QStringLiteral("report_tab"));

  QComboBox* types = testsupport::part<ReportsWidgets>(*win).report_type_combo;
  // Counts the group headings as well, as they are entries of the same list.
  ASSERT_EQ(types->count(), 14);
  EXPECT_EQ(types->currentIndex(), 0);
  EXPECT_EQ(types->itemText(0), QStringLiteral("--- FINANCIAL REPORTS ---"));
  EXPECT_EQ(types->itemText(2), QStringLiteral("cash_flow_report"));
  EXPECT_EQ(types->itemText(12), QStringLiteral("--- DİĞER ---"));

  QComboBox* customers = testsupport::part<ReportsWidgets>(*win).report_customer_combo;
  EXPECT_TRUE(customers->isEditable());
  // isHidden() tells whether the widget itself was hidden. isVisible() would also depend on its
  // parents and be false for every filter while the window is not shown.
  EXPECT_TRUE(customers->isHidden());
  // The names come with the window's load, not with the build.
  EXPECT_EQ(customers->count(), 0);
  EXPECT_EQ(customers->completer()->caseSensitivity(), Qt::CaseInsensitive);
  // Together with the case setting, typing any part of a name finds the customer, not just its
  // beginning.
  EXPECT_EQ(customers->completer()->filterMode(), Qt::MatchContains);
  EXPECT_TRUE(testsupport::part<ReportsWidgets>(*win).report_depot_combo->isHidden());
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).report_depot_combo->itemText(0), QStringLiteral("Tümünü Göster"));
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).report_depot_combo->itemText(1), QStringLiteral("Merkez"));

  EXPECT_FALSE(testsupport::part<ReportsWidgets>(*win).report_date_filter_widget->isHidden());
  // The fields start on the range that the This Month preset gives for 31 March 2025, so the first
  // run has a period without any input.
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).report_start_date_entry->date(), QDate(2025, 3, 1));
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).report_end_date_entry->date(), QDate(2025, 3, 31));
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).report_start_date_entry->displayFormat(),
            QStringLiteral("dd.MM.yyyy"));
  EXPECT_TRUE(testsupport::part<ReportsWidgets>(*win).report_end_date_entry->calendarPopup());

  // No run: the cards are still on show with their first texts, and the table has no columns.
  for (QFrame* card :
       {testsupport::part<ReportsWidgets>(*win).card1.data(), testsupport::part<ReportsWidgets>(*win).card2.data(),
        testsupport::part<ReportsWidgets>(*win).card3.data()}) {
    EXPECT_FALSE(card->isHidden());
    EXPECT_EQ(card_title(card), QStringLiteral("-"));
    EXPECT_EQ(card_value(card), QStringLiteral("0.00"));
    EXPECT_EQ(card_colour(card), QStringLiteral("#285430"));
    EXPECT_EQ(card->minimumWidth(), 200);
  }
  // A run sets the headers of this table, so zero columns shows that none has taken place, which
  // an empty row count alone would not.
  EXPECT_EQ(model().columnCount(), 0);
  EXPECT_EQ(model().rowCount(), 0);
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).report_transactions_table->editTriggers(),
            QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(testsupport::part<ReportsWidgets>(*win).report_transactions_table->alternatingRowColors());
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).report_transactions_table->selectionBehavior(),
            QAbstractItemView::SelectRows);
  EXPECT_FALSE(testsupport::part<ReportsWidgets>(*win).report_standard_results_widget->isHidden());
  EXPECT_FALSE(testsupport::part<ReportsWidgets>(*win).report_summary_widget->isHidden());
  EXPECT_TRUE(testsupport::part<ReportsWidgets>(*win).general_report_dashboard_widget->isHidden());
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).report_results_group->title(), QStringLiteral("report_results"));

  // The general report's panes as they stand before their first run.
  QTableView* general = testsupport::part<ReportsWidgets>(*win).general_report_transactions_table;
  // Unlike the standard table, this one gets its headers when it is built. The assert guards the
  // header reads by index below.
  ASSERT_EQ(general->model()->columnCount(), 9);
  EXPECT_EQ(general->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tarih/Saat"));
  EXPECT_EQ(general->model()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Aksiyon"));
  EXPECT_EQ(general->model()->rowCount(), 0);
  // Only the action column follows its contents; the date column, like others left interactive,
  // can be resized by the user.
  EXPECT_EQ(general->horizontalHeader()->sectionResizeMode(8), QHeaderView::ResizeToContents);
  EXPECT_EQ(general->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
  EXPECT_EQ(general->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(general->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(general->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_TRUE(general->alternatingRowColors());
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_depot_table->model()->columnCount(), 5);
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_depot_combo->itemText(0),
            QStringLiteral("Tümünü Göster"));
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_customer_combo->count(), 1);
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_depot_total_value_label->text(),
            QStringLiteral("Total Value: 0.00"));
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_borclu_label->text(), QStringLiteral("Borçlu: 0"));
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_alacakli_label->text(),
            QStringLiteral("Alacaklı: 0"));
  EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_accounts_table->model()->columnCount(), 0);

  QWidget* page = tools->widget(0);
  QPushButton* filter = button(page, QStringLiteral("filter"));
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->objectName(), QStringLiteral("primaryButton"));
  EXPECT_EQ(filter->minimumHeight(), 35);
  // Equal minimum and maximum heights fix the button at 35 pixels.
  EXPECT_EQ(filter->maximumHeight(), 35);
  for (const char* preset : {"Today", "This Month", "This Year"})
    EXPECT_GE(button(page, QString::fromLatin1(preset))->minimumHeight(), 40);
  EXPECT_TRUE(button(page, QStringLiteral("PDF")));
  EXPECT_TRUE(button(page, QStringLiteral("Excel")));
  EXPECT_TRUE(prompts.calls().isEmpty());

  // Processes events until the load is done, for at most 60 seconds, and goes on as soon as the
  // flag drops.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
  // A blank entry leads the list, so that no customer is chosen until the user picks one.
  EXPECT_EQ(testsupport::combo_items(customers), (QStringList{QString(), "Ali Veli", "Zeynep Kaya"}));
  // Filling the customer list changes its current entry, and that must not start a report either.
  EXPECT_EQ(model().rowCount(), 0);
}

// Without the permission the tab's widgets are never made and their pointers stay null, so every
// path that touches the reports has to cope with that. The second window shows the other side,
// with the permission given.
TEST_F(ReportTabTest, OnlyUsersWithTheReportsCodeGetTheTab) {
  open(employee_user(QStringLiteral("Ayşe"), {QStringLiteral("perm_agenda")}));
  EXPECT_FALSE(testsupport::part<ReportsWidgets>(*win).report_type_combo);
  EXPECT_FALSE(testsupport::part<ReportsWidgets>(*win).report_depot_combo);
  // Nothing to run, and no refresh fails for it.
  testsupport::LogLines log;
  manager()._filter_report();
  // The general refresh also calls the report; a failure there would be logged under the method's
  // name, which is what the check below looks for.
  testsupport::part<WindowRequests>(*win).update_all_displays(false);
  EXPECT_EQ(log.count_containing(QStringLiteral("_filter_report")), 0);

  win = open_window(employee_user(QStringLiteral("Ayşe"), {QStringLiteral("perm_reports")}));
  ASSERT_TRUE(testsupport::part<ReportsWidgets>(*win).report_type_combo);
  EXPECT_EQ(
      qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).tools_tab_widget.data())->widget(0)->objectName(),
      QStringLiteral("report_tab"));
}

// The order of the cases matters: neighbours differ in their filters or cards, so each run has to
// hide what the one before left on show as well as show its own.
TEST_F(ReportTabTest, EachTypeShowsItsFiltersAfterItsRun) {
  open();
  // One entry of the type list and what has to be on show after choosing it.
  struct Case {
    int entry;
    bool dates;
    bool customer;
    bool depot;
    bool cards;  // shown by the run (the statement hides them while no customer is chosen)
  };
  // The headings count as choices here too: they show the dates and hide the cards. Stock is a
  // present state, so its reports take a depot and no dates.
  const Case cases[] = {
      {kCashFlow, true, false, false, true},       {kStockHeading, true, false, false, false},
      {kTax, true, false, false, true},             {kScrapStock, false, false, true, true},
      {kStatement, true, true, false, false},       {kFinancialHeading, true, false, false, false},
      {kProductStock, false, false, true, true},    {kService, true, false, false, true},
  };
  for (const Case& c : cases) {
    // The headings are disabled for mouse and keyboard, but choose() can still make them current.
    choose(c.entry);
    const std::string name = testsupport::part<ReportsWidgets>(*win).report_type_combo->currentText().toStdString();
    EXPECT_EQ(!testsupport::part<ReportsWidgets>(*win).report_date_filter_widget->isHidden(), c.dates) << name;
    EXPECT_EQ(!testsupport::part<ReportsWidgets>(*win).report_customer_combo->isHidden(), c.customer) << name;
    EXPECT_EQ(!testsupport::part<ReportsWidgets>(*win).report_depot_combo->isHidden(), c.depot) << name;
    // The three cards are shown or hidden together, never one by one.
    for (QFrame* card :
         {testsupport::part<ReportsWidgets>(*win).card1.data(), testsupport::part<ReportsWidgets>(*win).card2.data(),
          testsupport::part<ReportsWidgets>(*win).card3.data()})
      EXPECT_EQ(!card->isHidden(), c.cards) << name;
    EXPECT_FALSE(testsupport::part<ReportsWidgets>(*win).report_standard_results_widget->isHidden()) << name;
  }
  // The statement without a customer and the headings must not open a message box either.
  EXPECT_TRUE(prompts.calls().isEmpty());
}

TEST_F(ReportTabTest, HeadingRunsNothingAndKeepsTheLastRows) {
  open();
  add_transaction(cash_account_id(), "2025-03-10", "Income", "5", "TRY", "satış", "2025-03-10 10:00:00");
  choose(kCashFlow);
  // An assert, because row_texts(0) below needs a row, and because the kept row proves something
  // only if the first run made it.
  ASSERT_EQ(model().rowCount(), 1);
  choose(kStockHeading);
  EXPECT_EQ(model().rowCount(), 1);
  EXPECT_EQ(row_texts(0)[3], QStringLiteral("satış"));
  // Only the table keeps the last report; the cards go, since they would otherwise stand under a
  // heading they don't belong to.
  EXPECT_TRUE(testsupport::part<ReportsWidgets>(*win).card1->isHidden());
}

// The group headings stay in the list but cannot be chosen; one still current, as the first is
// when the tab is built, is not exported: a warning, no save dialog, no file.
TEST_F(ReportTabTest, HeadingsCannotBeChosenNorExported) {
  // First checks the flags of every entry, then the keyboard, then the export with a heading made
  // current by code.
  open();
  add_transaction(cash_account_id(), "2025-03-10", "Income", "5", "TRY", "satış", "2025-03-10 10:00:00");
  QComboBox* types = testsupport::part<ReportsWidgets>(*win).report_type_combo;
  // All five headings; every other index up to 13 has to be enabled and selectable.
  const QList<int> headings{kFinancialHeading, kStockHeading, 8, 10, 12};
  for (int i = 0; i < types->count(); ++i) {
    const Qt::ItemFlags flags = types->model()->flags(types->model()->index(i, 0));
    EXPECT_EQ(flags.testFlag(Qt::ItemIsEnabled), !headings.contains(i)) << types->itemText(i).toStdString();
    EXPECT_EQ(flags.testFlag(Qt::ItemIsSelectable), !headings.contains(i)) << types->itemText(i).toStdString();
  }
  // The arrow keys step over a heading.
  choose(3);
  QTest::keyClick(types, Qt::Key_Down);
  EXPECT_EQ(types->currentIndex(), kProductStock);
  QTest::keyClick(types, Qt::Key_Up);
  EXPECT_EQ(types->currentIndex(), 3);

  // Leaves a row in the table, so that an export which looked only at the rows would have
  // something to write.
  choose(kCashFlow);
  ASSERT_EQ(model().rowCount(), 1);
  QTemporaryDir folder;
  for (const QString& format : {QStringLiteral("pdf"), QStringLiteral("excel")}) {
    SCOPED_TRACE(format.toStdString());
    // Done in each round, so the export starts from a current heading for both formats.
    choose(kFinancialHeading);
    const QString file = folder.filePath(QStringLiteral("rapor.") + (format == "pdf" ? "pdf" : "xlsx"));
    // The path a save dialog would get as its answer. If one did open, the export could write
    // there, and the checks on the prompt kind and the file would fail.
    prompts.answer(file);
    const qsizetype calls_before = prompts.calls().size();
    manager()._export_report(format);
    // Exactly one prompt, and its kind is checked next, so the warning can't be followed by a
    // dialog. The assert also guards last().
    ASSERT_EQ(prompts.calls().size(), calls_before + 1);
    const PromptCall& call = prompts.calls().last();
    EXPECT_EQ(call.kind, PromptCall::Kind::Message);
    EXPECT_EQ(call.icon, prompts::Icon::Warning);
    EXPECT_EQ(call.title, QStringLiteral("Uyarı"));
    EXPECT_EQ(call.text, QStringLiteral("Lütfen dışa aktarmak için listeden bir rapor seçin."));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(model().rowCount(), 1) << "the rows of the report run before stay";
  }
  // Also catches a file written under some other name than the two asked for.
  EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// The depot list is filled again on every stock run. These steps follow one selection through a
// refill, through a new depot ahead of it, and through its own deletion.
TEST_F(ReportTabTest, DepotRefillKeepsAnExistingDepotElseShowsAll) {
  open();
  // Added through the manager after the window is open, so the list built with the tab doesn't
  // have them yet.
  testsupport::part<AppServices>(*win).depot_manager->add_item(core::db::Depot{.name = QStringLiteral("Vitrin")});
  testsupport::part<AppServices>(*win).depot_manager->add_item(core::db::Depot{.name = QStringLiteral("Kasa Arkası")});
  QComboBox* depots = testsupport::part<ReportsWidgets>(*win).report_depot_combo;
  // Reads the list afresh on each call, as every run may have rebuilt it.
  const auto items = [depots] {
    QStringList out;
    for (int i = 0; i < depots->count(); ++i) out << depots->itemText(i);
    return out;
  };
  choose(kScrapStock);
  // The entry for all depots stays first and the names follow in order, although Vitrin was added
  // before Kasa Arkası.
  EXPECT_EQ(items(), (QStringList{"Tümünü Göster", "Kasa Arkası", "Merkez", "Vitrin"}));
  EXPECT_EQ(depots->currentIndex(), 0);

  depots->setCurrentText(QStringLiteral("Vitrin"));  // reruns the report, which refills the list
  EXPECT_EQ(depots->currentText(), QStringLiteral("Vitrin"));
  // Sorts ahead of Vitrin and moves it from index 3 to index 4. A refill that restored the index
  // would end on Merkez, so the selection has to be restored by name.
  testsupport::part<AppServices>(*win).depot_manager->add_item(core::db::Depot{.name = QStringLiteral("Atölye")});
  manager()._filter_report();
  EXPECT_EQ(items(), (QStringList{"Tümünü Göster", "Atölye", "Kasa Arkası", "Merkez", "Vitrin"}));
  EXPECT_EQ(depots->currentText(), QStringLiteral("Vitrin"));

  const std::optional<QString> vitrin =
      testsupport::part<AppServices>(*win).depot_manager->get_id_by_name(QStringLiteral("Vitrin"));
  ASSERT_TRUE(vitrin);
  ASSERT_TRUE(testsupport::part<AppServices>(*win).depot_manager->delete_item(*vitrin));
  manager()._filter_report();
  EXPECT_EQ(items(), (QStringList{"Tümünü Göster", "Atölye", "Kasa Arkası", "Merkez"}));
  // The chosen depot is gone, so the choice falls back to all depots instead of to whichever entry
  // took its place.
  EXPECT_EQ(depots->currentIndex(), 0);
  EXPECT_FALSE(depots->isHidden());
}

TEST_F(ReportTabTest, PresetsSetTheFieldsAndRunTheReportOnce) {
  open();
  const QString cash_id = cash_account_id();
  // Built with the same data manager and the account's own key, so it reads that account's
  // transactions.
  CountingTransactions counting(*testsupport::part<AppServices>(*win).data_manager,
                                QStringLiteral("cash_transactions_") + cash_id);
  // Kept so it can be put back at the end. `counting` lives only as long as this test body, while
  // the window outlives it and would be left with a dangling pointer in the map.
  cash::FinancialTransactionManager* real = testsupport::part<AppServices>(*win).cash_managers->value(cash_id);
  (*testsupport::part<AppServices>(*win).cash_managers)[cash_id] = &counting;
  // Comes after the swap, so that this and all later runs read through the counter.
  choose(kCashFlow);
  QWidget* page = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).tools_tab_widget.data())->widget(0);

  // The day the clock shows, the button pressed, and the two dates the fields must then hold.
  struct Case {
    QDate today;
    const char* preset;
    QDate first;
    QDate last;
  };
  // The days are edges: the end of a month, New Year's Day, when month and year both start today,
  // and a leap day. Each range ends today, so This Year on 31 March gives 1 January to 31 March
  // and not the end of December.
  const Case cases[] = {
      {QDate(2025, 3, 31), "This Month", QDate(2025, 3, 1), QDate(2025, 3, 31)},
      {QDate(2025, 3, 31), "Today", QDate(2025, 3, 31), QDate(2025, 3, 31)},
      {QDate(2025, 3, 31), "This Year", QDate(2025, 1, 1), QDate(2025, 3, 31)},
      {QDate(2025, 1, 1), "This Month", QDate(2025, 1, 1), QDate(2025, 1, 1)},
      {QDate(2025, 1, 1), "This Year", QDate(2025, 1, 1), QDate(2025, 1, 1)},
      {QDate(2024, 2, 29), "This Month", QDate(2024, 2, 1), QDate(2024, 2, 29)},
      {QDate(2024, 2, 29), "This Year", QDate(2024, 1, 1), QDate(2024, 2, 29)},
      {QDate(2024, 2, 29), "Today", QDate(2024, 2, 29), QDate(2024, 2, 29)},
  };
  for (const Case& c : cases) {
    // The last second of the day: a date worked out with any shift forward would already land on
    // the next one.
    clock->set(QDateTime(c.today, QTime(23, 59, 59)));
    // A period that no case expects, so a preset that left one of the fields alone would be
    // noticed.
    set_period(QDate(2020, 6, 15), QDate(2020, 6, 16));
    // Reset right before the click, so that only the reads the preset causes are counted.
    counting.reads = 0;
    button(page, QString::fromLatin1(c.preset))->click();
    EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).report_start_date_entry->date(), c.first)
        << c.preset << " " << c.today.toString().toStdString();
    EXPECT_EQ(testsupport::part<ReportsWidgets>(*win).report_end_date_entry->date(), c.last) << c.preset;
    // A preset changes two fields, yet the report may run only once; a run for each field would
    // read twice, the first time with one old date.
    EXPECT_EQ(counting.reads, 1) << c.preset;
    // The read got the new dates, so both fields were set before the run began.
    EXPECT_EQ(counting.last_start, c.first);
    EXPECT_EQ(counting.last_end, c.last);
  }
  // The date fields start nothing by themselves.
  counting.reads = 0;
  set_period(QDate(2024, 1, 1), QDate(2024, 12, 31));
  EXPECT_EQ(counting.reads, 0);
  (*testsupport::part<AppServices>(*win).cash_managers)[cash_id] = real;
}

// The same database failure reaches the user in two ways. A run started from the tab shows a box,
// while a refresh of the whole window only writes to the log, so it doesn't interrupt the user
// over something they didn't ask for.
TEST_F(ReportTabTest, FailedReportGivesOneBoxFromTheTabAndOneLogLineFromARefresh) {
  open();
  choose(kCashFlow);
  // Shows that the report works before the table goes, so the box below can only come from the
  // failure.
  ASSERT_TRUE(prompts.calls().isEmpty());
  // Renaming makes every read of the table fail with a real database error and keeps the data, so
  // it can simply be undone.
  db().execute_non_query(QStringLiteral("RENAME TABLE financial_transactions TO financial_transactions_away"));
  testsupport::LogLines log;
  QWidget* page = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).tools_tab_widget.data())->widget(0);
  button(page, QStringLiteral("filter"))->click();
  // An assert, as the box is taken by index next.
  ASSERT_EQ(prompts.calls().size(), 1);
  const PromptCall& box = prompts.calls()[0];
  EXPECT_EQ(box.icon, prompts::Icon::Critical);
  EXPECT_EQ(box.title, QStringLiteral("Hata"));
  EXPECT_EQ(box.text, QStringLiteral("Rapor hazırlanamadı: kayıtlar veritabanından okunamadı."));
  EXPECT_EQ(box.parent, &testsupport::part<QMainWindow>(*win));
  EXPECT_EQ(log.count_containing(QStringLiteral("core.config - ERROR - Rapor hatası: ")), 1);

  {
    // A refresh runs the report again while its category is shown; the tab change's own refresh
    // is left out.
    ShellWidgets& shell = testsupport::part<ShellWidgets>(*win);
    // Works only inside this block. Without it the tab change would start a refresh of its own,
    // and the log line counted below could appear twice.
    const QSignalBlocker quiet(shell.tabs);
    shell.tabs->setCurrentWidget(shell.tools_tab_widget);
  }
  testsupport::part<WindowRequests>(*win).update_all_displays(false);
  // Still the one box from the button click; the refresh added none.
  EXPECT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(log.count_containing(QStringLiteral("UI refresh call failed (_filter_report)")), 1);
  db().execute_non_query(QStringLiteral("RENAME TABLE financial_transactions_away TO financial_transactions"));

  // Back in order: the next run shows its cards again.
  testsupport::part<WindowRequests>(*win).update_all_displays(false);
  // The failed run must leave nothing behind that keeps the cards hidden once the data can be read
  // again.
  EXPECT_FALSE(testsupport::part<ReportsWidgets>(*win).card3->isHidden());
  EXPECT_EQ(prompts.calls().size(), 1);
}

TEST_F(ReportTabTest, GeneralReportWhoseReadFailsGivesOneBoxWhileItsPanelFolds) {
  // The panel folds the earlier ledger on a thread of its own while the rows are read: a failed
  // rows read must stop it and end the run with the one box, whichever read failed.
  open();
  // The %s marks are filled by the database call; only the day differs between the two lines.
  const QString ledger_line = QStringLiteral(
      "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, description, "
      "debt_original, credit_original, currency) VALUES (%s, %s, 'Ali Veli', %s, 'Tahsilat', 'Elden', 0, 10, 'TRY')");
  // One line before the period, which goes into the opening balance, and one inside it.
  for (const char* day : {"2024-06-01 10:00:00", "2025-03-10 10:00:00"})
    db().execute_non_query(ledger_line, {core::new_uuid(), profile_id, QString::fromLatin1(day)});
  set_period(QDate(2025, 3, 1), QDate(2025, 3, 31));
  // The table to take away for one run.
  struct Case {
    const char* table;
  };
  // Each table is missing once, so the failure arises in a different read each time.
  const Case cases[] = {{"financial_transactions"}, {"customer_history_events"}, {"sales"}};
  // prompts.calls() only grows, so this keeps the total expected so far.
  int boxes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const QString table = QString::fromLatin1(c.table);
    // arg() replaces both %1 marks with the same name, so financial_transactions becomes
    // financial_transactions_away.
    db().execute_non_query(QStringLiteral("RENAME TABLE %1 TO %1_away").arg(table));
    choose(kGeneral);
    // One more box, not two: the panel's thread and the rows read must not both report the
    // failure. It also shows that the cash flow run of the round before gave none.
    ASSERT_EQ(prompts.calls().size(), ++boxes);
    EXPECT_EQ(prompts.calls().back().text, QStringLiteral("Rapor hazırlanamadı: kayıtlar veritabanından okunamadı."));
    db().execute_non_query(QStringLiteral("RENAME TABLE %1_away TO %1").arg(table));
    // Moves the list off the general report, so that choosing it in the next round is a change
    // again and starts a run. The table has to be back by now, or this run could fail as well.
    choose(kCashFlow);
  }
  // Back in order, the panel shows the period's line with the balance the earlier one began.
  choose(kGeneral);
  EXPECT_EQ(prompts.calls().size(), boxes);
  // Two ledger lines but one row: the line of 2024 doesn't get a row of its own.
  ASSERT_EQ(testsupport::part<ReportsWidgets>(*win).general_report_accounts_table->model()->rowCount(), 1);
}

TEST_F(ReportTabTest, CardsKeepTheirLastColourAndTakeTheThemeWhenMade) {
  open();
  QFrame* card = testsupport::part<ReportsWidgets>(*win).card1;
  // Gives the card a known colour that the first case can then keep.
  manager()._update_card(card, QStringLiteral("Gider"), QStringLiteral("1,000"), QStringLiteral("#D32F2F"));
  struct Case {
    std::optional<QString> colour;
    const char* shown;
  };
  // The cases build on each other. The first passes no colour and has to show the red set above;
  // the third sets blue, and the last, again without a colour, has to keep that blue.
  const Case cases[] = {{std::nullopt, "#D32F2F"}, {QString(""), "#D32F2F"}, {QStringLiteral("#1976D2"), "#1976D2"},
                        {std::nullopt, "#1976D2"}};
  for (const Case& c : cases) {
    // Hidden on purpose, so the check at the end of the round shows that updating a card also
    // brings it back.
    card->hide();
    manager()._update_card(card, QStringLiteral("Başlık"), QStringLiteral("12"), c.colour);
    EXPECT_EQ(card_colour(card), QString::fromLatin1(c.shown));
    EXPECT_EQ(card_title(card), QStringLiteral("Başlık"));
    EXPECT_EQ(card_value(card), QStringLiteral("12"));
    EXPECT_FALSE(card->isHidden());
  }
  manager()._hide_cards();
  for (QFrame* c :
       {testsupport::part<ReportsWidgets>(*win).card1.data(), testsupport::part<ReportsWidgets>(*win).card2.data(),
        testsupport::part<ReportsWidgets>(*win).card3.data()})
    EXPECT_TRUE(c->isHidden());
  // Hiding the cards leaves their texts alone, so the last value is still there.
  EXPECT_EQ(card_value(card), QStringLiteral("12"));

  // Makes a card under the given theme in both places that can make one, checks that they agree,
  // and returns the colour. The unique_ptr deletes each card, as neither is put into a layout
  // here.
  const auto made = [this](const QString& theme) {
    // The theme is read when a card is made, so the setting has to come first.
    testsupport::part<AppServices>(*win).settings_manager->set_setting(QStringLiteral("theme_name"), theme);
    std::unique_ptr<QFrame> from_manager(manager().create_summary_card());
    std::unique_ptr<QFrame> from_builder(testsupport::part<InterfaceBuilder>(*win).create_summary_card());
    EXPECT_EQ(card_colour(from_builder.get()), card_colour(from_manager.get()));
    EXPECT_EQ(card_title(from_builder.get()), QStringLiteral("-"));
    EXPECT_EQ(card_value(from_builder.get()), QStringLiteral("0.00"));
    return card_colour(from_manager.get());
  };
  EXPECT_EQ(made(QStringLiteral("Green Harmony")), QStringLiteral("#285430"));
  // A theme name that isn't among the known themes falls back to black instead of failing.
  EXPECT_EQ(made(QStringLiteral("Silinmiş Tema")), QStringLiteral("#000000"));
  // A theme without a primary colour.
  testsupport::part<AppServices>(*win).all_themes.insert(
      QStringLiteral("Yarım"), core::ColourMap{{QStringLiteral("secondary"), QStringLiteral("#123456")}});
  // The theme exists but only has a secondary colour, which isn't used in place of the primary
  // one; the result is the same black.
  EXPECT_EQ(made(QStringLiteral("Yarım")), QStringLiteral("#000000"));
  // A card made earlier keeps its colour.
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("#285430"));
}

}  // namespace
}  // namespace reporttest
