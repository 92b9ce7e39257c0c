/*
 * Checks which value each field of the settings tab shows for a setting that is missing, null,
 * empty, of another type or unknown. Most tests open one window, change its in-memory settings or
 * running state, rebuild the tab, and read the fields through the window's parts. A tab takes its
 * values while it is built, so a change is visible only after the next rebuild. Two tests go
 * through the database instead: one seeds rows before the window opens, the other clicks a switch
 * and reads back what was stored.
 */
#include "settings_fixture.h"

#include "core/account/tenant_manager.h"
#include "support/window_parts.h"
#include "ui/admin/admin_widgets.h"
#include "ui/context/app_services.h"
#include "ui/devices/devices_widgets.h"
#include "ui/settings/settings_widgets.h"
#include "ui/themes/themes_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

#include <nlohmann/json.hpp>

using settingstest::SettingsTabTest;

namespace {

// The value a case gives a setting: absent, null, or the value itself.
struct Stored {
  // Absent is the default, so an empty initialiser means a missing key. In the other two kinds the
  // key exists, which decides whether a default applies.
  enum class Kind { Absent, Null, Value } kind = Kind::Absent;
  // Meaningful only for Value; the other kinds leave it invalid, so it prints as an empty string
  // in failure messages.
  QVariant value;
  static Stored absent() { return {}; }
  static Stored null() { return {Kind::Null, {}}; }
  static Stored of(const QVariant& v) { return {Kind::Value, v}; }
};

// Keeps the latest rebuilt tab alive between the rebuild and the checks, since the window's parts
// point at that tab's widgets.
class FieldsTest : public SettingsTabTest {
 protected:
  // The tab is built on the window's parts, so it goes first, before the base class releases the
  // window.
  void TearDown() override {
    page.reset();
    SettingsTabTest::TearDown();
  }
  // Changes only the settings in memory: nothing is written to the database and no change event
  // arises. The window must be open, and the change shows after the next rebuild.
  void put(const QString& key, const Stored& value) {
    QVariantMap& settings = testsupport::part<AppServices>(*win).settings_manager->settings;
    switch (value.kind) {
      case Stored::Kind::Absent: settings.remove(key); break;
      // The key stays in the map with an invalid value. QVariantMap::value(key, fallback) returns
      // its fallback only for a missing key, so null and absent can differ: a null document_prefix
      // shows as empty, an absent one as "DOC".
      case Stored::Kind::Null: settings.insert(key, QVariant()); break;
      case Stored::Kind::Value: settings.insert(key, value.value); break;
    }
  }
  // The latest rebuilt tab; each rebuild releases the one before.
  std::unique_ptr<QWidget> page;
};

}  // namespace

TEST_F(FieldsTest, StoredShopAndCompanyDetailsFillTheShopInformationFields) {
  // Rows go in before open(), because the window loads its settings as it starts. The stored text
  // is JSON, so a string carries its own quotes.
  seed(QStringLiteral("shop_name"), QStringLiteral("\"Altın Sarayı\""));
  seed(QStringLiteral("shop_phone"), QStringLiteral("\"0212 555 00 00\""));
  // Stored but empty, so the company phone field below shows the shop's number instead.
  seed(QStringLiteral("company_phone"), QStringLiteral("\"\""));
  // The doubled backslash puts the JSON escape \n into the row; decoding turns it into the line
  // breaks expected below.
  seed(QStringLiteral("company_address"), QStringLiteral("\"Çarşı Cad. 5\\nKat 2\\nFatih\""));
  // No quotes, so this is a JSON number. The field must still show plain digits, without an
  // exponent or separators.
  seed(QStringLiteral("tax_number"), QStringLiteral("1234567890"));
  open(admin_user());
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).shop_name_edit->text(), QStringLiteral("Altın Sarayı"));
  // No company_name is stored, so the shop name stands in for it.
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).company_name_edit->text(), QStringLiteral("Altın Sarayı"));
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).company_phone_edit->text(), QStringLiteral("0212 555 00 00"));
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).company_address_edit->toPlainText(),
            QStringLiteral("Çarşı Cad. 5\nKat 2\nFatih"));
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).company_address_edit->height(), 60);
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).tax_number_edit->text(), QStringLiteral("1234567890"));
  // Without a stored value the field itself is empty; the example is only a placeholder and would
  // not be read back as text.
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).tax_office_edit->text(), QString());
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).tax_office_edit->placeholderText(),
            QStringLiteral("e.g., Central"));
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).company_email_edit->placeholderText(), QStringLiteral("E-mail"));
}

