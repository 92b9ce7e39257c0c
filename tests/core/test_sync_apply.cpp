/*
 * Hands change events to the sync worker as they would arrive from the cloud and checks what the
 * local tables hold afterwards. Most tests wrap a before-row and an after-row in an event payload
 * and pass it through the fixture's apply; a few call the worker's row methods directly, inside a
 * transaction whose cursor they share. The rules under test are which rows and columns may be
 * written, how a row is found for deletion, and which events must leave the database untouched.
 * One test replays events that a DataManager queued itself, so the sending and receiving sides are
 * checked against each other.
 */
#include "core/errors.h"
#include "core/logging.h"
#include "core/records/data_manager.h"

#include "test_db_log_capture.h"
#include "test_sync_writers_fixture.h"

#include <algorithm>
#include <optional>

using synctest::json;
using synctest::s;

namespace {

// Adds only the event envelope to the shared fixture, which supplies the worker, the two profiles
// p1 and p2 and the table helpers.
class SyncApply : public synctest::SyncWritersTest {
 protected:
  // The envelope names p1 in every case, also where a test applies the event for p2. A null
  // after-row tells the worker that the sender removed the row; the before-row is null unless
  // given.
  json payload(const json& after, const json& before = nullptr) {
    return json{{"profile_id", s(p1)}, {"before", before}, {"after", after}, {"meta", json::object()}};
  }
};

TEST_F(SyncApply, UnsafeTableNamesWriteNothing) {
  const QString id = core::new_uuid();
  const json row{{"id", s(id)}, {"full_name", "X"}};
  // The last name has only characters that an identifier may hold, so a check of characters alone
  // would let it through.
  for (const QString& name : {QString(), QStringLiteral("per-sons"), QStringLiteral("per sons"),
                              QStringLiteral("per`sons"), QStringLiteral("___")}) {
    // A statement with any of these names would fail on the server.
    EXPECT_NO_THROW(apply(name, "ADD", id, payload(row))) << s(name);
    EXPECT_NO_THROW(apply(name, "DELETE", id, payload(nullptr, row))) << s(name);
    // The row methods are called directly as well, since each of them has to refuse the name
    // itself and not rely on its caller.
    db().transaction_scope([&](core::Cursor& c) {
      EXPECT_NO_THROW(worker->_upsert_row(name, row, p1, c, id, "ADD"));
      EXPECT_NO_THROW(worker->_update_row_by_id(name, id, row, c));
      EXPECT_NO_THROW(worker->_delete_row(name, id, p1, c, row));
    });
  }
  EXPECT_EQ(count("persons"), 0);
}

TEST_F(SyncApply, UpsertsOnlyWhatTheLocalTableHas) {
  const QString id = core::new_uuid();
  // loyalty_level is no column of persons and bad-name is no usable column name: both are left out
  // and the rest of the row still lands.
  apply("persons", "ADD", id,
        payload(json{{"id", s(id)}, {"full_name", "Ayşe Yılmaz"}, {"phone_number", "555 1"},
                     {"loyalty_level", "gold"}, {"bad-name", 1}, {"profile_id", ""}}));
  // Fatal, as the next lines read through the result.
  ASSERT_TRUE(row("persons", id));
  EXPECT_EQ(row("persons", id)->value("full_name").toString(), QStringLiteral("Ayşe Yılmaz"));
  EXPECT_EQ(row("persons", id)->value("profile_id").toString(), p1);  // empty profile filled

  // " update " is an UPDATE; a column the remote row does not carry keeps its local value.
  apply("persons", " update ", id, payload(json{{"id", s(id)}, {"full_name", "Ayşe Kaya"}}));
  EXPECT_EQ(row("persons", id)->value("full_name").toString(), QStringLiteral("Ayşe Kaya"));
  EXPECT_EQ(row("persons", id)->value("phone_number").toString(), QStringLiteral("555 1"));

  // A row without id takes the record id; a profile the row carries stays.
  const QString other = core::new_uuid();
  // The action counts in small letters too. The row's own profile p2 wins over the p1 of the
  // envelope.
  apply("persons", "add", other, payload(json{{"full_name", "B"}, {"profile_id", s(p2)}}));
  EXPECT_EQ(row("persons", other)->value("profile_id").toString(), p2);

  // Nothing to write: no after-row, an empty one, no id at all, a payload that is no object,
  // ROLLBACK and unknown actions.
  apply("persons", "ADD", core::new_uuid(), payload(nullptr));
  apply("persons", "UPDATE", core::new_uuid(), payload(json::object()));
  // Neither the record id nor the row gives an id here, so there is no row to write to.
  apply("persons", "ADD", QString(), payload(json{{"full_name", "no id"}}));
  apply("persons", "ADD", core::new_uuid(), json::array({1, 2}));
  apply("persons", "ROLLBACK", core::new_uuid(), payload(json{{"full_name", "R"}}));
  apply("persons", "MERGE", core::new_uuid(), payload(json{{"full_name", "M"}}));
  // Just the rows Ayşe and B; none of the six events above added one.
  EXPECT_EQ(count("persons"), 2);
}

// Stamps are local wall-clock time: after a clock or zone went back, a newer change carries the
// smaller text. A change takes the stamp it carries as it stands; one that carries none, or null,
// leaves the row's.
TEST_F(SyncApply, AChangeTakesTheStampItCarriesWhateverItsText) {
  const QString id = person("Ayşe");
  // Sets a known stamp, from which the first case goes backwards.
  db().execute_non_query("UPDATE persons SET updated_at = '2030-10-27 12:00:00' WHERE id = %s", {id});
  // The same before-row serves every case, although the local row moves on after the first one.
  const json before{{"id", s(id)}, {"full_name", "Ayşe"}, {"phone_number", "555"}, {"updated_at", "2030-10-27 12:00:00"}};
  const struct {
    // Two different things: an empty optional leaves the key out of the after-row, while a JSON
    // null sends the key without a value.
    std::optional<json> stamp;  // none: the after row has no stamp
    const char* kept;
  } cases[] = {
      {"2030-10-27 11:05:00", "2030-10-27 11:05:00"},
      {"2030-10-27 16:00:00", "2030-10-27 16:00:00"},
      {"2030-10-27 10:30:00", "2030-10-27 10:30:00"},
      {nullptr, "2030-10-27 10:30:00"},
      {std::nullopt, "2030-10-27 10:30:00"},
  };
  // The phone number changes with each case, from 0532 1 to 0532 5, which proves that the change
  // was applied even when its stamp is older or missing.
  int n = 0;
  for (const auto& c : cases) {
    const std::string number = "0532 " + std::to_string(++n);
    json after{{"id", s(id)}, {"full_name", "Ayşe"}, {"phone_number", number}};
    if (c.stamp) after["updated_at"] = *c.stamp;
    apply("persons", "UPDATE", id, payload(after, before));
    EXPECT_EQ(s(cell("persons", id, "phone_number")), number);
    // The cases build on each other, so their order matters: 12:00 goes back to 11:05, on to
    // 16:00, back to 10:30, and the last two leave 10:30 in place.
    EXPECT_EQ(s(cell("persons", id, "updated_at")), c.kept) << n;
  }
}

// Covers the ways a DELETE can find its row: an after-row, the record id, the id in the
// before-row, or a composite key in the before-row.
TEST_F(SyncApply, DeletesSoftlyHardlyAndByKey) {
  const QString a = person("A"), b = person("B");
  // A DELETE with an after-row is an upsert of that row.
  apply("persons", "DELETE", a, payload(json{{"id", s(a)}, {"is_deleted", 1}, {"full_name", "A2"}}));
  EXPECT_EQ(cell("persons", a, "is_deleted"), "1");
  EXPECT_EQ(cell("persons", a, "full_name"), "A2");
  // Without one the sender removed the row: it goes here too, only in the event's profile; the id
  // may come from the before-row.
  apply("persons", "DELETE", b, payload(nullptr, json{{"id", s(b)}}), p2);
  // The event came for p2 and the row is not that profile's, so it stays and is not even marked
  // deleted.
  EXPECT_EQ(cell("persons", b, "is_deleted"), "0");
  // The same deletion in the right profile, with no record id: the before-row supplies it.
  apply("persons", "DELETE", QString(), payload(nullptr, json{{"id", s(b)}}));
  EXPECT_FALSE(row("persons", b));

  // categories has no is_deleted: the row goes.
  const QString cat = core::new_uuid();
  db().execute_non_query("INSERT INTO categories (id, profile_id, name) VALUES (%s, %s, 'Altın')", {cat, p1});
  // Both rows are null here; the record id alone is enough.
  apply("categories", "DELETE", cat, payload(nullptr));
  EXPECT_FALSE(row("categories", cat));

  // Tables without an id column: by the key in the before-row.
  const QString user = core::new_uuid();
  db().execute_non_query("INSERT INTO users (id, profile_id, username) VALUES (%s, %s, 'u')", {user, p1});
  // Two rows for the one user, so that a deletion by part of the key would take one too many.
  db().execute_non_query("INSERT INTO user_permissions VALUES (%s, 'sales'), (%s, 'stock')", {user, user});
  db().execute_non_query("INSERT INTO user_access_scopes VALUES (%s, 'depot', 'd1'), (%s, 'depot', 'd2')",
                         {user, user});
  // Both profiles get the same two note keys, so a deletion that ignored the profile would show in
  // p2's count.
  for (const QString& p : {p1, p2})
    db().execute_non_query("INSERT INTO agenda_notes VALUES (%s, '2026-01-05', 'not'), (%s, '2026-01-06', 'not')",
                           {p, p});
  // The spaces around a key value are trimmed before the row is looked up.
  apply("user_permissions", "DELETE", QString(), payload(nullptr, json{{"user_id", s(user)}, {"permission_code", " sales "}}));
  // An empty part makes the key incomplete, and nothing is deleted. Going by user_id alone would
  // remove the stock permission as well.
  apply("user_permissions", "DELETE", QString(), payload(nullptr, json{{"user_id", s(user)}, {"permission_code", ""}}));
  apply("user_access_scopes", "DELETE", QString(),
        payload(nullptr, json{{"user_id", s(user)}, {"scope_type", "depot"}, {"target_id", "d2"}}));
  apply("agenda_notes", "DELETE", QString(), payload(nullptr, json{{"profile_id", s(p1)}, {"note_key", " 2026-01-05 "}}));
  // No note key, so again no row may go.
  apply("agenda_notes", "DELETE", QString(), payload(nullptr, json{{"note_key", ""}}));
  // The two counts belong together: the first says which row survived, the second that it is the
  // only one.
  EXPECT_EQ(count("user_permissions WHERE permission_code = 'stock'"), 1);
  EXPECT_EQ(count("user_permissions"), 1);
  EXPECT_EQ(count("user_access_scopes WHERE target_id = 'd1'"), 1);
  EXPECT_EQ(count("user_access_scopes"), 1);
  EXPECT_EQ(count("agenda_notes WHERE profile_id = %s", {p1}), 1);
  EXPECT_EQ(count("agenda_notes WHERE profile_id = %s", {p2}), 2);

  // An agenda note arrives and changes by its composite key.
  apply("agenda_notes", "ADD", QString(), payload(json{{"note_key", "2026-02-01"}, {"note_value", "a"}}));
  // The row carries neither an id nor a profile, yet the update has to meet the note just added
  // under p1 and not make a second one.
  apply("agenda_notes", "UPDATE", QString(), payload(json{{"note_key", "2026-02-01"}, {"note_value", "b"}}));
  EXPECT_EQ(count("agenda_notes WHERE profile_id = %s AND note_key = '2026-02-01' AND note_value = 'b'", {p1}), 1);
}

// A round trip: the events a local save queues must rebuild the same notes on an empty table.
TEST_F(SyncApply, AgendaEventsReplayElsewhereWithTheirDeletes) {
  core::db::DataManager notes(db(), p1);
  notes.save_data("agenda_notes", {{"2026-03-01", "Kira"}, {"2026-03-02", "Vergi"}});
  // The second save leaves out 2026-03-02, and that absence is what turns into a DELETE event.
  notes.save_data("agenda_notes", {{"2026-03-01", "Kira"}});
  // Replay has to follow the order of queueing. With the deletion applied before its ADD, the note
  // would come back.
  const core::Rows events =
      db().fetch_all("SELECT table_name, action_type, record_id, payload_json FROM local_sync_queue ORDER BY id");
  ASSERT_TRUE(std::any_of(events.begin(), events.end(),
                          [](const core::Row& e) { return e.value("action_type").toString() == "DELETE"; }));
  // Another installation: the same events on a database without the notes.
  db().execute_non_query("DELETE FROM local_sync_queue");
  // Without the notes, whatever is counted at the end can only come from the replay.
  db().execute_non_query("DELETE FROM agenda_notes");
  for (const core::Row& e : events)
    apply(e.value("table_name").toString(), e.value("action_type").toString(), e.value("record_id").toString(),
          worker->_parse_payload(e.value("payload_json")));
  EXPECT_EQ(count("agenda_notes"), 1);
  EXPECT_EQ(count("agenda_notes WHERE profile_id = %s AND note_key = '2026-03-01'", {p1}), 1);
}

TEST_F(SyncApply, MissingAndBookkeepingTablesAreSkippedWithAWarning) {
  dbtest::LogCapture log("core.config");
  // Read before any event is applied, so that the device's own id can be compared afterwards.
  const QString mine = worker->_get_or_create_sync_state().value("device_id").toString();
  EXPECT_NO_THROW(apply("ghost_table", "ADD", "g1", payload(json{{"id", "g1"}, {"x", 1}})));
  // These tables hold this device's own state. Were the rows accepted, the device id could become
  // theirs and the pull cursor 99.
  for (const char* table : {"sync_state", "local_sync_queue", "conflict_logs", "deleted_profiles", "sync_profile_state"}) {
    EXPECT_NO_THROW(apply(table, "ADD", "1", payload(json{{"id", 1}, {"device_id", "theirs"}, {"message", "m"},
                                                           {"profile_id", s(p1)}, {"last_pulled_event_id", 99}})));
    EXPECT_NO_THROW(apply(table, "DELETE", "1", payload(nullptr, json{{"id", 1}})));
  }
  // The device id is unchanged and the cursor still stands at 0, after the ADD as well as the
  // DELETE.
  EXPECT_EQ(count("sync_state WHERE device_id = %s AND last_pulled_event_id = 0", {mine}), 1);
  EXPECT_EQ(count("sync_state"), 1);
  EXPECT_EQ(count("conflict_logs"), 0);
  EXPECT_EQ(count("deleted_profiles"), 0);
  EXPECT_EQ(count("sync_profile_state"), 0);
  // Skipping must leave a trace: one text for a table that does not exist, another for a table
  // that is ignored on purpose.
  const QStringList warnings = log.warnings();
  EXPECT_TRUE(warnings.contains("Sync upsert skipped: table metadata unavailable (ghost_table)")) << s(warnings.join('\n'));
  EXPECT_TRUE(warnings.contains("Sync event for bookkeeping table ignored: sync_state")) << s(warnings.join('\n'));
}

TEST_F(SyncApply, UpdateByIdAddsQuantitiesWithNullAsZero) {
  const QString id = core::new_uuid();
  // The quantity starts as NULL and the weight as 2.5, so each side of the sum is null once.
  db().execute_non_query("INSERT INTO stock_items (id, profile_id, depot_id, item_type_name, quantity, quantity_gr) "
                         "VALUES (%s, %s, 'd', 'Bilezik', NULL, 2.5)",
                         {id, p1});
  db().transaction_scope([&](core::Cursor& c) {
    // The last argument asks for adding instead of replacing: NULL plus 3 gives 3.0000, and 2.5
    // plus null stays 2.5000. The id inside the row is not written, as the row is still found
    // under its own id below.
    worker->_update_row_by_id("stock_items", id, json{{"id", "other"}, {"quantity", 3}, {"quantity_gr", nullptr}}, c, true);
  });
  EXPECT_EQ(cell("stock_items", id, "quantity"), "3.0000");
  EXPECT_EQ(cell("stock_items", id, "quantity_gr"), "2.5000");
  db().transaction_scope([&](core::Cursor& c) {
    // Without that argument the value replaces the old one: 3 becomes 1.5, not 4.5. A number given
    // as text is accepted.
    worker->_update_row_by_id("stock_items", id, json{{"quantity", "1.5"}, {"unique_barcode", "B1"}}, c);
    // An empty id must match no row; otherwise the quantity would read 9.
    worker->_update_row_by_id("stock_items", QString(), json{{"quantity", 9}}, c);
  });
  EXPECT_EQ(cell("stock_items", id, "quantity"), "1.5000");
  EXPECT_EQ(cell("stock_items", id, "unique_barcode"), "B1");
}

// An error is recognised by its code or by its text, whichever it has.
TEST_F(SyncApply, DuplicateKeyErrorsAreRecognised) {
  EXPECT_TRUE(core::SyncWorker::_is_duplicate_key_error(core::DatabaseError(QStringLiteral("x"), 1062)));
  EXPECT_TRUE(core::SyncWorker::_is_duplicate_key_error(core::DatabaseError(std::string("Duplicate entry 'a' for key 'PRIMARY'"))));
  // Not a DatabaseError at all: the number in the message is enough.
  EXPECT_TRUE(core::SyncWorker::_is_duplicate_key_error(std::runtime_error("error 1062")));
  // A database error with another code must not pass for a duplicate.
  EXPECT_FALSE(core::SyncWorker::_is_duplicate_key_error(core::DatabaseError(QStringLiteral("Lock wait"), 1205)));
  // And a real one from the server.
  const QString id = person("A");
  try {
    db().execute_non_query("INSERT INTO persons (id, profile_id) VALUES (%s, %s)", {id, p1});
    // FAIL returns from the test and throws nothing, so the catch below cannot swallow it.
    FAIL() << "no duplicate";
  } catch (const core::DatabaseError& e) {
    EXPECT_TRUE(core::SyncWorker::_is_duplicate_key_error(e));
  }
}

}  // namespace
