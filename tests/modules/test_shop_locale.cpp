// The shop's own locale (tr_TR.UTF-8, decimal comma, Turkish case rules) changes no figure, record
// or payload: each conversion gives the same text under it as under C, in one process.

#include "core/backup/backup_service.h"
#include "core/bounded_json.h"
#include "core/config.h"
#include "core/decimal.h"
#include "core/error_number_text.h"
#include "core/json_writer.h"
#include "core/stored_json.h"
#include "modules/calculations.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/history_description.h"
#include "modules/reports/profit_loss_report.h"
#include "ui/context/app_services.h"

#include "tests/core/profile_sync_test_rows.h"
#include "tests/core/scoped_home.h"
#include "support/fixed_clock.h"
#include "support/scoped_locale.h"
#include "support/test_database.h"

#include <QDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using testsupport::kShopLocale;
using testsupport::ScopedLocale;

std::string text(const QString& value) { return value.toStdString(); }

// Goes from text to double and back to text, so a decimal comma slipping into either half shows in
// the result. A refused amount becomes "none" and can stand in the table like any other outcome:
// "2,857.145" at two places has one decimal too many.
std::string entry_amount(const char* typed, int places) {
  const std::optional<double> value = AppServices::parse_entry_amount(QString::fromUtf8(typed), true, places);
  return value ? core::json::format_double(*value) : std::string("none");
}

// AsDigits keeps an integer too wide for 64 bits as its digits, so 18446744073709551616 (2^64)
// comes back whole. Other numbers are written anew and not copied: -2e3 returns as -2000.0.
std::string kept_json(const char* input) {
  const Json value =
      core::bounded_json::parse(std::string_view(input), 4096, core::bounded_json::kMaxNesting,
                                core::bounded_json::BigIntegers::AsDigits);
  return core::json::dumps_canonical(value);
}

// run is a callable and not a finished text, because the formatting has to happen while the test
// holds a given locale. what only labels a failure, and expected is the one text that must hold
// under both locales.
struct Conversion {
  const char* what;
  std::function<std::string()> run;
  std::string expected;
};

std::vector<Conversion> conversions() {
  const cash::CurrencyManager currency([] { return QDateTime(QDate(2025, 3, 1), QTime(10, 0)); });
  // The expected texts pin rounding and shape as well as the separators. A whole amount drops its
  // decimals (37000.0 gives 37,000) while 8.75 at three places is padded to 8.750; 0.125 lies
  // exactly between 0.12 and 0.13 and goes to the even digit. 1e-400 is too small for a double and
  // becomes 0.0. Typed amounts are read with either the comma or the point as the decimal mark.
  return {
      {"weight", [] { return text(core::format_number(8.75, 3)); }, "8.750"},
      {"gram price", [] { return text(core::format_number(2857.142857, 2)); }, "2,857.14"},
      {"whole amount", [] { return text(core::format_number(37000.0, 2)); }, "37,000"},
      {"rate", [] { return text(core::format_number(34.12, 2)); }, "34.12"},
      {"tie to even", [] { return text(core::format_number(0.125, 2)); }, "0.12"},
      {"decimal amount", [] { return text(core::format_number(QVariant::fromValue(core::Decimal::from_string("149029.5")), 2)); },
       "149,029.50"},
      {"currency", [&currency] { return text(currency.format_currency(149029.5, QStringLiteral("TRY"))); }, "149,029.50 TRY"},
      {"percentage", [] { return text(core::format_number(18.5, 1)); }, "18.5"},
      {"margin", [] {
         reports::ProfitLossRow row;
         // 27.25 at one decimal is a tie too, between 27.2 and 27.3, and the even digit wins. The
         // percent sign stands in front.
         row.margin = core::Decimal::from_string("27.25");
         return text(row.margin_text());
       }, "%27.2"},
      {"typed amount", [] { return entry_amount("2,857.14", 2); }, "2857.14"},
      {"typed amount past its decimals", [] { return entry_amount("2,857.145", 2); }, "none"},
      {"typed Turkish amount", [] { return entry_amount("38.000,50", 2); }, "38000.5"},
      {"typed comma", [] { return entry_amount("8,75", 3); }, "8.75"},
      {"parsed input", [] { return core::json::format_double(calculations::parse_decimal_input(QStringLiteral("1,5"))); }, "1.5"},
      {"decimal to double", [] { return core::json::format_double(core::Decimal::from_string("0.3").to_double()); }, "0.3"},
      {"decimal past the exact path",
       [] { return core::json::format_double(core::Decimal::from_string("123456789012345678901234.5").to_double()); },
       "1.2345678901234569e+23"},
      {"decimal below the double range", [] { return core::json::format_double(core::Decimal::from_string("1e-400").to_double()); },
       "0.0"},
      {"decimal from double", [] { return text(core::Decimal::from_double(0.1 + 0.2).to_string()); }, "0.30000000000000004"},
      {"error text", [] { return core::error_number_text(ECONNREFUSED); }, "Connection refused"},
      {"json double", [] { return core::json::format_double(0.1 + 0.2); }, "0.30000000000000004"},
      {"json exponent", [] { return core::json::format_double(1e-7); }, "1e-07"},
      {"json escape", [] { return core::json::quote("\x01ş", true); }, "\"\\u0001\\u015f\""},
      {"json numbers kept", [] { return kept_json(R"([1.5, "ş", 0.30000000000000004, 18446744073709551616, 1.0, -2e3])"); },
       R"([1.5,"ş",0.30000000000000004,18446744073709551616,1.0,-2000.0])"},
      {"stored json", [] {
         const std::optional<Json> value = core::stored_json::read(QStringLiteral(R"({"n": 18446744073709551616, "w": 1.5})"));
         return value ? core::json::dumps_canonical(*value) : std::string("none");
       }, R"({"n":18446744073709551616,"w":1.5})"},
      {"description", [] {
         // Unlike the canonical form, the description keeps a space after colons and commas.
         // main_qty stays before big, so the keys follow the record's order and are not sorted.
         const std::optional<Json> value = core::stored_json::read(QStringLiteral(R"({"main_qty": 1.5, "big": 18446744073709551616})"));
         return value ? text(crm::write_history_description(*value)) : std::string("none");
       }, R"({"main_qty": 1.5, "big": 18446744073709551616})"},
  };
}

}  // namespace

