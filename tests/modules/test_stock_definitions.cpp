/*
 * Checks stock definitions, the stock movement log and definition_in_use through their public
 * calls, and reads the tables back with plain SQL to see what was really stored. The fixture
 * supplies a profile database and one manager for the product stock type; tests add a second
 * manager, a read-only aggregate view or a caller's cursor where they need one. Writes given a
 * cursor must share the caller's transaction, so a throw in that scope has to leave no rows
 * behind. The last test needs no database and passes hand-built records.
 */
#include "core/records/data_manager.h"
#include "core/errors.h"
#include "modules/stock/category_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "test_profile_db.h"

#include <gtest/gtest.h>

#include <memory>

using core::db::ProductDefinition;
using stock::ProductDefinitionManager;

namespace {

// No CategoryManager is built here: its constructor adds default categories, and the tests below
// count the categories table from zero.
class StockDefinitionsDb : public managertest::ProfileDb {
 protected:
  StockDefinitionsDb()
      : ProfileDb(QStringLiteral("11111111-1111-4111-8111-111111111111"), QStringLiteral("Dükkan")) {}
  void SetUp() override {
    ProfileDb::SetUp();
    // The base SetUp has to come first, because the manager is built over *dm from the base
    // fixture.
    products = std::make_unique<ProductDefinitionManager>(*dm, core::StockType::PRODUCT);
  }
  void TearDown() override {
    // Undoes SetUp in reverse, so the manager does not outlive the data manager it was built over.
    products.reset();
    ProfileDb::TearDown();
  }

  // Fills only the name and category; tests that need another field, such as is_active or id, set
  // it on the returned copy.
  static ProductDefinition definition(const QString& name, const QString& category = QString()) {
    ProductDefinition d{.product_name = name};
    d.category = category;
    return d;
  }

