#include "core/account/profile_sync.h"

#include "core/config.h"
#include "profile_sync_cloud_fixture.h"
#include "test_db_log_capture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

using namespace profiletest;
using core::TenantManager;

namespace {

// The text "(missing)" keeps an unreadable file apart from an empty one in comparisons.
QByteArray read_bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// An ASSERT needs a void function and leaves only this helper; the calling test goes on after it.
void write_bytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

void store_record(const Json& fields) { TenantManager().save_account_record(core::AccountRecord(fields)); }

}  // namespace

class ProfileBootstrapState : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's configuration makes the data folder before anything is saved there.
    QDir().mkpath(core::get_app_data_directory());
    TenantManager().clear_account_record();
    QFile::remove(TenantManager()._profile_sync_state_path());
  }
  // Some tests put a directory where the state file belongs. rmdir clears that form and remove the
  // plain file; the call that does not fit has no effect.
  void TearDown() override {
    QDir().rmdir(TenantManager()._profile_sync_state_path());
    QFile::remove(TenantManager()._profile_sync_state_path());
    TenantManager().clear_account_record();
  }
};

// A key joins the parts that hold something with "|" and is "default" when none does. Names are
// trimmed and lower-cased, so " Kuyum_42 " gives db:kuyum_42. The number 42.5 is cut to 42, but
// the text "42.5" is no whole number and gives 0, and ids of 0 or below add no part.
TEST_F(ProfileBootstrapState, ScopeKeys) {
  struct Case {
    Json record;
    qint64 customer_id;
    std::string key;
  };
  const Case cases[] = {
      {{{"customer_id", 42}, {"db_name", " Kuyum_42 "}, {"customer_username", "Magaza1"}}, 42,
       "customer:42|db:kuyum_42|user:magaza1"},
      {{{"customer_id", 42.5}}, 42, "customer:42"},
      {{{"customer_id", "42.5"}}, 0, "default"},
      {{{"customer_id", " 42 "}}, 42, "customer:42"},
      {{{"customer_id", 0}, {"db_name", " Kuyum_42 "}, {"customer_username", ""}}, 0, "db:kuyum_42"},
      {{{"customer_id", -3}, {"db_name", "  "}, {"customer_username", nullptr}}, 0, "default"},
      {{{"customer_id", "abc"}}, 0, "default"},
      {{{"customer_id", nullptr}}, 0, "default"},
      {Json::object(), 0, "default"},
      {{{"customer_username", "ÇARŞI"}}, 0, "user:çarşi"},
      {{{"db_name", "İZMİR"}}, 0, "db:i\u0307zmi\u0307r"},
  };
  for (const Case& c : cases) {
    // The empty object stands for having no account record at all, so the record is cleared
    // instead of saved.
    if (c.record.empty())
      TenantManager().clear_account_record();
    else
      store_record(c.record);
    EXPECT_EQ(TenantManager().get_customer_id(), c.customer_id) << c.record.dump();
    EXPECT_EQ(TenantManager().profile_sync_scope_key().toStdString(), c.key) << c.record.dump();
  }
}

TEST_F(ProfileBootstrapState, TheFileKeepsScopesInOrderWithTwoSpacesAndRawLetters) {
  const TenantManager tm;
  EXPECT_EQ(QFileInfo(tm._profile_sync_state_path()).fileName(), "profile_sync_bootstrap.json");
  EXPECT_EQ(QFileInfo(tm._profile_sync_state_path()).absolutePath(), QDir(core::get_app_data_directory()).absolutePath());
  EXPECT_TRUE(tm._load_profile_sync_state().empty());
  EXPECT_FALSE(tm.has_completed_profile_sync_bootstrap());

  store_record({{"customer_id", 7}, {"customer_username", "ÇARŞI"}});
  tm.mark_profile_sync_bootstrap_completed();
  store_record(Json::object({{"db_name", "Şube"}}));
  // Passing false still writes an entry for the scope, with completed set to false, and such an
  // entry does not count as done.
  tm.mark_profile_sync_bootstrap_completed(false);
  EXPECT_FALSE(tm.has_completed_profile_sync_bootstrap());

  const QByteArray bytes = read_bytes(tm._profile_sync_state_path());
  // The pattern fixes the layout to the character and leaves only the stamps open. The first stamp
  // is captured for the clock check that follows.
  const QRegularExpression shape(QStringLiteral(
      "^\\{\n"
      "  \"customer:7\\|user:çarşi\": \\{\n"
      "    \"completed\": true,\n"
      "    \"updated_at\": \"(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ)\"\n"
      "  \\},\n"
      "  \"db:şube\": \\{\n"
      "    \"completed\": false,\n"
      "    \"updated_at\": \"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\"\n"
      "  \\}\n"
      "\\}$"));
  const auto match = shape.match(QString::fromUtf8(bytes));
  ASSERT_TRUE(match.hasMatch()) << bytes.toStdString();
  // The trailing Z makes the parsed time UTC, so it can be set against the current UTC time; five
  // seconds allow for a slow run.
  const QDateTime stamped = QDateTime::fromString(match.captured(1), Qt::ISODate);
  EXPECT_LE(std::abs(stamped.secsTo(QDateTime::currentDateTimeUtc())), 5);

  // The first scope again: rewritten in its place, with a new stamp.
  Json state = tm._load_profile_sync_state();
  state["customer:7|user:çarşi"]["updated_at"] = "2000-01-01T00:00:00Z";
  // Stamps have whole seconds, so a second mark could equal the first. The planted date of 2000
  // makes a rewrite visible.
  tm._save_profile_sync_state(state);
  store_record({{"customer_id", "7"}, {"customer_username", " çarşı "}});
  EXPECT_EQ(tm.profile_sync_scope_key(), "customer:7|user:çarşı");  // dotless ı is another user
  // The id is the text "7" this time and was a number before; both lead to the same scope.
  store_record({{"customer_id", "7"}, {"customer_username", "ÇARŞI"}});
  EXPECT_TRUE(tm.has_completed_profile_sync_bootstrap());
  tm.mark_profile_sync_bootstrap_completed();
  const Json reread = tm._load_profile_sync_state();
  EXPECT_EQ(reread.begin().key(), "customer:7|user:çarşi");
  EXPECT_NE(reread.begin().value().at("updated_at"), "2000-01-01T00:00:00Z");
  EXPECT_EQ(reread.size(), 2u);
}

