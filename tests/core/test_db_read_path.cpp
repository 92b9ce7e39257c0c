// The adapter's rows against what the connector itself hands over for the same SELECT: one column
// per kind the schema uses, each value compared by key, type and value (a decimal also by its text,
// so the scale counts), with the reference values built from the raw bytes the plain way.

#include "core/database/db_adapters.h"
#include "core/decimal.h"
#include "scoped_env.h"
#include "support/test_database.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <mysql.h>

#include <ctime>
#include <optional>
#include <vector>

namespace {

using core::Decimal;

struct RawColumn {
  QString name;
  enum_field_types type;
  unsigned int flags;
  unsigned int charsetnr;
};

struct RawResult {
  std::vector<RawColumn> columns;
  std::vector<std::vector<std::optional<QByteArray>>> rows;
};

RawResult raw_select(const QString& database, const QByteArray& sql) {
  const testsupport::TestServer& server = testsupport::test_server();
  MYSQL* mysql = mysql_init(nullptr);
  RawResult out;
  const QByteArray host = server.host.toUtf8(), user = server.user.toUtf8(), password = server.password.toUtf8(),
                   name = database.toUtf8();
  if (!mysql_real_connect(mysql, host.constData(), user.constData(), password.constData(), name.constData(),
                          static_cast<unsigned int>(server.port), nullptr, 0)) {
    ADD_FAILURE() << mysql_error(mysql);
    mysql_close(mysql);
    return out;
  }
  mysql_set_character_set(mysql, "utf8mb4");
  if (mysql_real_query(mysql, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
    ADD_FAILURE() << mysql_error(mysql);
    mysql_close(mysql);
    return out;
  }
  MYSQL_RES* result = mysql_store_result(mysql);
  const unsigned int count = mysql_num_fields(result);
  MYSQL_FIELD* fields = mysql_fetch_fields(result);
  for (unsigned int i = 0; i < count; ++i)
    out.columns.push_back({QString::fromUtf8(fields[i].name), fields[i].type, fields[i].flags, fields[i].charsetnr});
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    const unsigned long* lengths = mysql_fetch_lengths(result);
    std::vector<std::optional<QByteArray>> values;
    for (unsigned int i = 0; i < count; ++i) {
      if (row[i] == nullptr) values.emplace_back(std::nullopt);
      else values.emplace_back(QByteArray(row[i], static_cast<qsizetype>(lengths[i])));
    }
    out.rows.push_back(std::move(values));
  }
  mysql_free_result(result);
  mysql_close(mysql);
  return out;
}

// What a cell of that column should read as, built from its bytes with Qt's general parsers.
QVariant expected_value(const RawColumn& column, const std::optional<QByteArray>& raw) {
  if (!raw) return QVariant();
  switch (column.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
      if ((column.flags & UNSIGNED_FLAG) && raw->toULongLong() > static_cast<qulonglong>(LLONG_MAX))
        return QVariant(raw->toULongLong());
      return QVariant(raw->toLongLong());
    case MYSQL_TYPE_NEWDECIMAL: {
      // Beyond what a Decimal holds exactly the text itself comes back.
      const auto exact = Decimal::parse(QString::fromLatin1(*raw));
      return exact ? QVariant::fromValue(*exact) : QVariant(QString::fromLatin1(*raw));
    }
    case MYSQL_TYPE_DOUBLE:
      return QVariant(raw->toDouble());
    case MYSQL_TYPE_DATE:
      return QVariant(QDate::fromString(QString::fromLatin1(*raw), Qt::ISODate));
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: {
      const QString text = QString::fromLatin1(*raw);
      QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      if (!dt.isValid()) {
        // A wall time the clocks skipped reads in the offset of the day before.
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
        const int offset_before = QDateTime(date.addDays(-1), time).offsetFromUtc();
        dt = QDateTime::fromMSecsSinceEpoch(
            QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - offset_before * 1000LL);
      }
      if (text.size() > 20) dt = dt.addMSecs(qRound(text.mid(19).toDouble() * 1000.0));
      return QVariant(dt);
    }
    default:
      if (column.charsetnr == 63) return QVariant(*raw);
      return QVariant(QString::fromUtf8(*raw));
  }
}

// The adapter's rows for `select` compared cell by cell with the connector's own bytes.
void expect_rows_as_connector(core::BaseDBAdapter& db, const QString& database, const QString& select,
                              std::size_t row_count) {
  const RawResult raw = raw_select(database, select.toUtf8());
  const core::Rows rows = db.fetch_all(select);
  ASSERT_EQ(rows.size(), static_cast<qsizetype>(raw.rows.size()));
  ASSERT_EQ(raw.rows.size(), row_count);
  for (std::size_t r = 0; r < raw.rows.size(); ++r) {
    const core::Row& row = rows.at(static_cast<qsizetype>(r));
    ASSERT_EQ(row.size(), static_cast<qsizetype>(raw.columns.size()));
    for (std::size_t c = 0; c < raw.columns.size(); ++c) {
      const RawColumn& column = raw.columns[c];
      SCOPED_TRACE(column.name.toStdString() + " row " + std::to_string(r));
      ASSERT_TRUE(row.contains(column.name));
      const QVariant got = row.value(column.name);
      const QVariant want = expected_value(column, raw.rows[r][c]);
      EXPECT_EQ(got.metaType(), want.metaType());
      EXPECT_EQ(got.isNull(), want.isNull());
      EXPECT_EQ(got, want);
      if (want.metaType() == QMetaType::fromType<Decimal>()) {
        EXPECT_EQ(got.value<Decimal>().to_string(), want.value<Decimal>().to_string());
      }
      if (want.typeId() == QMetaType::QDateTime) {
        EXPECT_EQ(got.toDateTime().timeSpec(), Qt::LocalTime);
        EXPECT_EQ(got.toDateTime().toString(Qt::ISODateWithMs), want.toDateTime().toString(Qt::ISODateWithMs));
      }
    }
  }
}

class DbReadPathTest : public testsupport::DatabaseTest {};

TEST_F(DbReadPathTest, EveryColumnKindReadsAsTheConnectorsBytesSay) {
  db().execute(QStringLiteral(
      "CREATE TABLE t_kinds (id CHAR(36) PRIMARY KEY, n INT, big BIGINT, ubig BIGINT UNSIGNED, flag TINYINT(1), "
      "money DECIMAL(19, 4), rate DECIMAL(7, 4), whole DECIMAL(10, 0), wide DECIMAL(65, 30), weight DOUBLE, "
      "day DATE, stamp DATETIME, fine DATETIME(6), moment TIMESTAMP NULL, short_text VARCHAR(150), "
      "body TEXT, long_body LONGTEXT, doc JSON, raw BLOB)"));
  db().execute(QStringLiteral(
      "INSERT INTO t_kinds VALUES "
      "('a', -7, -9223372036854775807, 18446744073709551615, 1, '12.5000', '0.9160', '42', "
      "'-12345678901234567890123456789012345.123456789012345678901234567890', 0.1, '2026-02-28', "
      "'2026-03-01 23:59:59', '2026-03-01 08:00:00.123456', '2026-01-31 10:11:12', 'Çeyrek Altın', "
      "'İğne şıkışı ÖÜĞ ı', REPEAT('ş', 3000), '{\"a\": [1, 2]}', X'00FF10'),"
      "('b', 0, 0, 5, 0, '-0.0001', '-0.0000', '0', '0.000000000000000000000000000001', -2.5e-300, "
      "'1999-12-31', '2000-01-01 00:00:00', '2000-01-01 00:00:00.999900', NULL, '', '', '', 'null', ''),"
      "('c', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
      "NULL, NULL)"));
  const QString select = QStringLiteral("SELECT *, money * 2 AS doubled, SUM(money) OVER () AS total FROM t_kinds ORDER BY id");

  expect_rows_as_connector(db(), database_name(), select, 3);
  const core::Rows rows = db().fetch_all(select);
  // The fraction is kept to the millisecond, rounded.
  EXPECT_EQ(rows.at(0).value(QStringLiteral("fine")).toDateTime().time(), QTime(8, 0, 0, 123));
  EXPECT_EQ(rows.at(1).value(QStringLiteral("fine")).toDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0, 1)));
}

