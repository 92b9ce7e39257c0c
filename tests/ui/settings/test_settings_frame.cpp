/*
 * Builds the settings tab in real main windows and checks its sub-tabs, icons, save button, focus
 * order, staff guard and About page. A test calls open() with a kind of user and then reads the
 * widget pointers that the window in win holds. Where a single build must be watched, rebuild()
 * makes the tab again on the same window, and the test looks at what that build called, wrote or
 * showed. Sub-tabs are addressed by index, from 0 for General Settings to 9 for About, so a change
 * in their order changes what the numbers in several tests mean.
 */
#include "settings_fixture.h"

#include "core/auth/auth_repository.h"
#include "support/window_parts.h"
#include "ui/admin/admin_manager.h"
#include "ui/widgets/wrapping_tab_row.h"
#include "ui/window/main_window.h"
#include "support/window_settled.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

using settingstest::SettingsTabTest;

namespace {

// Counts the sub-tab handler's calls; a second build of the tab on this window uses the override.
class CountingWindow : public ZivazezEdovaRaz {
 public:
  using ZivazezEdovaRaz::ZivazezEdovaRaz;
  // Calls made while the base class is being constructed don't raise this: until the derived part
  // exists, C++ runs the base version of a virtual method. It therefore stands at zero when the
  // finished window is first looked at.
  int settings_tab_changes = 0;
  void _on_settings_tabs_changed(int index) override {
    // Counting comes first and the base handler still runs, because the test also checks the
    // dialog and the enabled state which that handler brings about.
    ++settings_tab_changes;
    ZivazezEdovaRaz::_on_settings_tabs_changed(index);
  }
};

// QIcon has no equality operator, so icons are compared by their pixels, drawn at the same 24 by
// 24 size that the tab bar uses.
QImage icon_image(const QTabWidget& tabs, int index) { return tabs.tabIcon(index).pixmap(24, 24).toImage(); }

// Looks at direct children only, so a primaryButton inside one of the sub-tab pages is not
// mistaken for the save button of the whole tab. Gives null when there is none.
QPushButton* save_button(QWidget* page) {
  for (auto* button : page->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (button->objectName() == QLatin1String("primaryButton")) return button;
  return nullptr;
}

// Every window member the settings tab publishes, by name.
QList<QPair<const char*, QObject*>> published(ZivazezEdovaRaz& w) {
  // The pointers are read at the moment of the call, so the list must be fetched again after
  // another window is opened. It serves two opposite checks: nothing may be null for an
  // administrator, and everything must be null for an employee.
  return {{"settings_category_widget", w.settings_category_widget}, {"settings_tabs_widget", w.settings_tabs_widget},
          {"logo_preview_label", w.logo_preview_label},             {"document_prefix_edit", w.document_prefix_edit},
          {"shop_name_edit", w.shop_name_edit},                     {"shop_phone_edit", w.shop_phone_edit},
          {"company_name_edit", w.company_name_edit},               {"company_address_edit", w.company_address_edit},
          {"tax_office_edit", w.tax_office_edit},                   {"tax_number_edit", w.tax_number_edit},
          {"company_phone_edit", w.company_phone_edit},             {"company_email_edit", w.company_email_edit},
          {"theme_combo", w.theme_combo},                           {"edit_theme_btn", w.edit_theme_btn},
          {"delete_theme_btn", w.delete_theme_btn},                 {"language_combo", w.language_combo},
          {"display_currency_combo", w.display_currency_combo},     {"tab_position_combo", w.tab_position_combo},
          {"customer_account_view_combo", w.customer_account_view_combo},
          {"profile_switch_list", w.profile_switch_list},           {"security_settings_tab", w.security_settings_tab},
          {"profile_name_display", w.profile_name_display},         {"password_edit", w.password_edit},
          {"staff_settings_tab", w.staff_settings_tab},             {"staff_group", w.staff_group},
          {"emp_list", w.emp_list},                                 {"staff_list", w.staff_list},
          {"add_staff_btn", w.add_staff_btn},                       {"edit_staff_btn", w.edit_staff_btn},
          {"del_staff_btn", w.del_staff_btn},                       {"user_settings_tab", w.user_settings_tab},
          {"current_username_display", w.current_username_display}, {"current_email_display", w.current_email_display},
          {"current_phone_display", w.current_phone_display},       {"logout_user_btn", w.logout_user_btn},
          {"use_barcode_checkbox", w.use_barcode_checkbox},         {"use_has_calc_checkbox", w.use_has_calc_checkbox},
          {"printer_type_combo", w.printer_type_combo},             {"printer_name_entry", w.printer_name_entry},
          {"printer_scan_btn", w.printer_scan_btn},                 {"pair_new_device_btn", w.pair_new_device_btn},
          {"device_list_widget", w.device_list_widget},             {"device_refresh_btn", w.device_refresh_btn},
          {"device_delete_btn", w.device_delete_btn}};
}

}  // namespace

TEST_F(SettingsTabTest, AnAdministratorsWindowEndsWithTheTenSubTabsInOrderAndGeneralCurrent) {
  open(admin_user());
  QTabWidget& tabs = *win->settings_tabs_widget;
  // The settings tab is looked up as the last one, not at a fixed index, so the number of tabs
  // before it doesn't matter here.
  EXPECT_EQ(win->tabs->widget(win->tabs->count() - 1), win->settings_category_widget.data());
  EXPECT_EQ(win->tabs->tabText(win->tabs->count() - 1), QStringLiteral("Ayarlar"));
  EXPECT_TRUE(win->tabs->tabIcon(win->tabs->count() - 1).isNull());

  const QStringList texts = {"General Settings", "Taxes", "Security", "User", "Device Management",
                             "Backup", "Data Transfer", "Personnel", "Shop Information", "About"};
  // Must stop the test on a mismatch: the loop below uses the tab index to read texts, and a
  // surplus tab would read past its end.
  ASSERT_EQ(tabs.count(), texts.size());
  for (int i = 0; i < tabs.count(); ++i) EXPECT_EQ(tabs.tabText(i), texts[i]) << i;
  EXPECT_EQ(tabs.currentIndex(), 0);
  EXPECT_EQ(tabs.iconSize(), QSize(24, 24));
  EXPECT_EQ(icon_image(tabs, 0), icon_image(tabs, 4));  // General and Device Management
  EXPECT_EQ(icon_image(tabs, 2), icon_image(tabs, 5));  // Security and Backup
  // Guards the two equalities above, which would also hold if all the icons were blank or the
  // same.
  EXPECT_NE(icon_image(tabs, 0), icon_image(tabs, 2));
  EXPECT_EQ(tabs.widget(2), win->security_settings_tab.data());
  EXPECT_EQ(tabs.widget(3), win->user_settings_tab.data());
  EXPECT_EQ(tabs.widget(7), win->staff_settings_tab.data());
  // The Taxes and Data Transfer pages are recognised by a widget somewhere inside them, where the
  // three checks above compare the page itself.
  EXPECT_TRUE(tabs.widget(1)->isAncestorOf(win->tax_definitions_table.data()));
  EXPECT_TRUE(tabs.widget(6)->isAncestorOf(win->transfer_target_profile_combo.data()));

  QWidget* page = win->settings_category_widget;
  // The page carries its inner tab widget in a property, and the window's own lookup must arrive
  // at the same object.
  EXPECT_EQ(page->property("_inner_tab_widget").value<QObject*>(), &tabs);
  EXPECT_EQ(win->_resolve_sub_tab_widget(page), &tabs);
  QPushButton* save = save_button(page);
  ASSERT_NE(save, nullptr);
  // The test language file has no text for it: the key shows.
  EXPECT_EQ(save->text(), QStringLiteral("save_settings"));
  // Outside a dialog a QPushButton has autoDefault off, so a true value here means it was switched
  // on for this button.
  EXPECT_TRUE(save->autoDefault());
  // The sub-tabs show as rows of buttons over the pages, one per tab in bar order.
  ui_widgets::WrappingTabRow* row = ui_widgets::WrappingTabRow::of(&tabs);
  ASSERT_NE(row, nullptr);
  QStringList row_texts;
  for (const QPushButton* button : row->buttons()) row_texts << button->text();
  EXPECT_EQ(row_texts, texts);
  EXPECT_TRUE(row->buttons().front()->isChecked());
  // indexOf gives -1 for a widget that is not in the layout, so these three checks prove
  // membership as well as the order from top to bottom: buttons, pages, save.
  EXPECT_EQ(page->layout()->indexOf(row), 0);
  EXPECT_EQ(page->layout()->indexOf(&tabs), 1);
  EXPECT_EQ(page->layout()->indexOf(save), 2);

  for (const auto& [name, object] : published(*win)) EXPECT_NE(object, nullptr) << name;
  // One list is published under two names; code that uses either name works on the same widget.
  EXPECT_EQ(win->staff_list.data(), win->emp_list.data());
}

TEST_F(SettingsTabTest, AWindowWithoutAUserRecordIsAnAdministratorsAndAnEmployeesHasNoSettingsTab) {
  open();
  EXPECT_NE(win->settings_category_widget, nullptr);
  // The administrator's window is gone before the employee's opens, so the null checks below can't
  // be reading pointers of the first one.
  win.reset();
  open(employee_user(QStringLiteral("Ayşe"), {QStringLiteral("perm_sales")}));
  for (const auto& [name, object] : published(*win)) EXPECT_EQ(object, nullptr) << name;
  for (int i = 0; i < win->tabs->count(); ++i) EXPECT_NE(win->tabs->tabText(i), QStringLiteral("Ayarlar"));
}

TEST_F(SettingsTabTest, TheFocusChainRunsThroughTheThreePagesToTheSaveButton) {
  open(admin_user());
  QWidget* page = win->settings_category_widget;
  // Expected order of the keyboard stops. It doesn't follow the tab bar: the Shop Information
  // fields, on the page at index 8, come first.
  const QList<QWidget*> chain = {win->shop_name_edit,      win->shop_phone_edit,     win->company_name_edit,
                                 win->company_address_edit, win->tax_office_edit,     win->tax_number_edit,
                                 win->company_phone_edit,  win->company_email_edit,  win->document_prefix_edit,
                                 win->theme_combo,         win->language_combo,      win->display_currency_combo,
                                 win->tab_position_combo,  win->customer_account_view_combo,
                                 win->profile_switch_list, win->password_edit,       save_button(page)};
  // The chain also holds widgets that take no keyboard focus (labels, viewports): skip those.
  const auto next_focusable = [](QWidget* widget) -> QWidget* {
    // The focus chain is a ring, so the walk ends when it is back at its start and then gives
    // null. The policy is tested as a bit, because strong and wheel focus include tab focus.
    for (QWidget* next = widget->nextInFocusChain(); next && next != widget; next = next->nextInFocusChain())
      if (next->focusPolicy() & Qt::TabFocus) return next;
    return nullptr;
  };
  // Compares neighbours: 17 widgets give 16 links, and the bound i + 1 keeps the last step inside
  // the list.
  for (qsizetype i = 0; i + 1 < chain.size(); ++i)
    EXPECT_EQ(next_focusable(chain[i]), chain[i + 1]) << "after " << chain[i]->metaObject()->className() << " #" << i;

  // With the Shop Information page shown, Tab from the e-mail field skips the hidden pages.
  win->show();
  win->activateWindow();
  // Keyboard focus is reported only for the active window, so setFocus and focusWidget below mean
  // nothing until the activation has gone through.
  ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
  win->tabs->setCurrentWidget(page);
  win->settings_tabs_widget->setCurrentIndex(8);
  // Lets the page change take effect before the e-mail field is given the focus, since a hidden
  // widget can't hold it.
  QApplication::processEvents();
  win->company_email_edit->setFocus();
  QApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QApplication::processEvents();
  // In the chain the next stop after the e-mail field is the document prefix. It lies on a page
  // that is hidden now, as do the stops after it, so Tab lands on the save button.
  EXPECT_EQ(QApplication::focusWidget(), save_button(page));
}

TEST_F(SettingsTabTest, OnlyTheUsersChoiceOfPersonnelRunsTheStaffGuardWithItsDialog) {
  // Built by hand instead of through open(), because the window has to be of the counting type.
  auto owned = std::make_unique<CountingWindow>(QStringLiteral("Merkez"), QStringLiteral("Merkez"), admin_user());
  // Stays valid after the release below: ownership moves to win, but the object is the same. The
  // counter is reached through this reference, as win doesn't know the derived type.
  CountingWindow& window = *owned;
  win = testsupport::OwnedWindow(owned.release());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !win->_startup_phase; }, 60000));
  // No profile password: the guard of the build left the staff widgets off, without a dialog.
  EXPECT_FALSE(win->add_staff_btn->isEnabled());
  EXPECT_FALSE(win->staff_list->isEnabled());
  EXPECT_TRUE(win->del_staff_btn->testAttribute(Qt::WA_AlwaysShowToolTips));
  EXPECT_FALSE(message_titles().contains(QStringLiteral("Blocked")));

  // A second build on the finished window reaches the override: adding the pages calls nothing.
  std::unique_ptr<QWidget> page = rebuild();
  // The rebuilt page is held until the end of the test, so its tabs are alive for the choices made
  // below.
  EXPECT_EQ(window.settings_tab_changes, 0);
  EXPECT_EQ(message_titles().count(QStringLiteral("Blocked")), 0);

  // Tab 0 is current at the start and no entry repeats the one before it, so the eight entries
  // give eight change signals. Personnel, index 7, is left out, and so the guard has no reason to
  // show its dialog.
  for (const int index : {2, 3, 4, 5, 6, 8, 9, 0}) win->settings_tabs_widget->setCurrentIndex(index);
  EXPECT_EQ(window.settings_tab_changes, 8);
  EXPECT_EQ(message_titles().count(QStringLiteral("Blocked")), 0);
  win->settings_tabs_widget->setCurrentIndex(7);
  // The single dialog belongs to the choice of index 7 just made, with no profile password set.
  EXPECT_EQ(message_titles().count(QStringLiteral("Blocked")), 1);

  // With a profile password the same choice enables the staff widgets and shows nothing.
  win->admin_manager->auth_repo->set_profile_password(QStringLiteral("gizli"));
  // Leaves Personnel first: setting the index that is already current emits no signal, and the
  // guard would not run again.
  win->settings_tabs_widget->setCurrentIndex(0);
  win->settings_tabs_widget->setCurrentIndex(7);
  // Still the one dialog from the earlier choice; the second visit added none.
  EXPECT_EQ(message_titles().count(QStringLiteral("Blocked")), 1);
  EXPECT_TRUE(win->add_staff_btn->isEnabled());
  EXPECT_TRUE(win->staff_list->isEnabled());
}

