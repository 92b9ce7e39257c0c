/*
 * Tests colour themes from storage to screen: the style sheet on the application and main window,
 * custom themes kept both in a JSON file and in a profile setting, the picker and editor, and the
 * theme applied before any window exists. A fixture opens a real main window against the test
 * database and adds the theme row by hand, then the tests act through the widgets and compare the
 * setting, the file, the combo and the active sheet. The application's style sheet, its widget
 * style and the style-name provider are shared by the whole process, so tests that change them
 * have to put them back or set them afresh.
 */
#include "core/config.h"
#include "core/records/settings_manager.h"
#include "modules/themes/custom_theme_manager.h"
#include "modules/themes/theme_style.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/themes/app_theme_manager.h"
#include "ui/themes/create_theme_dialog.h"
#include "ui/themes/themes_screen.h"
#include "ui/themes/themes_widgets.h"
#include "ui/window/shell_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using testsupport::LogLines;
using testsupport::ScriptedPrompts;
using testsupport::WindowTest;

namespace {

QString themes_path() { return QDir(core::get_app_data_directory()).filePath("custom_themes.json"); }

// The "<missing>" marker separates a file that was never written from one holding an empty map,
// "{}". The tests treat these as different results.
QByteArray themes_file() {
  QFile f(themes_path());
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void write_themes_file(const QByteArray& bytes) {
  QFile f(themes_path());
  // In a helper, ASSERT leaves only the helper; the calling test is marked as failed but runs on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Builds the expected sheet with the generator the application itself uses. Comparisons with it
// show which theme is active, not whether the generated style text is right.
QString green_sheet() {
  return themes::generate_stylesheet(core::APP_THEMES().value("Green Harmony"),
                                     QDir(core::RESOURCES_DIR()).filePath("check.png"));
}

// The application's widget style under any sheet (a sheet wraps the style while it is set).
QString base_style_name() {
  const QString sheet = qApp->styleSheet();
  qApp->setStyleSheet(QString());
  const QString name = qApp->style()->name().toLower();
  // Put back so that the caller can go on comparing the application's sheet after asking for the
  // style.
  qApp->setStyleSheet(sheet);
  return name;
}

// Starts a test without a themes file and takes the window and the global style state down
// afterwards. Tests write the file before opening the window when they want it read at start-up.
class Themes : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QFile::remove(themes_path());
  }
  void TearDown() override {
    // The window goes first, while the database and the other things set up by the base fixture
    // still exist.
    win.reset();
    ui::themes::set_style_keys_provider({});
    qApp->setStyleSheet(QString());
    QFile::remove(themes_path());
    WindowTest::TearDown();
  }
  // The settings tab's theme row, wired as its builder wires it.
  void add_theme_row() {
    ThemesWidgets& widgets = testsupport::part<ThemesWidgets>(*win);
    QMainWindow& window = testsupport::part<QMainWindow>(*win);
    ThemesScreen* screen = &testsupport::part<ThemesScreen>(*win);
    // The window is the parent of all three widgets, so they are deleted together with it.
    widgets.theme_combo = new QComboBox(&window);
    widgets.edit_theme_btn = new QPushButton(&window);
    widgets.delete_theme_btn = new QPushButton(&window);
    // currentTextChanged also fires when code changes the selection, which keeps the two buttons
    // right at all times. activated fires only for a choice by the user, so filling the combo does
    // not apply a theme by way of _on_theme_selected.
    QObject::connect(widgets.theme_combo, &QComboBox::currentTextChanged, &window,
                     [screen] { screen->_update_theme_buttons_state(); });
    QObject::connect(widgets.theme_combo, &QComboBox::activated, &window,
                     [screen](int i) { screen->_on_theme_selected(i); });
    QObject::connect(widgets.edit_theme_btn, &QPushButton::clicked, &window,
                     [screen] { screen->_edit_selected_theme(); });
    QObject::connect(widgets.delete_theme_btn, &QPushButton::clicked, &window,
                     [screen] { screen->_delete_selected_theme(); });
    // Has to come last: filling the combo emits currentTextChanged, and the handler needs both
    // buttons and the connection in place.
    screen->_populate_theme_combo();
  }
  QStringList combo_items() const {
    QStringList out;
    for (int i = 0; i < testsupport::part<ThemesWidgets>(*win).theme_combo->count(); ++i)
      out << testsupport::part<ThemesWidgets>(*win).theme_combo->itemText(i);
    return out;
  }
  void pick(const QString& text) {
    const int index = testsupport::part<ThemesWidgets>(*win).theme_combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    testsupport::part<ThemesWidgets>(*win).theme_combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so the signal a real click would send is emitted by
    // hand. Without it the combo would change but _on_theme_selected would not run.
    emit testsupport::part<ThemesWidgets>(*win).theme_combo->activated(index);
  }
  // Accepts the next theme editor after `fill` has set it up.
  void on_next_editor(std::function<void(ui::themes::CreateThemeDialog*)> fill) {
    // The editor blocks the code that opens it, so the hook has to be placed before the click or
    // pick that leads to it. A modal of another type is left untouched.
    testsupport::on_next_modal([fill](QWidget* modal) {
      auto* dialog = qobject_cast<ui::themes::CreateThemeDialog*>(modal);
      if (!dialog) return;
      fill(dialog);
      dialog->accept();
    });
  }
  QStringList setting_actions(const QString& key) {
    QStringList out;
    // Reads the queue in id order, so the list shows the actions in the order they were queued.
    // The key is searched for with its JSON quotes, which stops it from matching as part of a
    // longer name.
    for (const core::Row& row : db().fetch_all(
             QStringLiteral("SELECT action_type FROM local_sync_queue WHERE table_name = 'app_settings' "
                            "AND payload_json LIKE %s ORDER BY id"),
             {QStringLiteral("%\"") + key + QStringLiteral("\"%")}))
      out << row.value("action_type").toString();
    return out;
  }
  int setting_events(const QString& key) {
    // COUNT returns one row even when nothing matches, so the result is used without a check.
    return db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM local_sync_queue WHERE table_name = 'app_settings' "
                                         "AND payload_json LIKE %s"),
                          {QStringLiteral("%\"") + key + QStringLiteral("\"%")})
        ->value("n")
        .toInt();
  }
  // Reads the table directly, past the settings manager, so a missing row can be told from a
  // default value.
  std::optional<core::Row> setting_row(const QString& key) {
    return db().fetch_one(
        QStringLiteral("SELECT setting_value FROM app_settings WHERE profile_id = %s AND setting_key = %s"),
        {profile_id, key});
  }
  testsupport::OwnedWindow win;
};

