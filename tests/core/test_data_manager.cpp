/*
 * Exercises how a DataManager finds its profile by name, loads and saves that profile's agenda
 * notes, and records a sync event for every note it changes. Tests put notes into the table by
 * plain SQL, load them through a manager, save an edited map, and then read back both the table
 * and the events. What a manager has loaded decides what a later save may delete, so the order of
 * load, outside insert and save matters. An aggregate manager over several profiles reads in the
 * same way but refuses to save.
 */
#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "support/test_database.h"
#include "test_manager_helpers.h"

#include <gtest/gtest.h>

using namespace core::db;
using managertest::add_profile;
using managertest::events;
using managertest::LogCapture;

// The name is what follows the last slash, backslash or drive colon, less its .json ending:
// "Şube.2.json" loses just the last part and gives "Şube.2". Leading dots do not begin an ending,
// so "..json" stays whole. A path that ends in a separator leaves no name and gives nullopt.
TEST(DataManagerNames, ProfileNameFromPathOrName) {
  struct Case {
    const char* in;
    std::optional<QString> out;
  } cases[] = {
      {"Merkez", QStringLiteral("Merkez")},
      {"Merkez.json", QStringLiteral("Merkez")},
      {"C:\\profiles\\Merkez.json", QStringLiteral("Merkez")},
      {"/home/x/profiles/Merkez.json", QStringLiteral("Merkez")},
      {"C:Merkez.json", QStringLiteral("Merkez")},
      {"Şube.2.json", QStringLiteral("Şube.2")},
      {".hidden", QStringLiteral(".hidden")},
      {"..json", QStringLiteral("..json")},
      {"C:\\profiles\\", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DataManager::_profile_name_from_path(QString::fromUtf8(c.in)), c.out) << c.in;
}

class DataManagerDb : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    add_profile(db(), p1, QStringLiteral("Merkez"));
    add_profile(db(), p2, QStringLiteral("Şube"));
    // The last argument marks the profile as one that cannot be opened: a manager asked for it
    // reports it as not found, just like a name that was never stored.
    add_profile(db(), QStringLiteral("33333333-3333-4333-8333-333333333333"), QStringLiteral("Kapalı"), true);
  }
  // Writes past the manager and queues no event, so the events a test counts are those of its
  // saves alone. The text goes in as it is, which also allows a value that is not JSON.
  void store_note(const QString& profile, const QString& key, const QString& text) {
    db().execute_non_query(QStringLiteral("INSERT INTO agenda_notes (profile_id, note_key, note_value) VALUES (%s, %s, %s)"),
                           {profile, key, text});
  }
  QStringList stored_keys(const QString& profile) {
    QStringList keys;
    for (const auto& row : db().fetch_all(
             QStringLiteral("SELECT note_key FROM agenda_notes WHERE profile_id = %s ORDER BY note_key"), {profile}))
      keys << row.value(QStringLiteral("note_key")).toString();
    return keys;
  }
  const QString p1 = QStringLiteral("11111111-1111-4111-8111-111111111111");
  const QString p2 = QStringLiteral("22222222-2222-4222-8222-222222222222");
};

TEST_F(DataManagerDb, OpensTheNamedLiveProfile) {
  LogCapture log;
  for (const char* name : {"Merkez", "Merkez.json", "C:\\profiles\\Merkez.json"}) {
    DataManager dm(db(), QString::fromUtf8(name));
    EXPECT_EQ(dm.profile_id, p1) << name;
    EXPECT_EQ(dm.profile_name, QStringLiteral("Merkez"));
    EXPECT_FALSE(dm.is_aggregate);
  }
  EXPECT_EQ(log.count_containing(QStringLiteral("DataManager baslatildi. Profil: Merkez (ID: ") + p1 + ")"), 3);

  // A missing name and a null string mean the same: the manager is built without a profile and
  // raises nothing.
  for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>(QString())}) {
    DataManager dm(db(), none);
    EXPECT_TRUE(dm.profile_id.isEmpty());
    EXPECT_FALSE(dm.profile_name.has_value());
  }
  EXPECT_EQ(log.count_containing(QStringLiteral("DataManager baslatildi. Aktif profil secilmedi.")), 2);

  // Built without an adapter it takes the process-wide one.
  EXPECT_EQ(DataManager(QStringLiteral("Şube")).profile_id, p2);

  for (const char* name : {"Kapalı", "Yok"}) {
    // Caught by hand because the message matters too; without the ADD_FAILURE a constructor that
    // raises nothing would pass unnoticed.
    try {
      DataManager dm(db(), QString::fromUtf8(name));
      ADD_FAILURE() << name;
    } catch (const core::ValidationError& e) {
      EXPECT_EQ(e.qmessage(), QStringLiteral("Profile not found: ") + QString::fromUtf8(name));
    }
  }
}

