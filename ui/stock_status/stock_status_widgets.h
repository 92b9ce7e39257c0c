#pragma once

// The stock status pages' paging and the sold pieces' date. The window inherits it: each member
// keeps its name on the window, and a page that is not built leaves its widgets null.

#include <QPointer>

class QDateEdit;

struct StockStatusWidgets {
  int current_stock_page = 1;
  int total_stock_pages = 1;
  QPointer<QDateEdit> sold_barcode_date_edit;
};