TEST_F(Themes, WindowApplyDispatch) {
  // Fixes the list of Qt style names, so "Windows" counts as a style on whatever platform the test
  // runs.
  ui::themes::set_style_keys_provider([] { return QStringList{"Fusion", "Windows"}; });
  win = open_window();
  EXPECT_EQ(qApp->styleSheet(), green_sheet());
  EXPECT_EQ(testsupport::part<QMainWindow>(*win).styleSheet(), green_sheet());
  EXPECT_EQ(testsupport::part<ThemesScreen>(*win)._generate_stylesheet_from_theme(), green_sheet());
  for (const bool with_dashboard : {true, false}) {
    SCOPED_TRACE(with_dashboard);
    // The second round repeats everything without the dashboard tabs; applying a theme must not
    // depend on them. It comes last because the pointer is not put back.
    if (!with_dashboard) testsupport::part<ShellWidgets>(*win).dashboard_tab_widget = nullptr;
    testsupport::part<AppServices>(*win).settings_manager->set_setting("theme_name", "Ocean Blue");
    testsupport::part<ThemesScreen>(*win).apply_theme();
    const QString ocean = testsupport::part<ThemesScreen>(*win)._generate_stylesheet_from_theme();
    EXPECT_TRUE(ocean.contains("#0D47A1"));
    EXPECT_EQ(qApp->styleSheet(), ocean);
    EXPECT_EQ(testsupport::part<QMainWindow>(*win).styleSheet(), ocean);
    EXPECT_EQ(base_style_name(), "fusion");

    // For a Qt style name only the application's sheet is cleared. The main window keeps the sheet
    // of the theme applied before, hence the comparison with ocean.
    testsupport::part<AppServices>(*win).settings_manager->set_setting("theme_name", "Windows");
    testsupport::part<ThemesScreen>(*win).apply_theme();
    EXPECT_EQ(qApp->styleSheet(), QString());
    EXPECT_EQ(testsupport::part<QMainWindow>(*win).styleSheet(), ocean);
    EXPECT_EQ(base_style_name(), "windows");
    // The theme manager's own apply falls back to Green Harmony for such a name.
    EXPECT_EQ(testsupport::part<ThemesScreen>(*win)._generate_stylesheet_from_theme(), green_sheet());

    // A name that is neither a theme nor a style also clears the sheet, but selects Fusion. The
    // style was "windows" just before, so this is a real change.
    testsupport::part<AppServices>(*win).settings_manager->set_setting("theme_name", "Yok Böyle");
    testsupport::part<ThemesScreen>(*win).apply_theme();
    EXPECT_EQ(qApp->styleSheet(), QString());
    EXPECT_EQ(testsupport::part<QMainWindow>(*win).styleSheet(), ocean);
    EXPECT_EQ(base_style_name(), "fusion");
  }
}

