// The agenda notes store over the real database: what counts as no note, the stored form, that a
// save writes only the day that changed (and leaves a note changed elsewhere alone), removals
// with their change event, and the boss view's refusal.

#include "core/errors.h"
#include "core/json_writer.h"
#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "modules/tools/calendar_manager.h"
#include "support/test_database.h"
#include "test_manager_helpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using core::db::DataManager;
using managertest::events;
using utils::CalendarManager;

class AgendaStore : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    managertest::add_profile(db(), profile, QStringLiteral("Merkez"));
  }
  void store_row(const QString& key, const QString& value) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO agenda_notes (profile_id, note_key, note_value) VALUES (%s, %s, %s)"),
        {profile, key, value});
  }
  QString stored(const QString& key) {
    const auto row = db().fetch_one(
        QStringLiteral("SELECT CAST(note_value AS BINARY) AS v FROM agenda_notes WHERE profile_id = %s AND note_key = %s"),
        {profile, key});
    return row ? QString::fromUtf8(row->value(QStringLiteral("v")).toByteArray()) : QStringLiteral("<none>");
  }
  const QString profile = QStringLiteral("11111111-1111-4111-8111-111111111111");
};

TEST_F(AgendaStore, WhatCountsAsNoNote) {
  struct Case {
    const char* name;
    QString html;
    bool kept;
  };
  const Case cases[] = {
      {"empty", QString(), false},
      {"spaces", QStringLiteral("    "), false},
      {"tabs and breaks", QStringLiteral("\t\n\t"), false},
      {"empty editor with spaces between tags", QStringLiteral("<html><body> <p> <br> </p> </body></html>"), false},
      {"break with closing slash", QStringLiteral("<body><p><br/></p></body>"), true},
      {"body with attributes", QStringLiteral("<body style=\"font-size:12pt\"><p><br></p></body>"), true},
      {"paragraph with attributes", QStringLiteral("<body><p align=\"center\"><br></p></body>"), true},
      {"text with spaces kept", QStringLiteral("  <p>Saat 10:00</p>  "), true},
  };
  DataManager dm(db(), QStringLiteral("Merkez"));
  CalendarManager store(dm);
  for (const Case& c : cases) {
    store.save_note(QStringLiteral("01.03.2025"), QStringLiteral("<p>önceki</p>"), false);
    store.save_note(QStringLiteral("01.03.2025"), c.html, true);
    const QVariantMap note = store.get_note_data(QStringLiteral("01.03.2025"));
    if (c.kept) {
      EXPECT_EQ(note, (QVariantMap{{"html", c.html}, {"is_reminder", true}})) << c.name;
      EXPECT_NE(stored(QStringLiteral("01.03.2025")), QStringLiteral("<none>")) << c.name;
    } else {
      EXPECT_TRUE(note.isEmpty()) << c.name;
      EXPECT_FALSE(store.data().contains(QStringLiteral("01.03.2025"))) << c.name;
      EXPECT_EQ(stored(QStringLiteral("01.03.2025")), QStringLiteral("<none>")) << c.name;
    }
  }
}

TEST_F(AgendaStore, StoredFormsReadBack) {
  store_row(QStringLiteral("02.03.2025"), QStringLiteral("eski düz not"));
  store_row(QStringLiteral("03.03.2025"), QStringLiteral("42"));
  DataManager dm(db(), QStringLiteral("Merkez"));
  CalendarManager store(dm);
  // A value that is no JSON is the older plain-text form.
  EXPECT_EQ(store.get_note_data(QStringLiteral("02.03.2025")),
            (QVariantMap{{"html", "eski düz not"}, {"is_reminder", false}}));
  EXPECT_EQ(store.data().value(QStringLiteral("02.03.2025")), QVariant(QStringLiteral("eski düz not")));
  // A bare number is neither a note nor text.
  EXPECT_THROW(store.get_note_data(QStringLiteral("03.03.2025")), core::ValidationError);
  // A day without a note adds nothing to the map.
  EXPECT_TRUE(store.get_note_data(QStringLiteral("04.03.2025")).isEmpty());
  EXPECT_EQ(store.data().size(), 2);
}

