/*
 * Checks how sales travel between the Sale record and the sales table of a real database. A sale
 * is written through SaleManager, the raw row is read with plain SQL, and the record is then read
 * back through the manager, so both directions are compared. Rows inserted past the manager show
 * what reading makes of null, empty or malformed columns. The manager is created after the base
 * set-up and destroyed before the base teardown, because it is built from the base's dm.
 */
#include "core/records/data_manager.h"
#include "core/decimal.h"
#include "core/json_writer.h"
#include "modules/sales/sale_manager.h"
#include "test_profile_db.h"

#include <QDate>
#include <gtest/gtest.h>

#include <memory>

using core::db::Sale;

namespace {

// ordered_json keeps the keys in the order written here; the comparison with the stored text
// depends on that order.
nlohmann::ordered_json tax_json_lines() {
  return nlohmann::ordered_json::array(
      {{{"type", "Bilezik"}, {"urun", "22 Ayar Çeşme"}, {"quantity", 1}, {"unique_barcode", "B-1"}}});
}

class SaleDb : public managertest::ProfileDb {
 protected:
  SaleDb() : ProfileDb(QStringLiteral("33333333-3333-4333-8333-333333333333"), QStringLiteral("Merkez Şube")) {}
  void SetUp() override {
    ProfileDb::SetUp();
    sales = std::make_unique<sales::SaleManager>(*dm);
  }
  void TearDown() override {
    sales.reset();
    ProfileDb::TearDown();
  }
  // A missing row becomes an empty Row, so lookups on it give null values instead of needing a
  // check first.
  core::Row row_of(const QString& id) {
    return db().fetch_one(QStringLiteral("SELECT * FROM sales WHERE id = %s"), {id}).value_or(core::Row());
  }
  // Inserts without the manager, so a test can store content that add_item would not produce. The
  // currency is NULL in each of these rows.
  void put_raw(const QString& id, const QVariant& date, const QVariant& products, const QVariant& total,
               const QVariant& name = QVariant(), const QVariant& summary = QVariant()) {
    db().execute_non_query(QStringLiteral("INSERT INTO sales (id, profile_id, sale_date, customer_full_name, "
                                          "total_amount, currency, payment_method_summary, products_json) "
                                          "VALUES (%s, %s, %s, %s, %s, NULL, %s, %s)"),
                           {id, pid, date, name, total, summary, products});
  }

