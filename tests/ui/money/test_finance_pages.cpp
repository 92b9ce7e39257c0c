// The money pages as the builders leave them, offscreen: the cash and card account pages, the
// scheduled transactions page and the taxes page, the permission and boss-view rules, and the
// scheduled transaction edit dialog.

#include "tests/ui/money/finance_fixture.h"

#include "modules/tax/tax_managers.h"
#include "support/screenshot.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/money/edit_scheduled_transaction_dialog.h"
#include "ui/money/money_widgets.h"
#include "ui/taxes/taxes_widgets.h"
#include "ui/window/shell_widgets.h"
#include "ui/window/ui_builder.h"
#include "ui/widgets/number_fields.h"
#include "support/window_settled.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace financetest {
namespace {

// The helpers here are static and read just the widgets passed in, so they work on a page built by
// hand as well as on one inside the window.
class FinancePages : public FinanceTest {
 protected:
  // Titles are read through the model, which suits a plain QTableView as well as a QTableWidget.
  // The view must already have a model, as the pointer is used unchecked.
  static QStringList headers(const QAbstractItemView* view) {
    QStringList out;
    for (int c = 0; c < view->model()->columnCount(); ++c) out << view->model()->headerData(c, Qt::Horizontal).toString();
    return out;
  }
  // Gives object names, not the visible tab titles, so the expected lists hold in any language. A
  // null container or one that isn't a QTabWidget yields an empty list, because the loop condition
  // tests the cast result first.
  static QStringList tab_names(QWidget* container) {
    QStringList out;
    auto* tabs = qobject_cast<QTabWidget*>(container);
    for (int i = 0; tabs && i < tabs->count(); ++i) out << tabs->widget(i)->objectName();
    return out;
  }
  // The widgets of `expected` in the order Tab reaches them from the first.
  static QList<QWidget*> focus_order(const QList<QWidget*>& expected) {
    // Widgets met on the way that aren't in `expected` are passed over, so inner parts of compound
    // fields don't disturb the result. If the chain runs A, C, x, B and A, B, C are expected, this
    // returns A, C, B and the caller's comparison fails. nextInFocusChain() takes no notice of
    // whether a widget is enabled, so disabled buttons are counted too.
    QList<QWidget*> seen;
    QWidget* w = expected.first();
    // The focus chain is a ring, so a widget that isn't on it would keep the walk going for ever.
    // The limit of 500 steps ends it with a shorter list, which then differs from the expected
    // one.
    for (int steps = 0; steps < 500 && seen.size() < expected.size(); ++steps) {
      if (expected.contains(w) && !seen.contains(w)) seen << w;
      w = w->nextInFocusChain();
    }
    return seen;
  }
};

// Runs one set of checks over both account pages: first the state straight after building, then
// the state after the accounts are loaded and one is picked.
TEST_F(FinancePages, AccountPagesAsBuilt) {
  open();
  // Holds pointers to members instead of widgets, since the rows are written before the pages are
  // built. Each is resolved against the window's MoneyWidgets once the builder has filled it.
  struct Side {
    const char* name;
    QWidget* (InterfaceBuilder::*build)();
    QPointer<QComboBox> MoneyWidgets::*selector;
    QPointer<QPushButton> MoneyWidgets::*edit_account;
    QPointer<QPushButton> MoneyWidgets::*delete_account;
    QPointer<QTableView> MoneyWidgets::*table;
    QPointer<QPushButton> MoneyWidgets::*edit;
    QPointer<QPushButton> MoneyWidgets::*del;
    QPointer<QWidget> MoneyWidgets::*summary;
    QString group_title;
  };
  const Side sides[] = {
      {"cash", &InterfaceBuilder::_create_cash_content, &MoneyWidgets::cash_account_selector_combo,
       &MoneyWidgets::edit_cash_account_btn, &MoneyWidgets::delete_cash_account_btn,
       &MoneyWidgets::cash_transaction_table, &MoneyWidgets::cash_edit_btn, &MoneyWidgets::cash_delete_btn,
       &MoneyWidgets::cash_summary_widget, "overall_cash_summary"},
      {"card", &InterfaceBuilder::_create_cards_content, &MoneyWidgets::card_account_selector_combo,
       &MoneyWidgets::edit_card_account_btn, &MoneyWidgets::delete_card_account_btn,
       &MoneyWidgets::card_transaction_table, &MoneyWidgets::card_edit_btn, &MoneyWidgets::card_delete_btn,
       &MoneyWidgets::card_summary_widget, "overall_card_summary"},
  };
  // Only a card account is added. The cash pass expects a filled selector as well, so it leans on
  // an account entry being there without this test's help.
  add_card("Pos");
  for (const Side& s : sides) {
    SCOPED_TRACE(s.name);
    // The builder hands back a raw pointer and the unique_ptr takes it over, so the page and its
    // child widgets are gone before the next pass. The parentheses around the member access are
    // needed because a call binds tighter than `.*`.
    std::unique_ptr<QWidget> page(((testsupport::part<InterfaceBuilder>(*win)).*s.build)());
    page->resize(1024, 600);
    MoneyWidgets& money = testsupport::part<MoneyWidgets>(*win);
    // Must be read after the build above, which puts the new page's widgets in the slots. The
    // ancestor check below confirms that the selector belongs to this page and not to one built
    // earlier.
    QComboBox* selector = money.*s.selector;
    QTableView* table = money.*s.table;
    ASSERT_TRUE(selector && table);
    EXPECT_TRUE(page->isAncestorOf(selector));
    // Empty even on the card side, where an account exists by now: building the page and loading
    // the accounts are separate steps.
    EXPECT_EQ(selector->count(), 0);
    EXPECT_FALSE(selector->isEditable());
    for (QPushButton* button : {(money.*s.edit_account).data(), (money.*s.delete_account).data(),
                                (money.*s.edit).data(), (money.*s.del).data()})
      EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_EQ((money.*s.delete_account)->objectName(), "dangerButton");
    EXPECT_EQ((money.*s.del)->objectName(), "dangerButton");
    EXPECT_EQ(headers(table), QStringList({"", "Tarih", "Tür", "Tutar", "Açıklama"}));
    EXPECT_EQ(table->model()->rowCount(), 0);
    // The untitled first column is held at 30 pixels, as Fixed stops the user from dragging it.
    // The four titled columns stay adjustable.
    EXPECT_EQ(table->horizontalHeader()->sectionSize(0), 30);
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    for (int c = 1; c < 5; ++c) EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(c), QHeaderView::Interactive);
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QWidget* summary = money.*s.summary;
    ASSERT_NE(summary, nullptr);
    // The box around the summary is reached through the parent, as MoneyWidgets is asked only for
    // the inner widget. A layout count of 1 means that the summary has the box to itself.
    auto* group = qobject_cast<QGroupBox*>(summary->parentWidget());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), s.group_title);
    EXPECT_EQ(group->layout()->count(), 1);

    // Tab walks the page in its order.
    QList<QPushButton*> buttons = page->findChildren<QPushButton*>();
    // The add button is found by elimination: it is the push button that matches none of the four
    // known slots. This holds while the page has exactly five push buttons; with a sixth, the last
    // unmatched one would be taken.
    QPushButton* add = nullptr;
    for (QPushButton* b : buttons)
      if (b != money.*s.edit_account && b != money.*s.delete_account && b != money.*s.edit && b != money.*s.del)
        add = b;
    ASSERT_NE(add, nullptr);
    const QList<QWidget*> chain{selector, add,           money.*s.edit_account, money.*s.delete_account,
                                table,    money.*s.edit, money.*s.del};
    EXPECT_EQ(focus_order(chain), chain);

    // Picking an account fills the list and summary, then the account buttons follow.
    finance().update_all_account_combos();
    ASSERT_GT(selector->count(), 0);
    // A freshly filled combo may already stand on index 0, and setting the same index again emits
    // no change signal. Going through -1 makes the next line a real change that reaches the
    // handlers.
    selector->setCurrentIndex(-1);
    selector->setCurrentIndex(0);
    EXPECT_TRUE((money.*s.edit_account)->isEnabled());
    EXPECT_TRUE((money.*s.delete_account)->isEnabled());
    // An account without movements still gets one summary row, a plain net of zero with no
    // currency in its label.
    EXPECT_EQ(summary_rows(money.*s.summary), QStringList({"<b>Net:</b>|0.00"}));
  }
}

