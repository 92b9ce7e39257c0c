// Record packages, money and stock carried from one profile into another, against the real server.

#include "core/errors.h"
#include "core/records/data_manager.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/services/service_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/transfer/money_transfer.h"
#include "modules/transfer/profile_packages.h"
#include "modules/transfer/stock_transfer.h"
#include "support/test_database.h"
#include "tests/core/test_manager_helpers.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

using core::Decimal;
using core::db::DataManager;

// Runs the transfer functions between two profiles that live in one test database and then reads
// the tables directly to see what arrived, what left and what was queued for sync. The value tests
// at the top need no database. The rest build managers on the source and target data managers,
// call a transfer, and check rows by profile id along with the events in local_sync_queue. The
// money and stock fixtures extend the common one with accounts and a quantity reader. These two
// ids tell the profiles' rows apart in every such query.
const QString kSourceId = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kTargetId = QStringLiteral("22222222-2222-4222-8222-222222222222");

// Holds one open data manager per profile on the same connection. Derived fixtures must run this
// SetUp before their own steps and this TearDown after them, because their managers are built on
// source and target.
class ProfileTransferTest : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    managertest::add_profile(db(), kSourceId, QStringLiteral("Merkez"));
    managertest::add_profile(db(), kTargetId, QStringLiteral("Şube"));
    // The data manager is opened by profile name, so the profile row with that name is added
    // first.
    source = std::make_unique<DataManager>(db(), QStringLiteral("Merkez"));
    target = std::make_unique<DataManager>(db(), QStringLiteral("Şube"));
  }
  void TearDown() override {
    // Both data managers were built on db(), so they go before the base class takes the database
    // down.
    source.reset();
    target.reset();
    DatabaseTest::TearDown();
  }

  // Reads the first column of the first row. The result is dereferenced directly, so pass a query
  // that is sure to give a row, as COUNT(*) and SUM do.
  qint64 count(const QString& sql, const core::Params& params = {}) {
    return db().fetch_one(sql, params)->first().toLongLong();
  }
  // Sorts in C++ rather than in SQL, so expected lists follow QString's code unit order and not
  // the server's collation: capitals come before small letters, which puts "ALTIN EVİ" ahead of
  // "altın evi".
  QStringList names(const QString& sql, const core::Params& params) {
    QStringList out;
    for (const core::Row& row : db().fetch_all(sql, params)) out << row.first().toString();
    out.sort();
    return out;
  }
  // Change events of `table` written under `profile_id`.
  qint64 events(const QString& table, const QString& action, const QString& profile_id) {
    // The queue is searched by the profile id inside the JSON payload. JSON_UNQUOTE strips the
    // quotes from the extracted string so that it can equal the plain id.
    return count(QStringLiteral("SELECT COUNT(*) FROM local_sync_queue WHERE table_name = %s AND action_type = %s "
                                "AND JSON_UNQUOTE(JSON_EXTRACT(payload_json, '$.profile_id')) = %s"),
                 {table, action, profile_id});
  }

  std::unique_ptr<DataManager> source;
  std::unique_ptr<DataManager> target;
};

TEST(TransferValues, TheCopiedJobIdIsTheVersionFiveUuidOfTargetAndJob) {
  const QString job = QStringLiteral("0b5e2c3a-9d41-4f0e-a1b2-c3d4e5f60718");
  const QString id = transfer::copied_job_id(kTargetId, job);
  // Qt's own SHA-1 name-based UUID is an independent reckoning of the same value.
  EXPECT_EQ(id, QUuid::createUuidV5(QUuid(kTargetId), job).toString(QUuid::WithoutBraces));
  EXPECT_EQ(QUuid(id).version(), QUuid::Sha1);
  EXPECT_EQ(QUuid(id).variant(), QUuid::DCE);
  // The id depends on nothing but the two inputs: the same pair gives the same id again, and
  // changing either one changes it. That lets a later run recognise a job it has already copied.
  EXPECT_EQ(transfer::copied_job_id(kTargetId, job), id);
  EXPECT_NE(transfer::copied_job_id(kSourceId, job), id);
  // With the extra letter the job id is no longer a valid UUID, yet it still gives an id of its
  // own, since the job goes into the hash as text.
  EXPECT_NE(transfer::copied_job_id(kTargetId, job + QLatin1Char('x')), id);
}

