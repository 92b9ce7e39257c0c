/*
 * Drives the admin screen's profile rename with scripted prompt answers and follows its effects
 * through the database row, the sync queue, the shared services, the window and the cloud
 * catalogue. A rename that goes through changes the stored name and queues one change event;
 * cancelled, blank and refused ones must leave the stored name alone. Each test queues its answer
 * before it calls the rename, because the name prompt takes the answer while that call runs. Every
 * box shown is recorded in prompts, so the tests read the outcome from the recorded calls.
 */
#include "admin_fixture.h"

#include "cloud_standin/standin_server.h"
#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/records/data_manager.h"
#include "core/records/record.h"
#include "support/standin_session.h"
#include "support/window_parts.h"
#include "ui/admin/admin_screen.h"
#include "ui/admin/admin_widgets.h"
#include "ui/context/app_services.h"
#include <QMainWindow>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using admintest::AdminTest;

namespace {

using Json = nlohmann::ordered_json;

}  // namespace

class ProfileRenameTest : public AdminTest {
 protected:
  // Counts the events of the whole profiles table, not just those of this profile, so the tests
  // compare it with a count taken before the rename instead of with a fixed number.
  qint64 profile_events() {
    return count("SELECT COUNT(*) FROM local_sync_queue WHERE table_name = 'profiles'");
  }
  QString stored_name() {
    // Reads the row afresh, so the result is what was written and not what a manager holds in
    // memory. The optional is dereferenced unchecked: the row of profile_id must exist.
    return db().fetch_one("SELECT name FROM profiles WHERE id = %s", {profile_id})->value("name").toString();
  }
};

TEST_F(ProfileRenameTest, ARenameWritesTheNameWithOneChangeEventAndShowsItEverywhere) {
  open();
  // The line edit is a child of the main window, which deletes it. It has to be registered before
  // the rename, which writes the new name into it.
  auto* display = new QLineEdit(&testsupport::part<QMainWindow>(*win));
  testsupport::part<AdminWidgets>(*win).profile_name_display = display;
  const qint64 events_before = profile_events();
  // The blanks at both ends are part of the case: every name expected below is without them, so
  // the rename has to trim the answer.
  prompts->answer(QStringLiteral("  Ana Şube  "));
  testsupport::part<AdminScreen>(*win)._change_profile_name();

  // One call is the name prompt and the other the success box. An assertion that stops the test is
  // needed, as the next lines index both calls.
  ASSERT_EQ(prompts->calls().size(), 2);
  EXPECT_EQ(prompts->calls()[0].title, "Profil Adı Değiştir");
  EXPECT_EQ(prompts->calls()[0].text, "Yeni profil adını girin:");
  EXPECT_EQ(prompts->calls()[0].proposed, "Merkez");
  EXPECT_EQ(prompts->calls()[1].title, "Başarılı");
  EXPECT_EQ(prompts->calls()[1].text, "Profil adı 'Merkez' -> 'Ana Şube' olarak değiştirildi.");
  EXPECT_EQ(stored_name(), "Ana Şube");
  // The name is held in the row, in the services and in the data manager. A rename that missed one
  // of them would leave parts of the window working under the old name.
  EXPECT_EQ(testsupport::part<AppServices>(*win).profile_name, "Ana Şube");
  EXPECT_EQ(testsupport::part<AppServices>(*win).data_manager->profile_name, "Ana Şube");
  EXPECT_EQ(display->text(), "Ana Şube");
  EXPECT_EQ(testsupport::part<QMainWindow>(*win).windowTitle(), QStringLiteral("Ridoda Test - [Ana Şube] - Admin"));

  // Stops here unless exactly one event was added, since the query below takes the newest event
  // and would otherwise read an older one or none.
  ASSERT_EQ(profile_events(), events_before + 1);
  const auto event = db().fetch_one(
      "SELECT action_type, record_id, payload_json FROM local_sync_queue WHERE table_name = 'profiles' "
      "ORDER BY id DESC LIMIT 1");
  EXPECT_EQ(event->value("action_type").toString(), "UPDATE");
  EXPECT_EQ(event->value("record_id").toString(), profile_id);
  const Json payload = Json::parse(event->value("payload_json").toString().toStdString());
  EXPECT_EQ(payload["meta"]["source"], "ZivazezEdovaRaz._change_profile_name");
  // Only the name (and the row's own change time) differ between the two images.
  for (const auto& [key, value] : payload["before"].items()) {
    if (key == "name" || key == "updated_at") continue;
    EXPECT_EQ(payload["after"][key], value) << key;
  }
  // The loop skips the name and would also pass on an empty image, so the name is checked in both
  // images separately.
  EXPECT_EQ(payload["before"]["name"], "Merkez");
  EXPECT_EQ(payload["after"]["name"], "Ana Şube");
}