// Runs of equal cells, broken by NULLs and by other values, read as each cell's own bytes; a row's
// value changed by its caller leaves the row above and below as read.
TEST_F(DbReadPathTest, RepeatedCellsReadAsTheirOwnBytes) {
  db().execute(QStringLiteral("CREATE TABLE t_runs (id CHAR(2) PRIMARY KEY, s VARCHAR(20), m DECIMAL(7, 2), "
                              "d DATE, t DATETIME, b BLOB)"));
  db().execute(QStringLiteral(
      "INSERT INTO t_runs VALUES "
      "('a', 'Kasa', '1.50', '2026-01-01', '2026-01-01 10:00:00', X'01'),"
      "('b', 'Kasa', '1.50', '2026-01-01', '2026-01-01 10:00:00', X'01'),"
      "('c', NULL, NULL, NULL, NULL, NULL),"
      "('d', 'Kasa', '1.50', '2026-01-01', '2026-01-01 10:00:00', X'01'),"
      "('e', 'Kasa ', '1.5', '2026-01-02', '2026-01-01 10:00:01', X'0100'),"
      "('f', 'Kas', '-1.50', '2026-01-01', '2026-01-01 10:00:00', X'01'),"
      "('g', '', '0.00', '2026-01-01', '2026-01-01 10:00:00', '')"));
  const QString select = QStringLiteral("SELECT * FROM t_runs ORDER BY id");
  expect_rows_as_connector(db(), database_name(), select, 7);

  core::Rows rows = db().fetch_all(select);
  ASSERT_EQ(rows.size(), 7);
  rows[1][QStringLiteral("s")] = QStringLiteral("Banka");
  EXPECT_EQ(rows.at(0).value(QStringLiteral("s")).toString(), QStringLiteral("Kasa"));
  EXPECT_EQ(rows.at(1).value(QStringLiteral("s")).toString(), QStringLiteral("Banka"));
  EXPECT_EQ(rows.at(3).value(QStringLiteral("s")).toString(), QStringLiteral("Kasa"));
}