  std::unique_ptr<ProductDefinitionManager> products;
};

TEST_F(StockDefinitionsDb, EachManagerSeesOnlyItsStockType) {
  ProductDefinitionManager scrap(*dm, QStringLiteral("Scrap"));
  ProductDefinition d = definition(QStringLiteral("Bilezik"));
  // Deliberately at odds with the manager used for the add: the manager's own stock type must win
  // over the one in the record.
  d.stock_type = QStringLiteral("Scrap");
  d.workmanship_currency = QString();
  products->add_item(d);
  const auto row = db().fetch_one(QStringLiteral("SELECT stock_type, workmanship_currency, category_id FROM "
                                                 "product_definitions WHERE id = %s"),
                                  {d.id});
  EXPECT_EQ(row->value(QStringLiteral("stock_type")).toString(), QStringLiteral("Product"));
  EXPECT_EQ(row->value(QStringLiteral("workmanship_currency")).toString(), QStringLiteral("TRY"));
  // With no category given the column stays NULL; the default name is supplied on reading, as the
  // end of this test shows.
  EXPECT_TRUE(row->value(QStringLiteral("category_id")).isNull());

  EXPECT_TRUE(products->find_by_id(d.id));
  EXPECT_FALSE(scrap.find_by_id(d.id));
  // The lower-case spelling would match the stored name, as the next line proves, so it is the
  // stock type alone that hides the row here.
  EXPECT_FALSE(scrap.find_by_attribute(QStringLiteral("product_name"), QStringLiteral("bilezik")));
  EXPECT_TRUE(products->find_by_attribute(QStringLiteral("product_name"), QStringLiteral("bilezik")));
  EXPECT_TRUE(scrap.get_all().empty());
  // An update through the wrong manager reports false instead of throwing, just as for an id that
  // manager cannot find.
  EXPECT_FALSE(scrap.update_item(d.id, {{QStringLiteral("product_name"), QStringLiteral("Yeni")}}));
  // A definition without a category reads back with the default category name.
  EXPECT_EQ(products->find_by_id(d.id)->category, QStringLiteral("Altın"));
}

TEST_F(StockDefinitionsDb, MissingCategoryJoinsTheCallersTransaction) {
  // Rolled back with the caller: neither the category nor its event stays.
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& cur) {
    // The padded name also checks trimming: the category must be stored without the surrounding
    // spaces.
    products->add_item(definition(QStringLiteral("Kolye"), QStringLiteral("  Gümüş  ")), &cur);
    throw core::RidodaError(QStringLiteral("iptal"));
  }),
               core::RidodaError);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("categories")), 0);
  // The queue is written in the same transaction, so a rolled-back change is never announced.
  EXPECT_EQ(managertest::count(db(), QStringLiteral("local_sync_queue")), 0);

  ProductDefinition d = definition(QStringLiteral("Kolye"), QStringLiteral("  Gümüş  "));
  db().transaction_scope([&](core::Cursor& cur) { products->add_item(d, &cur); });
  const core::Rows cats = db().fetch_all(QStringLiteral("SELECT id, name FROM categories"));
  ASSERT_EQ(cats.size(), 1);
  EXPECT_EQ(cats[0].value(QStringLiteral("name")).toString(), QStringLiteral("Gümüş"));
  const core::Rows events = db().fetch_all(QStringLiteral("SELECT table_name, action_type FROM local_sync_queue ORDER BY id"));
  ASSERT_EQ(events.size(), 2);
  // Order matters: the definition refers to the category, so the category's event has to be queued
  // before the definition's.
  EXPECT_EQ(events[0].value(QStringLiteral("table_name")).toString(), QStringLiteral("categories"));
  EXPECT_EQ(events[1].value(QStringLiteral("table_name")).toString(), QStringLiteral("product_definitions"));
  EXPECT_EQ(products->find_by_id(d.id)->category, QStringLiteral("Gümüş"));

  // The next definition finds the category instead of adding another.
  products->add_item(definition(QStringLiteral("Yüzük"), QStringLiteral("gümüş")));
  // "gümüş" and the stored "Gümüş" differ only in case, so the lookup must reuse the row and the
  // count stays at 1.
  EXPECT_EQ(managertest::count(db(), QStringLiteral("categories")), 1);

  // An update naming a new category creates it inside the update's own transaction.
  EXPECT_TRUE(products->update_item(d.id, {{QStringLiteral("category"), QStringLiteral("Pırlanta")},
                                           {QStringLiteral("category_id"), QVariant()}}));
  EXPECT_EQ(products->find_by_id(d.id)->category, QStringLiteral("Pırlanta"));
  // Gümüş is kept although this definition no longer uses it, which makes two categories with
  // Pırlanta.
  EXPECT_EQ(managertest::count(db(), QStringLiteral("categories")), 2);
}

TEST_F(StockDefinitionsDb, NamesSortByCodePointAndRowsReadWithDefaults) {
  // Two upper-case names, one lower-case name and one starting outside ASCII, added out of order,
  // tell code point order from alphabetical order.
  for (const char* name : {"ayar", "Bilezik", "Yarım", "Çeyrek"}) products->add_item(definition(QString::fromUtf8(name)));
  ProductDefinition inactive = definition(QStringLiteral("Eski"));
  inactive.is_active = false;
  products->add_item(inactive);
  // B is U+0042, Y U+0059, a U+0061 and Ç U+00C7, hence this order. "Eski" is absent because it is
  // inactive, while get_all below still counts it as the fifth.
  EXPECT_EQ(products->get_product_names(), (QStringList{QStringLiteral("Bilezik"), QStringLiteral("Yarım"),
                                                        QStringLiteral("ayar"), QStringLiteral("Çeyrek")}));
  EXPECT_EQ(products->get_all().size(), 5u);

  // Plain SQL puts values into the row that add_item might not write, so that the reading side is
  // tested alone.
  db().execute_non_query(QStringLiteral("UPDATE product_definitions SET purchase_milyem = NULL, sale_milyem = 0, "
                                        "is_active = NULL, workmanship_currency = '' WHERE id = %s"),
                         {inactive.id});
  const auto back = products->find_by_id(inactive.id);
  ASSERT_TRUE(back);
  // NULL and zero must stay apart: a NULL milyem reads as 1.0, a stored 0 remains 0.0. A NULL
  // is_active reads as inactive.
  EXPECT_EQ(back->purchase_milyem, 1.0);
  EXPECT_EQ(back->sale_milyem, 0.0);
  EXPECT_FALSE(back->is_active);
  EXPECT_EQ(back->workmanship_currency, QStringLiteral("TRY"));
  // 19 characters is the length of a date and time to the second, with no fraction.
  EXPECT_EQ(back->created_at.size(), 19);

  // A decimal comma is not parsed, so "12,5" gives the fallback 7.0 and not 12 or 12.5;
  // surrounding spaces are accepted.
  EXPECT_EQ(ProductDefinitionManager::to_float(QStringLiteral("12,5"), 7.0), 7.0);
  EXPECT_EQ(ProductDefinitionManager::to_float(QStringLiteral(" 12.5 ")), 12.5);
  EXPECT_EQ(ProductDefinitionManager::to_float(QString(), 1.0), 1.0);
  EXPECT_EQ(ProductDefinitionManager::to_float(QVariant(), 1.0), 1.0);
}

