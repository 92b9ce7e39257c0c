// Postings of several tills that take from the same positions at once, on the real server: none is
// refused because they met, none is lost or written twice, each sale costs the rows it took.

#include <QTest>
#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "quick_entry_fixture.h"
#include "support/other_session.h"
#include "support/pos_till.h"
#include "support/test_database.h"
#include "test_sale_posting_fixture.h"

using saletest::cash_part;
using saletest::Json;
using saletest::PosDb;

namespace {

// The server refuses the next stock row updates as a deadlock or a lock wait would, as many times
// as the table `refusals` allows; the table is kept outside the transaction, so its budget
// survives the rollback of each try.
void refuse_stock_updates(core::BaseDBAdapter& db, int server_errno, const char* words) {
  db.execute_non_query(QStringLiteral("CREATE TRIGGER refuse_stock BEFORE UPDATE ON stock_items FOR EACH ROW BEGIN "
                                      "IF (SELECT left_count FROM refusals) > 0 THEN "
                                      "UPDATE refusals SET left_count = left_count - 1, used = used + 1; "
                                      "SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = %1, MESSAGE_TEXT = '%2'; "
                                      "END IF; END")
                           .arg(server_errno)
                           .arg(QString::fromLatin1(words)));
}

class ConcurrentPostings : public PosDb {
 protected:
  using Till = testsupport::PosTill;

  // A row of the position bought on its own day at its own price.
  QString put_row(const QString& product, double quantity, double price, const QString& bought) {
    stock_mgr->add_or_update_stock(product, quantity, price, QStringLiteral("Merkez"));
    const QString id = db().fetch_one(QStringLiteral("SELECT id FROM stock_items WHERE item_type_name = %s AND "
                                                     "ABS(purchase_price_base - %s) < 0.0001"),
                                      {product, price})
                           ->value(QStringLiteral("id"))
                           .toString();
    db().execute_non_query(QStringLiteral("UPDATE stock_items SET created_at = %s WHERE id = %s"), {bought, id});
    return id;
  }

  static Json line(const QString& type, double qty) {
    return Json{{"type", type.toStdString()}, {"quantity", qty},   {"unit_price", 1000},
                {"subtotal", 1000 * qty},     {"currency", "TRY"}, {"depot_name", "Merkez"}};
  }

  Json sale(const Json& lines) {
    double total = 0;
    for (const Json& l : lines) total += l["subtotal"].get<double>();
    return Json{{"cart", lines},
                {"person_name", "Ayşe Yılmaz"},
                {"stock_type", "Product"},
                {"is_sale", true},
                {"payment_breakdown", Json::array({cash_part(cash_id, total)})},
                {"products_sold_data", lines},
                {"display_currency", "TRY"}};
  }

  // Each sale's lines as "product cost" in cart order, the sales in no particular order.
  QStringList sale_costs() {
    QStringList out;
    for (const core::Row& row : db().fetch_all(QStringLiteral("SELECT products_json FROM sales"))) {
      const Json sold = core::json::parse(row.value(QStringLiteral("products_json")).toString().toStdString());
      QStringList parts;
      for (const Json& l : sold)
        parts << QString::fromStdString(l["type"].get<std::string>()) + QLatin1Char(' ') +
                     QString::number(l["cost_price_base"].get<double>());
      out << parts.join(QStringLiteral(", "));
    }
    out.sort();
    return out;
  }

