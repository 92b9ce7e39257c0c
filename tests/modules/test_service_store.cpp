// The service types and jobs store against the real server: the stages_json migration, the JSON
// bytes, lenient reads, the one-transaction type delete and the boss view.

#include "core/decimal.h"
#include "core/errors.h"
#include "core/records/data_manager.h"
#include "modules/services/service_manager.h"
#include "modules/services/service_store_reads.h"
#include "tests/modules/test_profile_db.h"

#include <QDate>
#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using core::db::ServiceDefinition;
using core::db::ServiceJob;
using managertest::LogCapture;

// Serves in two roles: what a definition with no stages set is stored with, and what an empty or
// unusable stored list reads back as.
const QStringList kDefaultStages{"Alindi", "Islemde", "Hazir", "Teslim Edildi"};

// Building the manager can already change the schema, since its constructor adds stages_json when
// the column is absent. SetUp() therefore builds it after the base class has set up dm, and
// TearDown() releases it before the base goes.
class ServiceStore : public managertest::ProfileDb {
 protected:
  ServiceStore() : ProfileDb(QStringLiteral("11111111-1111-4111-8111-111111111111"), QStringLiteral("Merkez")) {}

  void SetUp() override {
    ProfileDb::SetUp();
    store = std::make_unique<services::ServiceManager>(*dm);
  }
  void TearDown() override {
    store.reset();
    ProfileDb::TearDown();
  }

  // start is day.month.year text, the form the store takes and gives back. The column itself holds
  // a date, so 05.03.2024 is stored as 5 March.
  ServiceJob job_of(const QString& def_id, const QString& customer, const QString& start = "05.03.2024") {
    return ServiceJob{.service_def_id = def_id, .customer_name = customer, .description = "Lehim", .status = "Alindi",
                      .fee = 1500, .currency = "TRY", .start_date = start};
  }

  // Reads the raw column past the store, so a test sees what was written and not what a lenient
  // read makes of it. Names are joined into the SQL because placeholders carry values only;
  // callers pass fixed names. A missing row and a NULL value both answer isNull().
  QVariant column_of(const QString& table, const QString& id, const QString& column) {
    const auto row = db().fetch_one("SELECT `" + column + "` AS v FROM `" + table + "` WHERE id = %s", {id});
    return row ? row->value("v") : QVariant();
  }

  // Asks the server and not the column cache, so a stale cache cannot hide an absent column.
  QStringList stages_columns() {
    QStringList names;
    for (const auto& row : db().fetch_all("SHOW COLUMNS FROM service_definitions LIKE 'stages_json'"))
      names << row.value("Field").toString();
    return names;
  }

  std::unique_ptr<services::ServiceManager> store;
};

TEST_F(ServiceStore, MigrationAddsStagesJsonOnceAndASecondManagerLeavesItAlone) {
  store.reset();
  db().execute("ALTER TABLE service_definitions DROP COLUMN stages_json");
  // The cache can still list the dropped column. Without this call the next manager could take it
  // as present and skip the migration.
  db().invalidate_table_columns_cache("service_definitions");
  ASSERT_TRUE(stages_columns().isEmpty());
  const QString before_id = "22222222-2222-4222-8222-222222222222";
  db().execute("INSERT INTO service_definitions (id, profile_id, name, custom_columns_json) VALUES (%s, %s, %s, %s)",
               {before_id, pid, "Eski Tip", "[]"});

  // Has to exist before the manager, whose constructor writes the line being counted.
  LogCapture log;
  store = std::make_unique<services::ServiceManager>(*dm);
  EXPECT_EQ(stages_columns(), QStringList{"stages_json"});
  EXPECT_EQ(log.count_containing("Service Definitions tablosuna 'stages_json' kolonu ekleniyor (Migration)."), 1);

  // The second manager answers from the column cache: no information line, no ALTER.
  services::ServiceManager second(*dm);
  EXPECT_EQ(log.count_containing("stages_json"), 1) << log.lines().join('\n').toStdString();
  EXPECT_EQ(stages_columns(), QStringList{"stages_json"});

  // Rows written before the column existed read back with the default stages, and the column
  // now takes writes.
  const auto defs = second.definitions();
  ASSERT_EQ(defs.size(), 1u);
  EXPECT_EQ(defs[0].stages, kDefaultStages);
  // Written through the second manager, which did not add the column itself but still has to fill
  // it.
  ServiceDefinition fresh{.name = "Yeni", .stages = {"A", "B"}};
  second.add_definition(fresh);
  EXPECT_EQ(column_of("service_definitions", fresh.id, "stages_json").toString(), R"(["A", "B"])");
}