// For a key other than agenda_notes, loading hands back the default given as third argument, and
// saving neither stores anything nor queues an event.
TEST_F(DataManagerDb, OtherKeysTouchNothing) {
  DataManager dm(db(), QStringLiteral("Merkez"));
  EXPECT_EQ(dm.load_data(QStringLiteral("tabs_config"), QVariant(), QStringLiteral("X")), QVariant(QStringLiteral("X")));
  dm.save_data(QStringLiteral("tabs_config"), QVariantMap{{"a", 1}});
  EXPECT_TRUE(events(db()).isEmpty());
  EXPECT_EQ(managertest::count(db(), "agenda_notes"), 0);
}

TEST_F(DataManagerDb, AgendaNotesLoadAndSaveWithEvents) {
  store_note(p1, "raw", "abc");
  store_note(p1, "obj", R"({"html": "<b>Ödeme</b>", "is_reminder": true})");
  store_note(p2, "other", R"("x")");
  DataManager dm(db(), QStringLiteral("Merkez"));
  QVariantMap notes = dm.load_data(QStringLiteral("agenda_notes")).toMap();
  // Two of the three stored notes: the one of the other profile stays out. "abc" is not valid JSON
  // and comes back as plain text, while the object becomes a map.
  ASSERT_EQ(notes.size(), 2);
  EXPECT_EQ(notes.value("raw"), QVariant(QStringLiteral("abc")));
  EXPECT_EQ(notes.value("obj").toMap().value("html"), QVariant(QStringLiteral("<b>Ödeme</b>")));
  EXPECT_EQ(notes.value("obj").toMap().value("is_reminder"), QVariant(true));

  notes.insert("new", QVariantMap{{"html", QStringLiteral("Çarşamba")}});
  notes.insert("raw", QStringLiteral("abc!"));
  dm.save_data(QStringLiteral("agenda_notes"), notes);  // the unchanged "obj" is not written
  const core::Rows ev = events(db());
  ASSERT_EQ(ev.size(), 2);
  // Keyed by record id, so the checks do not depend on the order in which the save wrote its
  // notes.
  QMap<QString, QString> action;
  QSet<QString> txs;
  for (const auto& e : ev) {
    EXPECT_EQ(e.value("table_name"), QStringLiteral("agenda_notes"));
    txs.insert(e.value("transaction_uuid").toString());
    action[e.value("record_id").toString()] = e.value("action_type").toString();
  }
  // One save wrote both notes, yet each event carries a transaction id of its own.
  EXPECT_EQ(txs.size(), 2);
  EXPECT_EQ(action.value(setting_record_id(p1, "agenda:new")), QStringLiteral("ADD"));
  EXPECT_EQ(action.value(setting_record_id(p1, "agenda:raw")), QStringLiteral("UPDATE"));
  EXPECT_FALSE(action.contains(setting_record_id(p1, "agenda:obj")));
  // Saving the same map again writes nothing.
  dm.save_data(QStringLiteral("agenda_notes"), notes);
  // The total stays at 2, so the second save is measured against the result of the first; measured
  // against the original load, "new" would be added again.
  EXPECT_EQ(events(db()).size(), 2);

  auto stored = db().fetch_one(QStringLiteral("SELECT note_value FROM agenda_notes WHERE note_key = 'new'"));
  // The stored text has a space after the colon and keeps letters such as Ç unescaped.
  EXPECT_EQ(stored->value("note_value"), QStringLiteral("{\"html\": \"Çarşamba\"}"));
  const auto added = std::find_if(ev.begin(), ev.end(), [](const core::Row& e) {
    return e.value("action_type") == QStringLiteral("ADD");
  });
  // The whole text is compared, which fixes key order and spacing as well. note_value is itself
  // JSON held in a string, so its quotes are escaped once more; "before" is null because the note
  // did not exist.
  EXPECT_EQ(added->value("payload_json").toString(),
            QStringLiteral("{\"profile_id\": \"") + p1 + "\", \"before\": null, \"after\": {\"profile_id\": \"" + p1 +
                "\", \"note_key\": \"new\", \"note_value\": \"{\\\"html\\\": \\\"Çarşamba\\\"}\"}, "
                "\"meta\": {\"source\": \"DataManager.save_data\"}}");
}

