/*
 * Checks how SettingsManager lays stored app_settings rows over its built-in defaults, and how it
 * writes changes back as JSON text with a type name and one queued event per save. The tests seed
 * and read rows with plain SQL, so what the manager writes is not judged by its own reading alone.
 * Where rows are seeded, the manager under test is built afterwards, from the DataManager that the
 * fixture keeps. The later tests cover failed saves, the company block, the employees map and a
 * manager built over several profiles' data.
 */
#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "core/records/settings_manager.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "support/test_database.h"
#include "test_manager_helpers.h"

#include <gtest/gtest.h>

#include <memory>

using namespace core::db;
using managertest::add_profile;
using managertest::events;

namespace {

// Gives each test a fresh DataManager on one profile, with helpers that go around the manager to
// reach app_settings.
class SettingsManagerDb : public testsupport::DatabaseTest {
 protected:
  // The base set-up comes first because db() is used right after it. The profile row has to exist
  // before any setting is stored, as app_settings refers to it by a foreign key.
  void SetUp() override {
    DatabaseTest::SetUp();
    add_profile(db(), pid, QStringLiteral("Merkez"));
    dm = std::make_unique<DataManager>(db(), QStringLiteral("Merkez"));
  }
  // The text goes in exactly as given, so a JSON string needs its own quotes. The type column is
  // 'str' whatever the text holds, which lets a test see that reading follows the text.
  void store(const QString& key, const QString& text) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) "
                       "VALUES (%s, %s, %s, 'str')"),
        {pid, key, text});
  }
  // Gives an empty optional when the key has no row, so callers check it before reading a column.
  std::optional<core::Row> row(const QString& key) {
    return db().fetch_one(QStringLiteral("SELECT setting_value, setting_type FROM app_settings "
                                         "WHERE profile_id = %s AND setting_key = %s"),
                          {pid, key});
  }
  const QString pid = QStringLiteral("11111111-1111-4111-8111-111111111111");
  // Handed to the managers by reference; it belongs to the fixture and so outlives every manager
  // local to a test body.
  std::unique_ptr<DataManager> dm;
};

}  // namespace

TEST_F(SettingsManagerDb, StoredRowsOverDefaults) {
  store("display_currency", R"("EUR")");
  // Valid JSON for a number, though its type column says 'str': it reads back as 1.
  store("digit", "1");
  // Text that does not parse as JSON is not dropped; it comes back as the plain text it is.
  store("broken", "not json");
  store("nothing", "null");
  SettingsManager sm(*dm);
  EXPECT_EQ(sm.get_setting("theme_name"), QVariant(QStringLiteral("Green Harmony")));
  EXPECT_EQ(sm.get_setting("tab_position"), QVariant(QStringLiteral("Sol")));
  EXPECT_EQ(sm.get_setting("password_enabled"), QVariant(false));
  EXPECT_EQ(sm.get_setting("display_currency"), QVariant(QStringLiteral("EUR")));
  EXPECT_EQ(sm.get_setting("digit").toLongLong(), 1);
  EXPECT_EQ(sm.get_setting("broken"), QVariant(QStringLiteral("not json")));
  EXPECT_EQ(sm.get_setting("absent", QStringLiteral("X")), QVariant(QStringLiteral("X")));
  // Present with no value: no value, not the caller's default.
  EXPECT_TRUE(sm.get_setting("nothing", QStringLiteral("X")).isNull());
  // With no employees row the result is an empty map.
  EXPECT_TRUE(sm.get_employees().isEmpty());
}