TEST_F(Themes, DamagedActiveCustomThemeOpensWithGreenHarmony) {
  // The primary value is no colour: it closes the current style rule and opens another. It must
  // not reach the active sheet.
  write_themes_file(R"({"Bozuk": {"primary": "red; } QWidget { color: red", "secondary": "#000000"}})");
  {
    // A first window stores the damaged theme as the active one and is closed, so the second
    // window meets it at start-up. The log is opened between the two and counts only the second
    // window's message.
    auto seed = open_window();
    testsupport::part<AppServices>(*seed).settings_manager->set_setting("theme_name", "Bozuk");
  }
  LogLines log;
  win = open_window();
  EXPECT_EQ(log.count_containing("Theme apply failed: "), 1);
  EXPECT_EQ(qApp->styleSheet(), green_sheet());
  EXPECT_EQ(testsupport::part<QMainWindow>(*win).styleSheet(), green_sheet());
}

TEST_F(Themes, StartUpReconcileWithTheProfile) {
  // Profile without the setting, file with themes: the setting is seeded from the file.
  write_themes_file(R"({"Gül": {"primary": "#112233"}})");
  win = open_window();
  auto row = setting_row("custom_themes_json");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value("setting_value").toString(), QString::fromUtf8(R"({"Gül": {"primary": "#112233"}})"));
  // Seeding the setting queues exactly one change for synchronisation.
  EXPECT_EQ(setting_events("custom_themes_json"), 1);
  EXPECT_TRUE(testsupport::part<AppServices>(*win).all_themes.contains("Gül"));

  // Profile with an empty map: the profile wins, the file is emptied.
  testsupport::part<themes::CustomThemeManager>(*win).custom_themes = {};
  // Saving an empty map stores a row with no themes, which is not the same as having no row. Only
  // the missing row lets the file fill the setting.
  testsupport::part<ThemesScreen>(*win)._save_custom_themes_setting();
  EXPECT_EQ(setting_actions("custom_themes_json"), (QStringList{"ADD", "UPDATE"}));
  write_themes_file(R"({"Yerel": {"primary": "#000000"}})");
  // The old window is destroyed before the new one is built. A plain assignment would build the
  // new one first and have both alive at once.
  win.reset();
  win = open_window();
  EXPECT_EQ(themes_file(), QByteArray("{}"));
  EXPECT_EQ(testsupport::part<themes::CustomThemeManager>(*win).get_themes().size(), 0);
  // The local theme is gone from the full list too, which leaves the built-in themes in their
  // usual order.
  EXPECT_EQ(testsupport::part<AppServices>(*win).all_themes.keys(), core::APP_THEMES().keys());
}

TEST_F(Themes, NoSettingAndNoThemesWritesNothing) {
  win = open_window();
  EXPECT_FALSE(setting_row("custom_themes_json"));
  EXPECT_EQ(themes_file(), QByteArray("<missing>"));
}

TEST_F(Themes, ReloadTakesOverTheProfile) {
  win = open_window();
  add_theme_row();
  // Another installation's change arrives in the table.
  db().execute_non_query(
      QStringLiteral("INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) VALUES "
                     "(%s, 'custom_themes_json', %s, 'dict'), (%s, 'theme_name', '\"Uzak\"', 'str') "
                     "ON DUPLICATE KEY UPDATE setting_value = VALUES(setting_value)"),
      {profile_id, QString(R"({"Uzak": {"primary": "#101010", "secondary": "#202020", "background": "#303030",
        "text_dark": "#FFFFFF", "text_light": "#FFFFFF", "danger": "#FF0000"}})"),
       profile_id});
  // The rows were written straight to the table, so the window learns of them only through this
  // call. The theme name is stored as JSON text, which is why its value has quotes of its own.
  testsupport::part<ThemesScreen>(*win)._reload_theme_state_from_settings();
  EXPECT_TRUE(testsupport::part<themes::CustomThemeManager>(*win).get_themes().contains("Uzak"));
  EXPECT_TRUE(themes_file().contains("\"Uzak\""));
  EXPECT_TRUE(testsupport::part<AppServices>(*win).all_themes.contains("Uzak"));
  EXPECT_EQ(testsupport::part<ThemesWidgets>(*win).theme_combo->currentText(), "Uzak");
  EXPECT_TRUE(qApp->styleSheet().contains("#101010"));

  // Unreadable settings: one line, nothing else changes.
  db().execute_non_query("RENAME TABLE app_settings TO app_settings_off");
  {
    LogLines log;
    testsupport::part<ThemesScreen>(*win)._reload_theme_state_from_settings();
    EXPECT_EQ(log.count_containing("Theme settings reload failed: "), 1);
  }
  // The table gets its name back at once, since the rest of the test still reads and deletes
  // settings in it.
  db().execute_non_query("RENAME TABLE app_settings_off TO app_settings");
  EXPECT_TRUE(testsupport::part<AppServices>(*win).all_themes.contains("Uzak"));

  // The row gone: the store and the file empty; without a combo the theme is still applied.
  db().execute_non_query("DELETE FROM app_settings WHERE setting_key = 'custom_themes_json'");
  // Removes the combo, so the next reload has no list to select the theme in and must still apply
  // it.
  delete testsupport::part<ThemesWidgets>(*win).theme_combo.data();
  testsupport::part<ThemesScreen>(*win)._reload_theme_state_from_settings();
  EXPECT_EQ(testsupport::part<themes::CustomThemeManager>(*win).get_themes().size(), 0);
  EXPECT_EQ(themes_file(), QByteArray("{}"));
  EXPECT_EQ(qApp->styleSheet(), QString());  // "Uzak" is now neither a theme nor a style
}

TEST_F(Themes, PickerOrderCreateEditAndDelete) {
  ScriptedPrompts prompts;
  win = open_window();
  add_theme_row();
  const QStringList builtins{"Classic Dark", "Golden Sun",   "Green Harmony", "Modern Dark Gold",
                             "Ocean Blue",   "Royal Purple", "Ruby Red",      "Sunset Orange"};
  // The empty text is the separator between the themes and the entry for a new one. The captions
  // appear as bare keys between dashes.
  EXPECT_EQ(combo_items(), builtins + QStringList({"", "--- create_new_theme ---"}));
  EXPECT_EQ(testsupport::part<ThemesWidgets>(*win).theme_combo->currentText(), "Green Harmony");
  // The selected theme is a built-in one, which can be neither edited nor deleted.
  EXPECT_FALSE(testsupport::part<ThemesWidgets>(*win).edit_theme_btn->isEnabled());
  EXPECT_FALSE(testsupport::part<ThemesWidgets>(*win).delete_theme_btn->isEnabled());

  // Create through the combo's last item.
  on_next_editor([](ui::themes::CreateThemeDialog* d) { d->theme_name_edit->setText("  Çınar "); });
  pick("--- create_new_theme ---");
  // The typed name was "  Çınar ", so it is trimmed before it is saved. The new theme is also
  // selected and made active without a further pick.
  EXPECT_EQ(testsupport::part<ThemesWidgets>(*win).theme_combo->currentText(), "Çınar");
  EXPECT_EQ(testsupport::part<AppServices>(*win).settings_manager->get_setting("theme_name").toString(), "Çınar");
  EXPECT_TRUE(testsupport::part<ThemesWidgets>(*win).edit_theme_btn->isEnabled());
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].title, "success");
  EXPECT_EQ(combo_items().last(), "--- create_new_theme ---");
  EXPECT_EQ(combo_items().indexOf("Çınar"), 8);  // after every plain capital letter

  on_next_editor([](ui::themes::CreateThemeDialog* d) { d->theme_name_edit->setText("Ayva"); });
  pick("--- create_new_theme ---");
  EXPECT_EQ(combo_items().indexOf("Ayva"), 0);

  // Picking the active theme writes nothing.
  const int events = setting_events("theme_name");
  pick("Ayva");
  EXPECT_EQ(setting_events("theme_name"), events);

  // Rename "Ayva" onto "Çınar": the old name goes, the other theme's colours are replaced.
  on_next_editor([](ui::themes::CreateThemeDialog* d) {
    d->theme_name_edit->setText("Çınar");
    d->primary_color = QColor("#ABCDEF");
  });
  // Edit works on the selected theme, "Ayva". Because the new name already exists, the result is a
  // single theme "Çınar" with the edited colours, checked in the manager, the combo and the stored
  // setting.
  QTest::mouseClick(testsupport::part<ThemesWidgets>(*win).edit_theme_btn, Qt::LeftButton);
  EXPECT_FALSE(testsupport::part<themes::CustomThemeManager>(*win).get_themes().contains("Ayva"));
  EXPECT_EQ(testsupport::part<themes::CustomThemeManager>(*win).get_themes().value("Çınar").value("primary"),
            "#abcdef");
  EXPECT_EQ(testsupport::part<ThemesWidgets>(*win).theme_combo->currentText(), "Çınar");
  EXPECT_EQ(themes::decode_custom_themes(
                testsupport::part<AppServices>(*win).settings_manager->get_setting("custom_themes_json"))
                .keys(),
            QStringList{"Çınar"});

  // Delete the active theme: back to Green Harmony.
  prompts.answer(QStringLiteral("Evet"));
  // The answer for the confirmation is queued before the click, because the question is asked
  // while the click is still being handled.
  QTest::mouseClick(testsupport::part<ThemesWidgets>(*win).delete_theme_btn, Qt::LeftButton);
  EXPECT_EQ(testsupport::part<themes::CustomThemeManager>(*win).get_themes().size(), 0);
  EXPECT_EQ(testsupport::part<ThemesWidgets>(*win).theme_combo->currentText(), "Green Harmony");
  EXPECT_EQ(testsupport::part<AppServices>(*win).settings_manager->get_setting("theme_name").toString(),
            "Green Harmony");
  EXPECT_EQ(qApp->styleSheet(), green_sheet());
  EXPECT_EQ(themes_file(), QByteArray("{}"));
}

