/*
 * Drives the save action of the settings tab and checks what reaches the database, the message
 * shown and the running window. A test opens a window, changes the fields, calls save() and then
 * compares the stored JSON text and the queued change events. The cases cover a full form, blank
 * or masked input, a changed language, missing widgets and a store that refuses one key. Saving
 * goes key by key in a fixed order, then shows its message and updates the window, and several
 * checks rest on that order. Tests that count events empty the queue just before saving, so that
 * earlier writes don't mix in.
 */
#include "settings_fixture.h"

#include "core/auth/auth_repository.h"
#include "ui/admin/admin_manager.h"
#include "ui/window/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

using settingstest::SettingsTabTest;

namespace {

class SaveTest : public SettingsTabTest {
 protected:
  void fill() {
    // Several values here carry outer blanks on purpose, to show that saving trims what it stores.
    win->shop_name_edit->setText(QStringLiteral("  Altın Sarayı "));
    win->shop_phone_edit->setText(QStringLiteral("0212 000 11 22"));
    win->company_name_edit->setText(QStringLiteral("Altın Sarayı Ltd."));
    // Holds blanks and line breaks at both ends and one break inside; only the inner one may
    // survive, so the stored text is "Çarşı Cad. 5\nFatih".
    win->company_address_edit->setPlainText(QStringLiteral("\n Çarşı Cad. 5\nFatih \n"));
    win->tax_office_edit->setText(QStringLiteral("Beyazıt"));
    win->tax_number_edit->setText(QStringLiteral(" 1234567890 "));
    win->company_phone_edit->setText(QStringLiteral("0212 000 33 44"));
    win->company_email_edit->setText(QStringLiteral("info@ornek.test"));
    win->document_prefix_edit->setText(QStringLiteral(" FTR "));
    win->display_currency_combo->setCurrentText(QStringLiteral("USD"));
    win->tab_position_combo->setCurrentIndex(4);  // "Alt 1"
    win->customer_account_view_combo->setCurrentIndex(1);
    win->use_barcode_checkbox->setChecked(false);
    win->printer_type_combo->setCurrentText(QStringLiteral("TSPL"));
    win->printer_name_entry->setText(QStringLiteral(" 192.168.1.50 "));
    // The mask means "leave the password alone", so saving the filled form doesn't create one.
    win->password_edit->setText(QStringLiteral("******"));  // no password, none set
  }
  // Calls the handler directly, without the button and the error handling that goes with a click.
  // The test of a failing store clicks the button for that reason.
  void save() { win->admin_manager->_on_save_settings_clicked(); }
  // The repository the window itself uses, so a password set here is the one the window sees when
  // it saves.
  core::auth::AuthRepository& auth() { return *win->admin_manager->auth_repo; }
};

}  // namespace

TEST_F(SaveTest, EveryFieldIsStoredInItsOrderWithItsChangeEvent) {
  open(admin_user());
  fill();
  // Emptied after the window is open and filled, so the events compared below come from the save
  // alone.
  db().execute(QStringLiteral("DELETE FROM local_sync_queue"));
  save();

  // The whole list is compared, so an extra, missing or repeated event fails as well as a wrong
  // order. The customer account view comes before the tab position.
  const QStringList order = {"shop_name",         "shop_phone",       "company_name",     "company_address",
                             "tax_office",        "tax_number",       "company_phone",    "company_email",
                             "document_prefix",   "theme_name",       "language",         "display_currency",
                             "customer_account_view", "tab_position", "use_barcode_system", "use_has_calculation",
                             "printer_type",      "printer_name"};
  EXPECT_EQ(setting_events(), order);
  // Text is stored with JSON quotes and escapes, booleans are bare words. The typed " FTR "
  // becomes "FTR" in quotes, and the inner line break of the address becomes a backslash and an n.
  const QList<QPair<QString, QString>> values = {
      {"shop_name", "\"Altın Sarayı\""},        {"shop_phone", "\"0212 000 11 22\""},
      {"company_name", "\"Altın Sarayı Ltd.\""}, {"company_address", "\"Çarşı Cad. 5\\nFatih\""},
      {"tax_office", "\"Beyazıt\""},            {"tax_number", "\"1234567890\""},
      {"company_phone", "\"0212 000 33 44\""},  {"company_email", "\"info@ornek.test\""},
      {"document_prefix", "\"FTR\""},           {"theme_name", "\"Green Harmony\""},
      {"language", "\"TR\""},                   {"display_currency", "\"USD\""},
      {"customer_account_view", "\"Tip 2 (Kompakt)\""}, {"tab_position", "\"Alt 1\""},
      {"use_barcode_system", "false"},          {"use_has_calculation", "false"},
      {"printer_type", "\"TSPL\""},             {"printer_name", "\"192.168.1.50\""}};
  for (const auto& [key, json_text] : values) EXPECT_EQ(stored(key).toString(), json_text) << key.toStdString();
  // The language is also kept as a global setting, and there it reads back as the plain value
  // without JSON quotes.
  EXPECT_EQ(core::get_global_setting(QStringLiteral("language")).toString(), QStringLiteral("TR"));

  // The confirmation, then the running window follows: same language, so everything applies.
  ASSERT_EQ(prompts->calls().size(), 1);
  EXPECT_EQ(prompts->calls()[0].title, QStringLiteral("success"));
  EXPECT_EQ(prompts->calls()[0].text, QStringLiteral("settings_saved"));
  EXPECT_EQ(win->display_currency, QStringLiteral("USD"));
  // Index 4, "Alt 1", puts the tab bar at the bottom, so the new position is in force without a
  // restart.
  EXPECT_EQ(win->tabs->tabPosition(), QTabWidget::South);
  // The fields keep what the user typed.
  EXPECT_EQ(win->shop_name_edit->text(), QStringLiteral("  Altın Sarayı "));
}