  std::unique_ptr<sales::SaleManager> sales;
};

TEST_F(SaleDb, WriteRenamesColumnsAndKeepsTurkishLetters) {
  Sale sale{.sale_date = QStringLiteral("05.03.2024"),
            .customer_full_name = QStringLiteral("Şükrü Öztürk"),
            .products_sold = tax_json_lines(),
            .total_amount = 1234.5,
            .currency = QStringLiteral("TRY"),
            .payment_method = QStringLiteral("Kasa, On Credit")};
  // A filled person_id must not appear among the columns, and the record read back has it empty.
  sale.person_id = QStringLiteral("ignored");
  // The mapping is checked before anything is stored: two fields take other column names,
  // products_json and payment_method_summary, and the timestamps are not sent.
  const core::db::ColumnMap columns = sales->_map_dataclass_to_sql_fields(sale);
  for (const char* absent : {"person_id", "created_at", "updated_at", "products_sold", "payment_method"}) {
    EXPECT_FALSE(columns.contains(QString::fromLatin1(absent))) << absent;
  }
  sales->add_item(sale);

  const core::Row row = row_of(sale.id);
  EXPECT_EQ(row.value(QStringLiteral("products_json")).toString().toStdString(),
            R"([{"type": "Bilezik", "urun": "22 Ayar Çeşme", "quantity": 1, "unique_barcode": "B-1"}])");
  EXPECT_EQ(row.value(QStringLiteral("payment_method_summary")).toString(), QStringLiteral("Kasa, On Credit"));
  EXPECT_EQ(row.value(QStringLiteral("sale_date")).toDate(), QDate(2024, 3, 5));
  EXPECT_EQ(row.value(QStringLiteral("profile_id")).toString(), pid);

  const auto back = sales->find_by_id(sale.id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->products_sold, tax_json_lines());
  EXPECT_EQ(back->sale_date, QStringLiteral("05.03.2024"));
  EXPECT_EQ(back->total_amount, 1234.5);
  EXPECT_EQ(back->customer_full_name, QStringLiteral("Şükrü Öztürk"));
  EXPECT_TRUE(back->person_id.isEmpty());
  // 19 characters is the length of a date with a time to the second, such as "2024-03-05
  // 10:00:00".
  EXPECT_EQ(back->created_at.size(), 19);
}

TEST_F(SaleDb, EmptyLinesAndSummaryAreStoredAsEmpty) {
  Sale sale{.sale_date = QStringLiteral("01.01.2025"), .customer_full_name = QStringLiteral("N/A"),
            .products_sold = nlohmann::ordered_json::array(), .total_amount = 0.0,
            .currency = QStringLiteral("TRY"), .payment_method = QString()};
  sales->add_item(sale);
  const core::Row row = row_of(sale.id);
  // No lines are stored as an empty JSON array, not as NULL or an empty text.
  EXPECT_EQ(row.value(QStringLiteral("products_json")).toString(), QStringLiteral("[]"));
  EXPECT_EQ(row.value(QStringLiteral("payment_method_summary")).toString(), QString());
  EXPECT_TRUE(sales->find_by_id(sale.id)->products_sold.empty());
}

TEST_F(SaleDb, ReadingNeverFailsOnContent) {
  // Three kinds of row: "a" has nulls throughout, "b" an empty products text, "c" a products text
  // that is not JSON. In each case the lines read as empty and the other columns are still taken
  // over.
  put_raw(QStringLiteral("a"), QVariant(), QVariant(), QVariant());
  put_raw(QStringLiteral("b"), QDate(2024, 3, 5), QStringLiteral(""), QVariant::fromValue(core::Decimal::from_string(QStringLiteral("1234.5"))));
  put_raw(QStringLiteral("c"), QVariant(), QStringLiteral("not json"), QVariant(), QStringLiteral("Ali"),
          QStringLiteral("Kasa"));
  const auto a = sales->find_by_id(QStringLiteral("a"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->sale_date, QString());
  EXPECT_EQ(a->total_amount, 0.0);
  // is_array() is needed because a null JSON value also counts as empty().
  EXPECT_TRUE(a->products_sold.is_array() && a->products_sold.empty());
  EXPECT_EQ(a->customer_full_name, QString());
  EXPECT_EQ(a->currency, QString());
  EXPECT_EQ(a->payment_method, QString());
  const auto b = sales->find_by_id(QStringLiteral("b"));
  EXPECT_EQ(b->sale_date, QStringLiteral("05.03.2024"));
  EXPECT_EQ(b->total_amount, 1234.5);
  EXPECT_TRUE(b->products_sold.empty());
  const auto c = sales->find_by_id(QStringLiteral("c"));
  EXPECT_TRUE(c->products_sold.empty());
  EXPECT_EQ(c->payment_method, QStringLiteral("Kasa"));
}

TEST_F(SaleDb, RowWithoutIdReadsWithAFreshIdEachTime) {
  // The row exists in memory alone. Its total is a text and must still be read as the number 7.5.
  core::Row row{{QStringLiteral("id"), QVariant()}, {QStringLiteral("total_amount"), QStringLiteral("7.5")}};
  const auto first = sales->_custom_map_from_sql(row);
  const auto second = sales->_custom_map_from_sql(row);
  // 36 is the length of a UUID with its hyphens. Because each reading makes up a new id, two
  // readings of such a row cannot be matched by id.
  EXPECT_EQ(first->id.size(), 36);
  EXPECT_NE(first->id, second->id);
  EXPECT_EQ(first->total_amount, 7.5);
}

TEST_F(SaleDb, DeleteIsSoft) {
  Sale sale{.sale_date = QStringLiteral("01.01.2025"), .customer_full_name = QStringLiteral("N/A"),
            .products_sold = nlohmann::ordered_json::array(), .total_amount = 5.0,
            .currency = QStringLiteral("TRY"), .payment_method = QStringLiteral("Kasa")};
  sales->add_item(sale);
  EXPECT_TRUE(sales->delete_item(sale.id));
  // The list leaves the sale out, while the row is still in the table with is_deleted set to 1.
  EXPECT_TRUE(sales->get_all().empty());
  EXPECT_EQ(row_of(sale.id).value(QStringLiteral("is_deleted")).toLongLong(), 1);
}

}  // namespace
