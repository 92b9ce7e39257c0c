#include "core/errors.h"
#include "core/records/change_capture.h"

#include "test_db_log_capture.h"
#include "test_sync_writers_fixture.h"

using synctest::json;
using synctest::s;

namespace {

class SyncRollback : public synctest::SyncWritersTest {
 protected:
  json person_row(const QString& id) {
    const auto r = db().fetch_one("SELECT id, profile_id, full_name, phone_number, address, notes, is_deleted "
                                  "FROM persons WHERE id = %s",
                                  {id});
    json out = json::object();
    for (const char* key : {"id", "profile_id", "full_name", "phone_number", "address", "notes", "is_deleted"}) {
      const QVariant v = r->value(key);
      out[key] = v.isNull() ? json(nullptr) : json(s(v.toString()));
    }
    out["is_deleted"] = r->value("is_deleted").toLongLong();
    return out;
  }
};

TEST_F(SyncRollback, UndoesAnAdd) {
  const QString soft = person("A"), other = person("B", p2), pid_from_payload = person("C", p2), plain = person("D");
  const QString cat = core::new_uuid();
  db().execute_non_query("INSERT INTO categories (id, profile_id, name) VALUES (%s, %s, 'Altın')", {cat, p1});

  worker->rollback_local_transaction("persons", " add ", soft, json{{"after", json{{"id", s(soft)}}}});
  // The profile of the argument wins: a row of another profile stays.
  worker->rollback_local_transaction("persons", "ADD", other, json{{"profile_id", s(p2)}}, "tx", p1);
  // Without an argument the payload's profile counts, then the worker's.
  worker->rollback_local_transaction("persons", "ADD", QString(),
                                     json{{"profile_id", s(p2)}, {"after", json{{"id", s(pid_from_payload)}}}});
  worker->rollback_local_transaction("persons", "ADD", plain, json::object());
  worker->rollback_local_transaction("categories", "ADD", cat, json{{"after", nullptr}});

  EXPECT_EQ(cell("persons", soft, "is_deleted"), "1");
  EXPECT_EQ(cell("persons", other, "is_deleted"), "0");
  EXPECT_EQ(cell("persons", pid_from_payload, "is_deleted"), "1");
  EXPECT_EQ(cell("persons", plain, "is_deleted"), "1");
  EXPECT_EQ(cell("categories", cat, "id"), "<none>");
}

TEST_F(SyncRollback, PutsTheBeforeRowBack) {
  const QString id = person("Eski Ad");
  db().execute_non_query("UPDATE persons SET address = 'Çarşı 1' WHERE id = %s", {id});
  const json before = person_row(id);
  db().execute_non_query("UPDATE persons SET full_name = 'Yeni', phone_number = NULL, address = 'X', notes = 'n' "
                         "WHERE id = %s",
                         {id});
  worker->rollback_local_transaction("persons", "UPDATE", id, json{{"before", before}, {"after", json{{"id", s(id)}}}});
  EXPECT_EQ(person_row(id), before);

  // A deleted row comes back from its before-row.
  db().execute_non_query("DELETE FROM persons WHERE id = %s", {id});
  worker->rollback_local_transaction("persons", "delete", id, json{{"before", before}});
  EXPECT_EQ(person_row(id), before);

  // Nothing to put back, or an action outside the four: nothing written, no error.
  db().execute_non_query("UPDATE persons SET full_name = 'Sonra' WHERE id = %s", {id});
  for (const char* action : {"UPDATE", "DELETE", "ROLLBACK", "MERGE", ""}) {
    worker->rollback_local_transaction("persons", action, id, json{{"before", json::object()}});
    worker->rollback_local_transaction("persons", action, id, json::object());
  }
  worker->rollback_local_transaction("persons", "MERGE", id, json{{"before", before}});
  worker->rollback_local_transaction("per-sons", "UPDATE", id, json{{"before", before}});
  EXPECT_EQ(cell("persons", id, "full_name"), "Sonra");
}

TEST_F(SyncRollback, UndoesOnlyTheColumnsItWroteWhileTheRowStillHoldsThem) {
  const QString id = person("Eski Ad");
  const json before = person_row(id);
  const auto change = [&] {
    db().execute_non_query("UPDATE persons SET full_name = 'Yeni', address = 'Çarşı 5' WHERE id = %s", {id});
    return person_row(id);
  };
  const json after = change();
  const json images{{"before", before}, {"after", after}};
  db().execute_non_query("UPDATE persons SET notes = 'başka' WHERE id = %s", {id});  // not the change's column

  auto outcome = worker->rollback_local_transaction("persons", "UPDATE", id, images);
  EXPECT_EQ(outcome.restored, (QStringList{"full_name", "address"}));
  EXPECT_FALSE(outcome.row_moved_on);
  EXPECT_EQ(cell("persons", id, "full_name"), "Eski Ad");
  EXPECT_TRUE(row("persons", id)->value("address").isNull());
  EXPECT_EQ(cell("persons", id, "notes"), "başka");

  // The cloud names the conflicting columns: the others stay as the change left them.
  change();
  outcome = worker->rollback_local_transaction("persons", "UPDATE", id, images, "tx", QString(), nullptr,
                                               QStringList{"full_name", "phone_number"});
  EXPECT_EQ(outcome.restored, QStringList{"full_name"});
  EXPECT_EQ(outcome.kept, QStringList{"address"});
  EXPECT_EQ(cell("persons", id, "full_name"), "Eski Ad");
  EXPECT_EQ(cell("persons", id, "address"), "Çarşı 5");

  // A newer version moved the row on: it is left as it is.
  change();
  db().execute_non_query("UPDATE persons SET full_name = 'Merkezden' WHERE id = %s", {id});
  outcome = worker->rollback_local_transaction("persons", "UPDATE", id, images);
  EXPECT_TRUE(outcome.row_moved_on);
  EXPECT_TRUE(outcome.restored.isEmpty());
  EXPECT_EQ(cell("persons", id, "full_name"), "Merkezden");
  EXPECT_EQ(cell("persons", id, "address"), "Çarşı 5");

  // A row gone since is not brought back from an UPDATE's image.
  db().execute_non_query("DELETE FROM persons WHERE id = %s", {id});
  EXPECT_TRUE(worker->rollback_local_transaction("persons", "UPDATE", id, images).row_moved_on);
  EXPECT_EQ(cell("persons", id, "id"), "<none>");
}

// An undo never leaves the second it ran in on the row. A change undone whole takes its before
// row's stamp back while the row is as the change left it; once another version has written the
// row (a pulled change of another column, stamped by a clock that went back), that stamp stays.
TEST_F(SyncRollback, AnUndoTakesBackTheBeforeStampOnlyOffTheChangesOwnRow) {
  const QString id = person("Eski Ad");
  const auto image = [&] { return core::db::row_to_json(*core::db::fetch_row_snapshot_by_id(db(), "persons", id)); };
  db().execute_non_query("UPDATE persons SET updated_at = '2030-10-27 12:00:00' WHERE id = %s", {id});
  const json before = image();
  const auto change = [&] {
    db().execute_non_query("UPDATE persons SET full_name = 'Yeni', updated_at = '2030-10-27 12:30:00' WHERE id = %s",
                           {id});
    return image();
  };
  const json images{{"before", before}, {"after", change()}};
  const struct {
    const char* meanwhile;  // written after the change, before its undo
    const char* stamp;
    const char* notes;
  } cases[] = {
      {nullptr, "2030-10-27 12:00:00", "eski"},
      {"UPDATE persons SET notes = 'merkez', updated_at = '2030-10-27 11:40:00' WHERE id = %s", "2030-10-27 11:40:00",
       "merkez"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamp);
    change();
    if (c.meanwhile) db().execute_non_query(c.meanwhile, {id});
    const auto outcome = worker->rollback_local_transaction("persons", "UPDATE", id, images);
    EXPECT_EQ(outcome.restored, QStringList{"full_name"});
    EXPECT_EQ(s(cell("persons", id, "full_name")), "Eski Ad");
    EXPECT_EQ(s(cell("persons", id, "notes")), c.notes);
    EXPECT_EQ(s(cell("persons", id, "updated_at")), c.stamp);
  }
}

TEST_F(SyncRollback, AFailingWriteIsLoggedOnceRaisedAndRolledBack) {
  // The merge updates the natural row, then removes the id row: the removal fails.
  const QString natural = core::new_uuid(), id_row = core::new_uuid();
  db().execute_non_query("INSERT INTO stock_items (id, profile_id, depot_id, item_type_name, quantity, purchase_price_base) "
                         "VALUES (%s, %s, 'D1', 'Bilezik', 5, 100), (%s, %s, 'D1', 'Yüzük', 1, 50)",
                         {natural, p1, id_row, p1});
  db().execute_non_query("CREATE TRIGGER keep_stock BEFORE DELETE ON stock_items FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'stok silinemez'");
  const json before{{"id", s(id_row)}, {"depot_id", "D1"}, {"item_type_name", "Bilezik"},
                    {"purchase_price_base", 100}, {"quantity", 2}};
  dbtest::LogCapture log("core.config");
  EXPECT_THROW(worker->rollback_local_transaction("stock_items", "UPDATE", id_row, json{{"before", before}}, "tx-9"),
               core::DatabaseError);
  ASSERT_EQ(log.errors().size(), 1);
  EXPECT_TRUE(log.errors().front().startsWith("Rollback failed (tx_uuid=tx-9, table=stock_items, record=" + id_row +
                                              "): "))
      << s(log.errors().front());
  EXPECT_TRUE(log.errors().front().contains("stok silinemez"));
  EXPECT_EQ(cell("stock_items", natural, "quantity"), "5.0000");

  // On the caller's cursor the caller's transaction takes the error.
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& c) {
    worker->rollback_local_transaction("stock_items", "UPDATE", id_row, json{{"before", before}}, "tx-9", p1, &c);
  }),
               core::DatabaseError);
  EXPECT_EQ(cell("stock_items", natural, "quantity"), "5.0000");
  db().execute_non_query("DROP TRIGGER keep_stock");
}

}  // namespace
