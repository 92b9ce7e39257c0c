// The customer accounts page of a signed-in window on the real server: choosing a person fills the
// header, the statement newest first and the balances; the cutoff follows the buttons, the rows and
// Alt+T with its faded rows; the affect-cash switch is stored; the quick-action keys live on the
// page only; the person dialog is reused until the next build; every build publishes its widgets.

#include "accounts_page_fixture.h"

#include "core/records/settings_manager.h"
#include "support/held_table.h"
#include "support/screenshot.h"
#include "support/table_texts.h"
#include "support/window_settled.h"
#include "ui/context/refresh_bus.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/quick_choice_dialogs.h"
#include "ui/customers/statement_read_worker.h"
#include "ui/window/main_window.h"
#include "ui/widgets/shortcuts.h"
#include "ui/window/ui_builder.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AccountsTab : public accountstest::AccountsPageTest {
 protected:
  void SetUp() override {
    AccountsPageTest::SetUp();
    if (HasFatalFailure()) return;
    // Persons and lines first: the page lists the names there are when it is built.
    add_person("Ayşe Yılmaz", "0532 111 22 33", "<b>Kadıköy</b> & Moda");
    add_person("Zeynep Kaya", "0555 000 00 00", "Beşiktaş");
    add_person("Ali Veli");
    add_event("Ayşe Yılmaz", "01.03.2024 10:00", "TRY", 0, 300);
    add_event("Ayşe Yılmaz", "", "USD", 50, 0);
    add_event("Ayşe Yılmaz", "05.03.2024 09:30", "TRY", 1000, 0);
    // Another person's line, and one whose name differs only in case: neither is Ayşe's.
    add_event("Zeynep Kaya", "06.03.2024 12:00", "TRY", 70, 0);
    add_event("ayşe yılmaz", "07.03.2024 12:00", "TRY", 9, 0);
    win->rebuild_customer_category_tab();
    show_active();
    show_accounts_page();
  }

  QWidget* accounts_page() const {
    auto* customers = qobject_cast<QTabWidget*>(win->contacts_tab_widget.data());
    return customers ? customers->findChild<QWidget*>(QStringLiteral("accounts_tab")) : nullptr;
  }

  void show_accounts_page() {
    win->tabs->setCurrentWidget(win->contacts_tab_widget);
    auto* customers = qobject_cast<QTabWidget*>(win->contacts_tab_widget.data());
    customers->setCurrentWidget(accounts_page());
    ASSERT_TRUE(testsupport::wait_past_timers(100));
  }

  QStringList column(int c) const {
    QStringList texts;
    for (int row = 0; row < win->excel_table->model()->rowCount(); ++row)
      texts << testsupport::view_text(win->excel_table, row, c);
    return texts;
  }

  int selected_row() const {
    const QModelIndexList rows = win->excel_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
  }

  // Cutoff row, position text, up and down enabled, edit and delete enabled, debtor and creditor.
  void expect_cutoff(int row, const char* position, bool up, bool down, const char* debtor, const char* creditor) {
    EXPECT_EQ(win->acc_balance_cutoff_row, row);
    EXPECT_EQ(win->acc_balance_position_lbl->text(), QString::fromUtf8(position));
    EXPECT_EQ(win->acc_balance_up_btn->isEnabled(), up);
    EXPECT_EQ(win->acc_balance_down_btn->isEnabled(), down);
    EXPECT_EQ(win->lbl_borclu_val->text(), QString::fromUtf8(debtor));
    EXPECT_EQ(win->lbl_alacakli_val->text(), QString::fromUtf8(creditor));
    if (row >= 0 && !win->_excel_account_sorted_events.empty()) {
      EXPECT_EQ(win->acc_balance_cutoff_event_id, win->_excel_account_sorted_events[static_cast<std::size_t>(row)].id);
    }
  }

  void click_row(int row) {
    QTableView* table = win->excel_table;
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }
};