TEST_F(Themes, EmployeeWithoutDeleteAllGetsTheRightsMessage) {
  write_themes_file(R"({"Gece": {"primary": "#000000"}})");
  ScriptedPrompts prompts;
  win = open_window(employee_user("Ali", {"sales"}));
  add_theme_row();
  // setCurrentText does not emit activated, so the theme is selected but not applied. That is
  // enough to enable the delete button, and the missing right is reported only when it is clicked.
  testsupport::part<ThemesWidgets>(*win).theme_combo->setCurrentText("Gece");
  ASSERT_TRUE(testsupport::part<ThemesWidgets>(*win).delete_theme_btn->isEnabled());
  QTest::mouseClick(testsupport::part<ThemesWidgets>(*win).delete_theme_btn, Qt::LeftButton);
  // A single prompt: the refusal appears in place of the question whether to delete.
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].title, "Yetki Hatası");
  EXPECT_EQ(prompts.calls()[0].text, "Bu kaydı silmeye yetkiniz yok.\n(Yönetici onayı gerekir)");
  EXPECT_TRUE(testsupport::part<themes::CustomThemeManager>(*win).get_themes().contains("Gece"));
}

TEST_F(Themes, UnknownStoredThemeIsResetWithoutApplying) {
  win = open_window();
  testsupport::part<AppServices>(*win).settings_manager->set_setting("theme_name", "Silinmiş");
  // A marker sheet that no theme would generate. If filling the combo applied the theme while
  // correcting the setting, the marker would be gone at the end of the test.
  qApp->setStyleSheet("QWidget {}");
  add_theme_row();
  EXPECT_EQ(testsupport::part<ThemesWidgets>(*win).theme_combo->currentText(), "Green Harmony");
  EXPECT_EQ(testsupport::part<AppServices>(*win).settings_manager->get_setting("theme_name").toString(),
            "Green Harmony");
  EXPECT_EQ(qApp->styleSheet(), "QWidget {}");
}

