/*
 * Runs the tax managers and the tax engine against a profile database and then reads the tables
 * back with plain SQL, so that what was stored is checked apart from the managers' own reading.
 * The tests share the fixture's data manager `dm`, its profile id `pid` and its connection `db()`.
 * Rows go in through add_item and come back through fetch_one, get_all or find_by_id.
 */
#include "core/records/data_manager.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "modules/tax/tax_engine.h"
#include "modules/tax/tax_managers.h"
#include "test_profile_db.h"

#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using core::db::TaxApplication;
using core::db::TaxDefinition;
using tax::Json;

namespace {

class TaxDb : public managertest::ProfileDb {
 protected:
  TaxDb() : ProfileDb(QStringLiteral("22222222-2222-4222-8222-222222222222"), QStringLiteral("Şube")) {}
};

TEST_F(TaxDb, DefinitionDefaultsAndProfileOnWrite) {
  tax::TaxDefinitionManager defs(*dm);
  const TaxDefinition kdv{.name = QStringLiteral("KDV"), .rate = 20.0, .type = QStringLiteral("percent")};
  EXPECT_TRUE(kdv.active);
  EXPECT_FALSE(kdv.country.has_value());
  EXPECT_TRUE(kdv.profile_id.isEmpty());
  // `kdv` is const and its profile_id is still empty, so the profile in the stored row has to come
  // from the write itself. The id used in the query below exists before the row does.
  defs.add_item(kdv);

  const auto row = db().fetch_one(QStringLiteral("SELECT * FROM taxes WHERE id = %s"), {kdv.id});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value(QStringLiteral("profile_id")).toString(), pid);
  EXPECT_EQ(row->value(QStringLiteral("active")).toLongLong(), 1);
  EXPECT_TRUE(row->value(QStringLiteral("country")).isNull());
  EXPECT_EQ(row->value(QStringLiteral("rate")).value<core::Decimal>().to_double(), 20.0);

  ASSERT_EQ(defs.get_all().size(), 1u);
  EXPECT_TRUE(defs.delete_item(kdv.id));
  EXPECT_TRUE(defs.get_all().empty());
  // Counting the table directly shows that the row is really gone, and not merely left out of
  // get_all().
  EXPECT_EQ(managertest::count(db(), QStringLiteral("taxes")), 0);
}

TEST_F(TaxDb, ProfileHoldsATaxOnceAndADefinitionInUseStays) {
  tax::TaxDefinitionManager defs(*dm);
  tax::TaxProfileManager profiles(*dm);
  tax::TaxProfileItemManager items(*dm);
  const TaxDefinition kdv{.name = QStringLiteral("KDV"), .rate = 18.0, .type = QStringLiteral("percent")};
  defs.add_item(kdv);
  const core::db::TaxProfile standard{.name = QStringLiteral("Standart")};
  profiles.add_item(standard);
  items.add_item(core::db::TaxProfileItem{.tax_profile_id = standard.id, .tax_id = kdv.id});
  // Taken after the three valid writes, so any later difference can only come from the refused
  // one.
  const qint64 events = managertest::count(db(), QStringLiteral("local_sync_queue"));

  // The pair of profile and tax is what repeats here, and the database refuses it with an
  // exception. The two counts after it show that the failed insert leaves neither a row nor a sync
  // event behind.
  EXPECT_THROW(items.add_item(core::db::TaxProfileItem{.tax_profile_id = standard.id, .tax_id = kdv.id}),
               core::DatabaseError);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("tax_profile_items")), 1);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("local_sync_queue")), events);

  // Without a cursor a failed delete is logged and answered with false.
  EXPECT_FALSE(defs.delete_item(kdv.id));
  // The profile item still refers to this tax, so the row must survive the attempt.
  EXPECT_EQ(managertest::count(db(), QStringLiteral("taxes")), 1);
}

TEST_F(TaxDb, ApplicationSnapshotKeepsTurkishLettersAndOrder) {
  tax::TaxEngine engine(*dm);
  tax::TaxApplicationManager apps(*dm);
  // One piece at 10 with a 10 percent tax gives 10 + 1 = 11, the grand total expected at the end
  // of the test.
  const Json snap = engine.compute_snapshot(
      Json::array({Json{{"name", "Çeyrek Altın"}, {"qty", 1}, {"unit_price", 10}}}), QStringLiteral("TRY"),
      Json::array({Json{{"id", "k"}, {"name", "Özel İletişim"}, {"rate", 10}, {"type", "percent"}}}),
      QStringLiteral("Gülşen Ağaoğlu"));
  const TaxApplication app = engine.create_tax_application_payload(QStringLiteral("customer_history"),
                                                                   QStringLiteral("e-1"), snap);
  apps.add_item(app);

  const auto row = db().fetch_one(QStringLiteral("SELECT snapshot_json FROM tax_applications WHERE id = %s"), {app.id});
  ASSERT_TRUE(row);
  const QString text = row->value(QStringLiteral("snapshot_json")).toString();
  // Comparing text with text also fixes the key order and the spacing, which a comparison of
  // parsed values might let pass.
  EXPECT_EQ(text.toStdString(), core::json::dumps_compact(snap));
  EXPECT_TRUE(text.contains(QStringLiteral("Gülşen Ağaoğlu")));
  EXPECT_FALSE(text.contains(QStringLiteral("\\u")));

  const auto back = apps.find_by_id(app.id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->snapshot_json, snap);
  EXPECT_EQ(core::json::dumps_compact(back->snapshot_json), core::json::dumps_compact(snap));
  EXPECT_EQ(back->grand_total, 11.0);
}

TEST_F(TaxDb, TwoApplicationsOfOneDocumentAreBothKept) {
  tax::TaxApplicationManager apps(*dm);
  auto make = [&](double total) {
    return TaxApplication{.source_table = QStringLiteral("sales"), .source_id = QStringLiteral("s-1"),
                          .subtotal = total, .tax_total = 0.0, .grand_total = total, .currency = QStringLiteral("TRY")};
  };
  apps.add_item(make(1.0));
  // With equal times the ORDER BY below could return either row.
  QThread::sleep(1);  // created_at has whole seconds
  apps.add_item(make(2.0));
  const auto newest = db().fetch_one(QStringLiteral(
      "SELECT grand_total FROM tax_applications WHERE source_table = 'sales' AND source_id = 's-1' "
      "ORDER BY created_at DESC LIMIT 1"));
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->value(QStringLiteral("grand_total")).value<core::Decimal>().to_double(), 2.0);
  EXPECT_EQ(apps.get_all().size(), 2u);
}

}  // namespace