TEST_F(ProfileRenameTest, RenamesThatChangeNothing) {
  open();
  const qint64 events_before = profile_events();
  // Cancelled, blank, and the same name with blanks around it: no box, no write.
  for (const QVariant& answer : {QVariant(), QVariant(QStringLiteral("   ")), QVariant(QStringLiteral(" Merkez "))}) {
    prompts->answer(answer);
    testsupport::part<AdminScreen>(*win)._change_profile_name();
  }
  // Three answers use up three name prompts, so a total of three also proves that no message box
  // followed any of them.
  EXPECT_EQ(prompts->calls().size(), 3);
  EXPECT_EQ(stored_name(), "Merkez");
  EXPECT_EQ(profile_events(), events_before);
}

TEST_F(ProfileRenameTest, ANameClashIsRefusedAndADeletedHolderOfTheNameFailsAtTheDatabase) {
  add_profile("Şube");
  // The row is deleted only by its flag and still holds its name in the table. The screen's own
  // check lets "Eski" through, unlike "Şube", and the refusal comes from the database.
  db().execute("INSERT INTO profiles (id, name, is_active, is_deleted) VALUES (%s, 'Eski', 1, 1)",
               {core::db::new_record_id()});
  open();
  const qint64 events_before = profile_events();

  prompts->answer(QStringLiteral("Şube"));
  testsupport::part<AdminScreen>(*win)._change_profile_name();
  EXPECT_EQ(prompts->calls().last().title, "Uyarı");
  EXPECT_EQ(prompts->calls().last().text, "Bu isimde bir profil zaten mevcut.");

  testsupport::LogLines log;
  prompts->answer(QStringLiteral("Eski"));
  testsupport::part<AdminScreen>(*win)._change_profile_name();
  EXPECT_EQ(prompts->calls().last().icon, prompts::Icon::Critical);
  EXPECT_EQ(prompts->calls().last().title, "Hata");
  // What follows the prefix is the database's wording, so only the fixed part is compared; the
  // full text is printed on failure.
  EXPECT_TRUE(prompts->calls().last().text.startsWith("Profil adı değiştirilemedi: Veritabanı hatası: "))
      << prompts->calls().last().text.toStdString();
  EXPECT_EQ(log.count_containing("Profil adı değiştirme hatası: "), 1);

  EXPECT_EQ(stored_name(), "Merkez");
  // The name in the services must still be the old one after a failed write, or the window would
  // show a name the table does not have.
  EXPECT_EQ(testsupport::part<AppServices>(*win).profile_name, "Merkez");
  EXPECT_EQ(profile_events(), events_before);
}

TEST_F(ProfileRenameTest, TheBossViewRenamesNothing) {
  const QString other = add_profile("Şube");
  open();
  core::db::AggregateDataManager boss({profile_id, other}, {{profile_id, "Merkez"}, {other, "Şube"}});
  core::db::DataManager* own = testsupport::part<AppServices>(*win).data_manager;
  // The manager swapped in covers two profiles and is a local object. The window's own pointer has
  // to be put back before the test returns, so no assertion that leaves early may stand between
  // the swap and the restore.
  testsupport::part<AppServices>(*win).data_manager = &boss;
  prompts->answer(QStringLiteral("Yeni Ad"));
  testsupport::part<AdminScreen>(*win)._change_profile_name();
  testsupport::part<AppServices>(*win).data_manager = own;
  EXPECT_EQ(prompts->calls().last().title, "Hata");
  EXPECT_EQ(prompts->calls().last().text, "Profil adı değiştirilemedi: Aktif profil kimligi bulunamadi.");
  EXPECT_EQ(stored_name(), "Merkez");
}

TEST_F(ProfileRenameTest, WithASessionTheNewNameReachesTheCloudCatalogueAndAnUnreachableCloudKeepsTheRename) {
  cloud_standin::CloudStandin standin(cloud_standin::StandinSettings{});
  standin.start();
  // The catalogue starts with the old name, so finding the new one later proves that the rename
  // sent it.
  standin.add_catalogue_profile(profile_id.toStdString(), "Merkez");
  qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(standin.base_url()));
  testsupport::sign_in_to_standin(standin, core::TenantManager());
  open();

  prompts->answer(QStringLiteral("Ana Şube"));
  testsupport::part<AdminScreen>(*win)._change_profile_name();
  const Json catalogue =
      core::ProfileSyncService(db(), testsupport::part<AppServices>(*win).tenant_manager).fetch_vps_profiles();
  // The catalogue is const, and reading a missing key of a const JSON object with square brackets
  // is undefined, so its presence is asserted first.
  ASSERT_TRUE(catalogue.contains(profile_id.toStdString()));
  EXPECT_EQ(catalogue[profile_id.toStdString()]["name"], "Ana Şube");

  // From here the push to the cloud fails. The local rename must stand and still report success,
  // with the failure going to the log only.
  standin.stop();
  testsupport::LogLines log;
  prompts->answer(QStringLiteral("Merkez 2"));
  testsupport::part<AdminScreen>(*win)._change_profile_name();
  EXPECT_EQ(stored_name(), "Merkez 2");
  EXPECT_EQ(prompts->calls().last().title, "Başarılı");
  EXPECT_EQ(log.count_containing("Profil adı buluta gönderilemedi: "), 1);
}
