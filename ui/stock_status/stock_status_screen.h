#pragma once

// The stock status pages' handlers: one page of the stock list, the pieces sold on a day, the
// movement log, and the list's buttons (a new unit price, deleting a row, manual entry and exit).
// The object is a child of the window; the window's stock status members forward to it. What it
// needs of the rest of the window it asks for by signal.

#include "ui/widgets/counter_page.h"

#include <QObject>
#include <QString>

class AppServices;
class QWidget;
struct StockStatusWidgets;

class StockStatusScreen : public QObject {
  Q_OBJECT

 public:
  StockStatusScreen(AppServices& app, StockStatusWidgets& stock_status_widgets, counter::PageRegistry& pages,
                    QObject* parent);

  AppServices& app;
  StockStatusWidgets& stock_status_widgets;
  // The window's `stock_widgets`: a stock type's entry holds its stock page's widgets.
  counter::PageRegistry& pages;

  // The stock status page of a stock type, registered in its entry of `pages`.
  QWidget* build_page(const QString& stock_type);

  // One page of 50 stock rows of the type with the page's filters as query conditions.
  void _update_generic_stock_list(const QString& stock_type, int page = 1);
  void _update_sold_barcodes_table();
  void _update_stock_movement_table(const QString& stock_type);
  // The three stock lists and their movement logs from their first page, then the sold pieces; a
  // failure is only logged.
  void _refresh_stock_status_lists();
  void _update_stock_item_price(const QString& stock_type);
  void _delete_stock_item(const QString& stock_type);
  void _manual_stock_action(const QString& stock_type, const QString& mode);
  // The row buttons follow the stock list's selection.
  void _update_stock_button_states(const QString& stock_type);

 signals:
  // Gold comes in and goes out through the gold batch dialog ("Purchase" or "Sale").
  void gold_batch_requested(const QString& mode);
};
