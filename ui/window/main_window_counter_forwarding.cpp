// The window's side of the counter screen: it is made with the window, its requests for the pages
// that fill an empty list are answered by the window's navigation, and the window's counter members
// hand on to it, so every caller of the window finds them where they were.

#include "ui/window/main_window.h"

#include "modules/sales/pos_cart.h"
#include "ui/customers/crm_manager.h"
#include "ui/widgets/counter_page.h"
#include "ui/counter/counter_screen.h"
#include "ui/widgets/empty_combo_guard.h"
#include "ui/window/ui_builder.h"

void ZivazezEdovaRaz::_create_counter_screen() {
  counter_screen = new CounterScreen(*this, *this, *this, stock_widgets, this);
  connect(counter_screen, &CounterScreen::definitions_missing, this,
          [this](const QString& page_label, const QString& stock_type) {
            _show_empty_combo_prompt(page_label, [this, stock_type] { _open_stock_definitions(stock_type); });
          });
  connect(counter_screen, &CounterScreen::depots_missing, this,
          [this](const QString& page_label) { _show_empty_combo_prompt(page_label, [this] { _open_depots_tab(); }); });
  connect(counter_screen, &CounterScreen::persons_missing, this, [this](const QString& page_label) {
    _show_empty_combo_prompt(page_label, [this] { _safe_navigate_to_tab(QStringLiteral("contacts_tab_widget")); });
  });
  connect(counter_screen, &CounterScreen::person_page_requested, this,
          [this] { _safe_navigate_to_tab(QStringLiteral("contacts_tab_widget")); });
  connect(counter_screen, &CounterScreen::person_added, this, [this] {
    if (crm_manager) crm_manager->update_person_comboboxes();
  });
}

QWidget* InterfaceBuilder::create_pos_style_tab(const QString& stock_type, const QString& transaction_type) {
  return main_app.counter_screen->build_page(stock_type, transaction_type);
}

bool InterfaceBuilder::_combo_has_real_items(const QComboBox* combo) { return ui_widgets::combo_has_real_items(combo); }

// Kept: a documented entry point, no caller yet.
void InterfaceBuilder::_install_empty_combo_guard(QComboBox* combo, std::function<void()> on_empty) {
  ui_widgets::install_empty_combo_guard(combo, std::move(on_empty));
}

void InterfaceBuilder::_maybe_prompt_empty_pos_setup(QWidget* widget) {
  main_app.counter_screen->_maybe_prompt_empty_pos_setup(widget);
}

// Kept: a documented entry point, no caller yet.
QString ZivazezEdovaRaz::_get_cart_currency(const sales::Cart* cart) const {
  return counter_screen->_get_cart_currency(cart);
}

// Kept: a documented entry point, no caller yet.
double ZivazezEdovaRaz::_convert_amount_between_currencies(double amount, const QString& from_currency,
                                                           const QString& to_currency) {
  return counter_screen->_convert_amount_between_currencies(amount, from_currency, to_currency);
}

// Kept: a documented entry point, no caller yet.
QString ZivazezEdovaRaz::_normalize_cart_to_display_currency(sales::Cart* cart) {
  return counter_screen->_normalize_cart_to_display_currency(cart);
}

// Kept: a documented entry point, no caller yet.
double ZivazezEdovaRaz::_get_default_purchase_price_base(
    const std::optional<core::db::ProductDefinition>& product_def) const {
  return counter_screen->_get_default_purchase_price_base(product_def);
}

// Kept: a documented entry point, no caller yet.
double ZivazezEdovaRaz::_resolve_pos_line_cost_base(stock::StockManager* stock_manager,
                                                    const std::optional<core::db::ProductDefinition>& product_def,
                                                    const QString& product_name, const QString& depot_name,
                                                    const QString& barcode) {
  return counter_screen->_resolve_pos_line_cost_base(stock_manager, product_def, product_name, depot_name, barcode);
}

// Kept: a documented entry point, no caller yet.
sales::Json ZivazezEdovaRaz::_build_pos_tax_snapshot(const QString& stock_type, const QString& transaction_type,
                                                     sales::Cart* cart, const QVariantMap& widgets) {
  return counter_screen->_build_pos_tax_snapshot(stock_type, transaction_type, cart, widgets);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_pos_product_selected(const QString& stock_type, const QString& transaction_type,
                                            const QString& text) {
  counter_screen->_pos_product_selected(stock_type, transaction_type, text);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_pos_update_prices(const QString& stock_type, const QString& transaction_type,
                                         const QString& source) {
  counter_screen->_pos_update_prices(stock_type, transaction_type, source);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_toggle_workmanship(const QString& stock_type, const QString& transaction_type, bool checked) {
  counter_screen->_toggle_workmanship(stock_type, transaction_type, checked);
}

// Kept: a documented entry point, no caller yet.
double ZivazezEdovaRaz::fiyat_hesapla(const QString& stock_type, const QString& transaction_type) {
  return counter_screen->fiyat_hesapla(stock_type, transaction_type);
}

void ZivazezEdovaRaz::_update_cart_display(const QString& stock_type, const QString& transaction_type) {
  counter_screen->_update_cart_display(stock_type, transaction_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_remove_from_cart(const QString& pos_key) { counter_screen->_remove_from_cart(pos_key); }

void ZivazezEdovaRaz::_add_to_cart(const QString& stock_type, const QString& transaction_type) {
  counter_screen->_add_to_cart(stock_type, transaction_type);
}

void ZivazezEdovaRaz::_complete_transaction(const QString& stock_type, const QString& transaction_type) {
  counter_screen->_complete_transaction(stock_type, transaction_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_on_transaction_worker_success(const QVariantMap& result, const QString& stock_type,
                                                     const QString& transaction_type,
                                                     const sales::Cart& products_sold_data) {
  counter_screen->_on_transaction_worker_success(result, stock_type, transaction_type, products_sold_data);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_on_transaction_worker_error(const QString& error_msg) {
  counter_screen->_on_transaction_worker_error(error_msg);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_on_transaction_worker_finished() { counter_screen->_on_transaction_worker_finished(); }

// Kept: a documented entry point, no caller yet.
sales::Json ZivazezEdovaRaz::_serialize_cart_details(const sales::Cart* cart) const {
  return counter_screen->_serialize_cart_details(cart);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_print_pos_invoice(const QString& stock_type, const QString& transaction_type) {
  counter_screen->_print_pos_invoice(stock_type, transaction_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_print_pos_invoice_legacy(const QString& stock_type, const QString& transaction_type) {
  counter_screen->_print_pos_invoice_legacy(stock_type, transaction_type);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_on_tax_checkbox_clicked(const QString& stock_type, const QString& transaction_type) {
  counter_screen->_on_tax_checkbox_clicked(stock_type, transaction_type);
}