TEST_F(ServiceStore, JsonColumnsAreWrittenWithSpacesAndTurkishLettersAsThemselves) {
  // stages is not set here and still arrives in the column as the four defaults. The checks
  // compare text and not parsed JSON, because the form counts: a space after each comma and colon,
  // and Turkish letters without escapes.
  ServiceDefinition def{.name = "Kaplama", .custom_columns = {"Renk", "Taş Ağırlığı", "Teslim Tarihi"}};
  store->add_definition(def);
  EXPECT_EQ(column_of("service_definitions", def.id, "stages_json").toString(),
            R"(["Alindi", "Islemde", "Hazir", "Teslim Edildi"])");
  EXPECT_EQ(column_of("service_definitions", def.id, "custom_columns_json").toString(),
            R"(["Renk", "Taş Ağırlığı", "Teslim Tarihi"])");

  ServiceJob job = job_of(def.id, "Ayşe Şahin");
  job.dynamic_data = {{"Renk", "Kırmızı"}, {"Teslim Tarihi", "07.03.2024"}};
  store->add_job(job);
  EXPECT_EQ(column_of("service_jobs", job.id, "dynamic_data_json").toString(),
            R"({"Renk": "Kırmızı", "Teslim Tarihi": "07.03.2024"})");
  EXPECT_EQ(column_of("service_jobs", job.id, "start_date").toDate(), QDate(2024, 3, 5));
  // The start_date check above has found the row, so this null is a NULL column and not a missing
  // row.
  EXPECT_TRUE(column_of("service_jobs", job.id, "delivery_date").isNull());

  // Empty lists and maps are stored as [] and {}; empty stages read back as the defaults.
  ServiceDefinition bare{.name = "Boş", .custom_columns = {}, .stages = {}};
  store->add_definition(bare);
  EXPECT_EQ(column_of("service_definitions", bare.id, "stages_json").toString(), "[]");
  EXPECT_EQ(column_of("service_definitions", bare.id, "custom_columns_json").toString(), "[]");
  ServiceJob plain = job_of(bare.id, "Ali");
  store->add_job(plain);
  EXPECT_EQ(column_of("service_jobs", plain.id, "dynamic_data_json").toString(), "{}");

  // Rows are matched by id, so the test does not rely on the order of the list.
  for (const auto& read : store->definitions()) {
    if (read.id == bare.id) {
      EXPECT_TRUE(read.custom_columns.isEmpty());
      EXPECT_EQ(read.stages, kDefaultStages);
    } else {
      EXPECT_EQ(read.custom_columns, def.custom_columns);
    }
  }
  const auto jobs = store->get_jobs_by_def_id(def.id);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].dynamic_data, job.dynamic_data);
  EXPECT_EQ(jobs[0].fee, 1500.0);
  EXPECT_EQ(jobs[0].start_date, "05.03.2024");
  EXPECT_EQ(jobs[0].delivery_date, "");
}

