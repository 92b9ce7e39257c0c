// The backup's rows written from the connector's cells against the text the adapter's rows give
// through the sync encoder and the canonical form, cell kind by cell kind: the bytes must agree
// whether a cell is copied as it came or read and encoded the general way. Dates and date-times
// are the server's own texts (a date-time with the ISO "T"), whatever the zone makes of them.

#include "core/backup/backup_service.h"
#include "core/backup/cell_text.h"
#include "core/database/cell_page.h"
#include "core/records/sync_support.h"
#include "scoped_env.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace bs = core::backup_service;

class BackupCellText : public testsupport::DatabaseTest {
 protected:
  // Each row of `select` written from its cells, compared with the text of the adapter's row.
  void expect_same_text(const QString& select, qsizetype row_count) {
    core::CellPage page;
    db().with_cursor([&](core::Cursor& cursor) { page = core::read_cells(cursor, select); });
    const core::Rows rows = db().fetch_all(select);
    ASSERT_EQ(page.rows(), row_count);
    ASSERT_EQ(rows.size(), row_count);
    const QStringList names = page.column_names();
    const bs::CellText text(page, names);
    core::detail::LocalStamps stamps;
    for (qsizetype r = 0; r < rows.size(); ++r) {
      bs::Json want = bs::Json::object();
      for (std::size_t c = 0; c < static_cast<std::size_t>(names.size()); ++c) {
        const QString& name = names.at(static_cast<qsizetype>(c));
        const QVariant value = rows.at(r).value(name);
        const core::detail::CellKind kind = core::detail::cell_kind(page.columns()[c].field);
        if (!value.isNull() && (kind == core::detail::CellKind::Date || kind == core::detail::CellKind::Stamp)) {
          std::string server_text(page.cell(r, c));
          if (kind == core::detail::CellKind::Stamp) server_text[10] = 'T';
          want.emplace(name.toStdString(), server_text);
        } else {
          want.emplace(name.toStdString(), core::db::SyncJSONEncoder::encode(value));
        }
      }
      std::string got;
      text.append(got, r, stamps);
      EXPECT_EQ(got, bs::canonical_json(want)) << "row " << r;
    }
  }
};

TEST_F(BackupCellText, EveryKindWritesTheAdaptersText) {
  db().execute(QStringLiteral(
      "CREATE TABLE t_cells (id INT PRIMARY KEY, n INT, z INT(5) ZEROFILL, big BIGINT, ubig BIGINT UNSIGNED, "
      "flag TINYINT(1), y YEAR, money DECIMAL(19, 4), whole DECIMAL(10, 0), tiny DECIMAL(12, 9), wide DECIMAL(65, 30), "
      "weight DOUBLE, light FLOAT, bits BIT(8), day DATE, stamp DATETIME, fine DATETIME(6), moment TIMESTAMP NULL, "
      "clock TIME, label VARCHAR(150), fixed CHAR(10), body TEXT, doc JSON, kind ENUM('a', 'b'))"));
  db().execute(QStringLiteral(
      "INSERT INTO t_cells VALUES "
      "(1, -7, 42, -9223372036854775807, 18446744073709551615, 1, 2026, '12.5000', '42', '0.000001000', "
      "'-12345678901234567890123456789012345.123456789012345678901234567890', 0.1, 1.5, b'101', '2026-02-28', "
      "'2026-03-01 23:59:59', '2026-03-01 08:00:00.123456', '2026-01-31 10:11:12', '838:59:59', 'Çeyrek Altın', "
      "'abc', 'İğne \\\"şık\\\" \\\\ ı\\n\\t', '{\"a\": [1, 2]}', 'b'),"
      "(2, 0, 0, 0, 5, 0, 1999, '-0.0001', '0', '0.000000100', '0.000000000000000000000000000001', -2.5e-300, 0, "
      "b'0', '1999-12-31', '2000-01-01 00:00:00', '2000-01-01 00:00:00.999900', NULL, '-00:00:01', '', '', '', "
      "'null', 'a'),"
      "(3, 123456789, 7, 999999999999999999, 0, -1, 2000, '-999999999999999.9999', '-10', '0.000000000', "
      "'0.000000000000000000000000000000', 1e300, -3.25, b'11111111', '1000-01-01', '9999-12-31 23:59:59', "
      "'1970-01-01 00:00:00.000001', '2038-01-19 03:14:07', '00:00:00', CONCAT(CHAR(0xEFBBBF USING utf8mb4), 'Kasa'), "
      "'x', CONCAT('a', CHAR(0 USING utf8mb4), 'b', CHAR(1 USING utf8mb4)), '\"metin\"', NULL),"
      "(4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
      "NULL, NULL, NULL, NULL, NULL, NULL)"));
  expect_same_text(QStringLiteral("SELECT *, money * 2 AS doubled, SUM(money) OVER () AS total, "
                                  "CONCAT('Satış ', id, ' 😀') AS shown, id = 1 AS first FROM t_cells ORDER BY id"),
                   4);
}

