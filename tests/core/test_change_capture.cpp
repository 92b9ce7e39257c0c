/*
 * Exercises the path by which a row change becomes a queued sync event: a snapshot of the row is
 * read, turned into ordered JSON and stored with its action, table, record id and transaction id.
 * The first tests need no database and cover derived ids, payload text and refused calls. The rest
 * use a fixture with two profiles and read the stored events back. Passing a cursor ties the event
 * to the caller's transaction, and a scoped replay guard switches queuing off while ordinary
 * writes go on.
 */
#include "core/records/change_capture.h"
#include "core/records/sync_support.h"
#include "core/decimal.h"
#include "support/test_database.h"
#include "test_manager_helpers.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace core::db;
using managertest::add_profile;
using managertest::events;

TEST(ChangeCaptureIds, SettingRecordIdWorkedExamples) {
  // The id is computed from the two inputs alone, so equal settings get equal ids wherever they
  // are computed. These literals fix the result: a change to the derivation would give existing
  // settings new ids.
  EXPECT_EQ(setting_record_id("abc", "language"), QStringLiteral("44dca963-fc06-9fff-a659-415da82a1239"));
  // Outer spaces and case are removed before the id is derived, so " ABC " with "Language " gives
  // the same id as "abc" with "language".
  EXPECT_EQ(setting_record_id(" ABC ", "Language "), QStringLiteral("44dca963-fc06-9fff-a659-415da82a1239"));
  EXPECT_EQ(setting_record_id("", ""), QStringLiteral("05a79f06-cf3f-67f7-26da-e68d18a2290f"));
  // A null QString and an empty one count as the same input and do not fail.
  EXPECT_EQ(setting_record_id(QString(), QString()), QStringLiteral("05a79f06-cf3f-67f7-26da-e68d18a2290f"));
  EXPECT_EQ(setting_record_id("u1", "perm:c1"), QStringLiteral("1b8cf32f-b333-3ca5-e33e-4757084d9f7d"));
  EXPECT_EQ(setting_record_id("U1", "perm:C1"), QStringLiteral("1b8cf32f-b333-3ca5-e33e-4757084d9f7d"));
  EXPECT_EQ(setting_record_id("u1", "scope:depot:d1"), QStringLiteral("71432ce9-ba78-d803-90dc-49751878904c"));
}

TEST(ChangeCaptureIds, FullLowerCasingOfTheSeed) {
  // "İ" lower-cases to "i" + U+0307 under the default mapping, not to a plain "i".
  EXPECT_NE(setting_record_id("p", QStringLiteral("İ")), setting_record_id("p", "i"));
  // Lower-casing turns one character into two here, so a mapping that works character by character
  // and cannot lengthen the text would give a different id.
  EXPECT_EQ(setting_record_id("p", QStringLiteral("İ")), setting_record_id("p", QStringLiteral("i\u0307")));
}

TEST(ChangeCapturePayload, RowsKeepColumnOrderAndValueForms) {
  // The second argument sets the column order: amount comes first in the row but name leads in the
  // result. The values cover the forms a column can take here, including a decimal widened from
  // 12.5 to four places and a null.
  const OrderedRow row = OrderedRow::from_row(
      core::Row{{"amount", QVariant::fromValue(core::Decimal::from_string("12.5").quantize(4))},
                {"day", QDate(2024, 5, 1)},
                {"at", QDateTime(QDate(2024, 5, 1), QTime(14, 30, 0))},
                {"name", QStringLiteral("Şube ğ")},
                {"n", qint64(3)},
                {"none", QVariant()},
                {"zero", QVariant::fromValue(core::Decimal::from_string("0.0000"))}},
      {"name", "amount", "day", "at", "n", "none", "zero"});
  EXPECT_EQ(row.keys(), (QStringList{"name", "amount", "day", "at", "n", "none", "zero"}));
  // An ordered object keeps keys as inserted, which lets the test compare the whole text and not
  // just its parsed content.
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  payload["profile_id"] = "p";
  payload["before"] = nullptr;
  payload["after"] = row_to_json(row);
  payload["meta"] = nlohmann::ordered_json::object();
  // Decimals travel as strings, so 12.5000 and 0.0000 keep their trailing zeros, while the integer
  // 3 stays a bare number. The expected text has a space after each comma and colon, unlike the
  // library's compact dump, and leaves Turkish letters unescaped.
  EXPECT_EQ(encode_sync_payload(payload),
            QStringLiteral("{\"profile_id\": \"p\", \"before\": null, \"after\": {\"name\": \"Şube ğ\", "
                           "\"amount\": \"12.5000\", \"day\": \"2024-05-01\", \"at\": \"2024-05-01T14:30:00\", "
                           "\"n\": 3, \"none\": null, \"zero\": \"0.0000\"}, \"meta\": {}}"));
}

