#pragma once

// The stock rows the zakat values, read narrow and a page at a time with the definition of each
// row's name joined on the server: a shop's stock can hold 100,000 rows of a few hundred products.

#include <QString>

#include <functional>

namespace stock {
class ProductDefinitionManager;
class StockManager;
}  // namespace stock

namespace zakat {

struct DefinedStockRow {
  QString item_type;
  double quantity = 0;
  double quantity_gr = 0;
  // Whether a definition of that name exists; the three fields below are its own.
  bool defined = false;
  // As the definition manager names it: the category's name, the gold category when none is set.
  QString category;
  QString karat;
  double unit_weight = 0;
};

// The rows `stock` lists with a quantity above 0, by id, each with the definition
// `definitions.find_by_attribute("product_name", item type)` gives: of the live definitions of the
// name as the server compares names, the first by id. A failing query is raised.
void for_each_defined_stock_row(stock::StockManager& stock, stock::ProductDefinitionManager& definitions,
                                const std::function<void(DefinedStockRow&&)>& take);

}  // namespace zakat
