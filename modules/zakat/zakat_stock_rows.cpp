/*
 * Walks the stock rows with a quantity above 0 in id order, a page per query, and hands each one
 * to the callback with the definition matching its name. The server does the name matching and the
 * joins; the loop adds the cursor condition and the limit to the SELECT, turns each result row
 * into a DefinedStockRow and moves it into the callback. The id of a page's last row is the only
 * state carried to the next query.
 */
#include "modules/zakat/zakat_stock_rows.h"

#include "core/config.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_manager.h"

#include <optional>

namespace zakat {
namespace {

// Serves both as the SQL limit and as the short-page test that ends the loop, so the two must stay
// the same number.
constexpr int kRowPage = 50000;

// find_by_attribute's LIMIT 1 reads the definitions along the primary key, so of equal names the
// first by id is the one it answers with; the server compares the names, as it does there. Each
// page goes on along the stock's primary key from where the last one stopped.
const QString kSelect = QStringLiteral(
    "SELECT s.id, s.item_type_name, s.quantity, s.quantity_gr, d.id AS definition_id, d.karat_purity, "
    "d.default_weight_gr, d.category_id, c.name AS category_name "
    "FROM stock_items s FORCE INDEX (PRIMARY) "
    "LEFT JOIN (SELECT name, MIN(id) AS first_id FROM product_definitions "
    "WHERE profile_id = %s AND is_deleted = 0 AND stock_type = %s GROUP BY name) named "
    "ON named.name = s.item_type_name "
    "LEFT JOIN product_definitions d ON d.id = named.first_id "
    "LEFT JOIN categories c ON c.id = d.category_id AND c.profile_id = %s "
    "WHERE s.profile_id = %s AND s.is_deleted = 0 AND s.stock_type = %s AND s.quantity > 0");

}  // namespace

void for_each_defined_stock_row(stock::StockManager& stock, stock::ProductDefinitionManager& definitions,
                                const std::function<void(DefinedStockRow&&)>& take) {
  const QString page = QStringLiteral(" ORDER BY s.id LIMIT ") + QString::number(kRowPage);
  const QString gold = core::get_language_text(QStringLiteral("default_category_gold"), QStringLiteral("Altın"));
  std::optional<QString> after;
  for (;;) {
    // Positional, in the order of the %s marks: the definitions' profile and stock type, the
    // categories' profile, then the stock's profile and type. The cursor id comes sixth because
    // its condition is appended behind the WHERE clause.
    core::Params params{definitions.profile_id, definitions._stock_type_value(), definitions.profile_id,
                        stock.profile_id, stock._stock_type_value()};
    if (after) params << *after;
    const core::Rows rows =
        stock.db.fetch_all(kSelect + (after ? QStringLiteral(" AND s.id > %s") : QString()) + page, params);
    for (const core::Row& row : rows) {
      DefinedStockRow line;
      line.item_type = row.value(QStringLiteral("item_type_name")).toString();
      line.quantity = stock::row_double(row, "quantity");
      line.quantity_gr = stock::row_double(row, "quantity_gr");
      line.defined = !row.value(QStringLiteral("definition_id")).isNull();
      if (line.defined) {
        const QString category = stock::row_text(row, "category_name");
        line.category = category.isEmpty() ? gold : category;
        line.karat = stock::row_text(row, "karat_purity");
        line.unit_weight = stock::ProductDefinitionManager::to_float(row.value(QStringLiteral("default_weight_gr")));
      }
      take(std::move(line));
    }
    // A page below the limit is the last: 120,000 rows take pages of 50,000, 50,000 and 20,000.
    // Exactly 100,000 rows cost a third, empty query, and leaving here keeps `rows.back()` from
    // running on that empty page.
    if (rows.size() < kRowPage) break;
    after = rows.back().value(QStringLiteral("id")).toString();
  }
}

}  // namespace zakat