  QStringList row_quantities() {
    return lines(QStringLiteral("SELECT item_type_name, purchase_price_base, quantity FROM stock_items "
                                "ORDER BY item_type_name, purchase_price_base"),
                 {QStringLiteral("item_type_name"), QStringLiteral("purchase_price_base"), QStringLiteral("quantity")});
  }
};

// Another till holds some rows of the positions; two sales queue behind it and go on together
// when it lets go. Taking the rows through a range of the first-in-first-out index, the first sale
// moved its rows' entries into the range the second waited on, or each held one position the other
// wanted next: the server refused one of them as a deadlock.
TEST_F(ConcurrentPostings, SalesQueuedOnTheSameRowsAreAllPostedAtTheCostOfTheirRows) {
  struct Case {
    const char* name;
    Json first_cart, second_cart;
    QStringList held;  // "product@price" rows the other till holds while both sales start
    QStringList costs, quantities;
  };
  const QString ring = QStringLiteral("Yüzük"), earring = QStringLiteral("Küpe");
  const Case cases[] = {
      {"one position in rows of three prices",
       Json::array({line(ring, 2)}),
       Json::array({line(ring, 2)}),
       {QStringLiteral("Yüzük@700")},
       {QStringLiteral("Yüzük 750"), QStringLiteral("Yüzük 850")},
       {QStringLiteral("Küpe|300|1"), QStringLiteral("Küpe|400|4"), QStringLiteral("Yüzük|700|0"),
        QStringLiteral("Yüzük|800|0"), QStringLiteral("Yüzük|900|5")}},
      {"two positions taken in opposite orders",
       Json::array({line(ring, 2), line(earring, 1)}),
       Json::array({line(earring, 2), line(ring, 1)}),
       {QStringLiteral("Yüzük@700"), QStringLiteral("Küpe@300")},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db().execute_non_query(QStringLiteral("DELETE FROM stock_items"));
    db().execute_non_query(QStringLiteral("DELETE FROM sales"));
    // The oldest row holds least, so the index lists it first.
    QMap<QString, QString> ids;
    ids.insert(QStringLiteral("Yüzük@700"), put_row(ring, 1, 700, QStringLiteral("2026-01-05 10:00:00")));
    ids.insert(QStringLiteral("Yüzük@800"), put_row(ring, 2, 800, QStringLiteral("2026-02-05 10:00:00")));
    ids.insert(QStringLiteral("Yüzük@900"), put_row(ring, 6, 900, QStringLiteral("2026-03-05 10:00:00")));
    ids.insert(QStringLiteral("Küpe@300"), put_row(earring, 1, 300, QStringLiteral("2026-01-07 10:00:00")));
    ids.insert(QStringLiteral("Küpe@400"), put_row(earring, 4, 400, QStringLiteral("2026-02-07 10:00:00")));
    const QMap<QString, qint64> before = counts();
    const qint64 deadlocks = testsupport::server_status_value("Innodb_deadlocks");

    Till first(*dm, cash_id), second(*dm, cash_id);
    QStringList refused;
    std::mutex refused_mutex;
    auto post = [&](Till& till, const Json& cart) {
      try {
        till.service->process_pos_transaction(sale(cart));
      } catch (const std::exception& e) {
        const std::lock_guard lock(refused_mutex);
        refused << QString::fromUtf8(e.what());
      }
    };
    {
      testsupport::OtherSession other(database_name());
      for (const QString& key : c.held)
        other.run(QStringLiteral("SELECT id FROM stock_items WHERE id = '%1' FOR UPDATE").arg(ids.value(key)));
      std::thread a([&] { post(first, c.first_cart); });
      const bool first_waits = testsupport::some_session_waits_for_a_lock(1);
      std::thread b([&] { post(second, c.second_cart); });
      const bool both_wait = testsupport::some_session_waits_for_a_lock(2);
      other.run(QStringLiteral("ROLLBACK"));
      a.join();
      b.join();
      ASSERT_TRUE(first_waits && both_wait);
    }

    EXPECT_EQ(refused.join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_EQ(testsupport::server_status_value("Innodb_deadlocks"), deadlocks);
    EXPECT_EQ(managertest::count(db(), QStringLiteral("sales")), 2);
    EXPECT_EQ(managertest::count(db(), QStringLiteral("customer_history_events")),
              before.value(QStringLiteral("customer_history_events")) + 2);
    EXPECT_EQ(managertest::count(db(), QStringLiteral("stock_movements")),
              before.value(QStringLiteral("stock_movements")) + c.first_cart.size() + c.second_cart.size());
    if (!c.costs.isEmpty()) {
      EXPECT_EQ(sale_costs().join(QStringLiteral("; ")).toStdString(),
                c.costs.join(QStringLiteral("; ")).toStdString());
      EXPECT_EQ(row_quantities().join(QStringLiteral("; ")).toStdString(),
                c.quantities.join(QStringLiteral("; ")).toStdString());
    } else {
      // Whichever went first, the rings' 1 @ 700 and 2 @ 800 and the earrings' 1 @ 300 went to it.
      const QStringList costs = sale_costs();
      const QStringList one_way{QStringLiteral("Küpe 400, Yüzük 800"), QStringLiteral("Yüzük 750, Küpe 300")};
      const QStringList other_way{QStringLiteral("Küpe 350, Yüzük 700"), QStringLiteral("Yüzük 800, Küpe 400")};
      EXPECT_TRUE(costs == one_way || costs == other_way) << costs.join(QStringLiteral("; ")).toStdString();
      EXPECT_EQ(stock_qty(ring), 6.0);
      EXPECT_EQ(stock_qty(earring), 2.0);
    }
  }
}

// The server answers a posting's write as a deadlock or a lock wait that ran out, a few times or
// for good: a few are taken again from the start and the sale is written once; for good, the
// tries are bounded, the cashier reads a database text, never a shortage, and nothing was written.
TEST_F(ConcurrentPostings, DeadlockOrLockWaitInsideAPostingIsRetriedAndWrittenOnce) {
  put_row(QStringLiteral("Yüzük"), 1, 700, QStringLiteral("2026-01-05 10:00:00"));
  put_row(QStringLiteral("Yüzük"), 4, 800, QStringLiteral("2026-02-05 10:00:00"));
  db().execute_non_query(QStringLiteral("CREATE TABLE refusals (left_count INT, used INT) ENGINE=MyISAM"));
  struct Case {
    int errno_;
    const char* words;
    int refusals;
  };
  const Case cases[] = {
      {1213, "Deadlock found when trying to get lock; try restarting transaction", 1},
      {1205, "Lock wait timeout exceeded; try restarting transaction", core::BaseDBAdapter::kPostingAttempts - 1},
      {1213, "Deadlock found when trying to get lock; try restarting transaction", 100},
      {1205, "Lock wait timeout exceeded; try restarting transaction", 100},
  };
  Till till(*dm, cash_id);
  const auto post_one_ring = [&] {
    till.service->process_pos_transaction(sale(Json::array({line(QStringLiteral("Yüzük"), 1)})));
  };
  // What one sale writes when nothing stands in its way.
  QMap<QString, qint64> one_sale = counts();
  post_one_ring();
  for (auto it = one_sale.begin(); it != one_sale.end(); ++it)
    it.value() = managertest::count(db(), it.key()) - it.value();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errno_);
    SCOPED_TRACE(c.refusals);
    db().execute_non_query(QStringLiteral("DELETE FROM refusals"));
    db().execute_non_query(QStringLiteral("INSERT INTO refusals VALUES (%1, 0)").arg(c.refusals));
    refuse_stock_updates(db(), c.errno_, c.words);
    const QMap<QString, qint64> before = counts();
    const double rings = stock_qty(QStringLiteral("Yüzük"));
    const qint64 sales_before = before.value(QStringLiteral("sales"));
    const bool recovers = c.refusals < core::BaseDBAdapter::kPostingAttempts;
    try {
      post_one_ring();
      EXPECT_TRUE(recovers) << "posted past a server that refused every try";
    } catch (const core::DatabaseError& error) {
      EXPECT_FALSE(recovers) << error.what();
      const QString text = error.qmessage();
      EXPECT_TRUE(text.startsWith(QStringLiteral("Veritabanı hatası: ") + QString::fromLatin1(c.words)))
          << error.what();
      EXPECT_TRUE(text.endsWith(QStringLiteral("İşlem yeniden denenebilir."))) << error.what();
      EXPECT_FALSE(text.contains(QStringLiteral("stok"), Qt::CaseInsensitive)) << error.what();
    }
    db().execute_non_query(QStringLiteral("DROP TRIGGER refuse_stock"));
    const qint64 used =
        db().fetch_one(QStringLiteral("SELECT used FROM refusals"))->value(QStringLiteral("used")).toLongLong();
    if (recovers) {
      EXPECT_EQ(used, c.refusals);
      EXPECT_EQ(managertest::count(db(), QStringLiteral("sales")), sales_before + 1);
      EXPECT_EQ(stock_qty(QStringLiteral("Yüzük")), rings - 1);
      const QMap<QString, qint64> after = counts();
      for (const QString& table : saletest::posting_tables())
        EXPECT_EQ(after.value(table) - before.value(table), one_sale.value(table)) << table.toStdString();
    } else {
      EXPECT_EQ(used, core::BaseDBAdapter::kPostingAttempts);
      EXPECT_EQ(counts(), before);
      EXPECT_EQ(stock_qty(QStringLiteral("Yüzük")), rings);
    }
  }
  // The sales took the oldest row first, each at its own price.
  EXPECT_EQ(sale_costs(),
            (QStringList{QStringLiteral("Yüzük 700"), QStringLiteral("Yüzük 800"), QStringLiteral("Yüzük 800")}));
}

// A quick entry that takes stock begins again from what it was given: the line, its stock and its
// movement are written once, as without the refusal.
class QuickEntryRetry : public quickentry::QuickEntryDb {};

TEST_F(QuickEntryRetry, ADeadlockedStockEntryIsWrittenOnce) {
  // Each entry empties one row, so both queue the same events.
  stock_mgr->add_or_update_stock(QStringLiteral("Bilezik"), 2, 700, QStringLiteral("Merkez"));
  stock_mgr->add_or_update_stock(QStringLiteral("Bilezik"), 2, 800, QStringLiteral("Merkez"));
  db().execute_non_query(QStringLiteral("CREATE TABLE refusals (left_count INT, used INT) ENGINE=MyISAM"));
  QVariantMap clean = stock_entry("Bilezik", 2, 1000);
  QMap<QString, qint64> one_entry = all_counts();
  ASSERT_EQ(post(QStringLiteral("ProductOut"), clean), QString());
  for (auto it = one_entry.begin(); it != one_entry.end(); ++it)
    it.value() = managertest::count(db(), it.key()) - it.value();

  db().execute_non_query(QStringLiteral("INSERT INTO refusals VALUES (2, 0)"));
  refuse_stock_updates(db(), 1213, "Deadlock found when trying to get lock; try restarting transaction");
  const QMap<QString, qint64> before = all_counts();
  QVariantMap data = stock_entry("Bilezik", 2, 1000);
  ASSERT_EQ(post(QStringLiteral("ProductOut"), data), QString());
  db().execute_non_query(QStringLiteral("DROP TRIGGER refuse_stock"));
  EXPECT_EQ(db().fetch_one(QStringLiteral("SELECT used FROM refusals"))->value(QStringLiteral("used")).toLongLong(), 2);
  const QMap<QString, qint64> after = all_counts();
  for (const QString& table : quickentry::entry_tables())
    EXPECT_EQ(after.value(table) - before.value(table), one_entry.value(table)) << table.toStdString();
  EXPECT_EQ(stock_qty(QStringLiteral("Bilezik")), 0.0);
  EXPECT_EQ(data, clean);
}

}  // namespace