TEST_F(StockDefinitionsDb, MovementLogFollowsTheCallersTransaction) {
  stock::StockMovementManager log(*dm);
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& cur) {
    // With the cursor passed last, the log row belongs to the caller's transaction and must vanish
    // when the throw below rolls it back.
    log.add_log(QStringLiteral("Product"), QStringLiteral("Bilezik"), QStringLiteral("Satış"), 2, QStringLiteral("Merkez"),
                QStringLiteral("Müşteri"), QStringLiteral("POS"), QStringLiteral("Admin"), &cur);
    throw core::RidodaError(QStringLiteral("iptal"));
  }),
               core::RidodaError);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("stock_movements")), 0);

  // No user and no cursor are given here: the user falls back to Admin and the row is committed by
  // the call itself.
  log.add_log(QStringLiteral("Product"), QStringLiteral("Bilezik"), QStringLiteral("Alış"), 1.5, QStringLiteral("Tedarikçi"),
              QStringLiteral("Merkez"), QStringLiteral("açıklama"));
  const auto row = db().fetch_one(QStringLiteral("SELECT * FROM stock_movements"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value(QStringLiteral("user")).toString(), QStringLiteral("Admin"));
  EXPECT_EQ(row->value(QStringLiteral("operation_type")).toString(), QStringLiteral("Alış"));
  // Allows five seconds between the stored time and the test's clock, in either direction.
  EXPECT_LE(qAbs(row->value(QStringLiteral("date")).toDateTime().secsTo(QDateTime::currentDateTime())), 5);

  // A row that cannot be written fails its caller, with its own log line.
  managertest::LogCapture lines;
  EXPECT_THROW(log.add_log(QStringLiteral("Product"), QString(60, QLatin1Char('x')), QStringLiteral("Alış"), 1,
                           QString(200, QLatin1Char('y')), QStringLiteral("Merkez"), QString()),
               core::DatabaseError);
  EXPECT_EQ(lines.count_containing(QStringLiteral("Stok hareketi loglanamadı: ")), 1);
}

TEST_F(StockDefinitionsDb, BossViewRefusesDefinitionWrites) {
  core::db::AggregateDataManager boss(db(), {pid}, {});
  ProductDefinitionManager boss_products(boss, QStringLiteral("Product"));
  // The category "Yeni" does not exist yet, so the refusal must come before it is created; the
  // count below would show a stray row.
  EXPECT_THROW(boss_products.add_item(definition(QStringLiteral("X"), QStringLiteral("Yeni"))), core::ReadOnlyError);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("categories")), 0);
}

