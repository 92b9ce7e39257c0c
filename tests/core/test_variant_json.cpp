/*
 * Runs one table of QVariant values through the general, sync and record JSON writers and compares
 * the exact compact text, or the refusal, that each one gives. Every value goes through two
 * routes: the writer's own entry point, and `from_variant` with the matching `VariantForm`. Both
 * routes are held to the same expected column, so a change to one form that misses the other shows
 * up here. A default `from_variant` call has to behave as the General form.
 */
#include "core/decimal.h"
#include "core/json_writer.h"
#include "core/records/record.h"
#include "core/records/sync_support.h"
#include "core/records/variant_json.h"

#include <QDate>
#include <QDateTime>
#include <QSize>
#include <QTime>
#include <QUuid>
#include <QVariant>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using core::json::VariantForm;

// Has no quotes around it, so it can't be mistaken for a written JSON string, which would come out
// as "\"raises\"".
constexpr const char* kRaises = "raises";

// The compact text of one writing, or "raises" when it refuses the value.
std::string written(const std::function<nlohmann::ordered_json()>& write) {
  // The conversion and the dump both run inside the try, so a refusal at either stage counts. Any
  // other exception escapes and fails the test.
  try {
    return core::json::dumps_compact(write());
  } catch (const core::json::EncodingError&) {
    return kRaises;
  }
}

struct FormCase {
  const char* name;
  QVariant value;
  const char* general;
  const char* sync;
  const char* record;
};

}  // namespace

// The values the three writers of rows have always written differently; each keeps its text.
TEST(VariantJsonForms, WhereTheWritersDiffer) {
  const QDate day(2024, 3, 5);
  // The decimal is 1 with exponent 3: general and record spell it out as 1000, sync keeps 1E+3.
  // The 120 ms stamp gets six fraction digits in general and sync but three in record. For the UTC
  // stamp, general drops the zone, sync writes +00:00 and record writes Z.
  const std::vector<FormCase> cases{
      {"null text", QVariant(QMetaType::fromType<QString>()), "\"\"", "\"\"", "null"},
      {"null number", QVariant(QMetaType::fromType<int>()), "null", "null", "null"},
      {"held json", QVariant::fromValue(nlohmann::ordered_json{{"a", 1}}), kRaises, "{\"a\": 1}", "{\"a\": 1}"},
      {"decimal", QVariant::fromValue(core::Decimal::from_parts(1, 3)), "\"1000\"", "\"1E+3\"", "\"1000\""},
      {"decimal with scale", QVariant::fromValue(core::Decimal::from_string("12.50")), "\"12.50\"", "\"12.50\"",
       "\"12.50\""},
      {"hash", QVariant(QVariantHash{{QStringLiteral("k"), 1}}), "{\"k\": 1}", "{\"k\": 1}", "\"\""},
      {"bytes", QVariant(QByteArray("raw")), "\"raw\"", kRaises, "\"raw\""},
      {"char", QVariant::fromValue(char('A')), "65", "65", "\"A\""},
      {"unsigned char", QVariant::fromValue(static_cast<unsigned char>(200)), "200", "200", "\"È\""},
      {"unsigned", QVariant(7u), "7", "7", "7"},
      {"date", QVariant(day), "\"2024-03-05\"", "\"2024-03-05\"", "\"2024-03-05\""},
      {"stamp", QVariant(QDateTime(day, QTime(14, 7, 9, 120))), "\"2024-03-05T14:07:09.120000\"",
       "\"2024-03-05T14:07:09.120000\"", "\"2024-03-05T14:07:09.120\""},
      {"stamp with zone", QVariant(QDateTime(day, QTime(14, 7, 9), Qt::UTC)), "\"2024-03-05T14:07:09\"",
       "\"2024-03-05T14:07:09+00:00\"", "\"2024-03-05T14:07:09.000Z\""},
      {"id", QVariant(QUuid("{6f1c0a8e-3b2d-4c5e-9f7a-0123456789ab}")), kRaises,
       "\"6f1c0a8e-3b2d-4c5e-9f7a-0123456789ab\"", "\"{6f1c0a8e-3b2d-4c5e-9f7a-0123456789ab}\""},
      {"time of day", QVariant(QTime(10, 0)), kRaises, kRaises, "\"10:00:00.000\""},
      {"size", QVariant(QSize(1, 2)), kRaises, kRaises, "\"\""},
      {"nested null text", QVariant(QVariantList{QVariant(QMetaType::fromType<QString>())}), "[\"\"]", "[\"\"]",
       "[null]"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written([&] { return core::json::from_variant(c.value); }), c.general);
    EXPECT_EQ(written([&] { return core::db::SyncJSONEncoder::encode(c.value); }), c.sync);
    EXPECT_EQ(written([&] { return core::db::variant_to_json(c.value); }), c.record);
    EXPECT_EQ(written([&] { return core::json::from_variant(c.value, VariantForm::General); }), c.general);
    EXPECT_EQ(written([&] { return core::json::from_variant(c.value, VariantForm::Sync); }), c.sync);
    EXPECT_EQ(written([&] { return core::json::from_variant(c.value, VariantForm::Record); }), c.record);
  }
}