TEST_F(ProfileBootstrapState, UnreadableFilesCountAsEmpty) {
  const TenantManager tm;
  const QString path = tm._profile_sync_state_path();
  dbtest::LogCapture log("core.config");
  write_bytes(path, "{not json");
  EXPECT_TRUE(tm._load_profile_sync_state().empty());
  // Text that cannot be parsed gives one warning. The later files parse but have the wrong shape,
  // and the count stays at 1 because they are passed over silently.
  ASSERT_EQ(log.warnings().size(), 1);
  EXPECT_TRUE(log.warnings()[0].startsWith("[Tenant] Profile sync state could not be read: "));

  // Valid JSON of another shape, or a completion that is not an object, counts as nothing.
  for (const char* text : {"[1, 2]", R"({"default": true})", R"({"default": {}})", R"({"default": {"completed": 0}})"}) {
    write_bytes(path, text);
    EXPECT_FALSE(tm.has_completed_profile_sync_bootstrap()) << text;
  }
  // The flag is read by truth value: the number 1 counts as completed, as 0 above did not.
  write_bytes(path, R"({"default": {"completed": 1}})");
  EXPECT_TRUE(tm.has_completed_profile_sync_bootstrap());
  EXPECT_EQ(log.warnings().size(), 1);

  // A write that cannot happen is logged and leaves nothing half-written.
  QFile::remove(path);
  // A directory in the file's place makes opening it for writing fail without touching
  // permissions.
  ASSERT_TRUE(QDir().mkdir(path));
  tm.mark_profile_sync_bootstrap_completed();
  EXPECT_TRUE(log.warnings().last().startsWith("[Tenant] Profile sync state could not be written: "));
}

class ProfileBootstrapRun : public ProfileSyncCloud {
 protected:
  void SetUp() override {
    ProfileSyncCloud::SetUp();
    QDir().mkpath(core::get_app_data_directory());
    QFile::remove(TenantManager()._profile_sync_state_path());
  }
  void TearDown() override {
    QDir().rmdir(TenantManager()._profile_sync_state_path());
    QFile::remove(TenantManager()._profile_sync_state_path());
    ProfileSyncCloud::TearDown();
  }
};

TEST_F(ProfileBootstrapRun, ASuccessfulRunIsRecordedAndAFailedOneLeavesTheFile) {
  const QString path = TenantManager()._profile_sync_state_path();
  // The profile exists on B and in the cloud but not on A, so finding it on A later proves that
  // the bootstrap really reconciled.
  const QString on_b = b().create_local_profile("Şube").value("id").toString();
  b().push_profile_to_vps(Json{{"id", s(on_b)}});
  write_bytes(path, "[\"eski\"]");

  TenantManager tm;
  // The service keeps the address of tm, as the next check shows, so tm has to outlive it.
  core::ProfileBootstrapService bootstrap(db_a(), &tm);
  EXPECT_EQ(bootstrap.tenant_manager, &tm);
  EXPECT_EQ(bootstrap.service.request_timeout_seconds, 20);
  EXPECT_TRUE(bootstrap.run_if_needed());
  EXPECT_TRUE(a().has_local_profile(on_b));
  // The unusable file gave way to one that holds the current scope only.
  const Json state = tm._load_profile_sync_state();
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(state.begin().key(), "customer:1001|db:ridoda_demo");
  EXPECT_TRUE(tm.has_completed_profile_sync_bootstrap());

  // A failed reconciliation writes nothing and gives false.
  const QByteArray before = read_bytes(path);
  // The scope is already marked completed, yet the queued 503 reply still turns the result to
  // false. So the mark does not make run_if_needed skip the run.
  queue("/api/sync/profiles/catalog.php", 503, R"({"status": "error", "message": "bakımda"})");
  EXPECT_FALSE(core::ProfileBootstrapService(db_a(), &tm).run_if_needed());
  EXPECT_EQ(read_bytes(path), before);

  // A record that cannot be written leaves the result true.
  QFile::remove(path);
  ASSERT_TRUE(QDir().mkdir(path));
  dbtest::LogCapture log("core.config");
  // No tenant manager is passed here, and the warning shows that the run still tries to write the
  // mark at the same path.
  EXPECT_TRUE(core::ProfileBootstrapService(db_a()).run_if_needed());
  EXPECT_TRUE(log.warnings().last().startsWith("[Tenant] Profile sync state could not be written: "));
}