TEST_F(FieldsTest, ShopAndCompanyFallbacksFollowAbsentNullAndEmptyValues) {
  open(admin_user());
  // Four stored inputs and the four texts expected from them; the name identifies the case in a
  // failure message.
  struct Case {
    const char* name;
    Stored shop_name, company_name, shop_phone, company_phone;
    QString shop_text, company_text, phone_text, company_phone_text;
  };
  // The built-in shop name appears only when shop_name is absent. A null or empty shop_name gives
  // an empty field.
  const QString def = QStringLiteral("RIDODA KUYUMCU MUHASEBE PROGRAMI");
  // The company fields take the shop's value when their own is absent, null or empty. With shop
  // "Kuyumcu A" and company "", both name fields read "Kuyumcu A"; with company "A Ltd." each
  // shows its own. Numbers appear as their digits.
  const QList<Case> cases = {
      {"nothing stored", Stored::absent(), Stored::absent(), Stored::absent(), Stored::absent(), def, def, "", ""},
      {"null values", Stored::null(), Stored::null(), Stored::null(), Stored::null(), "", "", "", ""},
      {"empty texts", Stored::of(""), Stored::of(""), Stored::of(""), Stored::of(""), "", "", "", ""},
      {"company empty, shop set", Stored::of("Kuyumcu A"), Stored::of(""), Stored::of("111"), Stored::null(),
       "Kuyumcu A", "Kuyumcu A", "111", "111"},
      {"company absent, shop set", Stored::of("Kuyumcu A"), Stored::absent(), Stored::of("111"), Stored::absent(),
       "Kuyumcu A", "Kuyumcu A", "111", "111"},
      {"both set", Stored::of("Kuyumcu A"), Stored::of("A Ltd."), Stored::of("111"), Stored::of("222"), "Kuyumcu A",
       "A Ltd.", "111", "222"},
      {"numbers", Stored::of(qint64(7)), Stored::absent(), Stored::of(qint64(5551234)), Stored::absent(), "7", "7",
       "5551234", "5551234"},
  };
  for (const Case& c : cases) {
    // Each case sets all four keys, so nothing carries over from the case before.
    put("shop_name", c.shop_name);
    put("company_name", c.company_name);
    put("shop_phone", c.shop_phone);
    put("company_phone", c.company_phone);
    // The new tab is built before the assignment deletes the old one, so two exist for a moment
    // and the window's parts already point at the new one.
    page = rebuild();
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).shop_name_edit->text(), c.shop_text) << c.name;
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).company_name_edit->text(), c.company_text) << c.name;
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).shop_phone_edit->text(), c.phone_text) << c.name;
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).company_phone_edit->text(), c.company_phone_text) << c.name;
  }
  // A null address must give an empty field with its placeholder, not a word for null.
  put("company_address", Stored::null());
  page = rebuild();
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).company_address_edit->toPlainText(), QString());
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).company_address_edit->placeholderText(),
            QStringLiteral("Address"));
}

TEST_F(FieldsTest, TheDocumentPrefixAndTheLogoPreview) {
  open(admin_user());
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).document_prefix_edit->text(), QStringLiteral("DOC"));
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).document_prefix_edit->placeholderText(),
            QStringLiteral("Örn: INV"));
  // This text stands in for the picture, so the test needs the resources folder to hold no logo at
  // the start.
  EXPECT_EQ(testsupport::part<AdminWidgets>(*win).logo_preview_label->text(), QStringLiteral("Logo Yok"));
  EXPECT_EQ(testsupport::part<AdminWidgets>(*win).logo_preview_label->alignment(), Qt::AlignCenter);
  EXPECT_EQ(testsupport::part<AdminWidgets>(*win).logo_preview_label->size(), QSize(100, 100));
  EXPECT_TRUE(testsupport::part<AdminWidgets>(*win).logo_preview_label->hasScaledContents());

  // Only an absent prefix becomes "DOC". A user who emptied the field keeps it empty.
  for (const auto& [value, text] : QList<QPair<Stored, QString>>{{Stored::absent(), "DOC"},
                                                                 {Stored::of("INV"), "INV"},
                                                                 {Stored::of(""), ""},
                                                                 {Stored::null(), ""}}) {
    put("document_prefix", value);
    page = rebuild();
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).document_prefix_edit->text(), text);
  }

  // QImage::save() does not create folders; mkpath() also succeeds when the folder is already
  // there.
  QDir().mkpath(core::RESOURCES_DIR());
  const QString logo = QDir(core::RESOURCES_DIR()).filePath(QStringLiteral("ridoda.png"));
  // Deliberately not square and smaller than the 100 by 100 label: the pixmap must keep its 40 by
  // 10, which leaves the scaling to the label.
  QImage image(40, 10, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(logo));
  page = rebuild();
  EXPECT_TRUE(testsupport::part<AdminWidgets>(*win).logo_preview_label->text().isEmpty());
  EXPECT_EQ(testsupport::part<AdminWidgets>(*win).logo_preview_label->pixmap().size(), QSize(40, 10));
  // Other tests may expect a preview without a logo, so the file must not stay behind.
  QFile::remove(logo);
}