TEST(TransferValues, TypedAmountsAndTheirResultText) {
  struct Case {
    const char* typed;
    const char* read;
    const char* text;
  };
  // A comma is the decimal mark and a point before it groups thousands: "1.234,56" is 1234.56. A
  // lone point is a decimal mark with two digits behind it ("0.10"), but three digits after either
  // mark make the text unreadable, so "2.500" and "12,505" give 0. Unreadable and empty input give
  // 0 rather than an error.
  const Case cases[] = {{"1500", "1500", "1500.0"},    {"250,75", "250.75", "250.75"}, {"12,5", "12.5", "12.5"},
                        {"1500.00", "1500", "1500.0"}, {"0.10", "0.1", "0.1"},         {"", "0", "0.0"},
                        {"0.00", "0", "0.0"},          {"1.234,56", "1234.56", "1234.56"}, {"abc", "0", "0.0"},
                        {"2.500", "0", "0.0"},         {"12,505", "0", "0.0"},        {"12.505,5", "12505.5", "12505.5"}};
  for (const Case& c : cases) {
    const Decimal amount = transfer::read_amount(QString::fromUtf8(c.typed));
    EXPECT_EQ(amount, Decimal::from_string(QString::fromUtf8(c.read))) << c.typed;
    // The text keeps at least one decimal, so 1500 shows as 1500.0, and drops trailing zeros
    // beyond that.
    EXPECT_EQ(transfer::amount_text(amount), QString::fromUtf8(c.text)) << c.typed;
  }
  EXPECT_EQ(transfer::entry_text({"card", "k-1"}), "('card', 'k-1')");
}

TEST(TransferValues, StockAmountsAgainstWhatIsThere) {
  struct Case {
    const char* typed;
    std::optional<double> read;
  };
  // The amount must be above zero and at most the 2.5 in stock, so 2.5 passes and 2.6 does not.
  // Unlike read_amount, a point with three digits is read as a decimal ("2.500" is 2.5), a fourth
  // digit is refused, and bad input gives nothing instead of 0.
  const Case cases[] = {{"0", std::nullopt},  {"-1", std::nullopt},  {"2.6", std::nullopt},
                        {"2.5", 2.5},         {"1,25", 1.25},         {"abc", std::nullopt},
                        {"", std::nullopt},   {"2.500", 2.5},         {"2.5000", std::nullopt},
                        {"1,2,5", std::nullopt}, {"2,500", std::nullopt}};
  for (const Case& c : cases) {
    const std::optional<Decimal> amount = transfer::read_stock_amount(QString::fromUtf8(c.typed), 2.5);
    // Has to stop the test on a mismatch, because the comparison below dereferences both
    // optionals.
    ASSERT_EQ(amount.has_value(), c.read.has_value()) << c.typed;
    if (amount) {
      EXPECT_DOUBLE_EQ(amount->to_double(), *c.read) << c.typed;
    }
  }
}

