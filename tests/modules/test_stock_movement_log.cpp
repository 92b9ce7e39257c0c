// The movement log of the stock pages read a page at a time from the database: which rows, in
// which order, and that the pages join up without a gap or a repeat.

#include "modules/stock/stock_movement_manager.h"
#include "test_profile_db.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using stock::StockMovementManager;

// Fixture for the log tests: one profile in a test database, with a StockMovementManager on it.
// Tests write rows with put() and read them back with read(), which compares by name alone.
class MovementLogDb : public managertest::ProfileDb {
 protected:
  MovementLogDb() : ProfileDb(QStringLiteral("22222222-2222-4222-8222-222222222222"), QStringLiteral("Dükkan")) {}
  void SetUp() override {
    ProfileDb::SetUp();
    log = std::make_unique<StockMovementManager>(*dm);
  }
  void TearDown() override {
    // The manager was built on the base fixture's dm, so it has to go before the base tears down.
    log.reset();
    ProfileDb::TearDown();
  }

  // A row as older or synced rows may stand; `id` fixes the order of rows of one date.
  void put(const QString& id, const QVariant& date, const QString& type, const QString& source, const QString& dest,
           const QString& profile = QString()) {
    // The id is stored as product_name too, so the names read() collects tell which rows came
    // back. An empty `profile` books the row under the fixture's own pid.
    db().execute_non_query(
        QStringLiteral("INSERT INTO stock_movements (id, profile_id, date, item_type, product_name, operation_type, "
                       "quantity, source, destination, description, user) VALUES (%s, %s, %s, %s, %s, 'Transfer', 1, "
                       "%s, %s, '', 'Ayşe')"),
        {id, profile.isEmpty() ? pid : profile, date, type, id, source, dest});
  }

  // Product names (the ids here) of every page read `limit` rows at a time.
  QStringList read(const StockMovementManager::LogFilter& filter, int limit) {
    QStringList names;
    std::optional<StockMovementManager::LogKey> after;
    // The bound turns a key that never moves on into a failure instead of a hang. The largest read
    // here is 30 rows, one at a time, far below 100 pages.
    for (int pages = 0; pages < 100; ++pages) {
      const StockMovementManager::LogPage page = log->get_log_page(filter, after, limit);
      EXPECT_LE(static_cast<int>(page.rows.size()), limit);
      for (const auto& row : page.rows) names << row.product_name;
      // The rows are collected before this check, so those of the last page count too.
      if (!page.next) return names;
      after = page.next;
    }
    ADD_FAILURE() << "the pages never end";
    return names;
  }

  std::unique_ptr<StockMovementManager> log;
};

TEST_F(MovementLogDb, FiltersAndOrdersNewestFirstUndatedLast) {
  // The rows go in out of date order, so insertion order can't pass for the log's own order.
  put("a", "2024-03-05 10:00:00", "Product", "Ana", "");
  put("u1", QVariant(), "Product", "Ana", "");
  put("b", "2024-03-06 09:00:00", "Product", "", "Ana");
  put("other type", "2024-03-05 18:00:00", "Scrap", "Ana", "");
  put("c", "2024-03-05 12:00:00", "Product", "Vitrin", "Kasa");
  put("u2", QVariant(), "Product", "Ana", "");
  put("a2", "2024-03-05 10:00:00", "Product", "Kasa", "Ana");  // same time as "a": by id
  put("lower case type", "2024-03-05 11:00:00", "product", "Ana", "");
  // The blank after "Ana" makes this another depot: the row shows up under "all" but not under
  // depot "Ana".
  put("blank depot", "2024-03-05 11:30:00", "Product", "Ana ", "");
  const QString other = QStringLiteral("33333333-3333-4333-8333-333333333333");
  managertest::add_profile(db(), other, QStringLiteral("Şube"));
  // This would be the newest row of all. The case for 7 March asks for its very day and expects
  // nothing, so a lost profile filter shows there as well.
  put("other profile", "2024-03-07 09:00:00", "Product", "Ana", "", other);
  struct Case {
    const char* label;
    std::optional<QString> depot;
    std::optional<QDate> day;
    QStringList expected;
  };
  const Case cases[] = {
      {"all", std::nullopt, std::nullopt, {"b", "c", "blank depot", "a2", "a", "u2", "u1"}},
      {"depot as source or destination, exactly", QStringLiteral("Ana"), std::nullopt, {"b", "a2", "a", "u2", "u1"}},
      {"depot as destination only", QStringLiteral("Kasa"), std::nullopt, {"c", "a2"}},
      {"day hides undated", std::nullopt, QDate(2024, 3, 5), {"c", "blank depot", "a2", "a"}},
      {"day and depot", QStringLiteral("Ana"), QDate(2024, 3, 6), {"b"}},
      {"day without entries", std::nullopt, QDate(2024, 3, 7), {}},
  };
  for (const Case& c : cases) {
    // A limit of 1 puts a page break between all neighbours, including a2 and a (same time) and u2
    // and u1 (no date), where only the id can tell the next page where to start.
    for (int limit : {1, 2, 3, 500}) {
      EXPECT_EQ(read({QStringLiteral("Product"), c.depot, c.day}, limit), c.expected) << c.label << ", pages of " << limit;
    }
  }
  EXPECT_EQ(read({QStringLiteral("Ziynet"), std::nullopt, std::nullopt}, 500), QStringList{});
}

TEST_F(MovementLogDb, PagesJoinUpOverManyRowsOfOneDate) {
  QStringList expected;
  for (int i = 0; i < 30; ++i) {
    const QString id = QStringLiteral("m%1").arg(i, 2, 10, QChar('0'));
    // Ten rows have no date, ten fall on 1 January and ten on 2 January: i = 3 is undated, i = 4
    // gives 01-01, i = 5 gives 01-02. Page breaks therefore land inside runs of equal dates.
    put(id, i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("2024-01-0%1 08:00:00").arg(1 + i % 2)), "Scrap", "Ana", "");
  }
  const QStringList all = read({QStringLiteral("Scrap"), std::nullopt, std::nullopt}, 500);
  ASSERT_EQ(all.size(), 30);
  // A limit of 29 leaves a single row for the second page, and 30 fills the first page exactly.
  for (int limit : {1, 4, 7, 29, 30}) EXPECT_EQ(read({QStringLiteral("Scrap"), std::nullopt, std::nullopt}, limit), all);
}

}  // namespace
