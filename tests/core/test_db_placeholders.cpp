/*
 * Pins down what happens to %s placeholders in SQL text on two separate paths. The first tests
 * work on text alone: one routine rewrites placeholders to question marks, and with a pooling
 * driver selected the text stays as it is. The fixture tests open a direct connection for each
 * test and put escaped values into the statement itself. Some of them compare the finished text,
 * others run it and compare what the server returns. In both groups a %s inside quotes or a
 * comment stays plain text.
 */
#include "core/database/db_adapters.h"
#include "core/database/db_connector.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "support/test_database.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <limits>

namespace {

using core::BaseDBAdapter;

struct TranslateCase {
  const char* sql;
  const char* expected;
};

class QmarkTranslation : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(QmarkTranslation, RewritesOnlyPlaceholdersOutsideQuotesAndComments) {
  const auto& c = GetParam();
  EXPECT_EQ(BaseDBAdapter::_translate_placeholders_to_qmark(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
}

// The less obvious cases: "--" without a following space is no comment, so the %s after "5 --1" is
// rewritten. In "%%s" the first percent is copied and the rest matches, giving "%?". An unclosed
// quote swallows everything to the end. Inside backticks a backslash escapes nothing, so the name
// closes and the later %s counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, QmarkTranslation,
    ::testing::Values(
        TranslateCase{"", ""},
        TranslateCase{"INSERT INTO t (a, b, c) VALUES (%s, %s, %s)", "INSERT INTO t (a, b, c) VALUES (?, ?, ?)"},
        TranslateCase{"SELECT '%s', %s", "SELECT '%s', ?"},
        TranslateCase{"SELECT \"%s\", %s", "SELECT \"%s\", ?"},
        TranslateCase{"SELECT `%s` FROM t WHERE a = %s", "SELECT `%s` FROM t WHERE a = ?"},
        TranslateCase{"SELECT 1 # %s\nWHERE %s", "SELECT 1 # %s\nWHERE ?"},
        TranslateCase{"SELECT 1 -- %s\n, %s", "SELECT 1 -- %s\n, ?"},
        TranslateCase{"SELECT 1 /* %s */ , %s", "SELECT 1 /* %s */ , ?"},
        TranslateCase{"SELECT 'it\\'s %s' , %s", "SELECT 'it\\'s %s' , ?"},
        TranslateCase{"SELECT 'a''b %s', %s", "SELECT 'a''b %s', ?"},
        TranslateCase{"SELECT 5 --1, %s", "SELECT 5 --1, ?"},
        TranslateCase{"SELECT %S, %d, %%s", "SELECT %S, %d, %?"},
        TranslateCase{"SELECT 'open %s, %s", "SELECT 'open %s, %s"},
        TranslateCase{"SELECT 'x\\", "SELECT 'x\\"},
        TranslateCase{"SELECT 1 --", "SELECT 1 --"},
        TranslateCase{"SELECT `a\\` , %s", "SELECT `a\\` , ?"}));

TEST(AdaptQuery, PoolingDriverPassesTextUnchanged) {
  BaseDBAdapter adapter({}, QStringLiteral("x"));
  adapter._select_driver({core::kPoolingClient});
  const QString sql = QStringLiteral("SELECT '%s' -- %s\n, %s");
  EXPECT_EQ(adapter._adapt_query(sql), sql);
}

// Binding needs a live connection: escaping follows the connection's character set.
class PlaceholderBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& server = testsupport::test_server();
    core::detail::ConnectOptions options;
    options.host = server.host;
    options.port = static_cast<unsigned int>(server.port);
    options.user = server.user;
    options.password = server.password;
    connection_ = std::make_unique<core::detail::DirectConnection>(options);
  }
  QString bind(const QString& sql, const core::Params& params) {
    return QString::fromUtf8(core::detail::bind_placeholders(connection_->native().handle(), sql, params));
  }
  // Uses a positional cursor, whose columns are keyed by index, so "0" is the first one. The
  // fetched row is dereferenced unchecked: pass only SQL that returns a row.
  QVariant select_one(const QString& sql, const core::Params& params) {
    auto cursor = connection_->cursor(false);
    cursor->execute(sql, params);
    return cursor->fetchone()->value(QStringLiteral("0"));
  }
  std::unique_ptr<core::detail::DirectConnection> connection_;
};