TEST(ShopLocale, ConversionsGiveTheSameTextsAsUnderC) {
  std::vector<std::string> under_c;
  {
    const ScopedLocale c("C");
    ASSERT_TRUE(c.taken());
    for (const Conversion& conversion : conversions()) under_c.push_back(conversion.run());
  }
  const ScopedLocale shop(kShopLocale);
  // Without this check a machine lacking the locale would run the second pass under another one
  // and pass without testing anything.
  ASSERT_TRUE(shop.taken()) << kShopLocale << " is not generated on this machine (scripts/setup makes it)";
  const std::vector<Conversion> table = conversions();
  ASSERT_EQ(table.size(), under_c.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].what);
    // Each pass is held against the fixed text and not merely against the other: a conversion that
    // is wrong in the same way under both locales still fails, and the failing line tells which
    // locale it was.
    EXPECT_EQ(under_c[i], table[i].expected);
    EXPECT_EQ(table[i].run(), table[i].expected);
  }
}

namespace {

namespace bs = core::backup_service;

class ShopLocaleBackup : public testsupport::DatabaseTest {
 protected:
  // The fixture's members are constructed before SetUp runs, so home and clock are already in
  // place when the data directory is created.
  void SetUp() override {
    DatabaseTest::SetUp();
    QDir().mkpath(core::APP_DATA_DIR());
  }
  // Takes a query with one %s, bound to pid, and returns the first column. With no row the result
  // is an empty string, so a record lost in the restore fails the comparison with its expected
  // text.
  QString text_of(const QString& sql, const QString& pid) {
    const auto row = db().fetch_one(sql, {pid});
    return row ? row->first().toString() : QString();
  }

  ScopedHome home;
  testsupport::FixedClock clock{QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0), QTimeZone::utc())};
};

}  // namespace

// A ledger line whose description the writer made from a record holding 1.5, 0.1 + 0.2 and an
// integer past 64 bits, and a JSON setting of the same numbers, go through a backup and a restore
// in the shop's locale byte for byte.
TEST_F(ShopLocaleBackup, NumbersOfARecordSurviveDescriptionBackupAndRestore) {
  const ScopedLocale shop(kShopLocale);
  ASSERT_TRUE(shop.taken()) << kShopLocale << " is not generated on this machine (scripts/setup makes it)";
  const QString pid = profiletest::seed_profile(db(), QStringLiteral("Yerel"));
  // Its tax profile item refers to its own tax profile and tax, as real ones do.
  db().execute_non_query(
      "UPDATE tax_profile_items SET tax_profile_id = (SELECT id FROM tax_profiles WHERE profile_id = %s), "
      "tax_id = (SELECT id FROM taxes WHERE profile_id = %s) WHERE profile_id = %s",
      {pid, pid, pid});
  const std::optional<Json> record =
      core::stored_json::read(QStringLiteral(R"({"main_desc": "Bilezik", "main_qty": 1.5, "big": 18446744073709551616})"));
  ASSERT_TRUE(record);
  Json object = *record;
  // In binary this sum is 0.30000000000000004 and needs all 17 digits to read back as the same
  // double; the shorter 0.3 is a different one. An ordered_json appends new keys, so sum comes
  // last.
  object["sum"] = 0.1 + 0.2;
  const QString description = crm::write_history_description(object);
  // Checked before anything is stored: if the text were already wrong here, the comparison after
  // the restore would point at the wrong step.
  ASSERT_EQ(description.toStdString(),
            R"({"main_desc": "Bilezik", "main_qty": 1.5, "big": 18446744073709551616, "sum": 0.30000000000000004})");
  db().execute_non_query(
      "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, description, "
      "currency) VALUES (UUID(), %s, 'Ayşe', '2025-02-01 10:00:00', 'Elden', %s, 'TRY')",
      {pid, description});
  db().execute_non_query(
      "INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) VALUES (%s, 'numbers', %s, 'json')",
      {pid, QStringLiteral(R"({"a": [1.5, "ş"], "b": 0.30000000000000004, "c": 18446744073709551616})")});

  const bs::BackupBundleResult bundle = bs::create_backup_bundle(db(), {pid});
  ASSERT_TRUE(bundle.ok) << bundle.message.toStdString();
  const bs::RestoreResult restored = bs::restore_backup_bundle(db(), bundle.file_path);
  ASSERT_TRUE(restored.ok) << restored.message.toStdString();
  const QString npid = restored.restored_profiles.first().profile_id;
  // The original rows are still in the database. Were the ids equal, the queries below could read
  // those and pass whatever the restore had done.
  ASSERT_NE(npid, pid);
  // The restore writes JSON texts back without white space, as under C.
  EXPECT_EQ(text_of("SELECT description FROM customer_history_events WHERE profile_id = %s", npid).toStdString(),
            R"({"main_desc":"Bilezik","main_qty":1.5,"big":18446744073709551616,"sum":0.30000000000000004})");
  EXPECT_EQ(text_of("SELECT setting_value FROM app_settings WHERE profile_id = %s AND setting_key = 'numbers'", npid)
                .toStdString(),
            R"({"a":[1.5,"ş"],"b":0.30000000000000004,"c":18446744073709551616})");
}
