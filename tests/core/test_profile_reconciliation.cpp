#include "profile_sync_cloud_fixture.h"

#include "test_db_log_capture.h"

#include <algorithm>

using namespace profiletest;

namespace {

// These paths are used both to queue a reply for a request and to look up the requests received.
const std::string kCatalog = "/api/sync/profiles/catalog.php";
const std::string kExport = "/api/sync/profiles/export.php";
const std::string kImport = "/api/sync/profiles/import.php";
const std::string kDelete = "/api/sync/profiles/delete.php";
const std::string kReconcilePush = "/api/sync/push/index.php";

// Begins the one error line a failed run logs. The cause is appended, so tests can compare the
// whole line.
const QString kFailed = QStringLiteral("[SYNC] Profil eşitleme başarısız oldu: ");

// A snapshot with the profile row only; its import gives a profile with the default settings.
Json bare_snapshot(const QString& id, const std::string& name) {
  return Json{{"schema_version", "profile-sync-v1"},
              {"profile", {{"id", s(id)}, {"name", name}, {"is_active", 1}, {"is_deleted", 0}}},
              {"tables", Json::object()},
              {"related", Json::object()}};
}

}  // namespace

class ProfileReconciliation : public ProfileSyncCloud {
 protected:
  std::size_t requests(const std::string& path) { return standin.received(path).size(); }
  // Requests that change something at the cloud.
  std::size_t cloud_writes() { return requests(kImport) + requests(kDelete) + requests(kReconcilePush); }
};

TEST_F(ProfileReconciliation, TwoInstallationsFollowEachOtherThroughTheCloud) {
  const QString pid = seed_profile(db_a(), "Merkez");
  dbtest::LogCapture log("core.config");
  // A has the profile and the cloud does not, so this run uploads it; B's run then finds the
  // opposite and downloads it.
  ASSERT_TRUE(a().run_profile_reconciliation());
  EXPECT_TRUE(log.infos().contains(QStringLiteral("[SYNC] Profil (Merkez) VPS'te yok. VPS'e gönderiliyor...")));
  ASSERT_TRUE(b().run_profile_reconciliation());
  EXPECT_TRUE(log.infos().contains(QStringLiteral("[SYNC] Profil (Merkez) lokalde yok. VPS'ten indiriliyor...")));
  EXPECT_EQ(profile_content(db_b(), pid), profile_content(db_a(), pid));

  // Agreement: a run reads and changes nothing.
  const std::size_t writes = cloud_writes();
  const QString digest_a = database_digest(db_a());
  QList<QVariantMap> deleted;
  // Three things together show that an agreed state is left alone: no reported deletion, no
  // writing request and an unchanged digest of A's database.
  ASSERT_TRUE(a().run_profile_reconciliation(&deleted));
  EXPECT_TRUE(deleted.isEmpty());
  EXPECT_EQ(cloud_writes(), writes);
  EXPECT_EQ(database_digest(db_a()), digest_a);

  // Deleted on B: B's run deletes it at the cloud, A's next run here, and A names it.
  b().delete_local_profile(pid, QStringLiteral("Merkez"));
  // The local deletion leaves a tombstone on B, and only this run carries it to the cloud. A
  // learns of it on its own next run.
  ASSERT_TRUE(b().run_profile_reconciliation());
  EXPECT_TRUE(log.infos().contains(QStringLiteral("[SYNC] Profil (Merkez) lokalde silinmiş. VPS'ten siliniyor...")));
  ASSERT_TRUE(a().run_profile_reconciliation(&deleted));
  EXPECT_TRUE(log.infos().contains(QStringLiteral("[SYNC] Profil (Merkez) VPS'te silinmiş. Lokalde de siliniyor...")));
  ASSERT_EQ(deleted.size(), 1);
  // The caller gets id and name because the profile can no longer be looked up here by then.
  EXPECT_EQ(deleted[0], (QVariantMap{{"profile_id", pid}, {"profile_name", "Merkez"}}));
  EXPECT_FALSE(a().has_local_profile(pid));
  EXPECT_TRUE(a().has_local_tombstone(pid));
  EXPECT_TRUE(catalogue().empty());

  // Both tombstones hold: nothing comes back on either side.
  EXPECT_TRUE(a().run_profile_reconciliation());
  EXPECT_TRUE(b().run_profile_reconciliation());
  EXPECT_TRUE(names(db_a()).isEmpty());
  EXPECT_TRUE(names(db_b()).isEmpty());
  EXPECT_TRUE(log.errors().isEmpty()) << log.errors().join("\n").toStdString();
}