// Seven saves over six keys, one kind of value each, then the rows and the events they left.
TEST_F(SettingsManagerDb, SetSettingStoresJsonTypeAndOneEvent) {
  SettingsManager sm(*dm);
  sm.set_setting("language", QStringLiteral("EN"));
  sm.set_setting("language", QStringLiteral("EN"));  // unchanged: still an UPDATE
  sm.set_setting("password_enabled", true);
  // An empty map is still a value: the row holds {} with type dict.
  sm.set_setting("employees", QVariantMap());
  // A whole-numbered double keeps its fraction as 1.0, so that it stays apart from the integer 3
  // saved below as 3.
  sm.set_setting("rate", 1.0);
  sm.set_setting("count", 3);
  // A variant without a value does not delete the setting; its row stays and holds null.
  sm.set_setting("cleared", QVariant());

  struct Case {
    const char* key;
    const char* value;
    const char* type;
  } cases[] = {{"language", "\"EN\"", "str"}, {"password_enabled", "true", "bool"}, {"employees", "{}", "dict"},
               {"rate", "1.0", "float"},      {"count", "3", "int"},               {"cleared", "null", "NoneType"}};
  for (const auto& c : cases) {
    auto r = row(c.key);
    // Fatal, because the lines below read through the optional.
    ASSERT_TRUE(r) << c.key;
    EXPECT_EQ(r->value("setting_value"), QString::fromLatin1(c.value)) << c.key;
    EXPECT_EQ(r->value("setting_type"), QString::fromLatin1(c.type)) << c.key;
  }

  const core::Rows ev = events(db());
  // Six first saves and the repeated language save make seven: saving an equal value is not
  // skipped.
  ASSERT_EQ(ev.size(), 7);
  EXPECT_EQ(ev[0].value("action_type"), QStringLiteral("ADD"));
  EXPECT_EQ(ev[1].value("action_type"), QStringLiteral("UPDATE"));
  // The table's key is profile and setting name, so the event's record id is computed from both.
  EXPECT_EQ(ev[0].value("record_id"), setting_record_id(pid, "language"));
  EXPECT_EQ(ev[0].value("table_name"), QStringLiteral("app_settings"));
  // Each save is an operation of its own, even two in a row on the same key.
  EXPECT_NE(ev[0].value("transaction_uuid"), ev[1].value("transaction_uuid"));
  // Compared as one text, so key order and spacing count too. The setting's value is JSON inside
  // JSON: the stored "EN" includes its quotes, and they appear escaped in the payload. Before and
  // after are equal here because the second save changed nothing.
  EXPECT_EQ(ev[1].value("payload_json").toString(),
            QStringLiteral("{\"profile_id\": \"") + pid + "\", \"before\": {\"profile_id\": \"" + pid +
                "\", \"setting_key\": \"language\", \"setting_value\": \"\\\"EN\\\"\", \"setting_type\": \"str\"}, "
                "\"after\": {\"profile_id\": \"" + pid +
                "\", \"setting_key\": \"language\", \"setting_value\": \"\\\"EN\\\"\", \"setting_type\": \"str\"}, "
                "\"meta\": {\"source\": \"SettingsManager.save_settings\", \"setting_key\": \"language\"}}");

  // A new manager reads back what was stored.
  SettingsManager again(*dm);
  EXPECT_EQ(again.get_setting("language"), QVariant(QStringLiteral("EN")));
  EXPECT_EQ(again.get_setting("password_enabled"), QVariant(true));
  EXPECT_DOUBLE_EQ(again.get_setting("rate").toDouble(), 1.0);
}

// The value in memory must not run ahead of the database: after a failed save the manager answers
// with what it held before.
TEST_F(SettingsManagerDb, FailedSaveKeepsTheOldValue) {
  SettingsManager sm(*dm);
  sm.set_setting("language", QStringLiteral("EN"));
  // No JSON form: refused before any database work.
  EXPECT_ANY_THROW(sm.set_setting("language", QVariant::fromValue(QByteArray("x"))));
  EXPECT_EQ(sm.get_setting("language"), QVariant(QStringLiteral("EN")));

  // A database failure: the profile row is gone, so the insert breaks its foreign key.
  db().execute_non_query(QStringLiteral("DELETE FROM app_settings"));
  db().execute_non_query(QStringLiteral("DELETE FROM profiles WHERE id = %s"), {pid});
  EXPECT_THROW(sm.set_setting("language", QStringLiteral("DE")), core::DatabaseError);
  EXPECT_EQ(sm.get_setting("language"), QVariant(QStringLiteral("EN")));
  EXPECT_THROW(sm.set_setting("brand_new", QStringLiteral("v")), core::DatabaseError);
  // A key that had no earlier value has to vanish again; leaving it with an empty value would make
  // it look stored.
  EXPECT_FALSE(sm.settings.contains("brand_new"));
  // Just the first, successful save left an event; the three failed ones queued nothing.
  EXPECT_EQ(events(db()).size(), 1);

  // The profile is still missing, so an attempt to insert would raise DatabaseError.
  // ValidationError shows that the key is refused before that.
  EXPECT_THROW(sm.set_setting(QString(), QStringLiteral("v")), core::ValidationError);
}