TEST_F(SaveTest, ABlankPrefixIsStoredAsDocAndTheTabPositionFallsBackToItsText) {
  open(admin_user());
  // An empty field and one with only blanks are the same after trimming, and both must end as the
  // default prefix.
  for (const QString& typed : {QString(), QStringLiteral("   ")}) {
    win->document_prefix_edit->setText(typed);
    save();
    EXPECT_EQ(stored("document_prefix").toString(), QStringLiteral("\"DOC\""));
  }
  win->tab_position_combo->addItem(QStringLiteral("Sol"));  // an item without data
  // The added item lands at index 6, after the built-in ones at 0 to 5. It has no data to store,
  // so its visible text is used.
  win->tab_position_combo->setCurrentIndex(6);
  save();
  EXPECT_EQ(stored("tab_position").toString(), QStringLiteral("\"Sol\""));
}

TEST_F(SaveTest, ThePasswordFieldKeepsRemovesOrSetsTheProfilePassword) {
  open(admin_user());
  const QString id = win->admin_manager->profile_id;
  auth().set_profile_password(QStringLiteral("eski"), id);
  // Reads the row anew at each call, so the hash can be compared before and after a save.
  const auto row = [&] {
    return db().fetch_one(QStringLiteral("SELECT setting_value FROM app_settings WHERE profile_id = %s AND setting_key = 'password_hash'"),
                          {id});
  };
  const QVariant hash_before = row()->value("setting_value");

  // The mask, with blanks around, leaves the password as it was.
  win->password_edit->setText(QStringLiteral(" ****** "));
  save();
  // An unchanged hash shows that the mask was not itself taken as a new password.
  EXPECT_EQ(row()->value("setting_value"), hash_before);
  EXPECT_TRUE(auth().verify_profile_password(QStringLiteral("eski"), id));
  // The password was set after the window had opened, so the enabled button shows that saving ran
  // the staff guard again.
  EXPECT_TRUE(win->add_staff_btn->isEnabled());

  // Blanks only: removed; the staff widgets follow at once.
  win->password_edit->setText(QStringLiteral("   "));
  save();
  // The state is a pair, the enabled flag first and the hash second.
  EXPECT_FALSE(auth().get_profile_password_state(id).first);
  // The settings manager is asked too, because it and the repository must agree after a save.
  EXPECT_FALSE(win->settings_manager->get_setting("password_enabled").toBool());
  EXPECT_EQ(win->settings_manager->get_setting("password_hash").toString(), QString());
  EXPECT_FALSE(win->add_staff_btn->isEnabled());
  EXPECT_FALSE(win->staff_list->isEnabled());

  // A new one is stored without its outer blanks, its inner blank kept.
  win->password_edit->setText(QStringLiteral("  yeni şifre "));
  save();
  const auto [enabled, hash] = auth().get_profile_password_state(id);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(auth().verify_profile_password(QStringLiteral("yeni şifre"), id));
  // Fails with the blanks left on, which shows that the trimming happens on saving and not when a
  // password is checked.
  EXPECT_FALSE(auth().verify_profile_password(QStringLiteral("  yeni şifre "), id));
  EXPECT_TRUE(win->settings_manager->get_setting("password_enabled").toBool());
  EXPECT_EQ(win->settings_manager->get_setting("password_hash").toString(), hash);
  EXPECT_NE(hash, QStringLiteral("yeni şifre"));
  EXPECT_TRUE(win->add_staff_btn->isEnabled());
  // The field is not turned back into the mask; it keeps the typed text with its outer blanks.
  EXPECT_EQ(win->password_edit->text(), QStringLiteral("  yeni şifre "));
}

