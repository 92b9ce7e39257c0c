#include "core/errors.h"
#include "core/records/sync_support.h"

#include "test_sync_writers_fixture.h"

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

TEST_F(SyncStockMerge, WhereTheRemoteRowLands) {
  struct Case {
    const char* what;
    const char* action;
    bool barcode;        // position and incoming row carry a barcode
    bool local_id_row;   // a local row (another position) already has the incoming id
    const char* quantity;  // the natural row's quantity afterwards
  };
  const Case cases[] = {
      {"new position without barcode adds", "ADD", false, false, "7.0000"},
      {"with a barcode it overwrites", "ADD", true, false, "2.0000"},
      {"an id row known here overwrites", "ADD", false, true, "2.0000"},
      {"update overwrites", "UPDATE", false, false, "2.0000"},
      {"update with an id row overwrites", "UPDATE", false, true, "2.0000"},
      {"delete overwrites", "DELETE", false, true, "2.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QVariant barcode = c.barcode ? QVariant(QStringLiteral("SYS-1")) : QVariant();
    db().execute_non_query("DELETE FROM stock_items");
    const QString natural = stock("Bilezik", 100, 5, barcode);
    const QString incoming_id = c.local_id_row ? stock("Yüzük", 50, 1) : core::new_uuid();
    event(c.action, incoming(incoming_id, "Bilezik", 100, 2, c.barcode ? json("SYS-1") : json(nullptr)));
    EXPECT_EQ(col(natural, "quantity"), c.quantity);
    EXPECT_EQ(col(natural, "quantity_gr"), c.quantity);
    EXPECT_EQ(col(incoming_id, "id"), "<none>");  // the incoming id is never stored, an id row goes
    EXPECT_EQ(count("stock_items"), 1);
  }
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
  // the holder, which takes the row, and the id row goes.
  const QString typeless = stock("Bilezik", 100, 5, QStringLiteral(""), QStringLiteral(""));
  const QString id_row = stock("Yüzük", 50, 1);
  json row = incoming(id_row, "Bilezik", 100, 2, "");
  row["stock_type"] = "";
  event("ADD", row);
  EXPECT_EQ(col(typeless, "quantity"), "2.0000");
  EXPECT_EQ(col(id_row, "id"), "<none>");
  EXPECT_EQ(count("stock_items"), 1);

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
  EXPECT_EQ(count("stock_items"), 3);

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

}  // namespace
