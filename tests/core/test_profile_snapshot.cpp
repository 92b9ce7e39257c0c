/*
 * Runs the profile snapshot code of ProfileSyncService against a real database: a profile is
 * exported to JSON, imported again, and the stored rows are compared. The fixture gives each test
 * one shared service and, on request, a second database as the import target. Refusal tests take a
 * digest of the database after their setup and compare it after each failed import, so a partial
 * write shows up even when the error text is right. The remaining tests cover how rows are matched
 * on import, the device id under concurrent callers, and repeated deletion.
 */
#include "core/account/profile_sync_service.h"

#include "core/ids.h"
#include "core/json_writer.h"
#include "core/records/sync_support.h"
#include "support/test_database.h"
#include "profile_sync_test_rows.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using core::ProfileSyncService;
using core::SnapshotJson;

using namespace profiletest;

class ProfileSnapshotDb : public testsupport::DatabaseTest {
 protected:
  // Built on first use and kept for the rest of the test, so later calls see the same object. A
  // test that needs separate services, such as the one with threads, makes its own.
  ProfileSyncService& service() {
    if (!service_) service_ = std::make_unique<ProfileSyncService>(db());
    return *service_;
  }
  // A second database with the schema, dropped at the end of the test.
  core::BaseDBAdapter& other_db() {
    // The name is stored before the adapter exists because TearDown drops the database by it.
    // other_ is set before connect(), so TearDown still cleans up if connecting throws.
    if (!other_) {
      other_name_ = testsupport::unique_database_name();
      other_ = make_adapter(other_name_);
      other_->connect();
    }
    return *other_;
  }
  // The service goes first because it was built on db(), which the base class tears down last. The
  // second database is closed and its adapter released before it is dropped.
  void TearDown() override {
    service_.reset();
    if (other_) {
      other_->close();
      other_.reset();
      testsupport::drop_database(other_name_);
    }
    DatabaseTest::TearDown();
  }

 private:
  std::unique_ptr<ProfileSyncService> service_;
  std::shared_ptr<core::BaseDBAdapter> other_;
  QString other_name_;
};

TEST_F(ProfileSnapshotDb, ExportImportIntoAnotherDatabaseGivesEqualRows) {
  const QString pid = seed_profile(db(), "Merkez");
  seed_profile(db(), "Şube");  // rows of another profile stay out of the snapshot
  const SnapshotJson snapshot = service()._export_local_profile(pid);

  EXPECT_EQ(snapshot.at("schema_version"), "profile-sync-v1");
  // Collects the table names in the order the snapshot holds them. List equality depends on order,
  // so the comparison below checks both which tables are exported and that they follow the
  // priority list.
  QStringList members;
  for (const auto& [name, rows] : snapshot.at("tables").items()) {
    members << QString::fromStdString(name);
    // A table without rows would make the later comparison prove nothing. A table added to the
    // priority list therefore also needs a row from seed_profile.
    EXPECT_GE(rows.size(), 1u) << name;
    for (const SnapshotJson& row : rows) EXPECT_EQ(row.at("profile_id"), s(pid)) << name;
  }
  EXPECT_EQ(members, core::PROFILE_SYNC_PRIORITY_TABLES());
  // These rows hang on a user, not directly on a profile. Both profiles are seeded by the same
  // helper, so a count above one would point to rows leaking in from the other.
  EXPECT_EQ(snapshot.at("related").at("user_permissions").size(), 1u);
  EXPECT_EQ(snapshot.at("related").at("user_access_scopes").size(), 1u);
  // The starter definition's milyem keeps its column's scale as text.
  bool found_has = false;
  for (const SnapshotJson& row : snapshot.at("tables").at("product_definitions"))
    if (row.at("name") == "Has") {
      found_has = true;
      // The pattern wants 0.995 followed by at least one zero: "0.9950" passes and "0.995" does
      // not. A value that went through a floating point number would lose those zeros.
      EXPECT_TRUE(QRegularExpression("^0\\.9950+$").match(QString::fromStdString(row.at("sale_milyem"))).hasMatch())
          << row.at("sale_milyem");
    }
  EXPECT_TRUE(found_has);

  // Through the JSON text, as an upload or a backup carries it.
  const SnapshotJson travelled = core::json::parse(core::json::dumps_compact(snapshot));
  ProfileSyncService other(other_db());
  other._import_local_snapshot(travelled);
  EXPECT_EQ(profile_content(other_db(), pid), profile_content(db(), pid));
  // The variable is per session, so this reads the setting of the connection the query gets. It
  // must be back at 1 after the import.
  EXPECT_EQ(other_db().fetch_one("SELECT @@FOREIGN_KEY_CHECKS AS f")->value("f").toInt(), 1);

  // A second import changes nothing, scope rows included.
  other._import_local_snapshot(travelled);
  EXPECT_EQ(profile_content(other_db(), pid), profile_content(db(), pid));
}