// Stamps of the days the clocks moved in Istanbul, the skipped hour and the repeated one among
// them, and of quiet days in summer and winter time.
TEST_F(BackupCellText, StampsInIstanbulWriteTheServersText) {
  const ScopedZone zone("Europe/Istanbul");
  QStringList parts;
  for (const char* day : {"2007-03-25", "2011-03-28", "2015-11-08", "2016-03-27", "2016-09-07", "2016-10-30",
                          "2010-07-15", "2012-01-10", "2026-06-15"})
    parts << QStringLiteral("SELECT CAST(TIMESTAMP('%1') - INTERVAL 1 DAY + INTERVAL seq * 10 MINUTE AS DATETIME) AS stamp, "
                            "DATE(TIMESTAMP('%1') + INTERVAL seq MINUTE) AS day FROM seq_0_to_431")
                 .arg(QLatin1String(day));
  expect_same_text(parts.join(QStringLiteral(" UNION ALL ")), 9 * 432);
}

// A name the result holds twice is written once, with its last column, as the adapter's row
// holds it; a name the page does not have is left out.
TEST_F(BackupCellText, RepeatedAndMissingNames) {
  core::CellPage page;
  db().with_cursor([&](core::Cursor& cursor) { page = core::read_cells(cursor, QStringLiteral("SELECT 1 AS x, 'a' AS y, 3 AS x")); });
  const bs::CellText text(page, {QStringLiteral("y"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("absent")});
  core::detail::LocalStamps stamps;
  std::string out;
  text.append(out, 0, stamps);
  EXPECT_EQ(out, R"({"x":3,"y":"a"})");
}

// Binary cells have no text form, as before.
TEST_F(BackupCellText, BinaryCellsAreRefused) {
  core::CellPage page;
  db().with_cursor([&](core::Cursor& cursor) { page = core::read_cells(cursor, QStringLiteral("SELECT X'00FF' AS raw")); });
  const bs::CellText text(page, page.column_names());
  core::detail::LocalStamps stamps;
  std::string out;
  EXPECT_THROW(text.append(out, 0, stamps), core::json::EncodingError);
}

// A statement without rows has nothing to give as cells; a failing one raises as execute does.
TEST_F(BackupCellText, StatementsWithoutAResultRaise) {
  db().with_cursor([&](core::Cursor& cursor) {
    EXPECT_THROW(core::read_cells(cursor, QStringLiteral("DO 1")), core::DatabaseError);
    EXPECT_THROW(core::read_cells(cursor, QStringLiteral("SELECT * FROM no_such_table")), core::DatabaseError);
    // The capture is gone with the failed read: the next statement builds rows again.
    cursor.execute(QStringLiteral("SELECT 7 AS n"));
    const auto row = cursor.fetchone();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("n")).toLongLong(), 7);
  });
}

}  // namespace