TEST_F(AgendaStore, SavingOneDayWritesThatDayOnly) {
  store_row(QStringLiteral("10.03.2025"), QStringLiteral(R"({"html": "<p>bir</p>", "is_reminder": false})"));
  store_row(QStringLiteral("11.03.2025"), QStringLiteral(R"({"html":"<p>iki</p>","is_reminder":true})"));
  store_row(QStringLiteral("12.03.2025"), QStringLiteral("üç"));
  DataManager dm(db(), QStringLiteral("Merkez"));
  CalendarManager store(dm);
  // Another connection changes a note after this store read it.
  db().execute_non_query(QStringLiteral("UPDATE agenda_notes SET note_value = %s WHERE profile_id = %s AND note_key = %s"),
                         {QStringLiteral(R"({"html": "<p>başka cihaz</p>", "is_reminder": true})"), profile,
                          QStringLiteral("10.03.2025")});

  store.save_note(QStringLiteral("11.03.2025"), QStringLiteral("<p>Çiğdem'e ödeme</p>"), true);

  const core::Rows ev = events(db());
  ASSERT_EQ(ev.size(), 1);
  EXPECT_EQ(ev[0].value("action_type"), QStringLiteral("UPDATE"));
  EXPECT_EQ(ev[0].value("record_id"), core::db::setting_record_id(profile, QStringLiteral("agenda:11.03.2025")));
  EXPECT_EQ(stored(QStringLiteral("11.03.2025")), QStringLiteral(R"({"html": "<p>Çiğdem'e ödeme</p>", "is_reminder": true})"));
  EXPECT_EQ(stored(QStringLiteral("10.03.2025")), QStringLiteral(R"({"html": "<p>başka cihaz</p>", "is_reminder": true})"));
  EXPECT_EQ(stored(QStringLiteral("12.03.2025")), QStringLiteral("üç"));

  // The same map again: nothing to write.
  store.save();
  EXPECT_EQ(events(db()).size(), 1);
}

TEST_F(AgendaStore, RemovedNotesAreDeletedForGood) {
  store_row(QStringLiteral("20.03.2025"), QStringLiteral(R"({"html": "<p>silinecek</p>", "is_reminder": false})"));
  store_row(QStringLiteral("21.03.2025"), QStringLiteral(R"({"html": "<p>boşaltılacak</p>", "is_reminder": true})"));
  store_row(QStringLiteral("22.03.2025"), QStringLiteral(R"({"html": "<p>kalacak</p>", "is_reminder": false})"));
  DataManager dm(db(), QStringLiteral("Merkez"));
  CalendarManager store(dm);
  store.delete_note(QStringLiteral("20.03.2025"));
  store.save_note(QStringLiteral("21.03.2025"), QStringLiteral("  "), false);
  // A day without a note: nothing written.
  store.delete_note(QStringLiteral("23.03.2025"));

  const core::Rows ev = events(db());
  ASSERT_EQ(ev.size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ev[i].value("action_type"), QStringLiteral("DELETE"));
    const auto payload = core::json::parse(ev[i].value("payload_json").toString().toStdString());
    EXPECT_TRUE(payload["after"].is_null());
  }
  EXPECT_EQ(ev[0].value("record_id"), core::db::setting_record_id(profile, QStringLiteral("agenda:20.03.2025")));
  EXPECT_EQ(ev[1].value("record_id"), core::db::setting_record_id(profile, QStringLiteral("agenda:21.03.2025")));

  DataManager next_window(db(), QStringLiteral("Merkez"));
  CalendarManager fresh(next_window);
  EXPECT_EQ(fresh.data().keys(), QStringList{QStringLiteral("22.03.2025")});
}

TEST_F(AgendaStore, BossViewRefusesEverySave) {
  store_row(QStringLiteral("05.03.2025"), QStringLiteral(R"({"html": "<p>şube</p>", "is_reminder": false})"));
  core::db::AggregateDataManager boss(db(), {profile}, {{profile, QStringLiteral("Merkez")}});
  CalendarManager store(boss);
  const auto refused = [](const std::function<void()>& action) {
    try {
      action();
    } catch (const core::ReadOnlyError& e) {
      return e.qmessage();
    }
    return QString();
  };
  const QString text = QStringLiteral("👑 Patron Modunda (Read-Only) veri kaydedilemez!");
  EXPECT_EQ(refused([&] { store.save_note(QStringLiteral("06.03.2025"), QStringLiteral("<p>x</p>"), false); }), text);
  EXPECT_EQ(refused([&] { store.delete_note(QStringLiteral("05.03.2025")); }), text);
  // The change stays in memory; nothing reaches the table.
  EXPECT_TRUE(store.data().contains(QStringLiteral("06.03.2025")));
  EXPECT_FALSE(store.data().contains(QStringLiteral("05.03.2025")));
  EXPECT_EQ(managertest::count(db(), "agenda_notes"), 1);
  EXPECT_TRUE(events(db()).isEmpty());
}

}  // namespace