TEST_F(ProfileSnapshotDb, ExportRefusesMissingAndDeletedProfilesAndOrdersNames) {
  const QString pid = service().create_local_profile("Merkez").value("id").toString();
  // Sets only the flag, without going through delete_local_profile, so the refusal has to come
  // from is_deleted. A deleted and an unknown profile get the same text.
  db().execute_non_query("UPDATE profiles SET is_deleted = 1 WHERE id = %s", {pid});
  EXPECT_EQ(error_of([&] { service()._export_local_profile(pid); }), "Local profile not found: " + s(pid));
  EXPECT_EQ(error_of([&] { service()._export_local_profile("nope"); }), "Local profile not found: nope");

  // Names on the priority list come first in its order, the others follow sorted, and blanks and
  // repeats are dropped: six names in, four out. A plain sort would have put "Alpha" before
  // "app_settings".
  EXPECT_EQ(core::_order_profile_tables({"stock_items", "zeta", "app_settings", "Alpha", "", "app_settings"}),
            (QStringList{"app_settings", "stock_items", "Alpha", "zeta"}));
  const QStringList discovered = service()._discover_profile_tables();
  for (const char* never : {"profiles", "deleted_profiles", "sync_profile_state", "local_sync_queue"})
    EXPECT_FALSE(discovered.contains(never)) << never;
  // An empty id list must give no rows instead of failing; MySQL rejects an empty IN ().
  EXPECT_TRUE(service()._fetch_rows_by_user_ids("user_permissions", {}).empty());

  // Keys with a space or a hyphen are dropped and the rest of the row is kept. Column names cannot
  // be bound as SQL parameters, so their form has to be checked.
  const SnapshotJson row{{"id", 1}, {"bad name", 2}, {"a-b", 3}, {"ok_col", 4}};
  EXPECT_EQ(core::_normalize_row(row), (SnapshotJson{{"id", 1}, {"ok_col", 4}}));
}

TEST_F(ProfileSnapshotDb, RefusalsBeforeAnyWriteHaveTheirTexts) {
  const QString pid = service().create_local_profile("Merkez").value("id").toString();
  const QString other = service().create_local_profile("Şube").value("id").toString();
  const SnapshotJson good = service()._export_local_profile(pid);
  service().delete_local_profile(other);
  // Taken after the deletion above, so the tombstone belongs to the expected state.
  const QString before = database_digest(db());

  SnapshotJson tombstoned = good;
  tombstoned["profile"]["id"] = s(other);
  // This snapshot is wrong in three ways: its id is tombstoned, its name "Merkez" belongs to
  // another profile, and its tables are not an object. Expecting the tombstone text fixes that
  // check as the first of the three.
  tombstoned["tables"] = "broken";
  SnapshotJson list_tables = good;
  list_tables["tables"] = SnapshotJson::array({1});
  SnapshotJson conflict = good;
  conflict["profile"]["id"] = s(core::new_uuid());
  // The spaces show that names are compared trimmed; the expected message quotes 'Merkez' without
  // them. The new id matters too, since the same name under the same id would be no conflict.
  conflict["profile"]["name"] = " Merkez ";
  conflict["tables"] = SnapshotJson::object();
  conflict["related"] = nullptr;
  const std::string conflict_id = conflict["profile"]["id"];

  struct Case {
    SnapshotJson snapshot;
    std::string message;
  };
  const Case cases[] = {
      {SnapshotJson::object(), "Snapshot profile id is missing."},
      {SnapshotJson{{"profile", {{"id", "   "}}}}, "Snapshot profile id is missing."},
      {tombstoned, "Profile " + s(other) + " is tombstoned locally and cannot be auto-restored."},
      {list_tables, "Snapshot payload is invalid."},
      {conflict, "Profile name conflict for 'Merkez': local id=" + s(pid) + " remote id=" + conflict_id},
      {SnapshotJson{{"profile", {{"id", s(core::new_uuid())}}}}, "Profile row name is required."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of([&] { service()._import_local_snapshot(c.snapshot); }), c.message) << c.snapshot.dump();
    EXPECT_EQ(database_digest(db()), before) << c.message;
  }
}