TEST(ChangeCapturePayload, UnencodableValueFails) {
  // Raw bytes have no agreed form in the payload, so the conversion throws and does not drop the
  // column silently.
  const OrderedRow row{{"blob", QByteArray("xyz")}};
  EXPECT_ANY_THROW(row_to_json(row));
}

TEST(ChangeCaptureRefusals, NothingIsQueuedWithoutTouchingTheDatabase) {
  // Never connected: any statement would throw.
  core::BaseDBAdapter offline(QVariantMap(), QStringLiteral("unused"));
  // An action outside the accepted set is refused with an empty result, not an exception. The
  // blank string shows that trimming happens before the check.
  for (const char* action : {"MERGE", "", "  "}) {
    EXPECT_FALSE(enqueue_sync_event(offline, "stock_items", QString::fromLatin1(action), "r", std::nullopt)) << action;
  }
  EXPECT_FALSE(enqueue_sync_event(offline, "stock_items", QString(), "r", std::nullopt));
  // A table name cannot be a bound parameter in SQL, so it is checked by its characters. A hyphen,
  // a space, a backtick or an empty name is refused before any statement is built.
  for (const char* table : {"stock-items", "", "stock items", "a`b"}) {
    EXPECT_FALSE(queue_row_sync_event(offline, QString::fromLatin1(table), QStringLiteral("p"), "ADD", "r",
                                      std::nullopt, std::nullopt))
        << table;
  }
  {
    // The arguments below are otherwise acceptable, so the refusal comes from the guard alone. Its
    // block ends before the fetch checks that follow.
    sync_replay_mode replay;
    EXPECT_FALSE(enqueue_sync_event(offline, "stock_items", "ADD", "r", std::nullopt));
  }
  // With no usable id, or with a bad table name, a fetch answers empty without sending a
  // statement.
  EXPECT_TRUE(fetch_rows_by_ids(offline, "stock_items", QStringLiteral("p"), {}).empty());
  EXPECT_TRUE(fetch_rows_by_ids(offline, "stock_items", QStringLiteral("p"), {"", ""}).empty());
  EXPECT_TRUE(fetch_rows_by_ids(offline, "bad name", QStringLiteral("p"), {"a"}).empty());
  EXPECT_FALSE(fetch_row_snapshot_by_id(offline, "stock_items", ""));
  EXPECT_FALSE(fetch_row_snapshot_by_id(offline, "stock;items", "a"));
}

class ChangeCaptureDb : public testsupport::DatabaseTest {
 protected:
  // The base set-up has to run first because add_profile already needs the database. Depots in the
  // tests refer to these two profiles, and the second one serves to show that reads stay within a
  // profile.
  void SetUp() override {
    DatabaseTest::SetUp();
    add_profile(db(), p1, "Merkez");
    add_profile(db(), p2, "Şube");
  }
  void add_depot(const QString& id, const QString& profile, const QString& name) {
    db().execute_non_query("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, %s)", {id, profile, name});
  }
  const QString p1 = QStringLiteral("11111111-1111-4111-8111-111111111111");
  const QString p2 = QStringLiteral("22222222-2222-4222-8222-222222222222");
};