TEST_F(ServiceStore, DamagedOrMissingStoredValuesNeverStopARowFromLoading) {
  struct DefCase {
    QVariant columns, stages;
    QStringList want_columns, want_stages;
  };
  // NULL, an empty list, JSON null, broken JSON, empty text, valid JSON of the wrong type, and one
  // good row. An unusable value costs a row that field alone: columns fall back to an empty list,
  // stages to the defaults. The good row would expose a reader that always falls back.
  const DefCase def_cases[] = {
      {QVariant(), QVariant(), {}, kDefaultStages},
      {"[]", "[]", {}, kDefaultStages},
      {"null", "null", {}, kDefaultStages},
      {"bozuk{", "bozuk[", {}, kDefaultStages},
      {"", "", {}, kDefaultStages},
      {R"({"a": 1})", "42", {}, kDefaultStages},
      {R"(["Ölçü"])", R"(["Alindi", "Cilada", "Teslim Edildi"])", {"Ölçü"}, {"Alindi", "Cilada", "Teslim Edildi"}},
  };
  QStringList def_ids;
  for (const DefCase& c : def_cases) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Filled in the order of def_cases, so the position of an id here is the index of its case,
    // whatever order definitions() returns.
    def_ids << id;
    db().execute("INSERT INTO service_definitions (id, profile_id, name, custom_columns_json, stages_json) "
                 "VALUES (%s, %s, %s, %s, %s)",
                 {id, pid, "Tip " + QString::number(def_ids.size()), c.columns, c.stages});
  }
  const auto defs = store->definitions();
  // A row lost in loading has to be caught here, because the loop below checks just the rows that
  // came back.
  ASSERT_EQ(defs.size(), std::size(def_cases));
  for (const auto& def : defs) {
    const auto& c = def_cases[def_ids.indexOf(def.id)];
    EXPECT_EQ(def.custom_columns, c.want_columns) << def.name.toStdString();
    EXPECT_EQ(def.stages, c.want_stages) << def.name.toStdString();
  }

  // The list and the quoted text are valid JSON but not objects, so they too have to read as an
  // empty object.
  const QVariant dynamic_values[] = {QVariant(), "null", "", "bozuk{", "[1, 2]", R"("metin")"};
  for (const QVariant& dynamic : dynamic_values) {
    // Customer, fee and dates are NULL in every row as well, so the loop below also covers their
    // fallbacks: empty text and 0.
    db().execute("INSERT INTO service_jobs (id, profile_id, service_def_id, customer_name, status, fee, "
                 "start_date, delivery_date, dynamic_data_json) VALUES (%s, %s, %s, NULL, %s, NULL, NULL, NULL, %s)",
                 {QUuid::createUuid().toString(QUuid::WithoutBraces), pid, def_ids[0], "Alindi", dynamic});
  }
  const auto jobs = store->jobs();
  ASSERT_EQ(jobs.size(), std::size(dynamic_values));
  for (const auto& job : jobs) {
    EXPECT_EQ(job.fee, 0.0);
    EXPECT_EQ(job.start_date, "");
    EXPECT_EQ(job.delivery_date, "");
    EXPECT_EQ(job.customer_name, "");
    EXPECT_EQ(job.dynamic_data, nlohmann::ordered_json::object());
  }
}

TEST(ServiceStoreReads, FeesAndDatesKeepTheirValues) {
  EXPECT_EQ(services::to_float(QVariant::fromValue(core::Decimal::from_string("1234.5000"))), 1234.5);
  // Text is trimmed before it is read. Text that is no number gives the second argument, 7.0 in
  // the next line, instead of an error.
  EXPECT_EQ(services::to_float(QStringLiteral(" 12.25 ")), 12.25);
  EXPECT_EQ(services::to_float(QStringLiteral("on iki"), 7.0), 7.0);
  EXPECT_EQ(services::to_float(7), 7.0);
  EXPECT_EQ(services::fmt_date(QDate(2024, 3, 5)), "05.03.2024");
  // The time of day is dropped. Text that is no date passes through unchanged, and a null gives
  // empty text.
  EXPECT_EQ(services::fmt_date(QDateTime(QDate(2023, 12, 20), QTime(10, 5))), "20.12.2023");
  EXPECT_EQ(services::fmt_date(QStringLiteral("belirsiz")), "belirsiz");
  EXPECT_EQ(services::fmt_date(QVariant()), "");
}

