#include "core/errors.h"
#include "core/records/stock_row_change.h"
#include "core/records/sync_support.h"

#include "test_sync_writers_fixture.h"

#include <algorithm>

using synctest::json;
using synctest::s;

namespace {

class SyncStockMerge : public synctest::SyncWritersTest {
 protected:
  // A local stock row; `barcode` and `stock_type` null when not given.
  QString stock(const QString& name, const QVariant& price, const QVariant& qty, const QVariant& barcode = QVariant(),
                const QVariant& stock_type = QStringLiteral("Product"), int is_deleted = 0,
                const QString& depot = QStringLiteral("D1")) {
    const QString id = core::new_uuid();
    db().execute_non_query(
        "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, quantity_gr, "
        "purchase_price_base, unique_barcode, is_deleted) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)",
        {id, p1, depot, stock_type, name, qty, qty, price, barcode, is_deleted});
    return id;
  }
  json incoming(const QString& id, const QString& name, const json& price, const json& qty,
                const json& barcode = nullptr) {
    return json{{"id", s(id)},          {"depot_id", "D1"},      {"stock_type", "Product"},
                {"item_type_name", s(name)}, {"quantity", qty},   {"quantity_gr", qty},
                {"purchase_price_base", price}, {"unique_barcode", barcode}, {"is_deleted", 0}};
  }
  void event(const QString& action, const json& row) {
    apply("stock_items", action, QString(), json{{"profile_id", s(p1)}, {"before", nullptr}, {"after", row}});
  }
  QString col(const QString& id, const char* column) { return cell("stock_items", id, column); }
  std::optional<core::Row> find(const json& row, bool match_type = true) {
    return db().transaction_scope([&](core::Cursor& c) { return worker->_find_stock_item_by_natural_key(row, c, match_type); });
  }
  static QString id_of(const std::optional<core::Row>& r) { return r ? r->value("id").toString() : QString(); }
};

// A pulled row of a position held here under another id: a barcoded one lands in the held row; a
// plain live one meets it, and the row of the smaller id keeps both counts (5 here and 2 pulled)
// while the other stays, marked merged into it, the merge queued for the cloud.
TEST_F(SyncStockMerge, WhereTheRemoteRowLands) {
  struct Case {
    const char* what;
    const char* action;
    bool barcode;        // position and incoming row carry a barcode
    bool local_id_row;   // a local row (another position) already has the incoming id
  };
  const Case cases[] = {
      {"a new position meets the held row", "ADD", false, false},
      {"with a barcode it overwrites", "ADD", true, false},
      {"an id row known here takes its version and meets", "ADD", false, true},
      {"an update meets", "UPDATE", false, false},
      {"an update of an id row known here meets", "UPDATE", false, true},
      {"a delete carrying a live row meets", "DELETE", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QVariant barcode = c.barcode ? QVariant(QStringLiteral("SYS-1")) : QVariant();
    db().execute_non_query("DELETE FROM stock_items");
    db().execute_non_query("DELETE FROM local_sync_queue");
    const QString natural = stock("Bilezik", 100, 5, barcode);
    const QString incoming_id = c.local_id_row ? stock("Yüzük", 50, 1) : core::new_uuid();
    event(c.action, incoming(incoming_id, "Bilezik", 100, 2, c.barcode ? json("SYS-1") : json(nullptr)));
    if (c.barcode) {
      EXPECT_EQ(col(natural, "quantity"), "2.0000");
      EXPECT_EQ(col(incoming_id, "id"), "<none>");
      EXPECT_EQ(count("stock_items"), 1);
      EXPECT_EQ(count("local_sync_queue"), 0);
      continue;
    }
    const QString keeper = std::min(natural, incoming_id), gone = std::max(natural, incoming_id);
    for (const char* column : {"quantity", "quantity_gr"}) {
      EXPECT_EQ(col(keeper, column), "7.0000");
      EXPECT_EQ(col(gone, column), "0.0000");
    }
    EXPECT_EQ(col(keeper, "is_deleted"), "0");
    EXPECT_EQ(col(gone, "unique_barcode"), core::db::merged_stock_barcode(gone, keeper));
    EXPECT_EQ(col(gone, "is_deleted"), "1");
    EXPECT_EQ(col(incoming_id, "item_type_name"), "Bilezik");
    EXPECT_EQ(count("stock_items"), 2);
    // The merge travels as a change of each row: the merged row's count out, the keeper's in.
    EXPECT_EQ(count("local_sync_queue"), 2);
  }
  db().execute_non_query("DELETE FROM local_sync_queue");
}

TEST_F(SyncStockMerge, OwnPositionOrNoKeyTakesThePlainUpsert) {
  const QString own = stock("Bilezik", 100, 5);
  event("ADD", incoming(own, "Bilezik", 100, 2));
  EXPECT_EQ(col(own, "quantity"), "2.0000");
  json keyless = incoming(core::new_uuid(), "Bilezik", 100, 4);
  keyless.erase("depot_id");
  event("ADD", keyless);
  EXPECT_EQ(count("stock_items"), 2);
}

TEST_F(SyncStockMerge, NaturalKeyLookup) {
  const QString hundred = stock("Bilezik", 100, 1);
  const QString zero = stock("Kolye", QVariant(), 1, QVariant(), QVariant());  // null price and stock type
  const auto key = [&](const char* name, const json& price, const json& type = "Product") {
    return json{{"profile_id", s(p1)}, {"depot_id", "D1"}, {"item_type_name", name}, {"purchase_price_base", price},
                {"stock_type", type}, {"unique_barcode", ""}};
  };
  EXPECT_EQ(id_of(find(key("Bilezik", 100.00005))), hundred);
  EXPECT_EQ(id_of(find(key("Bilezik", "100.00005"))), hundred);
  EXPECT_EQ(id_of(find(key("Bilezik", 100.0002))), QString());
  EXPECT_EQ(id_of(find(key("Kolye", "yüz"))), zero);  // unreadable price looks up as 0
  EXPECT_EQ(id_of(find(key("Kolye", nullptr, nullptr))), zero);  // null stock type is "Product"
  EXPECT_EQ(id_of(find(key("Kolye", 0, "Gold"))), QString());
  EXPECT_EQ(id_of(find(key("Kolye", 0, "Gold"), false)), zero);
  json no_profile = key("Bilezik", 100);
  no_profile["profile_id"] = " ";
  EXPECT_FALSE(find(no_profile));
}

TEST_F(SyncStockMerge, LiveRowsWinAndSoftDeletedOnesComeBack) {
  // Same position for the lookup: a null and an empty barcode both read as "".
  const QString deleted = stock("Bilezik", 100, 1, QStringLiteral(""), QStringLiteral("Product"), 1);
  const QString live = stock("Bilezik", 100, 1);
  db().execute_non_query("UPDATE stock_items SET updated_at = NOW() + INTERVAL 1 DAY WHERE id = %s", {deleted});
  const json key{{"profile_id", s(p1)}, {"depot_id", "D1"}, {"item_type_name", "Bilezik"}, {"purchase_price_base", 100}};
  EXPECT_EQ(id_of(find(key)), live);

  db().execute_non_query("DELETE FROM stock_items WHERE id = %s", {live});
  event("ADD", incoming(core::new_uuid(), "Bilezik", 100, 3, ""));
  EXPECT_EQ(col(deleted, "is_deleted"), "0");
  EXPECT_EQ(col(deleted, "quantity"), "4.0000");
  EXPECT_EQ(count("stock_items"), 1);
}

TEST_F(SyncStockMerge, DuplicateKeyRecovery) {
  // The incoming id names a local row of another position, and the incoming position is held by a
  // row the lookup misses: an empty stored stock type is no "Product" for the lookup, yet the same
  // position for the unique index. The upsert collides; the lookup without the stock type finds
  // the holder, and the two rows meet as any two of one position do.
  const QString typeless = stock("Bilezik", 100, 5, QStringLiteral(""), QStringLiteral(""));
  const QString id_row = stock("Yüzük", 50, 1);
  json row = incoming(id_row, "Bilezik", 100, 2, "");
  row["stock_type"] = "";
  event("ADD", row);
  const QString keeper = std::min(typeless, id_row), gone = std::max(typeless, id_row);
  EXPECT_EQ(col(keeper, "quantity"), "7.0000");
  EXPECT_EQ(col(gone, "quantity"), "0.0000");
  EXPECT_EQ(col(gone, "unique_barcode"), core::db::merged_stock_barcode(gone, keeper));
  EXPECT_EQ(count("stock_items"), 2);
  db().execute_non_query("DELETE FROM local_sync_queue");

  // A name stored with a leading blank is found by no lookup: the collision fails the event.
  const QString padded = stock(" Yüzük", 10, 1, QStringLiteral(""));
  const QString other = stock("Küpe", 10, 1);
  try {
    event("ADD", incoming(other, " Yüzük", 10, 2, ""));
    FAIL() << "the collision was swallowed";
  } catch (const core::DatabaseError& e) {
    EXPECT_TRUE(core::SyncWorker::_is_duplicate_key_error(e));
  }
  EXPECT_EQ(col(padded, "quantity"), "1.0000");
  EXPECT_EQ(col(other, "item_type_name"), "Küpe");
  EXPECT_EQ(count("stock_items"), 4);

  // Any other failure passes at once: an unknown profile breaks the foreign key.
  json foreign = incoming(core::new_uuid(), "Küpe", 1, 1);
  foreign["profile_id"] = s(core::new_uuid());
  EXPECT_THROW(event("ADD", foreign), core::DatabaseError);
}

TEST_F(SyncStockMerge, ARestoreNeverAdds) {
  const QString natural = stock("Bilezik", 100, 5);
  const QString gone = core::new_uuid();
  const json before = incoming(gone, "Bilezik", 100, 2);
  worker->rollback_local_transaction("stock_items", "UPDATE", gone,
                                     json{{"profile_id", s(p1)}, {"before", before}, {"after", nullptr}});
  EXPECT_EQ(col(natural, "quantity"), "2.0000");
  EXPECT_EQ(count("stock_items"), 1);
}

// Two rows merged into each other (by installations that chose their keepers by their own stamps)
// and a third merged into that cycle while a sale of it is still queued here: the sale's coins go
// to the cycle's smallest id, the row the cloud keeps of it, never round and round.
TEST_F(SyncStockMerge, AChangeQueuedOnARowMergedIntoACycleEndsAtItsSmallestId) {
  const QString low = QStringLiteral("10000000-0000-4000-8000-000000000001");
  const QString high = QStringLiteral("f0000000-0000-4000-8000-000000000002");
  const QString merged = QStringLiteral("80000000-0000-4000-8000-000000000003");
  const auto insert = [&](const QString& id, int qty, const QVariant& barcode, int is_deleted) {
    db().execute_non_query(
        "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, purchase_price_base, "
        "unique_barcode, is_deleted) VALUES (%s, %s, 'D1', 'Product', 'Bilezik', %s, 100, %s, %s)",
        {id, p1, qty, barcode, is_deleted});
  };
  insert(low, 0, core::db::merged_stock_barcode(low, high), 1);
  insert(high, 0, core::db::merged_stock_barcode(high, low), 1);
  insert(merged, 5, QStringLiteral(""), 0);
  db().transaction_scope([&](core::Cursor& cursor) {
    core::db::write_stock_row_change(db(), cursor, p1, merged, core::db::StockRowChange{core::Decimal(-2), 0, {}, {}},
                                     core::db::OrderedRow{});
  });
  json after = incoming(merged, "Bilezik", 100, "0.0000", s(core::db::merged_stock_barcode(merged, high)));
  after["profile_id"] = s(p1);
  after["is_deleted"] = 1;
  event("UPDATE", after);
  EXPECT_EQ(col(low, "quantity"), "-2.0000");
  EXPECT_EQ(col(high, "quantity"), "0.0000");
  EXPECT_EQ(col(merged, "quantity"), "0.0000");
  db().execute_non_query("DELETE FROM local_sync_queue");
}

}  // namespace