TEST_F(ProfileReconciliation, ANameClashAcrossBothInstallationsAndTheCloudEndsNumbered) {
  const QString on_a = a().create_local_profile("Merkez").value("id").toString();
  const QString on_b = b().create_local_profile("MERKEZ").value("id").toString();
  // Only B's profile is pushed. A's stays local, so the clash shows itself when A compares its own
  // names with the catalogue.
  b().push_profile_to_vps(Json{{"id", s(on_b)}});
  // A third installation's profile, known only to the cloud.
  const QString elsewhere = core::new_uuid();
  b()._import_remote_profile(bare_snapshot(elsewhere, " merkez "), QString());

  // A runs a second time so that the checks also cover a run over names that already carry
  // numbers.
  ASSERT_TRUE(a().run_profile_reconciliation());
  ASSERT_TRUE(b().run_profile_reconciliation());
  ASSERT_TRUE(a().run_profile_reconciliation());

  // Numbers follow the ids' order; the base is the first id's name as it stood.
  QStringList ids{on_a, on_b, elsewhere};
  // The ids are random, so which of the three comes first changes from run to run and the test has
  // to work out the expected base name.
  std::sort(ids.begin(), ids.end());
  // The third name was stored as " merkez " with blanks, but a base loses its outer blanks before
  // the number is added.
  const QString base = ids[0] == on_a ? "Merkez" : ids[0] == on_b ? "MERKEZ" : "merkez";
  const Json cloud = catalogue();
  for (int i = 0; i < 3; ++i) {
    // With MERKEZ as base, the ids in sorted order become MERKEZ 1, MERKEZ 2 and MERKEZ 3.
    const QString expected = base + " " + QString::number(i + 1);
    EXPECT_EQ(cloud.at(s(ids[i])), s(expected)) << i;
    EXPECT_EQ(db_a().fetch_one("SELECT name FROM profiles WHERE id = %s", {ids[i]})->value("name").toString(), expected);
  }
  // B downloaded the two it lacked under their new names; every side's names are distinct.
  for (core::BaseDBAdapter* db : {&db_a(), &db_b()}) {
    const QStringList held = names(*db);
    EXPECT_EQ(held.size(), 3);
    // A set drops repeats, so a size of 3 means the three names differ.
    EXPECT_EQ(QSet<QString>(held.begin(), held.end()).size(), 3);
  }
  for (const QString& id : {on_a, elsewhere})
    EXPECT_EQ(db_b().fetch_one("SELECT name FROM profiles WHERE id = %s", {id})->value("name").toString(),
              QString::fromStdString(cloud.at(s(id))));
}