TEST_F(PlaceholderBinding, ValuesAreEscapedNotPasted) {
  EXPECT_EQ(bind(QStringLiteral("SELECT %s"), {QStringLiteral("O'Reilly\\")}), QStringLiteral("SELECT 'O\\'Reilly\\\\'"));
  // What goes in comes back byte for byte, whatever quoting it holds.
  for (const QString& text : {QStringLiteral("a'b"), QStringLiteral("x\\' OR 1=1 -- "), QStringLiteral("\"%s\""),
                              QStringLiteral("İşçi ğüş 💍"), QStringLiteral("line\nbreak\0zero")}) {
    // The last text contains a zero character, which QStringLiteral keeps, so a bind that stopped
    // there would return a shortened string.
    EXPECT_EQ(select_one(QStringLiteral("SELECT %s"), {text}).toString(), text);
  }
}

TEST_F(PlaceholderBinding, PlaceholdersInsideQuotesAndCommentsAreNotBound) {
  EXPECT_EQ(select_one(QStringLiteral("SELECT CONCAT('%s', %s) /* %s */"), {QStringLiteral("x")}).toString(),
            QStringLiteral("%sx"));
  EXPECT_EQ(select_one(QStringLiteral("SELECT %s -- %s\n"), {7}).toLongLong(), 7);
}

TEST_F(PlaceholderBinding, DoubledPercentGetsNoSpecialTreatment) {
  // Unlike printf-style formatting, a doubled percent is not collapsed: "%%" keeps both signs, and
  // "%%s" is one literal percent followed by a placeholder, hence "%1".
  EXPECT_EQ(bind(QStringLiteral("SELECT '5' LIKE '%%', %%s"), {1}), QStringLiteral("SELECT '5' LIKE '%%', %1"));
}

TEST_F(PlaceholderBinding, CountMismatchFailsBeforeAnythingIsSent) {
  EXPECT_THROW(bind(QStringLiteral("SELECT %s, %s"), {1}), core::DatabaseError);
  EXPECT_THROW(bind(QStringLiteral("SELECT %s"), {1, 2}), core::DatabaseError);
  EXPECT_THROW(bind(QStringLiteral("SELECT %s"), {}), core::DatabaseError);
  EXPECT_THROW(bind(QStringLiteral("SELECT 1"), {1}), core::DatabaseError);
  // A quoted %s is not counted, so an empty parameter list matches here.
  EXPECT_EQ(bind(QStringLiteral("SELECT '%s'"), {}), QStringLiteral("SELECT '%s'"));
}

TEST_F(PlaceholderBinding, ValueKindsBindAsTheServerExpects) {
  EXPECT_EQ(bind(QStringLiteral("%s,%s,%s,%s"), {QVariant(), true, qint64(-42), 0.1}), QStringLiteral("NULL,1,-42,0.1"));
  // The length is given because the first byte is zero; without it QByteArray would stop there and
  // be empty.
  EXPECT_EQ(bind(QStringLiteral("%s"), {QByteArray("\x00\xff", 2)}), QStringLiteral("X'00ff'"));
  EXPECT_EQ(bind(QStringLiteral("%s"), {QDate(2026, 1, 31)}), QStringLiteral("'2026-01-31'"));
  EXPECT_EQ(bind(QStringLiteral("%s"), {QDateTime(QDate(2026, 1, 31), QTime(14, 5, 9))}),
            QStringLiteral("'2026-01-31 14:05:09'"));
  EXPECT_EQ(bind(QStringLiteral("%s"), {QVariant::fromValue(core::Decimal::from_string(QStringLiteral("12.5000")))}),
            QStringLiteral("12.5000"));
  // NaN has no SQL literal, so it must fail instead of reaching the statement as a bare word.
  EXPECT_THROW(bind(QStringLiteral("%s"), {std::numeric_limits<double>::quiet_NaN()}), core::DatabaseError);
}

}  // namespace