TEST_F(FinancePages, MovementButtonsFollowTheSelection) {
  open();
  const QString id = add_cash("Seçim");
  add_movement(cash_manager(id), "Income", 5);
  pick_cash(id);
  QTableView* table = testsupport::part<MoneyWidgets>(*win).cash_transaction_table;
  // Selects a single cell through the selection model, which leaves the current index alone. The
  // buttons therefore have to follow the selection itself.
  table->selectionModel()->select(table->model()->index(0, 2), QItemSelectionModel::Select);
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).cash_edit_btn->isEnabled());
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).cash_delete_btn->isEnabled());
  table->clearSelection();
  EXPECT_FALSE(testsupport::part<MoneyWidgets>(*win).cash_edit_btn->isEnabled());
  // A refill drops the selection and the buttons with it.
  table->selectionModel()->select(table->model()->index(0, 2), QItemSelectionModel::Select);
  // The cell is selected again just before this so that there is something to lose. Otherwise the
  // button would already be disabled and the last check would pass whatever the refill did.
  finance().update_cash_transaction_display();
  EXPECT_FALSE(testsupport::part<MoneyWidgets>(*win).cash_delete_btn->isEnabled());
}

TEST_F(FinancePages, WhoGetsWhichMoneyPage) {
  open();
  struct Case {
    const char* name;
    QVariantMap user;
    bool boss;
    QStringList pages;
    // Tell whether the build must fill the matching account combo in MoneyWidgets. A page that a
    // user doesn't get must leave its combo unbuilt, not merely lack a tab.
    bool cash, card, scheduled;
  };
  QVariantMap admin = admin_user();
  // The boss view case uses the same admin as the first one, so the drop from seven tabs to two
  // comes from the mode alone. The other two cases each grant one permission and expect exactly
  // one tab.
  const Case cases[] = {
      {"admin", admin, false,
       {"income_tab", "expense_tab", "account_transfer_tab", "scheduled_transactions_tab", "cash_accounts_tab",
        "card_accounts_tab", "currency_exchange_tab"},
       true, true, true},
      {"boss view keeps the account pages", admin, true, {"cash_accounts_tab", "card_accounts_tab"}, true, true, false},
      {"card viewer", employee_user("Can", {"perm_card_view"}), false, {"card_accounts_tab"}, false, true, false},
      {"scheduled only", employee_user("Su", {"perm_scheduled"}), false, {"scheduled_transactions_tab"}, false, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // User and mode are set before the build, because the builder decides on the tabs while it
    // creates them.
    testsupport::part<AppServices>(*win).current_user = c.user;
    testsupport::part<AppServices>(*win).is_boss_mode = c.boss;
    // An earlier build may have left a live combo in these slots. Clearing them first means that a
    // filled slot afterwards can only come from this case's build. Assigning null to a QPointer
    // forgets the widget without deleting it.
    for (QPointer<QComboBox>* slot : {&testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo,
                                      &testsupport::part<MoneyWidgets>(*win).card_account_selector_combo,
                                      &testsupport::part<MoneyWidgets>(*win).st_target_account_combo})
      *slot = nullptr;
    std::unique_ptr<QWidget> finance_page(testsupport::part<InterfaceBuilder>(*win).build_finance_category());
    // The lists are compared as a whole, so the order of the tabs counts as well as their
    // presence.
    EXPECT_EQ(tab_names(finance_page.get()), c.pages);
    EXPECT_EQ(!testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo.isNull(), c.cash);
    EXPECT_EQ(!testsupport::part<MoneyWidgets>(*win).card_account_selector_combo.isNull(), c.card);
    EXPECT_EQ(!testsupport::part<MoneyWidgets>(*win).st_target_account_combo.isNull(), c.scheduled);
  }
  testsupport::part<AppServices>(*win).is_boss_mode = false;
}

TEST_F(FinancePages, ScheduledPageAsBuilt) {
  open();
  // Set before the build, since the currency combo takes its starting choice from it. EUR is third
  // in the list, so finding it selected can't be confused with a combo left on its first entry.
  testsupport::part<AppServices>(*win).display_currency = "EUR";
  std::unique_ptr<QWidget> page(testsupport::part<InterfaceBuilder>(*win).create_scheduled_transactions_subtab());
  // The form proposes a date one week ahead: opened on 28.02.2025, it would show 07.03.2025.
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).st_due_date->date(), QDate::currentDate().addDays(7));
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).st_due_date->displayFormat(), "dd.MM.yyyy");
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).st_due_date->calendarPopup());
  EXPECT_EQ(items(testsupport::part<MoneyWidgets>(*win).st_type_combo), QStringList({"Gelir", "Gider"}));
  EXPECT_EQ(items(testsupport::part<MoneyWidgets>(*win).st_currency_combo), QStringList({"TRY", "USD", "EUR", "GBP"}));
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).st_currency_combo->currentText(), "EUR");
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).st_person_combo->isEditable());
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).st_target_account_combo->count(), 0);
  // The amount keeps every key and is judged when it is read.
  ASSERT_EQ(ui::field_places(testsupport::part<MoneyWidgets>(*win).st_amount_entry), 2);
  QTableWidget* table = testsupport::part<MoneyWidgets>(*win).scheduled_transactions_table;
  EXPECT_EQ(table->columnCount(), 7);
  EXPECT_EQ(table->rowCount(), 0);
  EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
  QStringList head;
  for (int c = 0; c < 7; ++c) head << table->horizontalHeaderItem(c)->text();
  EXPECT_EQ(head, QStringList({"due_date", "Tür", "Tutar", "person", "Açıklama", "source", "status"}));
  for (QPushButton* b : {testsupport::part<MoneyWidgets>(*win).st_complete_btn.data(),
                         testsupport::part<MoneyWidgets>(*win).st_edit_btn.data(),
                         testsupport::part<MoneyWidgets>(*win).st_delete_btn.data()})
    EXPECT_FALSE(b->isEnabled());
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).st_complete_btn->objectName(), "primaryButton");
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).st_delete_btn->objectName(), "dangerButton");

  QPushButton* add = nullptr;
  // Two buttons on this page share the name "primaryButton". The complete button is known from its
  // slot, so the other one is the add button.
  for (QPushButton* b : page->findChildren<QPushButton*>())
    if (b->objectName() == "primaryButton" && b != testsupport::part<MoneyWidgets>(*win).st_complete_btn) add = b;
  ASSERT_NE(add, nullptr);
  const QList<QWidget*> chain{testsupport::part<MoneyWidgets>(*win).st_due_date,
                              testsupport::part<MoneyWidgets>(*win).st_type_combo,
                              testsupport::part<MoneyWidgets>(*win).st_amount_entry,
                              testsupport::part<MoneyWidgets>(*win).st_currency_combo,
                              testsupport::part<MoneyWidgets>(*win).st_description_entry,
                              testsupport::part<MoneyWidgets>(*win).st_target_account_combo,
                              testsupport::part<MoneyWidgets>(*win).st_person_combo,
                              add,
                              table,
                              testsupport::part<MoneyWidgets>(*win).st_complete_btn,
                              testsupport::part<MoneyWidgets>(*win).st_edit_btn,
                              testsupport::part<MoneyWidgets>(*win).st_delete_btn};
  EXPECT_EQ(focus_order(chain), chain);

  // A pending row enables all three buttons, a completed one edit and delete only.
  table->setRowCount(2);
  // The rows go straight into the table, without any stored transactions. The items carry nothing
  // but text, so column 6 is the only thing that tells the two rows apart: "Bekliyor" for pending,
  // "Tamamlandı" for completed. The table takes ownership of the items.
  for (int c = 0; c < 7; ++c) {
    table->setItem(0, c, new QTableWidgetItem(c == 6 ? "Bekliyor" : "x"));
    table->setItem(1, c, new QTableWidgetItem(c == 6 ? "Tamamlandı" : "x"));
  }
  // Column 3 is an arbitrary cell of the row. The button rule has to look up the status in column
  // 6 whichever column is current.
  table->setCurrentCell(0, 3);
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).st_complete_btn->isEnabled());
  table->setCurrentCell(1, 3);
  EXPECT_FALSE(testsupport::part<MoneyWidgets>(*win).st_complete_btn->isEnabled());
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).st_edit_btn->isEnabled());
  table->clearSelection();
  EXPECT_FALSE(testsupport::part<MoneyWidgets>(*win).st_delete_btn->isEnabled());
  // The buttons are wired to the window's handlers: edit with nothing selected says nothing, add
  // with an empty amount is refused by the amount reader.
  testsupport::part<MoneyWidgets>(*win).st_edit_btn->click();
  EXPECT_TRUE(prompts->calls().isEmpty());
  add->click();
  // Exactly one prompt, counted from the empty list confirmed just above. The assertion also
  // guards the first() call that follows, which needs a non-empty list.
  ASSERT_EQ(prompts->calls().size(), 1);
  EXPECT_EQ(prompts->calls().first().icon, prompts::Icon::Warning);
}