TEST_F(ProfileReconciliation, CatalogueRepliesThatFailTheRunBeforeAnyChange) {
  a().create_local_profile("Merkez");  // would be uploaded
  // The device id is created on first need. Having it in place before the digest is taken keeps
  // its creation from looking like a change made by a failed run.
  a()._get_or_create_device_id();
  const QString digest = database_digest(db_a());
  struct Case {
    std::string reply;
    int status;
    std::string message;
  };
  // A blank id counts as none, and a deleted entry needs profile_id itself; an id member does not
  // replace it. A reply with status "error" fails the run even under HTTP 200, and a body that is
  // not JSON becomes the message as it stands.
  const Case cases[] = {
      {R"({"status": "ok", "profiles": [{"name": "Şube"}]})", 200,
       "Profile catalogue member 'profiles' has an entry without id."},
      {R"({"status": "ok", "profiles": [{"id": "  ", "name": "Şube"}]})", 200,
       "Profile catalogue member 'profiles' has an entry without id."},
      {R"({"status": "ok", "profiles": [1]})", 200, "Profile catalogue member 'profiles' has an entry without id."},
      {R"({"status": "ok", "profiles": null})", 200, "Profile catalogue member 'profiles' is not a list."},
      {R"({"status": "ok", "profiles": "x"})", 200, "Profile catalogue member 'profiles' is not a list."},
      {R"({"status": "ok", "profiles": {"a": {"id": "a"}}})", 200, "Profile catalogue member 'profiles' is not a list."},
      {R"({"status": "ok", "deleted_profiles": [{"profile_name": "Şube", "id": "x"}]})", 200,
       "Profile catalogue member 'deleted_profiles' has an entry without profile_id."},
      {R"({"status": "ok", "deleted_profiles": 0})", 200, "Profile catalogue member 'deleted_profiles' is not a list."},
      {R"({"status": "error", "message": "Hesap askıda."})", 200, "Hesap askıda."},
      {"<html>Bad Gateway</html>", 502, "<html>Bad Gateway</html>"},
  };
  for (const Case& c : cases) {
    const std::size_t writes = cloud_writes();
    queue(kCatalog, c.status, c.reply);
    // A fresh capture for each case, so the list compared below holds only this run's error.
    dbtest::LogCapture log("core.config");
    EXPECT_FALSE(a().run_profile_reconciliation()) << c.reply;
    EXPECT_EQ(log.errors(), QStringList{kFailed + QString::fromStdString(c.message)}) << c.reply;
    EXPECT_EQ(database_digest(db_a()), digest) << c.reply;
    EXPECT_EQ(cloud_writes(), writes) << c.reply;
  }

  // A flag that is no number fails at the second read, after a name step that had nothing to do.
  const std::string bad_flag = R"({"status": "ok", "profiles": [{"id": "x", "name": "Şube", "is_active": "evet"}]})";
  queue(kCatalog, 200, bad_flag);
  queue(kCatalog, 200, bad_flag);
  dbtest::LogCapture log("core.config");
  EXPECT_FALSE(a().run_profile_reconciliation());
  EXPECT_EQ(log.errors(), QStringList{kFailed + "invalid literal for int(): evet"});
  EXPECT_EQ(database_digest(db_a()), digest);

  // Empty text and an empty object stand for no entries.
  queue(kCatalog, 200, R"({"status": "ok", "profiles": "", "deleted_profiles": {}})");
  // With an empty catalogue nothing has to be downloaded or deleted, so the run gets as far as
  // uploading the one local profile, and the catalogue then holds exactly that.
  EXPECT_TRUE(a().run_profile_reconciliation());
  EXPECT_EQ(catalogue().size(), 1u);
}

TEST_F(ProfileReconciliation, TheThirdOfFiveDownloadsFailsAndTheFirstTwoStay) {
  QStringList ids;
  for (const char* name : {"Bir", "İki", "Üç", "Dört", "Beş"}) {
    ids << b().create_local_profile(name).value("id").toString();
    b().push_profile_to_vps(Json{{"id", s(ids.last())}});
  }
  // Downloads follow the order of the ids, so sorting makes ids[2] the third one fetched, whatever
  // its name.
  std::sort(ids.begin(), ids.end());
  // The cloud's copy of the third names a row of another profile, which no import writes.
  Json tampered = b()._export_local_profile(ids[2]);
  // The copied settings row claims ids[0] as owner inside the snapshot of ids[2]. One such row is
  // enough for the whole snapshot to be refused.
  Json foreign = tampered["tables"]["app_settings"][0];
  foreign["profile_id"] = s(ids[0]);
  tampered["tables"]["app_settings"].push_back(foreign);
  b()._import_remote_profile(tampered, QString());

  dbtest::LogCapture log("core.config");
  EXPECT_FALSE(a().run_profile_reconciliation());
  EXPECT_EQ(log.errors(), QStringList{kFailed + "Snapshot payload is invalid."});
  // The failure ends the run but does not undo earlier imports: indexes 0 and 1 are present, 2 to
  // 4 are not.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a().has_local_profile(ids[i]), i < 2) << i;
  // Three lines for two imports, because the download is announced before it is tried.
  EXPECT_EQ(log.infos().filter("lokalde yok").size(), 3);

  // The next run starts again at the third and stops there again.
  EXPECT_FALSE(a().run_profile_reconciliation());
  // Still two profiles: the failing one is not skipped, so those after it wait until it can be
  // imported.
  EXPECT_EQ(names(db_a()).size(), 2);
}