TEST_F(SaveTest, ANewLanguageIsStoredWithARestartNoteAndOnlyTheTabPositionAndGuardApply) {
  open(admin_user());
  // A combo box that can't be edited selects only an item it already has, so the second language
  // is added before it is chosen.
  win->language_combo->addItem(QStringLiteral("EN"));
  win->language_combo->setCurrentText(QStringLiteral("EN"));
  win->display_currency_combo->setCurrentText(QStringLiteral("EUR"));
  win->tab_position_combo->setCurrentIndex(5);  // "Alt 2"
  win->password_edit->setText(QStringLiteral("gizli"));
  save();

  EXPECT_EQ(stored("language").toString(), QStringLiteral("\"EN\""));
  EXPECT_EQ(core::get_global_setting(QStringLiteral("language")).toString(), QStringLiteral("EN"));
  EXPECT_EQ(stored("display_currency").toString(), QStringLiteral("\"EUR\""));
  ASSERT_EQ(prompts->calls().size(), 1);
  // The usual confirmation with the restart note after an empty line, in one message and not two.
  EXPECT_EQ(prompts->calls()[0].text, QStringLiteral("settings_saved\n\nlang_restart_needed"));
  // The stored currency is already EUR while the running window stays with TRY: with a new
  // language the display settings wait for the restart.
  EXPECT_EQ(win->display_currency, QStringLiteral("TRY"));  // not applied
  EXPECT_EQ(win->_normalized_tab_position(), QStringLiteral("Alt 2"));
  EXPECT_TRUE(win->add_staff_btn->isEnabled());  // the guard ran
  // The global language is not tied to this window, so it is put back for whatever runs next.
  core::set_global_setting(QStringLiteral("language"), QStringLiteral("TR"));
}

TEST_F(SaveTest, MissingOptionalWidgetsAreSkippedAndTheStoredViewIsWrittenBack) {
  seed(QStringLiteral("customer_account_view"), QStringLiteral("\"Tip 3\""));
  open(admin_user());
  // The window holds these widgets through guarded pointers, which turn null when the widget is
  // deleted; the save then finds them missing.
  delete win->use_barcode_checkbox.data();
  delete win->use_has_calc_checkbox.data();
  delete win->printer_type_combo.data();
  delete win->printer_name_entry.data();
  delete win->customer_account_view_combo.data();
  db().execute(QStringLiteral("DELETE FROM local_sync_queue"));
  save();
  const QStringList events = setting_events();
  for (const char* key : {"use_barcode_system", "use_has_calculation", "printer_type", "printer_name"})
    EXPECT_FALSE(events.contains(QString::fromLatin1(key))) << key;
  // Shows that the save went on past the missing view combo, since the tab position is stored
  // after it.
  EXPECT_TRUE(events.contains(QStringLiteral("tab_position")));
  // Without its combo box the view has no typed value, so the seeded one must come through the
  // save unchanged.
  EXPECT_EQ(stored("customer_account_view").toString(), QStringLiteral("\"Tip 3\""));
  EXPECT_EQ(message_titles(), QStringList{QStringLiteral("success")});
}

TEST_F(SaveTest, AFailingStoreShowsHataAndKeepsWhatWasStoredBeforeIt) {
  open(admin_user());
  fill();
  // A trigger answers to one kind of statement, and the save may insert the theme row or update
  // it, so both are refused. The single arg call fills both places of %1, in the name and in the
  // event.
  for (const char* when : {"INSERT", "UPDATE"})
    db().execute(QStringLiteral("CREATE TRIGGER refuse_theme_%1 BEFORE %1 ON app_settings FOR EACH ROW "
                                "IF NEW.setting_key = 'theme_name' THEN SIGNAL SQLSTATE '45000' "
                                "SET MESSAGE_TEXT = 'tema yazılamaz'; END IF")
                     .arg(QString::fromLatin1(when)));
  db().execute(QStringLiteral("DELETE FROM local_sync_queue"));
  // Clicked as the user would: the button catches the failure.
  QPushButton* button = nullptr;
  for (auto* candidate : win->settings_category_widget->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (candidate->objectName() == QLatin1String("primaryButton")) button = candidate;
  ASSERT_NE(button, nullptr);
  button->click();
  // Removed before the checks, so the table takes theme names again even if one of the
  // expectations fails.
  for (const char* when : {"INSERT", "UPDATE"})
    db().execute(QStringLiteral("DROP TRIGGER refuse_theme_%1").arg(QString::fromLatin1(when)));

  // Nine keys come before theme_name, and the refusal of the tenth ends the save. What was written
  // earlier is not rolled back.
  EXPECT_EQ(setting_events(), QStringList({"shop_name", "shop_phone", "company_name", "company_address", "tax_office",
                                           "tax_number", "company_phone", "company_email", "document_prefix"}));
  EXPECT_EQ(stored("document_prefix").toString(), QStringLiteral("\"FTR\""));
  // The currency comes after the theme in the order, so the USD typed by fill() is never reached.
  EXPECT_NE(stored("display_currency").toString(), QStringLiteral("\"USD\""));
  // One message in total, so the confirmation of success did not appear beside the error.
  ASSERT_EQ(prompts->calls().size(), 1);
  EXPECT_EQ(prompts->calls()[0].title, QStringLiteral("Hata"));
  EXPECT_EQ(prompts->calls()[0].icon, prompts::Icon::Critical);
  EXPECT_TRUE(prompts->calls()[0].text.startsWith(QStringLiteral("Ayarlar kaydedilemedi: "))) << prompts->calls()[0].text.toStdString();
  // The running window is updated only after a complete save, so it still has its old currency.
  EXPECT_EQ(win->display_currency, QStringLiteral("TRY"));
}