TEST_F(FieldsTest, TheAppearanceCombosTakeTheirStoredOrRunningValues) {
  open(admin_user());
  // The position is matched against the items' data, exactly and with case. "Üst 2 (Menü Bar)" is
  // the visible text of an item but not its data, so it falls back to "Üst 1", as do "sol", null
  // and a number.
  struct TabCase {
    Stored stored;
    QString current_data;
  };
  // A profile that never stored a position gets the store's "Sol".
  for (const TabCase& c : QList<TabCase>{{Stored::absent(), "Sol"},
                                         {Stored::of("Alt 2"), "Alt 2"},
                                         {Stored::of("Üst 2 (Menü Bar)"), "Üst 1"},
                                         {Stored::of("sol"), "Üst 1"},
                                         {Stored::null(), "Üst 1"},
                                         {Stored::of(qint64(3)), "Üst 1"}}) {
    // For this setting absent means the store's own default and not a missing key, so the default
    // is inserted directly instead of going through put().
    if (c.stored.kind == Stored::Kind::Absent)
      testsupport::part<AppServices>(*win).settings_manager->settings.insert(
          "tab_position", core::db::SettingsManager::default_settings().value("tab_position"));
    else
      put("tab_position", c.stored);
    page = rebuild();
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).tab_position_combo->currentData().toString(), c.current_data);
  }
  // Read from the last rebuilt tab; the entries and their order do not depend on the stored value.
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).tab_position_combo->count(), 6);
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).tab_position_combo->itemText(2), QStringLiteral("Sol"));
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).tab_position_combo->itemText(1),
            QStringLiteral("Üst 2 (Menü Bar)"));

  // The accepted values are uneven: the third view is stored as the short "Tip 3", the second as
  // its full text "Tip 2 (Kompakt)". So "Tip 2" alone is unknown and falls back to the first view,
  // as do a different case, an empty text and null.
  for (const auto& [value, text] : QList<QPair<Stored, QString>>{{Stored::absent(), "Tip 1 (Klasik)"},
                                                                 {Stored::of("Tip 3"), "Tip 3 (Yan Panel)"},
                                                                 {Stored::of("Tip 2 (Kompakt)"), "Tip 2 (Kompakt)"},
                                                                 {Stored::of("Tip 2"), "Tip 1 (Klasik)"},
                                                                 {Stored::of("tip 2 (kompakt)"), "Tip 1 (Klasik)"},
                                                                 {Stored::of(""), "Tip 1 (Klasik)"},
                                                                 {Stored::null(), "Tip 1 (Klasik)"}}) {
    put("customer_account_view", value);
    page = rebuild();
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).customer_account_view_combo->currentText(), text)
        << value.value.toString().toStdString();
  }

  // Languages: the files of the language folder, sorted; an unknown running code keeps the first.
  const QString lang_dir = core::LANG_DIR();
  // With the TR file already in the folder this makes three languages, sorted DE, EN, TR. An
  // unknown running code such as XX therefore shows DE.
  for (const char* code : {"EN", "DE"}) {
    QFile file(lang_dir + "/" + code + ".json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
  }
  for (const auto& [running, current] : QList<QPair<QString, QString>>{{"TR", "TR"}, {"EN", "EN"}, {"XX", "DE"}}) {
    // The combo follows the language the window is running in, not a stored setting, so the
    // running code is changed directly.
    testsupport::part<AppServices>(*win).current_lang_code = running;
    page = rebuild();
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).language_combo->count(), 3);
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).language_combo->currentText(), current) << running.toStdString();
  }
  // The language folder is shared with the window, so both files are removed before later tests
  // count its languages.
  QFile::remove(lang_dir + "/EN.json");
  QFile::remove(lang_dir + "/DE.json");

  // The currency also comes from the running state. JPY is not among the four entries, so the
  // combo shows TRY.
  for (const auto& [running, current] : QList<QPair<QString, QString>>{{"EUR", "EUR"}, {"GBP", "GBP"}, {"JPY", "TRY"}}) {
    testsupport::part<AppServices>(*win).display_currency = running;
    page = rebuild();
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).display_currency_combo->currentText(), current);
  }
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).display_currency_combo->count(), 4);

  // The theme row: built-in theme selected, so its two buttons are off.
  EXPECT_EQ(testsupport::part<ThemesWidgets>(*win).theme_combo->currentText(), QStringLiteral("Green Harmony"));
  EXPECT_FALSE(testsupport::part<ThemesWidgets>(*win).edit_theme_btn->isEnabled());
  EXPECT_FALSE(testsupport::part<ThemesWidgets>(*win).delete_theme_btn->isEnabled());
  EXPECT_EQ(testsupport::part<ThemesWidgets>(*win).delete_theme_btn->objectName(), QStringLiteral("dangerButton"));
  EXPECT_GT(testsupport::part<SettingsWidgets>(*win).profile_switch_list->count(), 0);
}