TEST_F(ProfileReconciliation, WithoutATokenTheRunEndsBeforeAnyChange) {
  a().create_local_profile("Merkez");
  const QString digest = database_digest(db_a());
  // The token belongs to the account record, so clearing the record takes it away.
  core::TenantManager().clear_account_record();
  dbtest::LogCapture log("core.config");
  EXPECT_FALSE(a().run_profile_reconciliation());
  EXPECT_EQ(log.errors(), QStringList{kFailed + "API token is missing or expired."});
  EXPECT_EQ(database_digest(db_a()), digest);
  // The token is checked before anything is sent, so the cloud receives no request at all.
  EXPECT_TRUE(standin.received().empty());
}

TEST_F(ProfileReconciliation, TombstonesKeepProfilesFromTravellingEitherWay) {
  // A live profile here that also has a tombstone here, missing at the cloud: left alone, so the
  // downloads after it still happen.
  const QString stale = a().create_local_profile("Eski").value("id").toString();
  // Written straight into the table so that the profile's own row stays live beside its tombstone.
  db_a().execute_non_query("INSERT INTO deleted_profiles (profile_id, profile_name, transaction_uuid, device_id, "
                           "deleted_at) VALUES (%s, 'Eski', 'tx', 'd', '2026-01-01 00:00:00')",
                           {stale});
  // Cloud-only, tombstoned here: deleted at the cloud, not downloaded.
  const QString gone_here = core::new_uuid();
  b()._import_remote_profile(bare_snapshot(gone_here, "Kapanan"), QString());
  db_a().execute_non_query("INSERT INTO deleted_profiles (profile_id, profile_name) VALUES (%s, 'Kapanan')", {gone_here});
  // Local-only, tombstoned at the cloud: deleted here, not uploaded.
  const QString gone_there = a().create_local_profile("Kapalı").value("id").toString();
  // Pushed and then deleted only at the cloud, which leaves a tombstone there and a live profile
  // here.
  a().push_profile_to_vps(Json{{"id", s(gone_there)}});
  a().delete_remote_profile(gone_there);
  // A local row marked deleted without a tombstone, live at the cloud: downloaded.
  const QString revived = b().create_local_profile("Dönen").value("id").toString();
  b().push_profile_to_vps(Json{{"id", s(revived)}});
  // The import gives A the full profile. The flag is then set by a plain update, so the row is
  // marked deleted with no tombstone to explain it, and only a tombstone stops a download.
  a()._import_local_snapshot(b()._export_local_profile(revived));
  db_a().execute_non_query("UPDATE profiles SET is_deleted = 1 WHERE id = %s", {revived});
  // Cloud-only and free: downloaded.
  const QString fresh = b().create_local_profile("Yeni").value("id").toString();
  b().push_profile_to_vps(Json{{"id", s(fresh)}});

  QList<QVariantMap> deleted;
  dbtest::LogCapture log("core.config");
  ASSERT_TRUE(a().run_profile_reconciliation(&deleted)) << log.errors().join("\n").toStdString();
  EXPECT_TRUE(a().has_local_profile(stale));
  // Its local tombstone blocks the upload, while the live local row itself is not removed.
  EXPECT_FALSE(catalogue().contains(s(stale)));
  EXPECT_FALSE(catalogue().contains(s(gone_here)));
  EXPECT_FALSE(a().has_local_profile(gone_here));
  EXPECT_FALSE(a().has_local_profile(gone_there));
  EXPECT_TRUE(a().has_local_tombstone(gone_there));
  // Only a profile removed here because of the cloud's tombstone is reported. gone_here was never
  // live on A, so it is not in the list.
  EXPECT_EQ(deleted, (QList<QVariantMap>{{{"profile_id", gone_there}, {"profile_name", "Kapalı"}}}));
  EXPECT_TRUE(a().has_local_profile(revived));
  EXPECT_TRUE(a().has_local_profile(fresh));
  EXPECT_EQ(log.infos().filter("VPS'e gönderiliyor").size(), 0);
}

