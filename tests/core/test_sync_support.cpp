#include "core/records/sync_support.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <QUuid>

#include <stdexcept>
#include <thread>

using namespace core::db;
using core::Decimal;

TEST(SyncActions, ExactlyTheFourTexts) {
  EXPECT_EQ(_SYNC_ACTIONS(), (QSet<QString>{"ADD", "UPDATE", "DELETE", "ROLLBACK"}));
  EXPECT_FALSE(_SYNC_ACTIONS().contains("add"));
  EXPECT_FALSE(_SYNC_ACTIONS().contains(" ADD"));
}

TEST(SyncReplayMode, ScopeNestingAndExceptions) {
  bool fresh_thread_flag = true;
  std::thread([&] { fresh_thread_flag = is_sync_replay_mode(); }).join();
  EXPECT_FALSE(fresh_thread_flag);

  EXPECT_FALSE(is_sync_replay_mode());
  {
    sync_replay_mode outer;
    EXPECT_TRUE(is_sync_replay_mode());
    {
      sync_replay_mode inner(false);
      EXPECT_FALSE(is_sync_replay_mode());
    }
    EXPECT_TRUE(is_sync_replay_mode());
  }
  EXPECT_FALSE(is_sync_replay_mode());

  try {
    sync_replay_mode scope;
    throw std::runtime_error("boom");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "boom");
  }
  EXPECT_FALSE(is_sync_replay_mode());
}

TEST(SyncReplayMode, OtherThreadsUnaffected) {
  sync_replay_mode scope;
  bool other = true;
  std::thread([&] { other = is_sync_replay_mode(); }).join();
  EXPECT_FALSE(other);
  EXPECT_TRUE(is_sync_replay_mode());

  // And a replaying worker does not turn capture off here.
  sync_replay_mode off(false);
  std::thread([&] {
    sync_replay_mode worker;
    other = is_sync_replay_mode();
  }).join();
  EXPECT_TRUE(other);
  EXPECT_FALSE(is_sync_replay_mode());
}

TEST(SafeIdentifier, Table) {
  struct Case {
    QString name;
    bool want;
  };
  const Case cases[] = {
      {QString(), false},
      {"", false},
      {"___", false},
      {"stock_items", true},
      {"_private", true},
      {"1st_table", true},
      {"ürün_adı", true},
      {"İşlem", true},
      {"表格", true},
      {"x½", true},           // a numeric fraction counts
      {"a b", false},
      {"a-b", false},
      {"a.b", false},
      {"a`b", false},
      {"a;b", false},
      {"a\u0301", false},     // combining mark
      {"a$", false},
      {"name\n", false},
      {QString(QChar(0xD800)), false},  // lone surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_is_safe_identifier(c.name), c.want) << c.name.toStdString();
  }
}

TEST(PlainIdentifier, Table) {
  EXPECT_TRUE(is_plain_identifier("amount"));
  EXPECT_TRUE(is_plain_identifier("_x1"));
  EXPECT_TRUE(is_plain_identifier("tutar_ş"));
  EXPECT_FALSE(is_plain_identifier("1amount"));
  EXPECT_FALSE(is_plain_identifier(""));
  EXPECT_FALSE(is_plain_identifier("a b"));
  EXPECT_FALSE(is_plain_identifier("a-b"));
}

namespace {
QVariant dec(const char* text) { return QVariant::fromValue(Decimal::from_string(text)); }
}  // namespace

TEST(SyncJSONEncoder, FallbackValues) {
  const QDate d(2024, 3, 5);
  EXPECT_EQ(SyncJSONEncoder::dumps(d), "\"2024-03-05\"");
  EXPECT_EQ(SyncJSONEncoder::dumps(QDateTime(d, QTime(14, 7, 9))), "\"2024-03-05T14:07:09\"");
  EXPECT_EQ(SyncJSONEncoder::dumps(QDateTime(d, QTime(14, 7, 9, 120))), "\"2024-03-05T14:07:09.120000\"");
  EXPECT_EQ(SyncJSONEncoder::dumps(QDateTime(d, QTime(14, 7, 9), Qt::UTC)), "\"2024-03-05T14:07:09+00:00\"");
  EXPECT_EQ(SyncJSONEncoder::dumps(QDateTime(d, QTime(14, 7, 9), Qt::OffsetFromUTC, -(3 * 3600 + 1800))),
            "\"2024-03-05T14:07:09-03:30\"");
  const QUuid u("{6f1c0a8e-3b2d-4c5e-9f7a-0123456789ab}");
  EXPECT_EQ(SyncJSONEncoder::dumps(u), "\"6f1c0a8e-3b2d-4c5e-9f7a-0123456789ab\"");
}

TEST(SyncJSONEncoder, DecimalsKeepScaleAsText) {
  struct Case {
    Decimal value;
    const char* want;
  };
  const Case cases[] = {
      {Decimal::from_string("12.5000"), "12.5000"},
      {Decimal::from_string("0.0000"), "0.0000"},
      {Decimal::from_string("-0.05"), "-0.05"},
      {Decimal::from_string("100"), "100"},
      {Decimal::from_parts(1, -7), "1E-7"},
      {Decimal::from_parts(1, -6), "0.000001"},
      {Decimal::from_parts(123, 2), "1.23E+4"},
      {Decimal::from_parts(0, 2), "0E+2"},
      {Decimal::from_parts(-45, -8), "-4.5E-7"},
      {Decimal::from_string("123456789012345678901234.5678"), "123456789012345678901234.5678"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decimal_to_scientific_string(c.value).toStdString(), c.want);
    EXPECT_EQ(SyncJSONEncoder::dumps(QVariant::fromValue(c.value)), std::string("\"") + c.want + "\"");
  }
}

TEST(SyncJSONEncoder, DocumentBytes) {
  QVariantMap inner{{"when", QDate(2024, 3, 5)}, {"ad", "Çeyrek"}};
  QVariantMap doc{{"a_list", QVariantList{1, 2.5, true, QVariant(), inner}},
                  {"b_amount", dec("12.5000")},
                  {"c_text", "ş"},
                  {"d_big", qint64(9007199254740993)}};
  EXPECT_EQ(SyncJSONEncoder::dumps(doc),
            "{\"a_list\": [1, 2.5, true, null, {\"ad\": \"Çeyrek\", \"when\": \"2024-03-05\"}], "
            "\"b_amount\": \"12.5000\", \"c_text\": \"ş\", \"d_big\": 9007199254740993}");
  EXPECT_EQ(SyncJSONEncoder::dumps(1.0), "1.0");
}

TEST(SyncJSONEncoder, UnsupportedValuesFailTheWholeDocument) {
  const QVariant bad[] = {QVariant(QByteArray("raw")), QVariant(QTime(10, 0))};
  for (const auto& v : bad) {
    QVariantMap doc{{"ok", 1}, {"nested", QVariantList{QVariantMap{{"x", v}}}}};
    try {
      SyncJSONEncoder::dumps(doc);
      ADD_FAILURE() << "no error for " << v.typeName();
    } catch (const core::json::EncodingError& e) {
      EXPECT_NE(std::string(e.what()).find(v.typeName()), std::string::npos) << e.what();
    }
  }
}