TEST_F(ServiceStore, DeletingATypeDeletesItsJobsWithOneEventEachInOneTransaction) {
  ServiceDefinition def{.name = "Tamir"};
  ServiceDefinition other{.name = "Temizlik"};
  store->add_definition(def);
  store->add_definition(other);
  QStringList job_ids;
  for (const char* name : {"Ali", "Veli", "Ayşe"}) {
    ServiceJob job = job_of(def.id, name);
    store->add_job(job);
    job_ids << job.id;
  }
  // A job of another type, to show that the delete is limited to def.id.
  ServiceJob kept = job_of(other.id, "Can");
  store->add_job(kept);
  const qint64 events_before = managertest::events(db()).size();

  // A failure at the definition's own DELETE leaves all four rows and queues nothing.
  db().execute("CREATE TRIGGER refuse_definition_delete BEFORE DELETE ON service_definitions FOR EACH ROW "
               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'silme engellendi'");
  // The events below show the jobs being deleted before their definition, so the refused last step
  // has to bring all three back and take their events along.
  EXPECT_THROW(store->delete_definition(def.id), core::DatabaseError);
  EXPECT_EQ(store->get_jobs_by_def_id(def.id).size(), 3u);
  EXPECT_EQ(store->definitions().size(), 2u);
  EXPECT_EQ(managertest::events(db()).size(), events_before);
  // With the trigger gone, the same call has to succeed on the unchanged rows.
  db().execute("DROP TRIGGER refuse_definition_delete");

  EXPECT_TRUE(store->delete_definition(def.id));
  const core::Rows events = managertest::events(db());
  // Three jobs and one definition make 4. ASSERT, because the loop below indexes into the list.
  ASSERT_EQ(events.size(), events_before + 4);
  QStringList deleted_jobs;
  for (qsizetype i = events_before; i < events_before + 3; ++i) {
    EXPECT_EQ(events[i].value("action_type").toString(), "DELETE");
    EXPECT_EQ(events[i].value("table_name").toString(), "service_jobs");
    deleted_jobs << events[i].value("record_id").toString();
  }
  // The order among the jobs is left open, so both lists are sorted. That the definition's event
  // comes last is checked on its own below.
  std::sort(deleted_jobs.begin(), deleted_jobs.end());
  std::sort(job_ids.begin(), job_ids.end());
  EXPECT_EQ(deleted_jobs, job_ids);
  EXPECT_EQ(events.last().value("table_name").toString(), "service_definitions");
  EXPECT_EQ(events.last().value("action_type").toString(), "DELETE");
  EXPECT_EQ(events.last().value("record_id").toString(), def.id);

  EXPECT_TRUE(store->get_jobs_by_def_id(def.id).empty());
  EXPECT_EQ(managertest::count(db(), "service_jobs"), 1);
  EXPECT_EQ(store->get_jobs_by_def_id(other.id).size(), 1u);
  // A second delete finds nothing and answers false without throwing.
  EXPECT_FALSE(store->delete_definition(def.id));
}

TEST_F(ServiceStore, UpdateSetsOnlyKnownFieldsAndAnswersWhetherItWrote) {
  ServiceDefinition def{.name = "Tamir"};
  store->add_definition(def);
  ServiceJob job = job_of(def.id, "Ali");
  job.dynamic_data = {{"Renk", "Sarı"}};
  store->add_job(job);

  // Keys that are not job fields are skipped without an error; status is written and makes the
  // answer true. 'renk' does not reach the dynamic data either, where 'Renk' stays 'Sarı'.
  EXPECT_TRUE(store->update_job(job.id, {{"status", "Hazir"}, {"renk", "Mavi"}, {"not_a_field", 1}}));
  const auto read = store->find_job(job.id);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, "Hazir");
  EXPECT_EQ(read->customer_name, "Ali");
  EXPECT_EQ(read->fee, 1500.0);
  EXPECT_EQ(read->start_date, "05.03.2024");
  EXPECT_EQ(read->dynamic_data, job.dynamic_data);

  // A map given for dynamic_data ends up in its JSON column.
  EXPECT_TRUE(store->update_job(job.id, {{"dynamic_data", QVariantMap{{"Renk", "Yeşil"}}}, {"delivery_date", "08.03.2024"}}));
  EXPECT_EQ(column_of("service_jobs", job.id, "dynamic_data_json").toString(), R"({"Renk": "Yeşil"})");
  // A date given as text is converted on update as it is on insert: 08.03.2024 is stored as 8
  // March.
  EXPECT_EQ(column_of("service_jobs", job.id, "delivery_date").toDate(), QDate(2024, 3, 8));

  // An unknown job id is answered with false, and an unknown type below with an empty list, not
  // with an exception.
  EXPECT_FALSE(store->update_job("yok", {{"status", "Hazir"}}));
  EXPECT_FALSE(store->delete_job("yok"));
  EXPECT_TRUE(store->delete_job(job.id));
  EXPECT_FALSE(store->find_job(job.id));
  EXPECT_TRUE(store->get_jobs_by_def_id("bilinmeyen").empty());

  // Adds, updates and deletes are already in the database when they return, so the two save calls
  // must not change the number of jobs.
  const auto before = store->jobs().size();
  store->save_definitions();
  store->save_jobs();
  EXPECT_EQ(store->jobs().size(), before);
}