TEST_F(FinancePages, TaxesPageWiresItsButtonsAndFillsItselfOnce) {
  open();
  // Stored before the page exists, so that the page's own first fill has a row to show and its
  // arrival can be waited for.
  core::db::TaxDefinition tax{.name = "KDV", .rate = 20, .type = "percent"};
  testsupport::part<AppServices>(*win).tax_definition_manager->add_item(tax);
  std::unique_ptr<QWidget> page(testsupport::part<InterfaceBuilder>(*win).create_taxes_tab());
  QTableWidget* definitions = testsupport::part<TaxesWidgets>(*win).tax_definitions_table;
  QTableWidget* ledger = testsupport::part<TaxesWidgets>(*win).tax_ledger_table;
  ASSERT_TRUE(definitions && ledger);
  // Still empty right after the build: the first fill runs later, from the event loop, and doesn't
  // hold up the creation of the page.
  EXPECT_EQ(definitions->rowCount(), 0);
  QStringList def_head, ledger_head;
  for (int c = 0; c < 3; ++c) def_head << definitions->horizontalHeaderItem(c)->text();
  for (int c = 0; c < 7; ++c) ledger_head << ledger->horizontalHeaderItem(c)->text();
  // The test language lacks most of the page's keys: the defaults show.
  EXPECT_EQ(def_head, QStringList({"Tax Name", "Type", "Value (Rate/Amount)"}));
  EXPECT_EQ(ledger_head, QStringList({"Tarih", "Source", "Customer", "Applied Taxes", "Base Amount", "Tax Amount",
                                      "Grand Total"}));
  EXPECT_EQ(definitions->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(definitions->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(ledger->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_TRUE(definitions->alternatingRowColors() && ledger->alternatingRowColors());
  EXPECT_EQ(page->layout()->spacing(), 15);

  // Runs the event loop until the delayed fill has put in a row. It returns as soon as that
  // happens; the 60 seconds are only the upper limit for a slow machine.
  ASSERT_TRUE(QTest::qWaitFor([definitions] { return definitions->rowCount() > 0; }, 60000));
  // Taken as the baseline, because the list may hold more definitions than the one added here. The
  // later checks count relative to it.
  const int listed = definitions->rowCount();
  QStringList names;
  for (int r = 0; r < listed; ++r) names << definitions->item(r, 0)->text();
  EXPECT_TRUE(names.contains("KDV"));

  QPushButton* refresh = nullptr;
  QPushButton* remove = nullptr;
  for (QPushButton* b : page->findChildren<QPushButton*>()) {
    // Matches on the default English text, so it depends on the test language having no entry for
    // this button.
    if (b->text() == "Refresh Table") refresh = b;
    if (b->objectName() == "dangerButton") remove = b;
  }
  ASSERT_TRUE(refresh && remove);
  core::db::TaxDefinition otv{.name = "ÖTV", .rate = 5, .type = "fixed"};
  // Added through the manager, behind the page's back, so that the refresh has a new row to bring
  // in.
  testsupport::part<AppServices>(*win).tax_definition_manager->add_item(otv);
  refresh->click();
  // Checked without a wait: unlike the first fill, a refresh is finished by the time click()
  // returns.
  EXPECT_EQ(definitions->rowCount(), listed + 1);
  // Delete reaches its handler: it asks about the selected definition.
  definitions->selectRow(0);
  // The reply has to be set up before the click, since the handler asks its question while click()
  // is still running. "Hayır" declines, which is why the row count below stays at listed + 1.
  prompts->answer("Hayır");
  remove->click();
  ASSERT_FALSE(prompts->calls().isEmpty());
  EXPECT_EQ(prompts->calls().last().text, "Vergi tanımı silinsin mi?");
  EXPECT_EQ(definitions->rowCount(), listed + 1);
}

TEST_F(FinancePages, ScreensOfTheCashAndScheduledPages) {
  // The shipped texts, as the shop sees them.
  const QString texts = core::LANG_DIR() + "/TR.json";
  // QFile::copy() refuses to overwrite, so an existing file has to go first. The result is ignored
  // because there may be nothing to remove. Both steps come before open() so that the window
  // starts with these texts.
  QFile::remove(texts);
  ASSERT_TRUE(QFile::copy(QStringLiteral(RIDODA_SOURCE_DIR) + "/lang/TR.json", texts));
  open();
  const QString id = add_cash("Vitrin Kasası");
  // One movement in each of three currencies, so each summary row can be traced back to a single
  // entry.
  add_movement(cash_manager(id), "Income", 1500, "TRY", "12.03.2026");
  add_movement(cash_manager(id), "Expense", 250.5, "USD", "11.03.2026");
  add_movement(cash_manager(id), "Income", 75, "EUR", "10.03.2026");
  pick_cash(id);
  testsupport::part<QMainWindow>(*win).resize(1024, 768);
  testsupport::part<QMainWindow>(*win).show();
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(testsupport::part<ShellWidgets>(*win).cash_tab_widget);
  auto* money = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).cash_tab_widget.data());
  ASSERT_NE(money, nullptr);
  // The tab is looked up by object name, since its position depends on which pages the user gets.
  for (int i = 0; i < money->count(); ++i)
    if (money->widget(i)->objectName() == "cash_accounts_tab") money->setCurrentIndex(i);
  // Gives the newly chosen tab time to settle before the picture is taken. If the wait fails, the
  // test ends here without saving one.
  ASSERT_TRUE(testsupport::wait_past_timers(200));
  testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win), "cash-accounts.png");
  for (int i = 0; i < money->count(); ++i)
    if (money->widget(i)->objectName() == "scheduled_transactions_tab") money->setCurrentIndex(i);
  ASSERT_TRUE(testsupport::wait_past_timers(200));
  testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win), "scheduled.png");
  // One row per currency, ordered EUR, TRY, USD although the entries were made as TRY, USD, EUR.
  // An expense counts as negative, so 250.5 USD becomes -250.50. Whole amounts show no decimals,
  // and thousands are grouped, as in 1,500.
  EXPECT_EQ(summary_rows(testsupport::part<MoneyWidgets>(*win).cash_summary_widget),
            QStringList({"<b>EUR Net:</b>|75", "<b>TRY Net:</b>|1,500", "<b>USD Net:</b>|-250.50"}));
  // Row 1 is the USD expense, the middle entry both by date and by order of entry. Column 2 shows
  // its type in the shipped language, not the stored word "Expense".
  EXPECT_EQ(cash_model()->index(1, 2).data().toString(), "Gider");
}