TEST_F(ProfileReconciliation, ReadersBuildNormalisedRecords) {
  const Json rows = Json::array({
      Json{{"id", " a "}, {"name", " Merkez "}, {"is_active", 0}, {"is_deleted", nullptr}, {"updated_at", nullptr}},
      Json{{"profile_id", "b"}, {"id", ""}, {"is_active", "2"}, {"is_deleted", "1"}, {"updated_at", "2026-01-02"}},
      Json{{"name", "no id"}},
      "not a row",
      Json{{"id", "a"}, {"name", "Sonraki"}, {"is_active", false}, {"is_deleted", 0}},
      Json{{"id", 7}, {"is_active", ""}, {"is_deleted", 2.9}},
  });
  // The key is the trimmed id, or profile_id when id is empty; entries with neither, or that are
  // not objects, are dropped. " a " and "a" are the same key and the later row wins, so the name
  // is Sonraki. An is_active of false or empty text reads as 1, "2" as 2, and an is_deleted of 2.9
  // is cut to 2.
  const Json map = core::ProfileSyncService::_profile_rows_to_map(rows);
  // Comparing the dumped text also checks the order of keys and members, not just their values.
  EXPECT_EQ(map.dump(), Json({{"a", {{"id", "a"}, {"name", "Sonraki"}, {"is_active", 1}, {"is_deleted", 0},
                                     {"updated_at", ""}}},
                              {"b", {{"id", "b"}, {"name", ""}, {"is_active", 2}, {"is_deleted", 1},
                                     {"updated_at", "2026-01-02"}}},
                              {"7", {{"id", "7"}, {"name", ""}, {"is_active", 1}, {"is_deleted", 2},
                                     {"updated_at", ""}}}})
                            .dump());
  EXPECT_TRUE(core::ProfileSyncService::_profile_rows_to_map(nullptr).empty());
  // A flag that cannot be read as a number throws instead of falling back to a default.
  EXPECT_EQ(error_of([] { core::ProfileSyncService::_profile_rows_to_map(Json::array({{{"id", "x"}, {"is_deleted", "evet"}}})); }),
            "invalid literal for int(): evet");

  const Json tombstones = core::ProfileSyncService::_tombstone_rows_to_map(Json::array({
      Json{{"profile_id", ""}, {"id", " t1 "}, {"name", " Eski "}, {"transaction_uuid", " tx "}, {"deleted_at", "d"}},
      Json{{"profile_id", "t2"}, {"profile_name", "Kapalı"}, {"name", "yok"}, {"device_id", nullptr}},
      Json{{"profile_name", "no id"}},
  }));
  // Here profile_id and profile_name come first and id and name step in only when those are absent
  // or empty, so t2 keeps "Kapalı" over "yok". Absent or null members become empty text.
  EXPECT_EQ(tombstones.dump(),
            Json({{"t1", {{"profile_id", "t1"}, {"profile_name", "Eski"}, {"transaction_uuid", "tx"},
                          {"device_id", ""}, {"deleted_at", "d"}}},
                  {"t2", {{"profile_id", "t2"}, {"profile_name", "Kapalı"}, {"transaction_uuid", ""},
                          {"device_id", ""}, {"deleted_at", ""}}}})
                .dump());

  const Json local{{"b", {{"id", "b"}}}, {"a", {{"id", "a"}}}, {"c", {{"id", "c"}}}};
  const Json remote{{"d", {{"id", "d"}}}, {"c", {{"id", "c"}}}};
  // c is on both sides and drops out. The rest comes back in id order, a before b, although local
  // lists b first.
  EXPECT_EQ(core::ProfileSyncService::detect_missing_remote(local, remote),
            Json::array({Json{{"id", "a"}}, Json{{"id", "b"}}}));
  EXPECT_EQ(core::ProfileSyncService::detect_missing_local(local, remote), Json::array({Json{{"id", "d"}}}));
}