TEST(ThemeEditor, CaptionsDefaultsAndLowerCaseResult) {
  ScriptedPrompts prompts;
  // With an empty language table the captions are the keys themselves, so the checks do not depend
  // on a translation.
  ui::themes::CreateThemeDialog dialog{core::SafeLangDict()};
  EXPECT_EQ(dialog.windowTitle(), "new_theme_creator");
  QStringList labels;
  for (auto* label : dialog.findChildren<QLabel*>()) labels << label->text();
  EXPECT_EQ(labels, (QStringList{"theme_name:", "primary_color:", "secondary_color:", "background_color:",
                                 "text_color_dark:", "text_color_light:", "danger_color:", "warning_color:"}));
  EXPECT_TRUE(dialog.theme_name_edit->text().isEmpty());
  const std::pair<QPushButton*, const char*> expected[] = {
      {dialog.primary_btn, "#285430"},    {dialog.secondary_btn, "#5F8D4E"}, {dialog.background_btn, "#F1F8E9"},
      {dialog.text_dark_btn, "#000000"},  {dialog.text_light_btn, "#FFFFFF"}, {dialog.danger_btn, "#D32F2F"},
      {dialog.warning_btn, "#FFC107"}};
  for (const auto& [button, text] : expected) EXPECT_EQ(button->text(), text);
  // The text colour turns at the middle of the scale: 127 gives white, 128 black. The results fit
  // the mean of the largest and smallest channel: #5f8d4e gives (141 + 78) / 2 = 109 and white,
  // #d32f2f gives (211 + 47) / 2 = 129 and black.
  EXPECT_EQ(dialog.secondary_btn->styleSheet(), "background-color: #5f8d4e; color: white;");
  EXPECT_EQ(dialog.danger_btn->styleSheet(), "background-color: #d32f2f; color: black;");
  EXPECT_EQ(dialog._create_color_button("#7f7f7f").first->styleSheet(), "background-color: #7f7f7f; color: white;");
  EXPECT_EQ(dialog._create_color_button("#808080").first->styleSheet(), "background-color: #808080; color: black;");

  // A picked colour stays when a second run is cancelled.
  prompts.answer(QColor(QStringLiteral("#A1B2C3")));
  // An empty answer stands for a cancelled colour dialog. The first click takes the colour, the
  // second must leave it as it is.
  prompts.answer(QVariant());
  QTest::mouseClick(dialog.warning_btn, Qt::LeftButton);
  QTest::mouseClick(dialog.warning_btn, Qt::LeftButton);
  EXPECT_EQ(dialog.warning_btn->text(), "#a1b2c3");

  dialog.theme_name_edit->setText("  Gece  ");
  const auto result = dialog.get_theme_data();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->name, "Gece");
  // The expected order is that of the editor's roles, not the alphabet, so the map has to keep the
  // order of insertion.
  EXPECT_EQ(result->theme.keys(),
            (QStringList{"primary", "secondary", "background", "text_dark", "text_light", "danger", "warning"}));
  EXPECT_EQ(result->theme.value("secondary"), "#5f8d4e");
  EXPECT_EQ(result->theme.value("warning"), "#a1b2c3");

  dialog.theme_name_edit->setText("   ");
  // A name of blanks gives no result and shows a warning, so callers have to check the result
  // before using it.
  EXPECT_FALSE(dialog.get_theme_data());
  EXPECT_EQ(prompts.calls().last().title, "warning");
  EXPECT_EQ(prompts.calls().last().text, "missing_info");
}