TEST_F(FieldsTest, ThePasswordMaskTheSwitchesAndThePrinterFields) {
  open(admin_user());
  // The mask is a fixed row of six asterisks that only says a password is set; it tells nothing of
  // the password's length. Zero counts as off and one as on, like false and true.
  for (const auto& [value, mask] : QList<QPair<Stored, QString>>{{Stored::absent(), ""},
                                                                 {Stored::of(false), ""},
                                                                 {Stored::of(qint64(0)), ""},
                                                                 {Stored::of(true), "******"},
                                                                 {Stored::of(qint64(1)), "******"}}) {
    put("password_enabled", value);
    page = rebuild();
    EXPECT_EQ(testsupport::part<AdminWidgets>(*win).password_edit->text(), mask);
    EXPECT_EQ(testsupport::part<AdminWidgets>(*win).password_edit->echoMode(), QLineEdit::Password);
  }

  struct SwitchCase {
    Stored stored;
    bool barcode, has_calc;
  };
  // Both switches get the same value and differ only when it is absent: barcode starts on,
  // has_calc off. Otherwise zero, an empty text and null are off, and everything else listed is
  // on, even "hayır", the Turkish word for no, since a text counts by being non-empty.
  for (const SwitchCase& c : QList<SwitchCase>{{Stored::absent(), true, false},
                                               {Stored::of(false), false, false},
                                               {Stored::of(true), true, true},
                                               {Stored::of(qint64(0)), false, false},
                                               {Stored::of(qint64(2)), true, true},
                                               {Stored::of(""), false, false},
                                               {Stored::of("hayır"), true, true},
                                               {Stored::null(), false, false}}) {
    put("use_barcode_system", c.stored);
    put("use_has_calculation", c.stored);
    // Taken after the puts and just before the rebuild, so the comparison below covers the
    // building of the tab alone.
    const qint64 events = count("SELECT COUNT(*) FROM local_sync_queue");
    page = rebuild();
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).use_barcode_checkbox->isChecked(), c.barcode)
        << c.stored.value.toString().toStdString();
    EXPECT_EQ(testsupport::part<AdminWidgets>(*win).use_has_calc_checkbox->isChecked(), c.has_calc)
        << c.stored.value.toString().toStdString();
    // Setting a box to its stored state while building must not count as a change by the user, or
    // opening the tab would queue change events.
    EXPECT_EQ(count("SELECT COUNT(*) FROM local_sync_queue"), events);
  }

  // Only the exact text "TSPL" selects the second type. Lower case, other printer languages, empty
  // and null all show ZPL.
  for (const auto& [value, text] : QList<QPair<Stored, QString>>{{Stored::absent(), "ZPL"},
                                                                 {Stored::of("TSPL"), "TSPL"},
                                                                 {Stored::of("tspl"), "ZPL"},
                                                                 {Stored::of("EPL"), "ZPL"},
                                                                 {Stored::of(""), "ZPL"},
                                                                 {Stored::null(), "ZPL"}}) {
    put("printer_type", value);
    page = rebuild();
    EXPECT_EQ(testsupport::part<DevicesWidgets>(*win).printer_type_combo->currentText(), text);
  }
  // Zero, false and null count as no name and give an empty field instead of "0" or "false". Other
  // values are shown as they are: the number 9100 becomes text and the spaces around " Etiket 1 "
  // are kept.
  for (const auto& [value, text] : QList<QPair<Stored, QString>>{{Stored::absent(), ""},
                                                                 {Stored::null(), ""},
                                                                 {Stored::of(qint64(0)), ""},
                                                                 {Stored::of(false), ""},
                                                                 {Stored::of(qint64(9100)), "9100"},
                                                                 {Stored::of(" Etiket 1 "), " Etiket 1 "}}) {
    put("printer_name", value);
    page = rebuild();
    EXPECT_EQ(testsupport::part<DevicesWidgets>(*win).printer_name_entry->text(), text);
  }
  EXPECT_FALSE(testsupport::part<DevicesWidgets>(*win).device_delete_btn->isEnabled());
  // This holds only because nothing runs the event loop for that long between the last rebuild and
  // this line.
  EXPECT_EQ(testsupport::part<DevicesWidgets>(*win).device_list_widget->count(), 0);  // filled 50 ms later
  EXPECT_EQ(testsupport::part<DevicesWidgets>(*win).pair_new_device_btn->objectName(), QStringLiteral("primaryButton"));
}

