#pragma once

// The stock rows the stock reports list, read narrow and a page at a time, so a ten-year stock
// never sits in memory as whole records or as one result set.

#include <QString>

#include <functional>

namespace stock {

class StockManager;

struct StockReportLine {
  QString item_type;   // as stored (null for NULL)
  QString depot_name;  // as the stock lists name the row's depot
  double quantity = 0;
  double quantity_gr = 0;
  double purchase_price_base = 0;
};

// The rows get_all lists (the live rows of the manager's stock type in the open profile), in its
// order, by id, handed to `take` one by one. The depot is named as get_all names it: the name of
// the row's live depot, "Unknown" when there is none, the default depot's name for a row without
// a depot. A failing query is raised.
void for_each_stock_report_line(StockManager& manager, const std::function<void(StockReportLine&&)>& take);

}  // namespace stock
