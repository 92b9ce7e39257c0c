// A bundle written on a Turkish desktop (tr_TR.UTF-8, a decimal comma in the C library) restores
// on one set to C, and the other way round, with every text as a restore in one locale gives it.

#include "core/backup/backup_service.h"

#include "core/config.h"
#include "core/records/sync_support.h"

#include "profile_sync_test_rows.h"
#include "scoped_home.h"
#include "support/fixed_clock.h"
#include "support/scoped_desktop_locale.h"
#include "support/test_database.h"
#include "test_backup_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bs = core::backup_service;

namespace {

using testsupport::kShopLocale;
using testsupport::ScopedDesktopLocale;

class BackupShopLocale : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    QDir().mkpath(core::APP_DATA_DIR());
  }

  QString text(const QString& sql, const QString& pid) {
    const auto row = db().fetch_one(sql, {pid});
    return row ? row->first().toString() : QString();
  }

  // Every row of the profile, its users' rows included, with the ids a restore makes new and the
  // restored profile's dated name put aside: what two restores of one profile share.
  std::vector<std::string> restored_texts(const QString& pid) {
    static const QRegularExpression id(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    static const QRegularExpression dated(QStringLiteral(" \\(2025-03-01 yedek( \\d+)?\\)"));
    std::vector<std::string> out;
    for (QString line : profiletest::profile_content(db(), pid)) {
      line.replace(id, QStringLiteral("<id>")).replace(dated, QString());
      QStringList rows = line.split(QStringLiteral(" | "));
      rows.sort();
      out.push_back(rows.join(QStringLiteral(" | ")).toStdString());
    }
    return out;
  }

  ScopedHome home;
  testsupport::FixedClock clock{QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0), QTimeZone::utc())};
};

}  // namespace

TEST_F(BackupShopLocale, BundlesCrossBetweenCAndTheShopsLocaleTextForText) {
  const QString pid = profiletest::seed_profile(db(), QStringLiteral("Kuyumcu Işık"));
  // Its tax profile item refers to its own tax profile and tax, as real ones do.
  db().execute_non_query(
      "UPDATE tax_profile_items SET tax_profile_id = (SELECT id FROM tax_profiles WHERE profile_id = %s), "
      "tax_id = (SELECT id FROM taxes WHERE profile_id = %s) WHERE profile_id = %s",
      {pid, pid, pid});
  const QString depot = core::new_uuid();
  db().execute_non_query("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, 'İç Vitrin')", {depot, pid});
  db().execute_non_query(
      "INSERT INTO stock_items (id, profile_id, depot_id, item_type_name, quantity, quantity_gr, purchase_price_base) "
      "VALUES (UUID(), %s, %s, 'Şık Bilezik', 1.5, 8.75, 2857.142857)",
      {pid, depot});
  const QString description =
      R"({"main_desc": "Bilezik", "main_qty": 1.5, "sum": 0.30000000000000004, "big": 18446744073709551616, "ı": "İ"})";
  db().execute_non_query(
      "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, description, "
      "currency, debt_original) VALUES (UUID(), %s, 'Ayşe Işıl', '2025-02-01 10:00:00', 'Elden', %s, 'TRY', 1.5)",
      {pid, description});
  db().execute_non_query(
      "INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) VALUES (%s, 'numbers', %s, 'json')",
      {pid, QStringLiteral(R"({"a": [1.5, "ş"], "b": 0.30000000000000004, "c": 18446744073709551616, "d": -2e3})")});

  struct Written {
    const char* locale;
    QString path;
    QByteArray manifest;
  };
  std::vector<Written> bundles{{"C", {}, {}}, {kShopLocale, {}, {}}};
  for (Written& bundle : bundles) {
    SCOPED_TRACE(bundle.locale);
    const ScopedDesktopLocale locale(bundle.locale);
    ASSERT_TRUE(locale.taken()) << bundle.locale << " is not generated on this machine (scripts/setup makes it)";
    QFile::remove(bs::restore_log_path());
    const bs::BackupBundleResult written = bs::create_backup_bundle(db(), {pid});
    ASSERT_TRUE(written.ok) << written.message.toStdString();
    // Each bundle is moved aside, so the second is no copy of the first under its name.
    bundle.path = core::APP_DATA_DIR() + QStringLiteral("/written-under-") + QString::fromLatin1(bundle.locale);
    ASSERT_TRUE(QFile::rename(written.file_path, bundle.path));
    bundle.manifest = backuptest::gunzip_bytes(backuptest::read_all(bundle.path));
    ASSERT_FALSE(bundle.manifest.isEmpty());
  }
  // The same clock and rows: the same bytes, whichever locale wrote them.
  EXPECT_EQ(bundles[1].manifest.toStdString(), bundles[0].manifest.toStdString());

  struct Restore {
    std::size_t bundle;
    const char* locale;
  };
  const Restore restores[] = {{0, "C"}, {1, "C"}, {0, kShopLocale}};
  std::vector<std::vector<std::string>> restored;
  for (const Restore& restore : restores) {
    SCOPED_TRACE(std::string(bundles[restore.bundle].locale) + " restored under " + restore.locale);
    QString npid;
    {
      const ScopedDesktopLocale locale(restore.locale);
      QFile::remove(bs::restore_log_path());
      const bs::RestoreResult result = bs::restore_backup_bundle(db(), bundles[restore.bundle].path);
      ASSERT_TRUE(result.ok) << result.message.toStdString();
      npid = result.restored_profiles.first().profile_id;
    }
    restored.push_back(restored_texts(npid));
    // The restore writes JSON texts back without white space, numbers as the bundle holds them.
    EXPECT_EQ(text("SELECT description FROM customer_history_events WHERE profile_id = %s", npid).toStdString(),
              R"({"main_desc":"Bilezik","main_qty":1.5,"sum":0.30000000000000004,"big":18446744073709551616,"ı":"İ"})");
    EXPECT_EQ(text("SELECT setting_value FROM app_settings WHERE profile_id = %s AND setting_key = 'numbers'", npid)
                  .toStdString(),
              R"({"a":[1.5,"ş"],"b":0.30000000000000004,"c":18446744073709551616,"d":-2000.0})");
    EXPECT_EQ(text("SELECT CONCAT(item_type_name, '|', quantity, '|', quantity_gr, '|', purchase_price_base) FROM "
                   "stock_items WHERE profile_id = %s AND item_type_name = 'Şık Bilezik'",
                   npid)
                  .toStdString(),
              text("SELECT CONCAT(item_type_name, '|', quantity, '|', quantity_gr, '|', purchase_price_base) FROM "
                   "stock_items WHERE profile_id = %s AND item_type_name = 'Şık Bilezik'",
                   pid)
                  .toStdString());
  }
  ASSERT_EQ(restored.size(), std::size(restores));
  EXPECT_EQ(restored[1], restored[0]) << "a bundle of the shop's locale restored under C";
  EXPECT_EQ(restored[2], restored[0]) << "a bundle of C restored under the shop's locale";
}