TEST_F(ChangeCaptureDb, ActionsAreNormalisedAndRowsStored) {
  // " update " is trimmed and upper-cased before it is stored. With no transaction id passed, one
  // is generated; 36 is the length of a UUID in text form, 32 digits and 4 hyphens.
  const auto tx = enqueue_sync_event(db(), "stock_items", " update ", "r1", std::nullopt);
  ASSERT_TRUE(tx);
  EXPECT_EQ(tx->size(), 36);
  // An id given by the caller is stored and returned as it stands, even when it is not a UUID. The
  // null record id becomes an empty string in the table, as checked below.
  EXPECT_EQ(enqueue_sync_event(db(), "stock_items", "Delete", QString(), std::nullopt, nullptr, "my-tx"),
            std::optional<QString>("my-tx"));
  const core::Rows rows = events(db());
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]["action_type"], "UPDATE");
  EXPECT_EQ(rows[0]["transaction_uuid"], *tx);
  EXPECT_EQ(rows[0]["record_id"], "r1");
  // An event queued without a payload is stored as an empty object, so a reader can parse the
  // column in either case.
  EXPECT_EQ(rows[0]["payload_json"], "{}");
  EXPECT_EQ(rows[0]["table_name"], "stock_items");
  EXPECT_EQ(rows[1]["action_type"], "DELETE");
  EXPECT_EQ(rows[1]["transaction_uuid"], "my-tx");
  EXPECT_EQ(rows[1]["record_id"], "");
  // The difference is taken without its sign, so the stored time may lie up to five seconds on
  // either side of now.
  const QDateTime at = rows[1]["created_at"].toDateTime();
  EXPECT_LE(qAbs(at.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(ChangeCaptureDb, AddedRowPayload) {
  ASSERT_TRUE(queue_row_sync_event(db(), "depots", p1, "ADD", "d1", std::nullopt,
                                   OrderedRow{{"id", "d1"}, {"name", "Kasa"}}));
  // Leaving out the profile and both images still queues an event: the keys stay in the payload
  // with null values, and the extra row ends up under meta.
  ASSERT_TRUE(queue_row_sync_event(db(), "depots", std::nullopt, "ADD", "d2", std::nullopt, std::nullopt, nullptr,
                                   QString(), OrderedRow{{"source", "X.y"}}));
  const core::Rows rows = events(db());
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]["payload_json"].toString(),
            QStringLiteral("{\"profile_id\": \"") + p1 +
                "\", \"before\": null, \"after\": {\"id\": \"d1\", \"name\": \"Kasa\"}, \"meta\": {}}");
  EXPECT_EQ(rows[1]["payload_json"].toString(),
            QStringLiteral("{\"profile_id\": null, \"before\": null, \"after\": null, \"meta\": {\"source\": \"X.y\"}}"));
}

// Write orders are this installation's numbering: the snapshot holds them, the images sent do not.
TEST_F(ChangeCaptureDb, WriteOrdersStayOutOfRowImages) {
  // The insert names no entry_order, yet the snapshot must show that column, whereas sell_order is
  // given the value 7 in the second insert.
  db().execute_non_query("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_type, "
                         "description) VALUES ('h1', %s, 'Ayşe', 'Nakit', 'Elden')",
                         {p1});
  db().execute_non_query("INSERT INTO barcode_history (id, profile_id, barcode, sell_order) VALUES ('b1', %s, 'P-1', 7)",
                         {p1});
  struct Case {
    const char* table;
    const char* id;
    const char* column;
  };
  for (const Case& c : {Case{"customer_history_events", "h1", "entry_order"}, Case{"barcode_history", "b1", "sell_order"}}) {
    const auto snap = fetch_row_snapshot_by_id(db(), c.table, c.id, p1);
    ASSERT_TRUE(snap) << c.table;
    // Confirms that the column really was in the snapshot; without this, its absence from the
    // payload would prove nothing about the filtering done when queuing.
    EXPECT_TRUE(snap->contains(c.column)) << c.table;
    ASSERT_TRUE(queue_row_sync_event(db(), c.table, p1, "UPDATE", c.id, snap, snap));
  }
  const core::Rows rows = events(db());
  ASSERT_EQ(rows.size(), 2);
  for (const core::Row& row : rows) {
    // The same snapshot is passed as before and after, so one search of the whole text covers both
    // images.
    const std::string payload = row["payload_json"].toString().toStdString();
    EXPECT_EQ(payload.find("entry_order"), std::string::npos) << payload;
    EXPECT_EQ(payload.find("sell_order"), std::string::npos) << payload;
    // Guards against passing for the wrong reason: the after image must still hold a row that
    // begins with its id.
    EXPECT_NE(payload.find("\"after\": {\"id\": \""), std::string::npos) << payload;
  }
}

