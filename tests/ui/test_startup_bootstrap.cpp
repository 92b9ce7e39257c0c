// The program's own profile bootstrap on the start-up road: with a cloud session the catalogue is
// reconciled before the profile dialog opens; without one the road goes on offline.

#include "ui/startup/app_startup.h"

#include "cloud_standin/standin_server.h"
#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/ids.h"
#include "support/standin_session.h"
#include "support/test_database.h"
#include "test_startup_modal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ui::startup;

namespace {

const char* const kOffline = "Cloud session is unavailable. App will continue in offline mode and sync will be deferred.";

}  // namespace

class StartupBootstrap : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    standin.start();
    previous_url_ = qgetenv("RIDODA_CLOUD_URL");
    qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(standin.base_url()));
    QDir().mkpath(core::get_app_data_directory());
    QFile::remove(core::TenantManager()._profile_sync_state_path());
  }
  void TearDown() override {
    qputenv("RIDODA_CLOUD_URL", previous_url_);
    core::TenantManager().clear_account_record();
    QFile::remove(core::TenantManager()._profile_sync_state_path());
    DatabaseTest::TearDown();
  }

  // Steps that stop at the profile dialog, noting which profiles exist when it opens.
  StartupSteps steps() {
    StartupSteps s;
    s.database = [this] { return db_shared(); };
    s.cloud_sign_in = [](core::TenantManager&, const core::SafeLangDict&) { return true; };
    s.choose_profile = [this](const core::SafeLangDict&, core::BaseDBAdapter& adapter) -> std::optional<ProfileChoice> {
      for (const auto& row : adapter.fetch_all(QStringLiteral("SELECT name FROM profiles ORDER BY name")))
        names_at_dialog << row.value(QStringLiteral("name")).toString();
      return std::nullopt;
    };
    return s;
  }

  cloud_standin::CloudStandin standin{cloud_standin::StandinSettings{}};
  startuptest::ConfigLog log;
  QStringList names_at_dialog;

 private:
  QByteArray previous_url_;
};

TEST_F(StartupBootstrap, WithASessionTheCatalogueIsReconciledBeforeTheProfileDialog) {
  // A profile of another installation, known only to the cloud.
  const QString remote_id = core::new_uuid();
  core::TenantManager tm;
  testsupport::sign_in_to_standin(standin, tm);
  core::ProfileSyncService(db())._import_remote_profile(
      core::SnapshotJson{{"schema_version", "profile-sync-v1"},
                         {"profile", {{"id", remote_id.toStdString()}, {"name", "Şube"}, {"is_active", 1}}},
                         {"tables", core::SnapshotJson::object()},
                         {"related", core::SnapshotJson::object()}},
      QString());
  core::ProfileSyncService(db()).create_local_profile(QStringLiteral("Merkez"));

  EXPECT_EQ(run_startup(*qApp, steps()), 0);
  EXPECT_EQ(names_at_dialog, (QStringList{"Merkez", "Şube"}));
  EXPECT_EQ(standin.received("/api/sync/profiles/import.php").size(), 2u);  // ours and Merkez
  EXPECT_TRUE(tm.has_completed_profile_sync_bootstrap());
  EXPECT_FALSE(log.any_starts_with(QStringLiteral("Profile bootstrap skipped: "), QtWarningMsg));
  EXPECT_EQ(log.count(QString::fromUtf8(kOffline)), 0);
}

TEST_F(StartupBootstrap, AFailingBootstrapOnlyLogsAndWithoutASessionNothingIsAsked) {
  core::TenantManager tm;
  testsupport::sign_in_to_standin(standin, tm);
  standin.queue_reply("/api/sync/profiles/catalog.php", cloud_standin::CannedReply{503, {}, "", {}});
  EXPECT_EQ(run_startup(*qApp, steps()), 0);
  EXPECT_TRUE(log.any_starts_with(QStringLiteral("[SYNC] Profil eşitleme başarısız oldu: HTTP_503"), QtCriticalMsg));
  EXPECT_FALSE(QFile::exists(tm._profile_sync_state_path()));
  EXPECT_EQ(names_at_dialog, QStringList());

  tm.clear_account_record();
  const std::size_t before = standin.received().size();
  EXPECT_EQ(run_startup(*qApp, steps()), 0);
  EXPECT_EQ(log.count(QString::fromUtf8(kOffline)), 1);
  EXPECT_EQ(standin.received().size(), before);
}