TEST(ThemeEditor, EditingKeepsDefaultsForMissingRolesAndEnterAccepts) {
  // The given map has one known role and one unknown. Roles it lacks start from the defaults, and
  // "extra" does not return in the result, so editing a theme drops keys the editor does not know.
  ui::themes::CreateThemeDialog dialog(core::SafeLangDict(), nullptr, "Eski",
                                       core::ColourMap{{"primary", "#010101"}, {"extra", "#020202"}});
  EXPECT_EQ(dialog.theme_name_edit->text(), "Eski");
  EXPECT_EQ(dialog.warning_btn->text(), "#FFC107");
  const auto result = dialog.get_theme_data();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->theme.value("primary"), "#010101");
  // The default caption is upper case, but the returned value is written in lower case like a
  // picked colour.
  EXPECT_EQ(result->theme.value("warning"), "#ffc107");
  EXPECT_FALSE(result->theme.contains("extra"));
  dialog.show();
  QTest::keyClick(dialog.theme_name_edit, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(StartupTheme, SevenBlocksWithFusionOrAQtStyleAlone) {
  const QString data = core::get_app_data_directory();
  const QString profile = QDir(data).filePath("startup-profile");
  QDir().mkpath(profile);
  auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  // The lookup goes in two steps: profiles.json names the last profile and its folder, and
  // config.json in that folder names the theme. No window is needed for it.
  write(QDir(data).filePath("profiles.json"),
        QStringLiteral(R"({"last_profile": "P", "profiles": {"P": "%1"}})").arg(profile).toUtf8());
  write(profile + "/config.json", R"({"theme_name": "Ocean Blue"})");
  // Starts from another style, so finding Fusion afterwards proves that the call switched it.
  QApplication::setStyle("Windows");
  ui::themes::apply_startup_theme(*qApp);
  EXPECT_EQ(qApp->styleSheet(), themes::generate_startup_stylesheet(core::APP_THEMES().value("Ocean Blue")));
  EXPECT_EQ(base_style_name(), "fusion");

  ui::themes::set_style_keys_provider([] { return QStringList{"Windows"}; });
  write(profile + "/config.json", R"({"theme_name": "Windows"})");
  // For a Qt style the start-up code changes only the style and leaves an existing sheet alone.
  // This differs from apply_theme in an open window, which clears the application's sheet.
  qApp->setStyleSheet("QWidget {}");
  ui::themes::apply_startup_theme(*qApp);
  EXPECT_EQ(qApp->styleSheet(), "QWidget {}");
  EXPECT_EQ(base_style_name(), "windows");
  // This test has no fixture, so it undoes its changes to the provider, the profile list, the
  // sheet and the style itself.
  ui::themes::set_style_keys_provider({});
  QFile::remove(QDir(data).filePath("profiles.json"));
  qApp->setStyleSheet(QString());
  QApplication::setStyle("Fusion");
}

}  // namespace