TEST_F(DbReadPathTest, PositionalCursorsAndRepeatedLabelsKeepTheirColumns) {
  db().with_cursor(
      [](core::Cursor& cursor) {
        cursor.execute(QStringLiteral("SELECT 1 AS a, 2 AS b, 3 AS c, 4, 5, 6, 7, 8, 9, 10, 11, 12"));
        const core::Rows rows = cursor.fetchall();
        ASSERT_EQ(rows.size(), 1);
        ASSERT_EQ(rows.at(0).size(), 12);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(rows.at(0).value(QString::number(i)).toLongLong(), i + 1);
      },
      false);
  const auto row = db().fetch_one(QStringLiteral("SELECT 1 AS x, 2 AS y, 3 AS x"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->size(), 2);
  EXPECT_EQ(row->value(QStringLiteral("x")).toLongLong(), 3);
  EXPECT_EQ(row->value(QStringLiteral("y")).toLongLong(), 2);
}

// Results long enough to be converted beside their receiving: every kind, NULLs among them, in
// the order the server sent them.
TEST_F(DbReadPathTest, LongResultsReadAsTheConnectorsBytesSayInOrder) {
  const QString select = QStringLiteral(
      "SELECT seq AS n, IF(seq % 7 = 0, NULL, CONCAT('Satış ', seq)) AS label, "
      "CAST(seq / 8 AS DECIMAL(19, 4)) AS amount, IF(seq % 5 = 0, NULL, DATE('2016-01-01') + INTERVAL seq % 900 DAY) AS day, "
      "CAST(TIMESTAMP('2010-01-01 00:00:00') + INTERVAL seq * 3181 SECOND AS DATETIME) AS stamp, "
      "IF(seq % 3 = 0, 'TRY', 'USD') AS currency, seq * 0.5e0 AS weight FROM seq_1_to_9000 ORDER BY seq");
  expect_rows_as_connector(db(), database_name(), select, 9000);
  const core::Rows rows = db().fetch_all(select);
  ASSERT_EQ(rows.size(), 9000);
  for (qsizetype i = 0; i < rows.size(); ++i) ASSERT_EQ(rows.at(i).value(QStringLiteral("n")).toLongLong(), i + 1);
}

// Several date-time columns of a long result, some NULL, some equal to the cell above, in an
// order that is not their keys' order: each keeps its own column's values.
TEST_F(DbReadPathTest, LongResultsKeepEachStampColumnsValues) {
  const ScopedZone zone("Europe/Istanbul");
  const QString select = QStringLiteral(
      "SELECT seq AS n, CAST(TIMESTAMP('2016-04-01 00:00:00') + INTERVAL seq * 97 SECOND AS DATETIME) AS zeta, "
      "IF(seq % 4 = 0, NULL, CAST(TIMESTAMP('2011-10-01') + INTERVAL (seq DIV 3) MINUTE AS DATETIME)) AS alpha, "
      "CONCAT('Satır ', seq) AS label, "
      "IF(seq % 9 = 0, NULL, CAST(TIMESTAMP('2007-05-01 12:00:00') + INTERVAL seq * 61 SECOND AS DATETIME)) AS mid "
      "FROM seq_1_to_12000 ORDER BY seq");
  expect_rows_as_connector(db(), database_name(), select, 12000);
}

// A stamp reads as the local date and time Qt makes of its text, on days the clocks went forward
// or back in Istanbul, on the day the zone stopped changing and on days far from any change, in
// summer and in winter time: the same instant, offset and daylight-saving status. A skipped time
// reads in the offset of the day before; a repeated one as its earlier instant.
TEST_F(DbReadPathTest, StampsInIstanbulReadAsTheirLocalTimeAcrossClockChanges) {
  const ScopedZone zone("Europe/Istanbul");
  const QStringList days = {QStringLiteral("1985-04-20"), QStringLiteral("2007-03-25"), QStringLiteral("2007-10-28"),
                            QStringLiteral("2011-03-28"), QStringLiteral("2014-03-31"), QStringLiteral("2015-11-08"),
                            QStringLiteral("2016-03-27"), QStringLiteral("2016-09-07"), QStringLiteral("2016-10-30"),
                            // Far from any change: summer time, winter time, and the zone's fixed offset.
                            QStringLiteral("1998-08-01"), QStringLiteral("2010-07-15"), QStringLiteral("2012-01-10"),
                            QStringLiteral("2026-06-15")};
  QStringList parts;
  for (const QString& day : days)
    parts << QStringLiteral("SELECT stamp, DATE_FORMAT(stamp, '%Y-%m-%d %H:%i:%s') AS text FROM (SELECT "
                            "CAST(TIMESTAMP('%1') - INTERVAL 1 DAY + INTERVAL seq * 5 MINUTE AS DATETIME) AS stamp "
                            "FROM seq_0_to_863) AS d")
                 .arg(day);
  const core::Rows rows = db().fetch_all(parts.join(QStringLiteral(" UNION ALL ")));
  ASSERT_EQ(rows.size(), days.size() * 864);
  int in_daylight = 0, skipped = 0, repeated = 0;
  for (const core::Row& row : rows) {
    const QString text = row.value(QStringLiteral("text")).toString();
    SCOPED_TRACE(text.toStdString());
    const QDateTime want(QDate::fromString(text.left(10), Qt::ISODate),
                         QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")));
    const QVariant cell = row.value(QStringLiteral("stamp"));
    ASSERT_FALSE(cell.isNull());
    const QDateTime got = cell.toDateTime();
    ASSERT_EQ(got.timeSpec(), Qt::LocalTime);
    if (!want.isValid()) {
      const QDateTime wall(want.date(), want.time(), Qt::UTC);
      const int old_offset = QDateTime(want.date().addDays(-1), want.time()).offsetFromUtc();
      EXPECT_EQ(got.toMSecsSinceEpoch(), wall.toMSecsSinceEpoch() - old_offset * 1000LL);
      ++skipped;
      continue;
    }
    EXPECT_EQ(got.date(), want.date());
    EXPECT_EQ(got.time(), want.time());
    // An hour that came twice names two instants; the earlier one is read.
    const auto same_local = [&](qint64 shift) {
      const QDateTime other = QDateTime::fromMSecsSinceEpoch(want.toMSecsSinceEpoch() + shift, Qt::LocalTime);
      return other.date() == want.date() && other.time() == want.time();
    };
    if (same_local(3600000) || same_local(-3600000)) {
      EXPECT_EQ(got.toMSecsSinceEpoch(), want.toMSecsSinceEpoch() - (same_local(-3600000) ? 3600000 : 0));
      ++repeated;
      continue;
    }
    EXPECT_EQ(got.toMSecsSinceEpoch(), want.toMSecsSinceEpoch());
    EXPECT_EQ(got.offsetFromUtc(), want.offsetFromUtc());
    EXPECT_EQ(got.isDaylightTime(), want.isDaylightTime());
    if (got.isDaylightTime()) ++in_daylight;
  }
  // The zone really changed its clocks over these days.
  EXPECT_GT(in_daylight, 0);
  EXPECT_GT(skipped, 0);
  EXPECT_GT(repeated, 0);
}

}  // namespace