TEST_F(SettingsManagerDb, CompanyBlock) {
  SettingsManager sm(*dm);
  ColumnMap info = sm.get_company_info();
  // The order of the keys is checked as well as their names.
  EXPECT_EQ(info.keys(), (QStringList{"company_name", "company_address", "tax_office", "tax_number", "company_phone",
                                      "company_email", "document_prefix"}));
  EXPECT_EQ(info.value("company_name"), QVariant(QStringLiteral("RIDODA KUYUMCU MUHASEBE PROGRAMI")));
  EXPECT_EQ(info.value("document_prefix"), QVariant(QStringLiteral("DOC")));
  EXPECT_EQ(info.value("tax_office"), QVariant(QString()));

  // The company name can come from company_title, and the spaces around it are trimmed.
  store("company_title", R"("  Altın Evi  ")");
  // Only spaces counts as empty, so the prefix falls back to DOC.
  store("document_prefix", R"("   ")");
  // A tax number of 0 counts as not filled in, so the search goes on to tax_no, whose JSON number
  // 1234567 comes out as text.
  store("vergi_no", "0");
  store("tax_no", "1234567");
  // Stored as a JSON string, the phone number keeps its leading zero.
  store("shop_phone", R"("0212")");
  SettingsManager loaded(*dm);
  info = loaded.get_company_info();
  EXPECT_EQ(info.value("company_name"), QVariant(QStringLiteral("Altın Evi")));
  EXPECT_EQ(info.value("document_prefix"), QVariant(QStringLiteral("DOC")));
  EXPECT_EQ(info.value("tax_number"), QVariant(QStringLiteral("1234567")));
  EXPECT_EQ(info.value("company_phone"), QVariant(QStringLiteral("0212")));
}

TEST_F(SettingsManagerDb, EmployeesAndWholeMapSave) {
  SettingsManager sm(*dm);
  // All employees share one setting, so adding one rewrites the whole map in the employees row.
  sm.add_employee("e1", QVariantMap{{"name", QStringLiteral("Ali")}});
  EXPECT_EQ(sm.get_employees().value("e1").toMap().value("name"), QVariant(QStringLiteral("Ali")));
  EXPECT_EQ(row("employees")->value("setting_value"), QStringLiteral("{\"e1\": {\"name\": \"Ali\"}}"));
  // An unknown id changes nothing, so nothing is saved and the count of events stays at 1.
  sm.delete_employee("nobody");
  EXPECT_EQ(events(db()).size(), 1);
  sm.delete_employee("e1");
  EXPECT_EQ(row("employees")->value("setting_value"), QStringLiteral("{}"));
  EXPECT_EQ(events(db()).size(), 2);

  sm.save_settings();  // every entry, one transaction and one event each
  // The two events so far came from adding and deleting e1; the full save adds one for each entry
  // in the map, defaults without a row included.
  EXPECT_EQ(events(db()).size(), 2 + sm.settings.size());
  EXPECT_EQ(managertest::count(db(), "app_settings"), sm.settings.size());
}

TEST_F(SettingsManagerDb, BossViewUsesTheFirstProfile) {
  store("theme_name", R"("Ocean Blue")");
  // Takes the profile ids in order and a map from id to name. The stored theme must win over the
  // default Green Harmony through this manager too.
  AggregateDataManager boss(db(), {pid}, {{pid, "Merkez"}});
  SettingsManager sm(boss);
  EXPECT_EQ(sm.get_setting("theme_name"), QVariant(QStringLiteral("Ocean Blue")));
}