TEST_F(ChangeCaptureDb, SnapshotsReadWholeRowsInColumnOrder) {
  add_depot("a", p1, "A");
  add_depot("b", p1, "B");
  add_depot("c", p2, "C");

  const auto snap = fetch_row_snapshot_by_id(db(), "depots", "a", p1);
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->keys(), (QStringList{"id", "profile_id", "name", "is_deleted", "created_at", "updated_at"}));
  // Row c exists but belongs to the second profile, so asking with the first finds nothing.
  EXPECT_FALSE(fetch_row_snapshot_by_id(db(), "depots", "c", p1));
  EXPECT_TRUE(fetch_row_snapshot_by_id(db(), "depots", "c"));  // no profile: any profile's row

  // The blank id is skipped, the repeated a gives one entry and c is left out as another profile's
  // row, so five inputs yield two rows.
  const auto rows = fetch_rows_by_ids(db(), "depots", p1, {"a", "", "a", "b", "c"});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.at("a").value("name"), "A");
  EXPECT_EQ(rows.at("b").keys().first(), "id");
  // Unlike the single-row snapshot, the bulk fetch does not treat a missing profile as any
  // profile; it returns nothing.
  EXPECT_TRUE(fetch_rows_by_ids(db(), "depots", std::nullopt, {"a", "b"}).empty());

  // Same answers on a transaction's cursor.
  db().transaction_scope([&](core::Cursor& cur) {
    EXPECT_TRUE(fetch_row_snapshot_by_id(db(), "depots", "b", p1, &cur));
    EXPECT_EQ(fetch_rows_by_ids(db(), "depots", p2, {"c"}, &cur).size(), 1u);
  });
}

TEST_F(ChangeCaptureDb, EventCommitsAndRollsBackWithItsWrite) {
  db().transaction_scope([&](core::Cursor& cur) {
    cur.execute("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, %s)", {"k", p1, "Kept"});
    // The snapshot is read on the cursor that made the insert, so it sees the row before the
    // commit. Handing the same cursor to the queue call puts the event in that transaction too.
    queue_row_sync_event(db(), "depots", p1, "ADD", "k", std::nullopt,
                         fetch_row_snapshot_by_id(db(), "depots", "k", p1, &cur), &cur);
  });
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& cur) {
    cur.execute("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, %s)", {"g", p1, "Gone"});
    queue_row_sync_event(db(), "depots", p1, "ADD", "g", std::nullopt,
                         fetch_row_snapshot_by_id(db(), "depots", "g", p1, &cur), &cur);
    // Thrown after both the row and its event were written, so the rollback has to undo the two
    // together. Only the event for k remains afterwards, and row g cannot be found.
    throw core::DatabaseError(std::string("injected"));
  }),
               core::DatabaseError);
  const core::Rows rows = events(db());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["record_id"], "k");
  EXPECT_FALSE(fetch_row_snapshot_by_id(db(), "depots", "g"));
}

TEST_F(ChangeCaptureDb, ReplayModeKeepsTheWriteButQueuesNothing) {
  db().transaction_scope([&](core::Cursor& cur) {
    // Replay mode lasts as long as this object. It is declared inside the callback, so it ends
    // when the callback returns, which the check after the transaction confirms.
    sync_replay_mode replay;
    cur.execute("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, %s)", {"r", p1, "Replayed"});
    EXPECT_FALSE(queue_row_sync_event(db(), "depots", p1, "ADD", "r", std::nullopt, std::nullopt, &cur));
    {
      // A nested guard can turn capture back on for its own block. When it ends, the outer setting
      // returns, so the next call is refused again; of the three calls, the one in this block is
      // stored.
      sync_replay_mode capture_again(false);
      EXPECT_TRUE(queue_row_sync_event(db(), "depots", p1, "UPDATE", "r", std::nullopt, std::nullopt, &cur));
    }
    EXPECT_FALSE(queue_row_sync_event(db(), "depots", p1, "UPDATE", "r", std::nullopt, std::nullopt, &cur));
  });
  EXPECT_FALSE(is_sync_replay_mode());
  EXPECT_TRUE(fetch_row_snapshot_by_id(db(), "depots", "r"));
  const core::Rows rows = events(db());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["action_type"], "UPDATE");
}