TEST_F(AccountsTab, AFreshPageShowsNobody) {
  QComboBox* combo = win->acc_search_combo;
  // The tab change's refill offers the persons after a blank entry, which it chooses.
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_TRUE(combo->currentText().isEmpty());
  EXPECT_EQ(combo->count(), 4);
  EXPECT_TRUE(combo->itemText(0).isEmpty());
  for (QLabel* label : {win->lbl_ad_soyad.data(), win->lbl_telefon.data(), win->lbl_adres.data()})
    EXPECT_EQ(label->text(), "-");
  EXPECT_EQ(win->lbl_borclu_val->text(), "0");
  EXPECT_EQ(win->lbl_alacakli_val->text(), "0");
  EXPECT_EQ(win->acc_balance_position_lbl->text(), "0 / 0");
  EXPECT_EQ(win->excel_table->model()->rowCount(), 0);
  EXPECT_EQ(win->excel_table->model()->columnCount(), 6);
  EXPECT_FALSE(win->acc_excel_edit_btn->isEnabled());
  EXPECT_FALSE(win->acc_excel_delete_btn->isEnabled());
  EXPECT_EQ(win->excel_table->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(win->excel_table->selectionMode(), QAbstractItemView::SingleSelection);
  // No fill ran: nothing was remembered of a person.
  EXPECT_FALSE(win->acc_balance_person_name.has_value());
}

TEST_F(AccountsTab, ChoosingAPersonFillsHeaderRowsAndBalances) {
  choose("Ayşe Yılmaz");
  EXPECT_EQ(win->lbl_ad_soyad->text(), "Ayşe Yılmaz");
  EXPECT_EQ(win->lbl_telefon->text(), "0532 111 22 33");
  // Stored text is shown as typed, never as markup.
  EXPECT_EQ(win->lbl_adres->text(), "<b>Kadıköy</b> & Moda");
  for (QLabel* label : {win->lbl_ad_soyad.data(), win->lbl_telefon.data(), win->lbl_adres.data(),
                        win->lbl_borclu_val.data(), win->lbl_alacakli_val.data()})
    EXPECT_EQ(label->textFormat(), Qt::PlainText);

  // Newest first, the undated line last; neither the other person's nor the other-case name's.
  EXPECT_EQ(column(1), (QStringList{"05.03.2024 09:30", "01.03.2024 10:00", ""}));
  ASSERT_EQ(win->_excel_account_sorted_events.size(), 3u);
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(win->excel_table->model()->index(row, 0).data(Qt::UserRole).toString(),
              win->_excel_account_sorted_events[static_cast<std::size_t>(row)].id);
  EXPECT_EQ(win->acc_balance_person_name, QStringLiteral("Ayşe Yılmaz"));
  expect_cutoff(0, "1 / 3", false, true, "700 TRY\n50 USD", "0");
  EXPECT_EQ(selected_row(), 0);
  EXPECT_TRUE(win->acc_excel_edit_btn->isEnabled());
  EXPECT_TRUE(win->acc_excel_delete_btn->isEnabled());

  // A person without lines: header filled, nothing listed, both buttons off.
  choose("Ali Veli");
  EXPECT_EQ(win->lbl_ad_soyad->text(), "Ali Veli");
  EXPECT_EQ(win->excel_table->model()->rowCount(), 0);
  expect_cutoff(0, "0 / 0", false, false, "0", "0");
  EXPECT_FALSE(win->acc_balance_cutoff_event_id.has_value());
  EXPECT_FALSE(win->acc_excel_edit_btn->isEnabled());

  // A name nobody has: the table empties, the header stays as it was.
  win->acc_search_combo->setEditText(QStringLiteral("Hiç Kimse"));
  win->crm_manager->_update_excel_account_view();
  wait_for_statement();
  EXPECT_EQ(win->lbl_ad_soyad->text(), "Ali Veli");
  EXPECT_EQ(win->excel_table->model()->rowCount(), 0);
  expect_cutoff(0, "0 / 0", false, false, "0", "0");
}

TEST_F(AccountsTab, TypingPartOfANameOffersItAndChoosingItFillsTheStatement) {
  // The tab change's refresh refills the pickers, which replaces the selector's completer.
  ASSERT_TRUE(testsupport::wait_past_timers(300));
  QLineEdit* line = win->acc_search_combo->lineEdit();
  line->setFocus();
  QTest::keyClicks(line, QStringLiteral("LMAZ"));
  QPointer<QCompleter> completer = win->acc_search_combo->completer();
  ASSERT_TRUE(QTest::qWaitFor([completer] { return completer && completer->popup()->isVisible(); }, 60000));
  ASSERT_EQ(completer->completionCount(), 1);
  EXPECT_EQ(completer->currentCompletion(), "Ayşe Yılmaz");
  QTest::keyClick(completer->popup(), Qt::Key_Down);
  QTest::keyClick(completer->popup(), Qt::Key_Return);
  wait_for_statement();
  EXPECT_EQ(win->acc_search_combo->currentText(), "Ayşe Yılmaz");
  EXPECT_EQ(win->lbl_ad_soyad->text(), "Ayşe Yılmaz");
  EXPECT_EQ(win->excel_table->model()->rowCount(), 3);

  // A stored name typed with other case and blanks is written back as stored.
  win->acc_search_combo->setEditText(QStringLiteral("  ayşe   yılmaz "));
  win->crm_manager->_update_excel_account_view();
  wait_for_statement();
  EXPECT_EQ(win->acc_search_combo->currentText(), "Ayşe Yılmaz");
  EXPECT_EQ(win->excel_table->model()->rowCount(), 3);
}

TEST_F(AccountsTab, TheCutoffFollowsButtonsRowsAndAltT) {
  choose("Ayşe Yılmaz");
  QTest::mouseClick(win->acc_balance_down_btn, Qt::LeftButton);
  expect_cutoff(1, "2 / 3", true, true, "50 USD", "300 TRY");
  EXPECT_EQ(selected_row(), 1);
  QTest::mouseClick(win->acc_balance_down_btn, Qt::LeftButton);
  expect_cutoff(2, "3 / 3", true, false, "50 USD", "0");
  // Past the end the cutoff stays.
  win->crm_manager->_navigate_excel_account_balance(+1);
  expect_cutoff(2, "3 / 3", true, false, "50 USD", "0");
  QTest::mouseClick(win->acc_balance_up_btn, Qt::LeftButton);
  expect_cutoff(1, "2 / 3", true, true, "50 USD", "300 TRY");

  // A row click moves the cutoff; the selection stays where the user put it.
  click_row(2);
  expect_cutoff(2, "3 / 3", true, false, "50 USD", "0");
  EXPECT_EQ(selected_row(), 2);
  click_row(0);
  expect_cutoff(0, "1 / 3", false, true, "700 TRY\n50 USD", "0");

  // Alt+T from the selector: back to the top row, the table focused.
  QTest::mouseClick(win->acc_balance_down_btn, Qt::LeftButton);
  QTest::mouseClick(win->acc_balance_down_btn, Qt::LeftButton);
  win->acc_search_combo->setFocus();
  QTest::keyClick(win->acc_search_combo, Qt::Key_T, Qt::AltModifier);
  expect_cutoff(0, "1 / 3", false, true, "700 TRY\n50 USD", "0");
  EXPECT_TRUE(win->excel_table->hasFocus());
  EXPECT_EQ(win->excel_table->currentIndex().row(), 0);
  EXPECT_EQ(selected_row(), 0);

  // A refresh puts the cutoff back on row 0; a refill that keeps it follows its event down a row.
  QTest::mouseClick(win->acc_balance_down_btn, Qt::LeftButton);
  const QString cutoff_event = *win->acc_balance_cutoff_event_id;
  win->refresh_current_account_table();
  wait_for_statement();
  expect_cutoff(0, "1 / 3", false, true, "700 TRY\n50 USD", "0");
  QTest::mouseClick(win->acc_balance_down_btn, Qt::LeftButton);
  add_event("Ayşe Yılmaz", "10.03.2024 08:00", "TRY", 5, 0);
  {
    // The commit's own refill (to the top row) is still reading when the one that keeps the
    // cutoff is asked for; the later one is what shows.
    testsupport::HeldTable held(db(), QStringLiteral("customer_history_events"));
    QSignalSpy refreshed(win->refresh_bus, &RefreshBus::screen_refreshed);
    ASSERT_TRUE(QTest::qWaitFor([&refreshed] { return refreshed.contains({QStringLiteral("statement")}); }, 60000));
    ASSERT_TRUE(win->crm_manager->statement_read_pending());
    win->crm_manager->_update_excel_account_view(false);
    held.let_go();
    wait_for_statement();
  }
  EXPECT_EQ(win->acc_balance_cutoff_row, 2);
  EXPECT_EQ(win->acc_balance_cutoff_event_id, cutoff_event);
  EXPECT_EQ(win->acc_balance_position_lbl->text(), "3 / 4");
}

TEST_F(AccountsTab, AltTOnAnEmptyTableClearsTheSelectionAndFocusesIt) {
  choose("Ali Veli");
  win->acc_search_combo->setFocus();
  QTest::keyClick(win->acc_search_combo, Qt::Key_T, Qt::AltModifier);
  EXPECT_TRUE(win->excel_table->hasFocus());
  EXPECT_EQ(selected_row(), -1);
}

TEST_F(AccountsTab, RowsAboveTheCutoffAreFadedForTheTablesPalette) {
  struct Case {
    const char* name;
    QColor base, alternate, text;
    QColor faded_even_background, faded_even_text;
    QColor faded_odd_background, faded_odd_text;
  };
  const Case cases[] = {
      {"light", Qt::white, QColor(200, 200, 200), Qt::black, QColor(239, 239, 239), QColor(137, 137, 137),
       QColor(193, 193, 193), QColor(108, 108, 108)},
      {"dark", QColor(30, 30, 30), QColor(60, 60, 60), Qt::white, QColor(42, 42, 42), QColor(133, 133, 133),
       QColor(68, 68, 68), QColor(149, 149, 149)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPalette palette = win->excel_table->palette();
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::AlternateBase, c.alternate);
    palette.setColor(QPalette::Text, c.text);
    win->excel_table->setPalette(palette);
    choose("Zeynep Kaya");
    choose("Ayşe Yılmaz");
    win->crm_manager->_set_excel_account_balance_cutoff_row(2, true);
    const auto colours = [this](int row) {
      const QModelIndex cell = win->excel_table->model()->index(row, 0);
      return std::pair{cell.data(Qt::BackgroundRole).value<QBrush>().color(),
                       cell.data(Qt::ForegroundRole).value<QBrush>().color()};
    };
    EXPECT_EQ(colours(0), std::pair(c.faded_even_background, c.faded_even_text));
    EXPECT_EQ(colours(1), std::pair(c.faded_odd_background, c.faded_odd_text));
    EXPECT_EQ(colours(2), std::pair(c.base, c.text));
    // Moving the cutoff up gives the rows below it their own colours back.
    win->crm_manager->_set_excel_account_balance_cutoff_row(0, true);
    EXPECT_EQ(colours(0), std::pair(c.base, c.text));
    EXPECT_EQ(colours(1), std::pair(c.alternate, c.text));
  }
}

TEST_F(AccountsTab, TheAffectCashSwitchIsStoredAndReadByTheNextBuild) {
  const auto stored = [this] {
    return db().fetch_all(QStringLiteral("SELECT setting_value FROM app_settings WHERE profile_id = %s "
                                         "AND setting_key = 'affect_cash_in_accounts'"),
                          {profile_id});
  };
  const auto events = [this] {
    return db().fetch_all(QStringLiteral("SELECT id FROM local_sync_queue WHERE table_name = 'app_settings' "
                                         "AND payload_json LIKE '%affect_cash_in_accounts%'"))
        .size();
  };
  using Count = decltype(events());
  // Never stored: ticked, and building stored nothing.
  EXPECT_TRUE(win->affect_cash_checkbox->isChecked());
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(events(), Count(0));

  QTest::mouseClick(win->affect_cash_checkbox, Qt::LeftButton);
  EXPECT_EQ(win->settings_manager->get_setting(QStringLiteral("affect_cash_in_accounts"), true), QVariant(false));
  ASSERT_EQ(stored().size(), Count(1));
  EXPECT_EQ(events(), Count(1));

  win->rebuild_customer_category_tab();
  show_accounts_page();
  EXPECT_FALSE(win->affect_cash_checkbox->isChecked());
  EXPECT_EQ(events(), Count(1));
  QTest::mouseClick(win->affect_cash_checkbox, Qt::LeftButton);
  EXPECT_EQ(win->settings_manager->get_setting(QStringLiteral("affect_cash_in_accounts"), false), QVariant(true));
  EXPECT_EQ(events(), Count(2));
}

TEST_F(AccountsTab, QuickActionKeysWorkInsideThePageOnly) {
  // Without a person the cash action warns once: one press, one run.
  win->acc_search_combo->setFocus();
  QTest::keyClick(win->acc_search_combo, Qt::Key_1, Qt::AltModifier);
  ASSERT_EQ(prompts->calls().size(), 1);
  EXPECT_EQ(prompts->calls()[0].text, "Lütfen önce listeden bir kişi seçin.");

  // With a person it opens the cash choice for that person.
  choose("Ayşe Yılmaz");
  auto opened = std::make_shared<int>(0);
  testsupport::on_next_modal([opened](QWidget* modal) {
    if (dynamic_cast<crm::CashTransactionsDialog*>(modal)) ++*opened;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  win->excel_table->setFocus();
  QTest::keyClick(win->excel_table, Qt::Key_1, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_EQ(*opened, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Outside the page nothing answers the key.
  ASSERT_TRUE(testsupport::show_main_page(*win, win->dashboard_tab_widget));
  win->tabs->setFocus();
  QTest::keyClick(win->tabs, Qt::Key_1, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_EQ(prompts->calls().size(), 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // The buttons carry the bare key texts, in the actions' order.
  QStringList tooltips;
  for (const auto& definition : win->ui_builder->_account_action_definitions()) tooltips << definition.shortcut;
  EXPECT_EQ(tooltips, (QStringList{"Alt+1", "Alt+2", "Alt+3", "Alt+4", "Alt+5", "Alt+6"}));
  const auto shortcuts = win->ui_builder->_account_action_shortcuts();
  ASSERT_EQ(shortcuts.size(), 6);
  EXPECT_EQ(shortcuts[0].description, win->lang.get(QStringLiteral("quick_cash"), QStringLiteral("Nakit islemleri")));
  EXPECT_EQ(shortcuts[3].shortcut, "Alt+4");
}

TEST_F(AccountsTab, WithoutAShortcutManagerThePageHasNoKeys) {
  win->shortcut_manager.reset();
  testsupport::LogLines log;
  win->rebuild_customer_category_tab();
  QWidget* page = accounts_page();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->findChildren<QAction*>().isEmpty());
  EXPECT_EQ(log.count_containing("ERROR"), 0) << log.lines().join('\n').toStdString();
  // The buttons still work.
  EXPECT_EQ(win->acc_balance_position_lbl->text(), "0 / 0");
}

TEST_F(AccountsTab, ThePersonDialogIsReusedUntilTheNextBuild) {
  choose("Ayşe Yılmaz");
  win->ui_builder->_show_compact_account_info_dialog();
  QPointer<QDialog> first = win->acc_info_dialog;
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(first->isModal());
  EXPECT_TRUE(first->isAncestorOf(win->lbl_ad_soyad));
  win->ui_builder->_show_compact_account_info_dialog();
  EXPECT_EQ(win->acc_info_dialog.data(), first.data());
  int person_dialogs = 0;
  for (QDialog* dialog : win->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly))
    if (dialog->windowTitle() == first->windowTitle()) ++person_dialogs;
  EXPECT_EQ(person_dialogs, 1);
  // It follows the statement while open.
  choose("Zeynep Kaya");
  EXPECT_EQ(win->lbl_ad_soyad->text(), "Zeynep Kaya");

  win->rebuild_customer_category_tab();
  EXPECT_FALSE(win->acc_info_dialog);
  EXPECT_TRUE(QTest::qWaitFor([&first] { return !first; }, 60000));
  win->ui_builder->_show_compact_account_info_dialog();
  ASSERT_TRUE(win->acc_info_dialog);
  EXPECT_TRUE(win->acc_info_dialog->isAncestorOf(win->lbl_ad_soyad));
  win->acc_info_dialog->close();
}

TEST_F(AccountsTab, EveryBuildPublishesItsOwnWidgets) {
  win->rebuild_customer_category_tab();
  win->rebuild_customer_category_tab();
  QWidget* page = accounts_page();
  ASSERT_NE(page, nullptr);
  const QList<QWidget*> published = {
      win->acc_search_combo,     win->affect_cash_checkbox, win->lbl_ad_soyad,         win->lbl_telefon,
      win->lbl_adres,            win->lbl_borclu_val,       win->lbl_alacakli_val,     win->excel_table,
      win->acc_excel_edit_btn,   win->acc_excel_delete_btn, win->acc_balance_up_btn,
      win->acc_balance_down_btn, win->acc_balance_position_lbl};
  for (QWidget* widget : published) {
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(page->isAncestorOf(widget)) << widget->metaObject()->className();
  }
  // The person chosen before a rebuild is shown again in the new page.
  choose("Ayşe Yılmaz");
  win->rebuild_customer_category_tab();
  wait_for_statement();
  EXPECT_EQ(win->acc_search_combo->currentText(), "Ayşe Yılmaz");
  EXPECT_EQ(win->excel_table->model()->rowCount(), 3);
  EXPECT_TRUE(accounts_page()->isAncestorOf(win->excel_table));
}

TEST_F(AccountsTab, TheStatementIsReadWhileTheWindowGoesOn) {
  choose("Zeynep Kaya");
  ASSERT_EQ(win->excel_table->model()->rowCount(), 1);
  {
    // The read waits for the table; the window's thread does not.
    testsupport::HeldTable held(db(), QStringLiteral("customer_history_events"));
    win->acc_search_combo->setCurrentIndex(win->acc_search_combo->findText(QStringLiteral("Ayşe Yılmaz")));
    EXPECT_TRUE(win->crm_manager->statement_read_pending());
    EXPECT_EQ(win->lbl_ad_soyad->text(), "Ayşe Yılmaz");
    // The other person's rows and balances are gone at once; the buttons act on nothing.
    EXPECT_EQ(win->excel_table->model()->rowCount(), 0);
    EXPECT_TRUE(win->_excel_account_sorted_events.empty());
    EXPECT_EQ(win->lbl_borclu_val->text(), "");
    EXPECT_EQ(win->acc_balance_position_lbl->text(), "0 / 0");
    EXPECT_FALSE(win->acc_excel_edit_btn->isEnabled());
    held.let_go();
    wait_for_statement();
  }
  EXPECT_EQ(win->excel_table->model()->rowCount(), 3);
  expect_cutoff(0, "1 / 3", false, true, "700 TRY\n50 USD", "0");
  EXPECT_EQ(selected_row(), 0);
  EXPECT_TRUE(win->acc_excel_edit_btn->isEnabled());
}

TEST_F(AccountsTab, ALaterFillDropsTheReadOfAnEarlierOne) {
  testsupport::LogLines log;
  QSignalSpy filled(win->crm_manager.get(), &crm::CRMManager::statement_filled);
  {
    testsupport::HeldTable held(db(), QStringLiteral("customer_history_events"));
    win->acc_search_combo->setCurrentIndex(win->acc_search_combo->findText(QStringLiteral("Zeynep Kaya")));
    win->acc_search_combo->setCurrentIndex(win->acc_search_combo->findText(QStringLiteral("Ayşe Yılmaz")));
    held.let_go();
    wait_for_statement();
  }
  // The first read, ended on the server, is let go without touching the screen.
  ASSERT_TRUE(QTest::qWaitFor([this] { return win->crm_manager->findChildren<crm::StatementReadWorker*>().isEmpty(); },
                              10000));
  EXPECT_EQ(filled.count(), 1);
  EXPECT_EQ(log.count_containing("UI refresh call failed"), 0) << log.lines().join('\n').toStdString();
  EXPECT_EQ(win->lbl_ad_soyad->text(), "Ayşe Yılmaz");
  EXPECT_EQ(column(3), (QStringList{"TRY", "TRY", "USD"}));
  expect_cutoff(0, "1 / 3", false, true, "700 TRY\n50 USD", "0");

  // A refill of the same person keeps its rows until the new read is in.
  {
    testsupport::HeldTable held(db(), QStringLiteral("customer_history_events"));
    win->crm_manager->_update_excel_account_view(false);
    EXPECT_EQ(win->excel_table->model()->rowCount(), 3);
    EXPECT_EQ(win->lbl_borclu_val->text(), "700 TRY\n50 USD");
    held.let_go();
    wait_for_statement();
  }
  EXPECT_EQ(filled.count(), 2);
  EXPECT_EQ(win->excel_table->model()->rowCount(), 3);
}

TEST_F(AccountsTab, AFailingFillFromTheSelectorIsLoggedNotThrown) {
  testsupport::LogLines log;
  db().execute(QStringLiteral("RENAME TABLE customer_history_events TO customer_history_events_away"));
  choose("Ayşe Yılmaz");
  db().execute(QStringLiteral("RENAME TABLE customer_history_events_away TO customer_history_events"));
  EXPECT_EQ(log.count_containing("UI refresh call failed (_update_excel_account_view)"), 1)
      << log.lines().join('\n').toStdString();
  EXPECT_TRUE(prompts->calls().isEmpty());
  // The next choice works again.
  choose("Zeynep Kaya");
  choose("Ayşe Yılmaz");
  EXPECT_EQ(win->excel_table->model()->rowCount(), 3);
}

TEST_F(AccountsTab, Screenshot) {
  // The tab change's own refresh first: it would put the cutoff back on the top row.
  ASSERT_TRUE(testsupport::wait_past_timers(300));
  choose("Ayşe Yılmaz");
  QTest::mouseClick(win->acc_balance_down_btn, Qt::LeftButton);
  testsupport::save_screenshot(win.get(), QStringLiteral("accounts-classic.png"));
}

}  // namespace