TEST_F(ProfileReconciliation, LocalReadsAndTheUncalledPerProfileSteps) {
  const QString merkez = a().create_local_profile("Merkez").value("id").toString();
  const QString sube = a().create_local_profile("Şube").value("id").toString();
  const QString gone = a().create_local_profile("Ada").value("id").toString();
  db_a().execute_non_query("UPDATE profiles SET is_deleted = 1, is_active = 0 WHERE id = %s", {gone});
  // Ada's row is marked deleted and is left out, so two of the three remain.
  const Json local = a().fetch_local_profiles();
  ASSERT_EQ(local.size(), 2u);
  // Merkez sorts before Şube, so the first entry is known although the ids are random.
  EXPECT_EQ(local.begin().key(), s(merkez));  // by name
  EXPECT_EQ(local.at(s(sube)).at("name"), "Şube");
  EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(local.at(s(sube)).at("updated_at")), "yyyy-MM-dd HH:mm:ss")
                  .isValid());

  // The transaction id is given by hand so that it can be recognised later in the request sent to
  // the cloud.
  a().delete_local_profile(sube, "Şube", {}, true, "tx-s");
  a().push_profile_to_vps(Json{{"id", s(merkez)}});
  // A cloud profile under Şube's id, so the local tombstone has something to delete there.
  b()._import_remote_profile(bare_snapshot(sube, "Şube"), QString());
  const Json tombs = a()._fetch_local_tombstones();
  ASSERT_EQ(tombs.size(), 1u);
  EXPECT_EQ(tombs.at(s(sube)).at("transaction_uuid"), "tx-s");
  EXPECT_EQ(tombs.at(s(sube)).at("profile_name"), "Şube");

  const auto [remote, remote_tombs] = a()._fetch_remote_catalog();
  EXPECT_EQ(remote.size(), 2u);
  EXPECT_TRUE(remote_tombs.empty());
  // Handed to the step directly, since the cloud holds no such tombstones. Merkez has no
  // transaction id, and "nowhere" names a profile that does not exist here.
  Json fake_remote_tombs{{s(merkez), {{"profile_id", s(merkez)}, {"profile_name", "Merkez"}, {"transaction_uuid", ""}}},
                         {"nowhere", {{"profile_id", "nowhere"}}}};
  dbtest::LogCapture log("core.config");
  // False means that no entry failed, which includes the unknown profile "nowhere".
  EXPECT_FALSE(a()._reconcile_deletions(a().fetch_local_profiles(), remote, tombs, fake_remote_tombs));
  EXPECT_FALSE(a().has_local_profile(merkez));
  // The cloud's tombstone had an empty transaction id, so a new one is made; 36 is the length of a
  // UUID in text form.
  EXPECT_EQ(db_a().fetch_one("SELECT transaction_uuid FROM deleted_profiles WHERE profile_id = %s", {merkez})
                ->value("transaction_uuid")
                .toString()
                .size(),
            36);
  EXPECT_FALSE(catalogue().contains(s(sube)));
  // The cloud is told of the deletion under the transaction id of the local tombstone, not a new
  // one.
  const Json sent = Json::parse(standin.received(kDelete).back().body);
  EXPECT_EQ(sent.at("profile_name"), "Şube");
  EXPECT_EQ(sent.at("transaction_uuid"), "tx-s");

  // A failing profile is logged and the others go on.
  queue(kDelete, 500, R"({"status": "error", "message": "kapalı"})");
  EXPECT_TRUE(a()._reconcile_deletions(Json::object(), Json{{"x", {{"id", "x"}}}}, Json{{"x", {{"profile_id", "x"}}}},
                                       Json::object()));
  EXPECT_TRUE(log.errors().contains("Remote tombstone push failed for profile_id=x: kapalı"));

  // Shared profiles take the cloud's name and flags where they differ.
  const QString shared = a().create_local_profile("Ortak").value("id").toString();
  const Json local_now = a().fetch_local_profiles();
  const Json remote_now{{s(shared), {{"id", s(shared)}, {"name", "Ortak Yeni"}, {"is_active", 1}, {"is_deleted", 0}}},
                        {"bad", {{"id", "bad"}, {"name", "x"}, {"is_active", "evet"}}}};
  // Only ids found on both sides count as shared, so "bad" has to be added here too before its
  // unreadable flag is looked at.
  Json local_with_bad = local_now;
  local_with_bad["bad"] = Json{{"id", "bad"}, {"name", "x"}};
  // True because of "bad", yet the next check finds the other profile renamed: one failing entry
  // does not stop the rest.
  EXPECT_TRUE(a()._reconcile_shared_profiles(local_with_bad, remote_now));
  EXPECT_EQ(db_a().fetch_one("SELECT name FROM profiles WHERE id = %s", {shared})->value("name").toString(), "Ortak Yeni");
  EXPECT_TRUE(log.errors().contains("Shared profile metadata reconcile failed for profile_id=bad: invalid literal for int(): evet"));
  // Run again without "bad" and with names that now agree, the step reports no error.
  EXPECT_FALSE(a()._reconcile_shared_profiles(a().fetch_local_profiles(), Json{{s(shared), remote_now.at(s(shared))}}));
}
