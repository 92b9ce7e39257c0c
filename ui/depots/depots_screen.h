#pragma once

// The depots page's handlers: adding, renaming and deleting a depot, the refill of every depot
// choice of the window, the chosen depot's content, and the manual depot transfers (the depots
// page's and a stock bundle's transfer page). The object is a child of the window; the window's
// depot members forward to it. What it needs of the rest of the window it asks for by signal.

#include "ui/widgets/counter_page.h"

#include <QObject>
#include <QString>

class AppServices;
class QWidget;
class WindowRequests;
struct DepotsWidgets;
struct ReportsWidgets;

class DepotsScreen : public QObject {
  Q_OBJECT

 public:
  DepotsScreen(AppServices& app, WindowRequests& requests, DepotsWidgets& depots_widgets,
               ReportsWidgets& reports_widgets, counter::PageRegistry& pages, QObject* parent);

  AppServices& app;
  WindowRequests& requests;
  DepotsWidgets& depots_widgets;
  // The reports tab's depot choice is refilled with the others.
  ReportsWidgets& reports_widgets;
  // The window's `stock_widgets`: the stock pages' depot filters, the counter pages' depot choices
  // and the stock bundles' transfer pages are refilled from it.
  counter::PageRegistry& pages;

  // The depots page; its widgets land in `depots_widgets`.
  QWidget* build_page();

  // Refills every depot choice of the window; a destroyed widget ends its own block silently, any
  // other failure reaches the caller.
  void update_depot_displays();
  void _update_depot_manage_buttons();
  void _add_depot();
  void _edit_depot();
  void _delete_depot();
  void update_depot_content_display();
  void _update_depot_transfer_products_list();
  void _execute_general_depot_transfer();
  // A stock bundle's transfer page: its product list (what the source depot holds above 0, empty
  // without a source) and its move (gold piece by piece through the picker, coins and scrap in bulk).
  void _update_transfer_product_combo(const QString& stock_type);
  void _execute_stock_transfer(const QString& stock_type);

 signals:
  // An add, rename or delete of a depot has run, written or not: the data transfer page lists
  // the depots as well.
  void depots_maintained();
  // The stock page's refresh has refilled the depot choices: the stock status lists follow.
  void stock_refreshed();
};