TEST_F(SettingsTabTest, BuildingTheTabWritesNothingUnlessTheStoredThemeIsUnknown) {
  open(admin_user());
  QApplication::processEvents();
  // Takes the number of setting rows first and the number of queued changes second, so that a
  // write to either table shows up.
  const auto counts = [this] {
    return std::pair(count(QStringLiteral("SELECT COUNT(*) FROM app_settings")),
                     count(QStringLiteral("SELECT COUNT(*) FROM local_sync_queue")));
  };
  const auto before = counts();
  { std::unique_ptr<QWidget> page = rebuild(); }
  ASSERT_TRUE(testsupport::wait_past_timers(120));  // the device list's first fill
  EXPECT_EQ(counts(), before);
  EXPECT_TRUE(prompts->calls().isEmpty());

  // A theme name that no theme has is put back to the default, and that is stored.
  win->settings_manager->settings.insert(QStringLiteral("theme_name"), QStringLiteral("Kayıp Tema"));
  { std::unique_ptr<QWidget> page = rebuild(); }
  // The unknown name was put straight into the settings map, so the one added queue entry comes
  // from the build that replaced it.
  EXPECT_EQ(counts().second, before.second + 1);
  // Settings are stored as JSON text, which is why the quotation marks belong to the expected
  // value.
  EXPECT_EQ(stored(QStringLiteral("theme_name")).toString(), QStringLiteral("\"Green Harmony\""));
}