// ---- the scheduled transaction edit dialog ----

class ScheduledDialog : public FinanceTest {
 protected:
  // Builds an unsaved transaction whose `target` is an account id. The description has a space on
  // both sides on purpose, so that a test can see whether the dialog trims it.
  core::db::ScheduledTransaction item(const QString& target, double amount = 2500, const QString& type = "Income",
                                      const QString& currency = "USD") {
    return core::db::ScheduledTransaction{.due_date = "15.04.2026", .transaction_type = type, .amount = amount,
                                          .currency = currency, .description = " kira ", .target = target};
  }
  // Each choice is a visible label, the kind of account and its id. The dialog shows the label,
  // while get_data() gives back the id.
  const std::vector<cash::EditScheduledTransactionDialog::AccountChoice> accounts{
      {"Nakit - Ana", "cash", "id-1"}, {"Nakit - Vitrin", "cash", "id-2"}, {"Kart - Pos", "card", "id-3"}};
  // Holds only the two type labels. Other texts in the dialog fall back to their defaults, such as
  // "Unknown" for a target that isn't listed.
  core::SafeLangDict lang() {
    core::SafeLangDict texts;
    texts.insert("income", "Gelir");
    texts.insert("expense", "Gider");
    return texts;
  }
};

TEST_F(ScheduledDialog, OpensOnTheStoredValues) {
  cash::EditScheduledTransactionDialog dialog(item("id-3"), lang(), accounts);
  EXPECT_EQ(dialog.st_due_date->date(), QDate(2026, 4, 15));
  // The stored 2500 is shown with two decimals and no thousands separator.
  EXPECT_EQ(dialog.st_amount_entry->text(), "2500.00");
  EXPECT_EQ(dialog.st_currency_combo->currentText(), "USD");
  EXPECT_EQ(dialog.st_target_account_combo->currentText(), "Kart - Pos");
  const auto data = dialog.get_data();
  // get_data() returns an empty optional when it refuses the input, so this has to hold before
  // `data` is dereferenced.
  ASSERT_TRUE(data);
  EXPECT_EQ(data->value("target").toString(), "id-3");
  EXPECT_EQ(data->value("description").toString(), "kira");
  EXPECT_EQ(data->value("due_date").toString(), "15.04.2026");
  // The combo shows a translated label, but what comes back is the stored word, so saved data
  // doesn't depend on the language.
  EXPECT_EQ(data->value("transaction_type").toString(), "Income");
  EXPECT_EQ(dialog.parentWidget(), nullptr);
}