TEST_F(ProfileSnapshotDb, RowsOfOtherProfilesOrUsersRefuseTheWholeSnapshot) {
  const QString a = seed_profile(db(), "Merkez");
  const QString b = service().create_local_profile("Şube").value("id").toString();
  const SnapshotJson of_a = service()._export_local_profile(a);
  const SnapshotJson of_b = service()._export_local_profile(b);
  // Returns a copy, so a case can edit the row without touching the export of A.
  const auto first_row = [&](const char* table) { return of_a.at("tables").at(table).at(0); };
  const QString before = database_digest(db());

  struct Case {
    const char* what;
    std::function<void(SnapshotJson&)> change;
  };
  const Case cases[] = {
      {"row names another profile",
       [&](SnapshotJson& snap) {
         SnapshotJson row = first_row("depots");
         // With a fresh id the row collides with nothing stored, which leaves the foreign
         // profile_id as the only reason to refuse.
         row["id"] = s(core::new_uuid());
         snap["tables"]["depots"].push_back(row);  // profile_id stays A's
       }},
      {"row without profile_id",
       [&](SnapshotJson& snap) { snap["tables"]["depots"].push_back({{"id", s(core::new_uuid())}, {"name", "X"}}); }},
      {"same id as a row of another profile",
       [&](SnapshotJson& snap) {
         SnapshotJson row = first_row("depots");
         // The row now claims to be B's but still has the id of A's depot. Checking profile_id
         // alone would let it through to A's stored row.
         row["profile_id"] = s(b);
         snap["tables"]["depots"].push_back(row);
       }},
      {"a user of another profile",
       [&](SnapshotJson& snap) {
         SnapshotJson row = first_row("users");
         row["profile_id"] = s(b);
         // A new username rules out a clash on the name, so the refusal rests on the id of A's
         // user.
         row["username"] = "x";
         snap["tables"]["users"].push_back(row);
       }},
      {"unique key without profile_id held by another profile",
       [&](SnapshotJson& snap) {
         SnapshotJson row = first_row("tax_profile_items");
         row["profile_id"] = s(b);
         // Both the id and the profile_id look right for B here. Only the remaining columns,
         // copied from A, collide with A's row on the unique key.
         row["id"] = s(core::new_uuid());
         snap["tables"]["tax_profile_items"].push_back(row);
       }},
      {"permission of a user the snapshot lacks",
       [&](SnapshotJson& snap) {
         // The row refers to A's user, who is not among the users of B's snapshot, so it must not
         // be attached.
         snap["related"]["user_permissions"].push_back(of_a.at("related").at("user_permissions").at(0));
       }},
      {"scope of a user the snapshot lacks",
       [&](SnapshotJson& snap) {
         snap["related"]["user_access_scopes"].push_back(of_a.at("related").at("user_access_scopes").at(0));
       }},
  };
  for (const Case& c : cases) {
    // Each case starts from an untouched copy, so changes do not add up.
    SnapshotJson snap = of_b;
    c.change(snap);
    EXPECT_EQ(error_of([&] { service()._import_local_snapshot(snap); }), "Snapshot payload is invalid.") << c.what;
    EXPECT_EQ(database_digest(db()), before) << c.what;
  }
  // Each connection the pool hands out afterwards checks foreign keys again.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(db().fetch_one("SELECT @@FOREIGN_KEY_CHECKS AS f")->value("f").toInt(), 1);

  // Tables the database does not keep per profile are skipped, not written.
  SnapshotJson sneaky = of_b;
  sneaky["tables"]["local_sync_queue"] = SnapshotJson::array({{{"profile_id", s(b)}, {"table_name", "x"}}});
  // The row carries B's profile_id but the id of A, so writing it would rename A. It is the table
  // name that keeps it out.
  sneaky["tables"]["profiles"] = SnapshotJson::array({{{"id", s(a)}, {"name", "Ele geçti"}, {"profile_id", s(b)}}});
  sneaky["tables"]["no_such_table"] = SnapshotJson::array({{{"profile_id", s(b)}}});
  service()._import_local_snapshot(sneaky);
  EXPECT_EQ(db().fetch_one("SELECT COUNT(*) AS n FROM local_sync_queue")->value("n").toInt(), 0);
  EXPECT_EQ(db().fetch_one("SELECT name FROM profiles WHERE id = %s", {a})->value("name").toString(), "Merkez");
}

