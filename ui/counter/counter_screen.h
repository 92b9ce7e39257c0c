#pragma once

// The counter pages' handlers: the price row, the cart and its currency, the tax choice and
// snapshot, printing, and completing a cart on the transaction worker. The object is a child of
// the window and works on the window's carts and page records; the window's counter members
// forward to it. What it needs of the rest of the window it asks for by signal.

#include "ui/widgets/counter_page.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

class AppServices;
class QWidget;
class WindowRequests;
struct CounterWidgets;

namespace core::db {
struct ProductDefinition;
}
namespace sales {
class CartLine;
}
namespace stock {
class StockManager;
}  // namespace stock

class CounterScreen : public QObject {
  Q_OBJECT

 public:
  CounterScreen(AppServices& app, WindowRequests& requests, CounterWidgets& counter_widgets,
                counter::PageRegistry& pages, QObject* parent);

  AppServices& app;
  WindowRequests& requests;
  CounterWidgets& counter_widgets;
  // The window's `stock_widgets`: the counter pages' records sit under "Sale" and "Purchase".
  counter::PageRegistry& pages;

  // The counter page of a stock type and direction, wired to this screen; its record goes into
  // `pages` once the page is whole.
  QWidget* build_page(const QString& stock_type, const QString& transaction_type);
  // Once per page: an empty product or depot list asks the window to offer the page that fills it.
  void _maybe_prompt_empty_pos_setup(QWidget* widget);

  // A cart is a list of lines (modules/sales/cart_line.h); nullptr counts as empty.
  QString _get_cart_currency(const std::vector<sales::CartLine>* cart) const;
  double _convert_amount_between_currencies(double amount, const QString& from_currency, const QString& to_currency);
  QString _normalize_cart_to_display_currency(std::vector<sales::CartLine>* cart);
  double _get_default_purchase_price_base(const std::optional<core::db::ProductDefinition>& product_def) const;
  double _resolve_pos_line_cost_base(stock::StockManager* stock_manager,
                                     const std::optional<core::db::ProductDefinition>& product_def,
                                     const QString& product_name, const QString& depot_name,
                                     const QString& barcode = QString());
  nlohmann::ordered_json _build_pos_tax_snapshot(const QString& stock_type, const QString& transaction_type,
                                                 std::vector<sales::CartLine>* cart, const QVariantMap& widgets);
  void _pos_product_selected(const QString& stock_type, const QString& transaction_type,
                             const QString& text = QString());
  void _pos_update_prices(const QString& stock_type, const QString& transaction_type, const QString& source);
  // No control calls it.
  void _toggle_workmanship(const QString& stock_type, const QString& transaction_type, bool checked);
  double fiyat_hesapla(const QString& stock_type, const QString& transaction_type);
  void _update_cart_display(const QString& stock_type, const QString& transaction_type);
  void _remove_from_cart(const QString& pos_key);
  void _add_to_cart(const QString& stock_type, const QString& transaction_type);
  // The checks and dialogs on the GUI thread, then the posting on a TransactionWorker held in
  // `_tx_worker`; one posting at a time.
  void _complete_transaction(const QString& stock_type, const QString& transaction_type);
  void _on_transaction_worker_success(const QVariantMap& result, const QString& stock_type,
                                      const QString& transaction_type,
                                      const std::vector<sales::CartLine>& products_sold_data);
  void _on_transaction_worker_error(const QString& error_msg);
  void _on_transaction_worker_finished();
  // The detail rows that travel with a posting, one per line.
  nlohmann::ordered_json _serialize_cart_details(const std::vector<sales::CartLine>* cart) const;
  // The print button: A4 invoice or receipt through the document service, or the thermal receipt.
  void _print_pos_invoice(const QString& stock_type, const QString& transaction_type);
  void _print_pos_invoice_legacy(const QString& stock_type, const QString& transaction_type);
  // The clicked slot of a page's apply-tax box; catches at its own boundary ("Hata" box).
  void _on_tax_checkbox_clicked(const QString& stock_type, const QString& transaction_type);

 signals:
  // A page's list is empty: the window offers to open the page named `page_label` that fills it
  // (the stock type's definitions, the depots, the persons).
  void definitions_missing(const QString& page_label, const QString& stock_type);
  void depots_missing(const QString& page_label);
  void persons_missing(const QString& page_label);
  // The "+" beside a page's party: the person screen.
  void person_page_requested();
  // A sale's party was added as a new person: every person picker is to list it.
  void person_added();
};