TEST_F(StockDefinitionsDb, ActiveTwinIsFoundPastAnInactiveOne) {
  // Ids chosen so that the name index reads the inactive twin first.
  ProductDefinition inactive = definition(QStringLiteral("Ajda"));
  inactive.id = QStringLiteral("00000000-0000-4000-8000-000000000001");
  inactive.is_active = false;
  ProductDefinition active = definition(QStringLiteral("Ajda"));
  active.id = QStringLiteral("ffffffff-0000-4000-8000-000000000001");
  products->add_item(inactive);
  products->add_item(active);
  ProductDefinitionManager scrap(*dm, QStringLiteral("Scrap"));

  // A plain attribute lookup stops at the first match, here the inactive twin. This confirms the
  // setup really puts the inactive row in the way of the search tested next.
  EXPECT_FALSE(products->find_by_attribute(QStringLiteral("product_name"), QStringLiteral("Ajda"))->is_active);
  struct Case {
    QString name, except_id;
    std::optional<QString> found;
  };
  // Leaving out the active twin finds nothing, since the inactive one does not count; leaving out
  // the inactive one changes nothing. "Ajd" shows that a prefix is no match.
  const std::vector<Case> cases{
      {QStringLiteral("Ajda"), QString(), active.id},
      {QStringLiteral("AJDA"), QString(), active.id},  // the server's comparison of names
      {QStringLiteral("Ajda"), active.id, std::nullopt},
      {QStringLiteral("Ajda"), inactive.id, active.id},
      {QStringLiteral("Ajd"), QString(), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = products->find_active_by_name(c.name, c.except_id);
    // Compares optionals, so a missing result and a wrong id both fail, and the name in the
    // message tells which case it was.
    EXPECT_EQ(got ? std::optional(got->id) : std::nullopt, c.found) << c.name.toStdString();
  }
  EXPECT_FALSE(scrap.find_active_by_name(QStringLiteral("Ajda")));
  ASSERT_TRUE(products->delete_item(active.id));
  // Once the active twin is deleted the inactive one remains, and it must not be returned in its
  // place.
  EXPECT_FALSE(products->find_active_by_name(QStringLiteral("Ajda")));
}

TEST(DefinitionInUse, ExactNamesInStockRowsOrSaleItems) {
  // The quantity is zero on purpose: a stock row keeps its definition in use even when nothing is
  // left in it.
  const auto stock_row = [](const QString& name) {
    return core::db::StockItem{.item_type = name, .quantity = 0.0, .depot_name = QStringLiteral("Merkez")};
  };
  // Only products_sold matters to the check; the other fields are filler.
  const auto sale = [](nlohmann::ordered_json items) {
    core::db::Sale s{.sale_date = QStringLiteral("01.01.2026"), .customer_full_name = QString(),
                     .products_sold = std::move(items), .total_amount = 0.0, .currency = QStringLiteral("TRY"),
                     .payment_method = QString()};
    return s;
  };
  const std::vector<core::db::StockItem> stock{stock_row(QStringLiteral("Bilezik")), stock_row(QStringLiteral("Künye "))};
  // The first sale mixes a number, a bare string, an object with a numeric type and one proper
  // item; only "Kolye" may count. The second holds an object where a list is expected, so "Zincir"
  // is ignored.
  const std::vector<core::db::Sale> sales{
      sale(nlohmann::ordered_json::array({1, "Yüzük", {{"type", 5}}, {{"type", "Kolye"}}})),
      sale(nlohmann::ordered_json::object({{"type", "Zincir"}})),
  };
  struct Case {
    const char* name;
    bool used;
  };
  // Matching is exact in case and spaces: "Künye " is in use, "Künye" is not. The name "5" must
  // not match the number 5.
  for (const Case& c : std::vector<Case>{{"Bilezik", true}, {"bilezik", false}, {"Künye", false}, {"Künye ", true},
                                         {"Kolye", true}, {"Yüzük", false}, {"Zincir", false}, {"5", false}}) {
    EXPECT_EQ(stock::definition_in_use(QString::fromUtf8(c.name), stock, sales), c.used) << c.name;
  }
}

}  // namespace