TEST_F(ProfileTransferTest, CustomerNamesCompareAfterDefaultLowerCasing) {
  crm::PersonManager from(*source);
  crm::PersonManager to(*target);
  to.add_item({.full_name = "altın evi"});
  for (const char* name : {"Altın Evi", "ALTIN EVİ", "Merkez Kuyum", "MERKEZ KUYUM"})
    from.add_item({.full_name = QString::fromUtf8(name), .phone_number = "0555", .notes = "not"});

  // "Merkez Kuyum" and "MERKEZ KUYUM" are the same in lower case and both are copied: names are
  // checked against what the target held before the run, not against names copied during it. With
  // "ALTIN EVİ" that makes 3.
  EXPECT_EQ(transfer::transfer_customers(from, *target, false), 3);
  EXPECT_EQ(names("SELECT full_name FROM persons WHERE profile_id = %s AND is_deleted = 0", {kTargetId}),
            QStringList({"ALTIN EVİ", "MERKEZ KUYUM", "Merkez Kuyum", "altın evi"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM persons WHERE profile_id = %s AND phone_number = '0555' AND notes = 'not'",
                  {kTargetId}),
            3);
  // Three events come from the copies and one from the customer added to the target above.
  EXPECT_EQ(events("persons", "ADD", kTargetId), 4);
  // A second run finds every name.
  EXPECT_EQ(transfer::transfer_customers(from, *target, true), 0);
  // The second run asked for a move but copied nothing, so nothing was deleted and the source
  // keeps its four customers.
  EXPECT_EQ(count("SELECT COUNT(*) FROM persons WHERE profile_id = %s AND is_deleted = 0", {kSourceId}), 4);
}

TEST_F(ProfileTransferTest, AMoveSoftDeletesOnlyTheCopiedCustomers) {
  crm::PersonManager from(*source);
  crm::PersonManager to(*target);
  to.add_item({.full_name = "Ayşe Kaya"});
  from.add_item({.full_name = "Ayşe Kaya"});
  from.add_item({.full_name = "Mehmet Demir"});
  // Ayşe Kaya is already in the target, so she is not copied and must not be deleted at the source
  // either. Mehmet Demir is copied, and his source row is marked deleted but stays in the table.
  EXPECT_EQ(transfer::transfer_customers(from, *target, true), 1);
  EXPECT_EQ(names("SELECT full_name FROM persons WHERE profile_id = %s AND is_deleted = 0", {kSourceId}),
            QStringList({"Ayşe Kaya"}));
  EXPECT_EQ(names("SELECT full_name FROM persons WHERE profile_id = %s AND is_deleted = 1", {kSourceId}),
            QStringList({"Mehmet Demir"}));
}

TEST_F(ProfileTransferTest, AMoveWhoseSourceDeleteWritesNothingFails) {
  crm::PersonManager from(*source);
  from.add_item({.full_name = "Mehmet Demir"});
  // Makes the server refuse any update that marks a person deleted. Inserts still work, so the
  // copy can be written and the failure falls on the source delete.
  db().execute_non_query(
      "CREATE TRIGGER keep_persons BEFORE UPDATE ON persons FOR EACH ROW "
      "IF NEW.is_deleted = 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'kept'; END IF");
  try {
    transfer::transfer_customers(from, *target, true);
    ADD_FAILURE() << "the move was reported";
  } catch (const core::ValidationError& e) {
    // The caller gets a ValidationError naming the customer, not the server's own 'kept' message.
    EXPECT_EQ(QString::fromUtf8(e.what()), "Kaynak kayıt silinemedi: Mehmet Demir");
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM persons WHERE profile_id = %s AND is_deleted = 0", {kSourceId}), 1);
}

TEST_F(ProfileTransferTest, CopiedDefinitionsTakeTheTargetsCategoryOfTheirName) {
  stock::ProductDefinitionManager from(*source, QStringLiteral("Product"));
  stock::ProductDefinitionManager to(*target, QStringLiteral("Product"));
  from.add_item({.product_name = "Bilezik 22", .category = "Bilezikler", .karat_purity = "22", .workmanship_fee = 12.5});
  from.add_item({.product_name = "Yüzük", .category = "Altın"});
  from.add_item({.product_name = "Künye", .category = "Altın"});
  // Matches the source's "Künye" in lower case, so that definition is skipped. It also gives the
  // target its own "Altın" category, whose id is read next.
  to.add_item({.product_name = "KÜNYE", .category = "Altın"});
  const QString target_gold_category =
      db().fetch_one("SELECT id FROM categories WHERE profile_id = %s AND name = 'Altın'", {kTargetId})->first().toString();

  // Passing the source manager as the last argument turns the copy into a move.
  const transfer::DefinitionCopy copied = transfer::copy_product_definitions(from.get_all(), to, &from);
  EXPECT_EQ(copied.copied, 2);
  EXPECT_EQ(copied.skipped, 1);
  // No copied definition names a category of another profile.
  EXPECT_EQ(count("SELECT COUNT(*) FROM product_definitions d LEFT JOIN categories c ON c.id = d.category_id "
                  "WHERE d.profile_id = %s AND (c.profile_id IS NULL OR c.profile_id <> %s)",
                  {kTargetId, kTargetId}),
            0);
  const core::Row ring = *db().fetch_one(
      "SELECT category_id, stock_type FROM product_definitions WHERE profile_id = %s AND name = 'Yüzük'", {kTargetId});
  // The category is matched by name within the target profile: the copy carries the target's
  // "Altın" id, not the source's.
  EXPECT_EQ(ring.value("category_id").toString(), target_gold_category);
  // Nothing gave the target a definition under "Bilezikler" before the copy. The inner join yields
  // a row only if the copied definition points at an existing category.
  const core::Row bracelet = *db().fetch_one(
      "SELECT d.karat_purity, d.workmanship_fee, c.name FROM product_definitions d JOIN categories c ON c.id = d.category_id "
      "WHERE d.profile_id = %s AND d.name = 'Bilezik 22'",
      {kTargetId});
  EXPECT_EQ(bracelet.value("name").toString(), "Bilezikler");
  EXPECT_EQ(bracelet.value("karat_purity").toString(), "22");
  EXPECT_DOUBLE_EQ(bracelet.value("workmanship_fee").toDouble(), 12.5);
  // The move: the copied two leave the source, the skipped one stays.
  EXPECT_EQ(names("SELECT name FROM product_definitions WHERE profile_id = %s AND is_deleted = 0", {kSourceId}),
            QStringList({"Künye"}));
}

TEST_F(ProfileTransferTest, ServicesCopyOnceAndAMoveDeletesJobsThenTypes) {
  services::ServiceManager from(*source);
  services::ServiceManager to(*target);
  // The definitions and jobs are const, so the ids used below are the ones they were constructed
  // with, not ids filled in by the add calls.
  const core::db::ServiceDefinition watches{.name = "Saat Tamiri", .custom_columns = {"Marka", "Model"},
                                            .stages = {"Alındı", "Bitti"}};
  const core::db::ServiceDefinition engraving{.name = "Kazıma"};
  from.add_definition(watches);
  from.add_definition(engraving);
  // Equals "Kazıma" in lower case, so the source's type of that name will not be copied.
  const core::db::ServiceDefinition target_engraving{.name = "kazıma"};
  to.add_definition(target_engraving);
  const core::db::ServiceJob watch_job{.service_def_id = watches.id, .customer_name = "Ali", .description = "Pil",
                                       .status = "Alındı", .fee = 150.0, .currency = "TRY",
                                       .dynamic_data = {{"Marka", "Seiko"}}};
  const core::db::ServiceJob engraving_job{.service_def_id = engraving.id, .customer_name = "Veli",
                                           .description = "İsim", .status = "Alındı", .fee = 80.0, .currency = "TRY"};
  from.add_job(watch_job);
  from.add_job(engraving_job);

  const transfer::ServiceCopy first = transfer::transfer_services(*source, *target, false);
  EXPECT_EQ(first.definitions, 1);
  // Both jobs are copied although one of the two types was skipped.
  EXPECT_EQ(first.jobs, 2);
  const core::Row copied_type =
      *db().fetch_one("SELECT id, custom_columns_json, stages_json FROM service_definitions "
                      "WHERE profile_id = %s AND name = 'Saat Tamiri'",
                      {kTargetId});
  // The copied type gets a fresh id, while a copied job gets the id worked out from target profile
  // and job. The check further down follows the job's link to the new type id.
  EXPECT_NE(copied_type.value("id").toString(), watches.id);
  EXPECT_EQ(copied_type.value("custom_columns_json").toString(), R"(["Marka", "Model"])");
  // The custom columns arrive as given, but the stored stages are these four and not the two set
  // on the source type.
  EXPECT_EQ(copied_type.value("stages_json").toString(), R"(["Alindi", "Islemde", "Hazir", "Teslim Edildi"])");
  const core::Row copied_watch_job = *db().fetch_one(
      "SELECT service_def_id, customer_name, fee, dynamic_data_json FROM service_jobs WHERE id = %s",
      {transfer::copied_job_id(kTargetId, watch_job.id)});
  EXPECT_EQ(copied_watch_job.value("service_def_id").toString(), copied_type.value("id").toString());
  EXPECT_EQ(copied_watch_job.value("customer_name").toString(), "Ali");
  EXPECT_EQ(copied_watch_job.value("dynamic_data_json").toString(), R"({"Marka": "Seiko"})");
  // The skipped type's job goes to the target's type of that name.
  EXPECT_EQ(db().fetch_one("SELECT service_def_id FROM service_jobs WHERE id = %s",
                           {transfer::copied_job_id(kTargetId, engraving_job.id)})
                ->first()
                .toString(),
            target_engraving.id);
  EXPECT_EQ(events("service_jobs", "ADD", kTargetId), 2);

  // Nothing twice, jobs included.
  const transfer::ServiceCopy second = transfer::transfer_services(*source, *target, true);
  // The type names and the derived job ids are found in the target, so nothing is copied. Although
  // this run is a move, the source therefore keeps both jobs.
  EXPECT_EQ(second.definitions, 0);
  EXPECT_EQ(second.jobs, 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM service_jobs WHERE profile_id = %s", {kSourceId}), 2);
}

TEST_F(ProfileTransferTest, AMoveDeletesEachCopiedJobAndTypeWithItsOwnEvent) {
  services::ServiceManager from(*source);
  services::ServiceManager to(*target);
  const core::db::ServiceDefinition watches{.name = "Saat Tamiri"};
  const core::db::ServiceDefinition kept{.name = "Kazıma"};
  from.add_definition(watches);
  from.add_definition(kept);
  // The target already has this name, so "Kazıma" is skipped and must survive the move at the
  // source.
  to.add_definition({.name = "kazıma"});
  const core::db::ServiceJob job{.service_def_id = watches.id, .customer_name = "Ali", .description = "Pil",
                                 .status = "Alındı", .fee = 150.0, .currency = "TRY"};
  from.add_job(job);

  const transfer::ServiceCopy moved = transfer::transfer_services(*source, *target, true);
  EXPECT_EQ(moved.definitions, 1);
  EXPECT_EQ(moved.jobs, 1);
  EXPECT_EQ(names("SELECT name FROM service_definitions WHERE profile_id = %s", {kSourceId}), QStringList({"Kazıma"}));
  // Counts rows without looking at a deleted mark: moved jobs are removed from the table, unlike
  // customers, who are only marked.
  EXPECT_EQ(count("SELECT COUNT(*) FROM service_jobs WHERE profile_id = %s", {kSourceId}), 0);
  EXPECT_EQ(events("service_jobs", "DELETE", kSourceId), 1);
  EXPECT_EQ(events("service_definitions", "DELETE", kSourceId), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM service_jobs WHERE profile_id = %s", {kTargetId}), 1);
}

// Adds a cash account in the source and a card account in the target, and registers a transaction
// manager for the source account. A test changes one part of the transfer that transfer_of builds
// and leaves the rest valid.
class MoneyTransferTest : public ProfileTransferTest {
 protected:
  void SetUp() override {
    ProfileTransferTest::SetUp();
    cash::CashAccountManager(*source).add_item(source_cash);
    cash::CardAccountManager(*target).add_item(target_card);
    // The suffix after "cash_transactions_" is the account id, which ties this manager to the one
    // cash account.
    source_manager = std::make_unique<cash::FinancialTransactionManager>(*source, "cash_transactions_" + source_cash.id);
    cash_managers.insert(source_cash.id, source_manager.get());
  }
  void TearDown() override {
    // Built on the source data manager, so it has to go before the base TearDown resets that.
    source_manager.reset();
    ProfileTransferTest::TearDown();
  }
  transfer::MoneyTransfer transfer_of(const char* amount) const {
    return {.source = {"cash", source_cash.id},
            .target = {"card", target_card.id},
            .amount = Decimal::from_string(QString::fromUtf8(amount)),
            .currency = "USD",
            .transaction_date = "17.12.2026",
            .source_profile_name = "Merkez",
            .target_profile_name = "Şube"};
  }
  qint64 money_rows() { return count("SELECT COUNT(*) FROM financial_transactions"); }

  core::db::CashAccount source_cash{.name = "Ana Kasa"};
  core::db::CardAccount target_card{.name = "Banka"};
  std::unique_ptr<cash::FinancialTransactionManager> source_manager;
  // Looked up by account id and hold plain pointers; source_manager owns the one object behind
  // them. card_managers stays empty, which the missing-account cases rely on.
  QMap<QString, cash::FinancialTransactionManager*> cash_managers, card_managers;
};

TEST_F(MoneyTransferTest, AnExpenseAtTheSourceAndAnIncomeAtTheTarget) {
  // No manager for the target card is in the maps. The income side is written through the target's
  // data manager.
  transfer::transfer_money(transfer_of("100"), cash_managers, card_managers, *target);
  // Sorting by type puts Expense before Income, so rows[0] is the source side and rows[1] the
  // target side.
  const core::Rows rows = db().fetch_all(
      "SELECT profile_id, account_id, transaction_type, amount, currency, base_amount, description, transaction_date "
      "FROM financial_transactions ORDER BY transaction_type");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].value("transaction_type").toString(), "Expense");
  EXPECT_EQ(rows[0].value("profile_id").toString(), kSourceId);
  EXPECT_EQ(rows[0].value("account_id").toString(), source_cash.id);
  EXPECT_EQ(rows[0].value("description").toString(), "Profil Transferi -> Şube");
  EXPECT_EQ(rows[1].value("transaction_type").toString(), "Income");
  EXPECT_EQ(rows[1].value("profile_id").toString(), kTargetId);
  EXPECT_EQ(rows[1].value("account_id").toString(), target_card.id);
  EXPECT_EQ(rows[1].value("description").toString(), "Profil Transferi <- Merkez");
  for (const core::Row& row : rows) {
    EXPECT_DOUBLE_EQ(row.value("amount").toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(row.value("base_amount").toDouble(), 100.0);
    EXPECT_EQ(row.value("currency").toString(), "USD");
    EXPECT_EQ(row.value("transaction_date").toDate(), QDate(2026, 12, 17));
  }
  EXPECT_EQ(events("financial_transactions", "ADD", kSourceId), 1);
  EXPECT_EQ(events("financial_transactions", "ADD", kTargetId), 1);
}

TEST_F(MoneyTransferTest, MissingAccountsWriteNothing) {
  struct Case {
    transfer::AccountEntry source;
    transfer::AccountEntry target;
    const char* text;
  };
  // In order: no source chosen, no target chosen, a cash id looked up under the card kind, and a
  // card id looked up under the cash kind. The last two fail because kind and id must match
  // together.
  const Case cases[] = {
      {{}, {"card", target_card.id}, "Kaynak hesap seçilmedi."},
      {{"cash", source_cash.id}, {}, "Hedef hesap seçilmedi."},
      {{"card", source_cash.id}, {"card", target_card.id}, "Kaynak hesap yöneticisi bulunamadı: ('card', '"},
      {{"cash", source_cash.id}, {"cash", target_card.id}, "Hedef hesap yöneticisi bulunamadı: ('cash', '"},
  };
  for (const Case& c : cases) {
    transfer::MoneyTransfer money = transfer_of("100");
    money.source = c.source;
    money.target = c.target;
    try {
      transfer::transfer_money(money, cash_managers, card_managers, *target);
      ADD_FAILURE() << c.text;
    } catch (const core::ValidationError& e) {
      // Compares the beginning of the message, since the two lookup errors go on with the account
      // id, which differs from run to run.
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8(c.text))) << e.what();
    }
  }
  EXPECT_EQ(money_rows(), 0);
}

TEST_F(MoneyTransferTest, AFailedIncomeTakesTheExpenseBackWithIt) {
  // Refuses income rows and lets expenses through, so a transfer that did not put both inserts in
  // one transaction would leave the expense behind.
  db().execute_non_query(
      "CREATE TRIGGER refuse_income BEFORE INSERT ON financial_transactions FOR EACH ROW "
      "IF NEW.transaction_type = 'Income' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'income refused'; END IF");
  EXPECT_THROW(transfer::transfer_money(transfer_of("250.75"), cash_managers, card_managers, *target), std::exception);
  EXPECT_EQ(money_rows(), 0);
  // The change events have to roll back with the rows, or a sync would report money that never
  // moved.
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_sync_queue WHERE table_name = 'financial_transactions'"), 0);
}

class StockTransferTest : public ProfileTransferTest {
 protected:
  qint64 quantity_in(const QString& profile_id) {
    // Works in thousandths as a whole number so that amounts compare exactly: 1.25 reads as 1250.
    // COALESCE turns the NULL sum of a profile without stock into 0.
    return count("SELECT CAST(COALESCE(SUM(quantity), 0) * 1000 AS SIGNED) FROM stock_items WHERE profile_id = %s AND is_deleted = 0",
                 {profile_id});
  }
};

TEST_F(StockTransferTest, TheSourceGivesAndTheTargetTakesAtTheSameCost) {
  stock::StockManager from(*source, QStringLiteral("Product"));
  from.add_or_update_stock("Bilezik", 2.5, 2450.0, "Merkez");
  stock::DepotManager target_depots(*target);
  transfer::move_stock_to_profile(from, *target,
                                  {.item_type = "Bilezik", .quantity = 1.25, .source_depot = "Merkez",
                                   .unit_cost = 2450.0, .target_depot = "Merkez"});
  // 2.5 - 1.25 leaves 1.25 at the source.
  EXPECT_EQ(quantity_in(kSourceId), 1250);
  const core::Row row = *db().fetch_one(
      "SELECT s.quantity, s.purchase_price_base, s.stock_type, d.name FROM stock_items s JOIN depots d ON d.id = s.depot_id "
      "WHERE s.profile_id = %s",
      {kTargetId});
  EXPECT_DOUBLE_EQ(row.value("quantity").toDouble(), 1.25);
  EXPECT_DOUBLE_EQ(row.value("purchase_price_base").toDouble(), 2450.0);
  // The stock type is not part of the move; it matches that of the source manager.
  EXPECT_EQ(row.value("stock_type").toString(), "Product");
  EXPECT_EQ(row.value("name").toString(), "Merkez");
}

TEST_F(StockTransferTest, EitherSideFailingLeavesBothAsTheyWere) {
  stock::StockManager from(*source, QStringLiteral("Product"));
  from.add_or_update_stock("Bilezik", 2.5, 2450.0, "Merkez");
  stock::DepotManager target_depots(*target);
  // Taken after the stock was added, so any difference at the end comes from the failed moves.
  const qint64 events_before = count("SELECT COUNT(*) FROM local_sync_queue");
  struct Case {
    transfer::StockMove move;
    const char* error;
  };
  // The first case asks for 3.0 of 2.5 and fails at the source. The second could be taken from the
  // source but names a depot the target lacks, so the deduction has to be undone.
  const Case cases[] = {
      {{.item_type = "Bilezik", .quantity = 3.0, .source_depot = "Merkez", .unit_cost = 2450.0, .target_depot = "Merkez"},
       "Stok düşümü yapılamadı: Bilezik / Merkez / 3.0"},
      {{.item_type = "Bilezik", .quantity = 1.0, .source_depot = "Merkez", .unit_cost = 2450.0, .target_depot = "Yok"},
       "Depo bulunamadı: Yok"},
  };
  for (const Case& c : cases) {
    try {
      transfer::move_stock_to_profile(from, *target, c.move);
      ADD_FAILURE() << c.error;
    } catch (const std::exception& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.error));
    }
  }
  // Checked once after both cases: a leak from either would show as less than 2500 here or as
  // stock in the target.
  EXPECT_EQ(quantity_in(kSourceId), 2500);
  EXPECT_EQ(quantity_in(kTargetId), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_sync_queue"), events_before);
}

}  // namespace