TEST_F(ServiceStore, BossViewReadsEveryProfileAndRefusesEveryWrite) {
  ServiceDefinition def{.name = "Tamir"};
  store->add_definition(def);
  ServiceJob own = job_of(def.id, "Ali");
  store->add_job(own);

  const QString branch = managertest::add_profile(db(), "33333333-3333-4333-8333-333333333333", "Şube");
  // A second store on the same database, open on the branch's profile. Its type is also called
  // Tamir, so the lookups below have to tell the two apart by id.
  core::db::DataManager branch_dm(db(), QStringLiteral("Şube"));
  services::ServiceManager branch_store(branch_dm);
  ServiceDefinition branch_def{.name = "Tamir"};
  branch_store.add_definition(branch_def);
  ServiceJob far = job_of(branch_def.id, "Veli");
  branch_store.add_job(far);

  // Spans both profile ids; the map pairs each id with its name.
  core::db::AggregateDataManager boss_dm(db(), {pid, branch}, {{pid, "Merkez"}, {branch, "Şube"}});
  services::ServiceManager boss(boss_dm);
  EXPECT_EQ(boss.definitions().size(), 2u);
  EXPECT_EQ(boss.jobs().size(), 2u);
  ASSERT_EQ(boss.get_jobs_by_def_id(branch_def.id).size(), 1u);
  ASSERT_TRUE(boss.find_job(far.id));
  EXPECT_EQ(boss.find_job(far.id)->customer_name, "Veli");
  // The open profile's own lookup would not see it.
  EXPECT_FALSE(store->find_job(far.id));

  const qint64 events_before = managertest::events(db()).size();
  // Expects a ReadOnlyError with the exact text. A write that merely returned false would reach
  // ADD_FAILURE, and another type of exception would leave the test and fail it.
  const auto refused = [](const std::function<void()>& write, const char* message) {
    try {
      write();
      ADD_FAILURE() << "not refused: " << message;
    } catch (const core::ReadOnlyError& e) {
      EXPECT_EQ(e.qmessage(), QString::fromUtf8(message));
    }
  };
  refused([&] { boss.add_definition(ServiceDefinition{.name = "X"}); }, core::db::ADD_REFUSAL);
  refused([&] { boss.add_job(job_of(def.id, "Can")); }, core::db::ADD_REFUSAL);
  // The ids here and below belong to stored rows, so a refusal cannot be confused with an unknown
  // id, which an ordinary store answers with false.
  refused([&] { boss.update_job(own.id, {{"status", "Hazir"}}); }, core::db::UPDATE_REFUSAL);
  refused([&] { boss.delete_job(own.id); }, core::db::DELETE_REFUSAL);
  refused([&] { boss.delete_definition(def.id); }, core::db::DELETE_REFUSAL);
  // A refusal has to leave nothing behind: no new event, both jobs still stored, and the status as
  // it was created.
  EXPECT_EQ(managertest::events(db()).size(), events_before);
  EXPECT_EQ(managertest::count(db(), "service_jobs"), 2);
  EXPECT_EQ(store->find_job(own.id)->status, "Alindi");
}

}  // namespace
