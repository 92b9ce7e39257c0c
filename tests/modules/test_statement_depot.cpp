// Where a ledger line's stock effect is undone when the line names no usable depot.

#include "modules/crm/statement/reverse_depot.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "test_profile_db.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts with two empty depots, A and B, and asks which one a single product's stock
// effect goes to.
class ReverseDepotDb : public managertest::ProfileDb {
 protected:
  ReverseDepotDb() : ProfileDb(QStringLiteral("22222222-2222-4222-8222-222222222222"), QStringLiteral("Kuyumcu")) {}
  void SetUp() override {
    // Has to come first, since both managers are built from *dm.
    ProfileDb::SetUp();
    depots = std::make_unique<stock::DepotManager>(*dm);
    stock = std::make_unique<stock::StockManager>(*dm);
    // Only A and B: the central depot made on start is removed.
    ASSERT_TRUE(depots->delete_item(*depots->get_id_by_name(QStringLiteral("Merkez"))));
    // B is added before A, so an answer of "A" cannot be mere insertion order.
    depots->add_item(core::db::Depot{.name = QStringLiteral("B")});
    depots->add_item(core::db::Depot{.name = QStringLiteral("A")});
  }
  void TearDown() override {
    // The managers were built from *dm, so they are released before the base class tears down.
    stock.reset();
    depots.reset();
    ProfileDb::TearDown();
  }

  void put(const char* depot, double quantity) {
    stock->add_or_update_stock(QStringLiteral("Bilezik"), quantity, 100.0, QString::fromUtf8(depot));
  }
  // By default no depot is preferred and stock is not being taken out; the product is the one
  // put() stocks.
  QString resolve(const QVariant& qty, const QVariant& preferred = QVariant(), bool is_out = false) {
    return crm::_resolve_event_reverse_depot(*depots, *stock, QStringLiteral("Bilezik"), qty, preferred, is_out);
  }

  std::unique_ptr<stock::DepotManager> depots;
  std::unique_ptr<stock::StockManager> stock;
};

TEST_F(ReverseDepotDb, NeededQuantityPicksTheFirstDepotHoldingEnough) {
  EXPECT_EQ(resolve(3), "A") << "neither holds any: the first of the list";
  put("A", 2);
  put("B", 5);
  // A holds 2, short of the 3 needed, so the search moves on to B with 5.
  EXPECT_EQ(resolve(3), "B");
  EXPECT_EQ(resolve(QStringLiteral("3,0")), "B");
  EXPECT_EQ(resolve(5), "B");
  EXPECT_EQ(resolve(6), "A") << "none holds enough: the first holding any";
  // Zero, negative and unreadable quantities set no minimum, so A with 2 is chosen.
  EXPECT_EQ(resolve(0), "A");
  EXPECT_EQ(resolve(-4), "A");
  EXPECT_EQ(resolve(QStringLiteral("okunmaz")), "A");
}

TEST_F(ReverseDepotDb, TakingOutIgnoresTheQuantity) {
  put("B", 1);
  // B holds 1 against 100 asked and is still chosen, because holding any stock is enough here.
  EXPECT_EQ(resolve(100, QVariant(), true), "B");
  EXPECT_EQ(resolve(1, QVariant(), true), "B");
  put("A", 0.5);
  EXPECT_EQ(resolve(1, QVariant(), true), "A");
}

TEST_F(ReverseDepotDb, PreferredDepot) {
  put("A", 5);
  // B has no stock while A holds 5, so only the preference can give this answer.
  EXPECT_EQ(resolve(3, QStringLiteral("  B \t")), "B") << "an existing depot wins, trimmed, stock or not";
  EXPECT_EQ(resolve(3, QStringLiteral("Vitrin")), "A") << "an unknown name falls back to the list";
  EXPECT_EQ(resolve(3, QStringLiteral("   ")), "A");
  EXPECT_EQ(resolve(3, QVariant()), "A");
}

TEST_F(ReverseDepotDb, NoDepotAtAllGivesMerkez) {
  ASSERT_TRUE(depots->delete_item(*depots->get_id_by_name(QStringLiteral("A"))));
  ASSERT_TRUE(depots->delete_item(*depots->get_id_by_name(QStringLiteral("B"))));
  // The name comes back even though SetUp removed that depot.
  EXPECT_EQ(resolve(1), "Merkez");
  EXPECT_EQ(resolve(1, QStringLiteral("A"), true), "Merkez");
}

}  // namespace