TEST_F(SettingsTabTest, TheAboutPageShowsTheTitleAndTheNotice) {
  open(admin_user());
  QWidget* about = win->settings_tabs_widget->widget(9);
  const auto* group = about->findChild<QGroupBox*>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), QStringLiteral("About"));
  const QList<QLabel*> labels = group->findChildren<QLabel*>();
  // The texts are read by position below, title first and notice second, so the number must be
  // right before the list is indexed.
  ASSERT_EQ(labels.size(), 2);
  EXPECT_EQ(labels[0]->text(), QString::fromUtf8(testsupport::TEST_APP_TITLE));
  EXPECT_EQ(labels[0]->styleSheet(), QStringLiteral("font-weight: bold; font-size: 12px;"));
  EXPECT_FALSE(labels[1]->text().isEmpty());

  // A language table without the title shows the key.
  win->lang = core::SafeLangDict();
  // Texts are taken while the tab is being built, so the emptied language table shows only in a
  // fresh build. The page is kept because the labels read below belong to it.
  std::unique_ptr<QWidget> page = rebuild();
  const QList<QLabel*> bare = win->settings_tabs_widget->widget(9)->findChildren<QLabel*>();
  ASSERT_FALSE(bare.isEmpty());
  EXPECT_EQ(bare[0]->text(), QStringLiteral("app_title"));
  // Unlike the title, the tab's own text stays the same with an empty table, so it doesn't depend
  // on a language entry.
  EXPECT_EQ(win->settings_tabs_widget->tabText(9), QStringLiteral("About"));
}