TEST_F(DataManagerDb, RemovedNotesAreDeletedButUnseenOnesStay) {
  store_note(p1, "a", R"("1")");
  store_note(p1, "b", R"("2")");
  DataManager dm(db(), QStringLiteral("Merkez"));
  // This load is the base for deletions. "b" is in it but missing from the saved map, so it is
  // deleted; "pulled" is in neither, so the save cannot take it for removed and leaves it.
  QVariantMap notes = dm.load_data(QStringLiteral("agenda_notes")).toMap();
  store_note(p1, "pulled", R"("from another device")");  // arrives after the load

  notes.remove("b");
  dm.save_data(QStringLiteral("agenda_notes"), notes);
  EXPECT_EQ(stored_keys(p1), (QStringList{"a", "pulled"}));
  // The unchanged "a" is not written: the deletion is the one event.
  const core::Rows ev = events(db());
  ASSERT_EQ(ev.size(), 1);
  EXPECT_EQ(ev[0].value("action_type"), QStringLiteral("DELETE"));
  EXPECT_EQ(ev[0].value("record_id"), setting_record_id(p1, "agenda:b"));
  const auto payload = core::json::parse(ev[0].value("payload_json").toString().toStdString());
  EXPECT_EQ(payload["before"]["note_key"], "b");
  EXPECT_TRUE(payload["after"].is_null());

  // A manager that never loaded deletes nothing.
  DataManager fresh(db(), QStringLiteral("Merkez"));
  // The map lacks "pulled", but without a load there is nothing to compare with, so its absence
  // does not count as a removal.
  fresh.save_data(QStringLiteral("agenda_notes"), QVariantMap{{"a", QStringLiteral("1")}});
  EXPECT_EQ(stored_keys(p1), (QStringList{"a", "pulled"}));
}

// "a" could be stored by itself and comes before the entry that fails, so the two empty tables
// show that a save is kept as a whole or not at all, events included.
TEST_F(DataManagerDb, FailedSaveKeepsNeitherNotesNorEvents) {
  DataManager dm(db(), QStringLiteral("Merkez"));
  // The second entry (in key order) has no JSON form.
  EXPECT_ANY_THROW(dm.save_data(QStringLiteral("agenda_notes"),
                                QVariantMap{{"a", QStringLiteral("ok")}, {"b", QVariant::fromValue(QByteArray("raw"))}}));
  EXPECT_EQ(managertest::count(db(), "agenda_notes"), 0);
  EXPECT_TRUE(events(db()).isEmpty());
}

TEST_F(DataManagerDb, BossView) {
  store_note(p1, "n", R"("first profile's")");
  AggregateDataManager empty(db(), {}, {});
  EXPECT_TRUE(empty.profile_id.isEmpty());
  EXPECT_TRUE(empty.is_aggregate);
  EXPECT_TRUE(empty.is_read_only());

  AggregateDataManager boss(db(), {p1, p2}, {{p1, "Merkez"}, {p2, "Şube"}});
  // The first id in the list serves as the profile, and loading returns that profile's notes.
  EXPECT_EQ(boss.profile_id, p1);
  EXPECT_EQ(boss.profile_name, QStringLiteral("👑 Patron Görünümü (Tüm Şubeler)"));
  EXPECT_EQ(boss.load_data(QStringLiteral("agenda_notes")).toMap().value("n"), QVariant(QStringLiteral("first profile's")));
  // The refusal does not depend on the key: "tabs_config", which an ordinary manager ignores
  // silently, raises here too.
  for (const char* key : {"agenda_notes", "tabs_config"}) {
    try {
      boss.save_data(QString::fromLatin1(key), QVariantMap{{"n", QStringLiteral("x")}});
      ADD_FAILURE() << key;
    } catch (const core::ReadOnlyError& e) {
      EXPECT_EQ(e.qmessage(), QStringLiteral("👑 Patron Modunda (Read-Only) veri kaydedilemez!"));
    }
  }
  EXPECT_TRUE(events(db()).isEmpty());
}