TEST_F(FieldsTest, TheHasRateSwitchStoresItselfOnlyWhenTheUserTurnsIt) {
  open(admin_user());
  // click() flips the box, so the test must start from off for the stored value to become true.
  ASSERT_FALSE(testsupport::part<AdminWidgets>(*win).use_has_calc_checkbox->isChecked());
  // An invalid QVariant means there is no row yet, so building the window has not stored the
  // default.
  EXPECT_FALSE(stored("use_has_calculation").isValid());
  // click() acts like the user's press and emits clicked(), which setChecked() does not. The row
  // is read right after it, so the handler must store before it returns.
  testsupport::part<AdminWidgets>(*win).use_has_calc_checkbox->click();
  EXPECT_EQ(stored("use_has_calculation").toString(), QStringLiteral("true"));
  // Exactly one event: a handler connected twice would not show in the stored value, but it could
  // show here.
  EXPECT_EQ(setting_events().count(QStringLiteral("use_has_calculation")), 1);
}

TEST_F(FieldsTest, TheUserPageTakesTheAccountRecordThenTheSignedInUser) {
  open(admin_user());
  // The fixture's sign-in: the demo account's own name.
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).current_username_display->text(), QStringLiteral("demo"));
  EXPECT_TRUE(testsupport::part<SettingsWidgets>(*win).current_username_display->isReadOnly());

  using json = nlohmann::ordered_json;
  // A stored account record, or none, combined with a signed-in user who may lack a name.
  struct Case {
    const char* name;
    std::optional<json> record;  // nullopt: no session stored
    bool user_has_name;
    QString username, email, phone;
  };
  // The name comes from the account record, then from the signed-in user, then "-". An empty
  // account name counts as missing, so "admin" shows. E-mail and phone have no second source:
  // absent, null or 0 gives "-", while the number 5551234 appears as text.
  const QList<Case> cases = {
      {"no session, user named", std::nullopt, true, "admin", "-", "-"},
      {"no session, user unnamed", std::nullopt, false, "-", "-", "-"},
      {"empty account name", json{{"customer_username", ""}, {"customer_email", "a@b.c"}}, true, "admin", "a@b.c", "-"},
      {"account name wins", json{{"customer_username", "kasa"}, {"customer_phone", 5551234}}, true, "kasa", "-", "5551234"},
      {"zero and null", json{{"customer_username", nullptr}, {"customer_phone", 0}}, false, "-", "-", "-"},
  };
  // A separate manager from the window's own, so the record reaches the rebuilt tab through what
  // is stored and not through a shared object.
  const core::TenantManager tenant;
  for (const Case& c : cases) {
    // Each case either replaces the record or clears it, so a record from the case before cannot
    // supply a name or phone.
    if (c.record)
      tenant.save_account_record(core::AccountRecord(*c.record));
    else
      tenant.clear_account_record();
    // Changes the signed-in user in memory only. insert() replaces the name from the fixture's
    // sign-in, and remove() leaves the rest of the user in place.
    if (c.user_has_name)
      testsupport::part<AppServices>(*win).current_user.insert("username", "admin");
    else
      testsupport::part<AppServices>(*win).current_user.remove("username");
    page = rebuild();
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).current_username_display->text(), c.username) << c.name;
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).current_email_display->text(), c.email) << c.name;
    EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).current_phone_display->text(), c.phone) << c.name;
  }
  EXPECT_EQ(testsupport::part<SettingsWidgets>(*win).logout_user_btn->objectName(), QStringLiteral("dangerButton"));
}