TEST_F(ScheduledDialog, AmountsAndAccounts) {
  struct Case {
    const char* name;
    QString typed;
    bool with_accounts;
    // The number that must be read from the typed text; nullopt means that get_data() must refuse
    // the whole form.
    std::optional<double> amount;
  };
  // "2.500,75" has both marks and so only one reading, 2500.75. "2.500" alone could be 2.5 or
  // 2500, and is refused instead of guessed. "2500,755" has a third decimal and is refused instead
  // of rounded. The last case types a valid 10, so its refusal can come only from the missing
  // accounts.
  const Case cases[] = {
      {"comma decimal", "2500,75", true, 2500.75},
      {"Turkish grouping", "2.500,75", true, 2500.75},
      {"two readings", "2.500", true, std::nullopt},
      {"more decimals than kept", "2500,755", true, std::nullopt},
      {"empty", "", true, std::nullopt},
      {"letters", "abc", true, std::nullopt},
      {"not finite", "inf", true, std::nullopt},
      {"no accounts", "10", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cash::EditScheduledTransactionDialog dialog(item(""), lang(), c.with_accounts ? accounts : decltype(accounts){});
    // setText() puts the text in even where a validator would stop the keys, so the verdict rests
    // with get_data().
    dialog.st_amount_entry->setText(c.typed);
    const auto data = dialog.get_data();
    // Ends the test on a mismatch, so the amount below is read only when both sides hold a value.
    ASSERT_EQ(data.has_value(), c.amount.has_value());
    if (c.amount) {
      EXPECT_DOUBLE_EQ(data->value("amount").toDouble(), *c.amount);
    }
  }
}

// Feeds three stored values that the dialog doesn't offer. The target is preserved, while the type
// and the currency fall back to entries from their lists.
TEST_F(ScheduledDialog, AnUnlistedTargetIsKeptAsALastUnknownEntry) {
  cash::EditScheduledTransactionDialog dialog(item("id-gone", 10, "Transfer", "JPY"), lang(), accounts);
  // The three known accounts plus one added for the missing id, which lands at index 3, after the
  // real choices.
  ASSERT_EQ(dialog.st_target_account_combo->count(), 4);
  EXPECT_EQ(dialog.st_target_account_combo->currentIndex(), 3);
  EXPECT_EQ(dialog.st_target_account_combo->currentText(), "Unknown");
  // "Transfer" isn't one of the two types on offer and shows as an expense; JPY likewise shows as
  // TRY. get_data() reports what is shown, so accepting the dialog returns "Expense" and "TRY".
  EXPECT_EQ(dialog.st_type_combo->currentText(), "Gider");
  EXPECT_EQ(dialog.st_currency_combo->currentText(), "TRY");
  const auto data = dialog.get_data();
  ASSERT_TRUE(data);
  // The extra entry carries the original id behind its "Unknown" label, so editing another field
  // doesn't lose the link to the account.
  EXPECT_EQ(data->value("target").toString(), "id-gone");
  EXPECT_EQ(data->value("transaction_type").toString(), "Expense");
  EXPECT_EQ(data->value("currency").toString(), "TRY");
}

TEST_F(ScheduledDialog, ReturnInAFieldAccepts) {
  // Each field gets a fresh dialog, since accepting closes it. show() is used and not exec(),
  // which would block before the key could be sent.
  for (bool description : {false, true}) {
    cash::EditScheduledTransactionDialog dialog(item("id-1"), lang(), accounts);
    dialog.show();
    QLineEdit* field = description ? dialog.st_description_entry : dialog.st_amount_entry;
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    // A new dialog's result is Rejected, so Accepted here can only come from the key press.
    // Accepting also hides the dialog, which the next line checks.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
  }
}

}  // namespace
}  // namespace financetest