TEST_F(ProfileSnapshotDb, ImportUpdatesByUniqueKeyAndKeepsImportedSettings) {
  const QString pid = service().create_local_profile("Merkez").value("id").toString();
  db().execute_non_query("INSERT INTO document_counters (id, profile_id, doc_type, last_no) VALUES (%s, %s, %s, %s)",
                         {core::new_uuid(), pid, "invoice", 5});
  const QString local_counter = db().fetch_one("SELECT id FROM document_counters WHERE profile_id = %s", {pid})
                                    ->value("id")
                                    .toString();
  SnapshotJson snap = service()._export_local_profile(pid);
  // The row has a new id but the same profile and doc_type as the local counter. It must update
  // that counter: last_no goes from 5 to 9, the local id stays, and the unknown column is ignored.
  snap["tables"]["document_counters"] =
      SnapshotJson::array({{{"id", s(core::new_uuid())}, {"profile_id", s(pid)}, {"doc_type", "invoice"},
                            {"last_no", 9}, {"column_of_a_newer_version", 1}}});
  snap["tables"]["app_settings"] =
      SnapshotJson::array({{{"profile_id", s(pid)}, {"setting_key", "language"}, {"setting_value", "EN"},
                            {"setting_type", "str"}}});
  // A malformed entry for a single table is tolerated, as are list elements that are not objects.
  // Only a malformed "tables" value as a whole is refused, as tested above.
  snap["tables"]["depots"] = "not a list";
  snap["tables"]["categories"] = SnapshotJson::array({1, "x", nullptr});
  snap["profile"]["name"] = "Merkez Yeni";
  service()._import_local_snapshot(snap);

  const auto counter = db().fetch_one("SELECT id, last_no FROM document_counters WHERE profile_id = %s", {pid});
  EXPECT_EQ(counter->value("id").toString(), local_counter);
  EXPECT_EQ(counter->value("last_no").toInt(), 9);
  EXPECT_EQ(db().fetch_one("SELECT setting_value FROM app_settings WHERE profile_id = %s AND setting_key = 'language'",
                           {pid})
                ->value("setting_value")
                .toString(),
            "EN");
  // The snapshot carries one setting but the profile ends up with four, so an import does not cut
  // the settings down to the snapshot's own list.
  EXPECT_EQ(db().fetch_one("SELECT COUNT(*) AS n FROM app_settings WHERE profile_id = %s", {pid})->value("n").toInt(), 4);
  EXPECT_EQ(db().fetch_one("SELECT name FROM profiles WHERE id = %s", {pid})->value("name").toString(), "Merkez Yeni");
  // Imported rows must not be queued as local changes, or they would be due for sending again.
  EXPECT_EQ(db().fetch_one("SELECT COUNT(*) AS n FROM local_sync_queue")->value("n").toInt(), 0);

  // The catalogue writer stamps the row and leaves the caller's map alone.
  const SnapshotJson row{{"id", s(core::new_uuid())}, {"name", "Katalog"}, {"is_active", 1}, {"is_deleted", 0}};
  service()._upsert_local_profile(row);
  EXPECT_FALSE(row.contains("updated_at"));
  EXPECT_TRUE(service().has_local_profile(QString::fromStdString(row.at("id"))));
  // The catalogue writer stores only the profile's own row, so the profile exists without counting
  // as initialized.
  EXPECT_FALSE(service().is_local_profile_initialized(QString::fromStdString(row.at("id"))));
}

TEST_F(ProfileSnapshotDb, EightThreadsAskingForTheDeviceIdLeaveOneRow) {
  db().execute_non_query("DELETE FROM sync_state");
  // Sized before the threads start, so each one writes its own element and the list does not grow
  // meanwhile.
  QStringList ids(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      // Each thread has its own service over the shared adapter, so no state inside a service can
      // hide the race. Threads that lose it must return the id the winner stored.
      ProfileSyncService own(db());
      ids[i] = own._get_or_create_device_id();
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(db().fetch_one("SELECT COUNT(*) AS n FROM sync_state")->value("n").toInt(), 1);
  const QString stored = db().fetch_one("SELECT device_id FROM sync_state")->value("device_id").toString();
  for (const QString& id : ids) EXPECT_EQ(id, stored);
}

TEST_F(ProfileSnapshotDb, SecondDeletionRefreshesTheTombstone) {
  const QString pid = service().create_local_profile("Merkez").value("id").toString();
  service().delete_local_profile(pid, "Merkez", {}, true, "tx-1");
  // Backdating makes the refresh visible even when both deletions fall within the same second.
  db().execute_non_query("UPDATE deleted_profiles SET deleted_at = '2000-01-01 00:00:00', device_id = 'old'");
  service().delete_local_profile(pid, "Merkez", {}, true, "tx-2");
  const auto tomb = db().fetch_one("SELECT * FROM deleted_profiles WHERE profile_id = %s", {pid});
  EXPECT_EQ(tomb->value("transaction_uuid").toString(), "tx-2");
  EXPECT_NE(tomb->value("device_id").toString(), "old");
  EXPECT_GT(tomb->value("deleted_at").toDateTime().date().year(), 2000);
  EXPECT_EQ(error_of([&] { service().delete_local_profile("  "); }), "profile_id is required.");
}
