// The counter screen: cart currency and cost, the tax snapshot and payable total, the price row,
// and drawing and thinning a cart. Adding lines is in counter_screen_cart_add.cpp.

#include "ui/counter/counter_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <set>

#include "core/errors.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/records_stock.h"
#include "modules/cash/currency_manager.h"
#include "modules/sales/payment_parts.h"
#include "modules/sales/pos_cart.h"
#include "modules/sales/pos_prices.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/tax/tax_engine.h"
#include "ui/counter/counter_widgets.h"
#include "ui/widgets/widget_registry.h"
#include "ui/context/app_services.h"
#include "ui/widgets/number_fields.h"

namespace {

// Looks a widget up by its name in a page record. Pages differ in the controls they carry, so the
// handlers here test the pointer before they use it and treat a missing widget as a normal case.
template <class W>
W* widget_of(const QVariantMap& record, const char* key) {
  return ui_widgets::registry_widget<W>(record, QString::fromLatin1(key));
}

// Cart cells show two decimals unless told otherwise; the weight columns pass 3.
QString cell_number(double value, int precision = 2) { return core::format_number(value, precision); }

// The window's rates, each currency pair asked for once per call.
sales::RateBook window_rates(cash::CurrencyManager* currency_manager) {
  // Without a currency manager the book gets an empty lookup, so the callers can hand it on
  // without a null test of their own.
  if (currency_manager) return sales::RateBook(*currency_manager);
  return sales::RateBook(sales::RateBook::Lookup());
}

}  // namespace

// Keeps references and copies nothing, so the services, the window, the carts and the page
// registry must outlive this screen. The handlers read them again on every call.
CounterScreen::CounterScreen(AppServices& app_in, WindowRequests& requests_in, CounterWidgets& counter_widgets_in,
                             counter::PageRegistry& pages_in, QObject* parent)
    : QObject(parent), app(app_in), requests(requests_in), counter_widgets(counter_widgets_in), pages(pages_in) {
  setObjectName(QStringLiteral("counter_screen"));
}

QString CounterScreen::_get_cart_currency(const sales::Cart* cart) const {
  return sales::cart_currency(cart, app.display_currency);
}

// A new rate book is built on every call, so a rate changed between two calls is seen by the
// second. A failed conversion reaches the caller as an exception; _add_to_cart turns it into a
// warning and adds no line.
double CounterScreen::_convert_amount_between_currencies(double amount, const QString& from_currency,
                                                         const QString& to_currency) {
  sales::RateBook rates = window_rates(app.currency_manager);
  return sales::convert_amount(amount, from_currency, to_currency, app.display_currency, rates);
}

// Works on the cart in place, so its lines may carry other prices and another currency afterwards.
// The returned code is the currency that a new line's price must be converted to. A null cart is
// replaced by a local empty one because normalize_cart needs an object to work on.
QString CounterScreen::_normalize_cart_to_display_currency(sales::Cart* cart) {
  sales::RateBook rates = window_rates(app.currency_manager);
  sales::Cart none;
  return sales::normalize_cart(cart ? *cart : none, app.display_currency, rates);
}

double CounterScreen::_get_default_purchase_price_base(
    const std::optional<core::db::ProductDefinition>& product_def) const {
  return sales::default_purchase_price_base(product_def, app.currency_manager, app.display_currency);
}

// Works out what the goods of one line cost, for use on sales; purchase lines are stored with a
// cost of 0. The definition's default purchase price is computed first and handed over with the
// product, depot and barcode. Scrap and coin lines have no barcode to give and leave it empty.
double CounterScreen::_resolve_pos_line_cost_base(stock::StockManager* stock_manager,
                                                  const std::optional<core::db::ProductDefinition>& product_def,
                                                  const QString& product_name, const QString& depot_name,
                                                  const QString& barcode) {
  return sales::resolve_line_cost_base(stock_manager, product_name, depot_name, barcode,
                                       _get_default_purchase_price_base(product_def));
}

// Turns a cart into the tax snapshot the total is read from. The cart itself is changed on the
// way, since it is first normalised to the display currency. A failed normalisation or tax
// calculation is logged rather than passed on, so a caller still gets a snapshot it can show.
sales::Json CounterScreen::_build_pos_tax_snapshot(const QString& stock_type, const QString& transaction_type,
                                                   sales::Cart* cart, const QVariantMap& widgets) {
  QString customer_name;
  try {
    if (auto* person_combo = widget_of<QComboBox>(widgets, "person_combo"))
      customer_name = person_combo->currentText().trimmed();
  } catch (const std::exception&) {
    customer_name.clear();
  }
  // A page without the box counts as one where it is not ticked: the tax list stays empty and the
  // engine is still asked for a snapshot.
  const auto* tax_box = widget_of<QCheckBox>(widgets, "apply_taxes_checkbox");
  const bool wants_taxes = tax_box && tax_box->isChecked();
  sales::Json selected_taxes = sales::Json::array();
  const QString note = sales::snapshot_note(stock_type, transaction_type);

  // Must come before the items, the subtotal and the currency are read below, as all three are
  // taken from the converted lines. If it fails, the work goes on with the cart as it then stands.
  try {
    _normalize_cart_to_display_currency(cart);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Sepet para birimi normalize edilemedi: ") +
                                           QString::fromUtf8(e.what());
  }
  const sales::Json items = sales::tax_items(cart ? *cart : sales::Cart());
  // Computed before the engine is tried, so that the catch block has a subtotal to build the
  // reduced snapshot from.
  const double fallback_subtotal = sales::untaxed_subtotal(items);
  const QString currency = _get_cart_currency(cart);

  try {
    if (wants_taxes) selected_taxes = core::json::from_variant(widgets.value(QStringLiteral("selected_taxes"), QVariantList()));
    // Thrown inside the try on purpose: a missing engine then ends in the same reduced snapshot as
    // a calculation that fails.
    if (!app.tax_engine) throw core::RidodaError(QStringLiteral("tax engine missing"));
    return app.tax_engine->compute_snapshot(items, currency, selected_taxes, customer_name, note);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Vergi hesaplama hatası (_build_pos_tax_snapshot): ") +
                                           QString::fromUtf8(e.what());
    return sales::reduced_snapshot(currency, customer_name, note, fallback_subtotal);
  }
}

// Recomputes what the customer pays, writes it to the page's total label and returns it. It goes
// through _build_pos_tax_snapshot, so calling it can also convert the cart's lines. A page that
// was never built gives 0 and touches nothing.
double CounterScreen::fiyat_hesapla(const QString& stock_type, const QString& transaction_type) {
  const std::optional<QVariantMap> record = counter::page_record(pages, stock_type, transaction_type);
  if (!record) return 0.0;
  auto* label = widget_of<QLabel>(*record, "total_amount_label");
  const auto money_text = [this](double amount, const QString& currency) {
    return app.currency_manager ? app.currency_manager->format_currency(amount, currency)
                            : core::format_number(amount) + QLatin1Char(' ') + currency;
  };
  sales::Cart* cart = counter_widgets.pos_carts->find(sales::pos_key(stock_type, transaction_type));
  // No cart yet and a cart emptied again are the same case: the label is reset to zero in the
  // display currency, and no snapshot is built. Without this reset the label would keep the last
  // cart's total.
  if (!cart || cart->empty()) {
    if (label) label->setText(money_text(0.0, app.display_currency));
    return 0.0;
  }
  const sales::Json snapshot = _build_pos_tax_snapshot(stock_type, transaction_type, cart, *record);
  const auto grand = snapshot.find("grand_total");
  // A snapshot with no grand total counts as 0 instead of failing.
  const double payable = grand == snapshot.end() ? 0.0 : sales::payment_number(&*grand);
  QString currency;
  if (const auto code = snapshot.find("currency"); code != snapshot.end() && code->is_string())
    currency = QString::fromStdString(code->get<std::string>());
  // The currency is taken from the snapshot, then from the cart, then from the display setting, so
  // that the amount is not shown without a code while one of them has it.
  if (currency.isEmpty()) currency = _get_cart_currency(cart);
  if (currency.isEmpty()) currency = app.display_currency;
  if (label) label->setText(money_text(payable, currency));
  return payable;
}

// Brings the price row back into agreement after one of its figures has changed. The source names
// the figure that was changed, as in "unit" after a product was chosen, and recompute_prices uses
// it to decide which of the others follow. Quantity and rate are read here but never written.
void CounterScreen::_pos_update_prices(const QString& stock_type, const QString& transaction_type,
                                       const QString& source) {
  const std::optional<QVariantMap> record = counter::page_record(pages, stock_type, transaction_type);
  if (!record) return;
  auto* qty_entry = widget_of<ui::NumberField>(*record, "quantity_entry");
  auto* rate_entry = widget_of<ui::NumberField>(*record, "live_rate_entry");
  auto* unit_entry = widget_of<ui::NumberField>(*record, "price_entry");
  auto* total_entry = widget_of<ui::NumberField>(*record, "total_price_entry");
  if (!qty_entry || !unit_entry || !total_entry) return;
  const auto quantity = qty_entry->figure_or_zero();
  const auto unit = unit_entry->figure_or_zero();
  const auto total = total_entry->figure_or_zero();
  // The rate field is the one that may be absent, and then counts as 0. A page without the
  // quantity, unit or total field has already returned above.
  const auto rate = rate_entry ? rate_entry->figure_or_zero() : std::optional<double>(0.0);
  // A figure that does not read as a number stops the update, so a half-typed entry does not
  // overwrite its neighbours.
  if (!quantity || !unit || !total || !rate) return;
  // Fineness, weight and the manual flag come from the page record. Until _pos_product_selected
  // has stored a product's values, the defaults apply: 1.0 here, and 0 for the weight.
  const double milyem = record->value(QStringLiteral("current_milyem"), 1.0).toDouble();

  // Writing a field must not start another recompute; the blockers also lift on an error.
  const QSignalBlocker block_qty(qty_entry);
  const QSignalBlocker block_rate(rate_entry);
  const QSignalBlocker block_unit(unit_entry);
  const QSignalBlocker block_total(total_entry);
  auto* label = widget_of<QLabel>(*record, "math_info_label");
  const double weight = record->value(QStringLiteral("default_weight_gr"), 0.0).toDouble();
  const bool manual = record->value(QStringLiteral("show_manual_price_fields"), true).toBool();
  const sales::PriceUpdate update =
      sales::recompute_prices(stock_type, source, {*quantity, *rate, *unit, *total}, milyem, weight, manual);
  // An unset result means that the field keeps its text. This leaves the figure the user is typing
  // alone unless the calculation returned a new value for it.
  if (update.unit) unit_entry->setText(sales::field_figure(*update.unit));
  if (update.total) total_entry->setText(sales::field_figure(*update.total));
  if (update.note && label) label->setText(*update.note);
}

// Loads a chosen product into the price row: its price, currency and fineness for this direction,
// with a quantity of 1. It stores the values _pos_update_prices needs in the page record before
// calling it, since that method reads the record afresh. The local record is a copy taken at the
// start and does not show those writes.
void CounterScreen::_pos_product_selected(const QString& stock_type, const QString& transaction_type,
                                          const QString& text) {
  Q_UNUSED(text);  // the combo's own text is read, whatever the signal carried
  const std::optional<QVariantMap> record = counter::page_record(pages, stock_type, transaction_type);
  if (!record) return;
  // A type other than Product or Ziynet is looked up among the scrap definitions.
  stock::ProductDefinitionManager* manager = stock_type == QLatin1String("Product")  ? app.product_manager
                                             : stock_type == QLatin1String("Ziynet") ? app.ziynet_manager
                                                                                     : app.scrap_manager;
  auto* combo = widget_of<QComboBox>(*record, "product_combo");
  auto* workmanship = widget_of<QCheckBox>(*record, "workmanship_checkbox");
  if (!combo || !manager) return;
  const QString name = combo->currentText().trimmed();
  // An emptied choice clears the workmanship tick, so it does not carry over to the next product.
  // Prices and stored values stay as they are.
  if (name.isEmpty()) {
    if (workmanship) workmanship->setChecked(false);
    return;
  }
  std::optional<core::db::ProductDefinition> definition = manager->find_by_attribute(QStringLiteral("product_name"), name);
  // A product's text may also be a barcode, so that is tried when no name matches. The name goes
  // first, which means a text that is both finds the product of that name.
  if (!definition && stock_type == QLatin1String("Product")) {
    definition = manager->find_by_attribute(QStringLiteral("barcode"), name);
    // The combo's own signal runs the choice again under the name; that run leaves the same state.
    if (definition) combo->setEditText(definition->product_name);
  }
  // Text that matches no definition is left alone; this also covers a name that is still being
  // typed.
  if (!definition) return;

  // A sale takes the sale price, currency and fineness; any other direction takes the purchase
  // ones.
  const bool is_sale = transaction_type == QLatin1String("Sale");
  double price = is_sale ? definition->default_sale_price : definition->default_purchase_price;
  const QString currency = is_sale ? definition->sale_currency : definition->purchase_currency;
  const double milyem = is_sale ? definition->sale_milyem : definition->purchase_milyem;
  counter::set_page_value(pages, stock_type, transaction_type, QStringLiteral("current_milyem"), milyem);
  counter::set_page_value(pages, stock_type, transaction_type, QStringLiteral("default_weight_gr"),
                          definition->default_weight_gr);

  auto* quantity_entry = widget_of<QLineEdit>(*record, "quantity_entry");
  auto* price_entry = widget_of<QLineEdit>(*record, "price_entry");
  auto* currency_combo = widget_of<QComboBox>(*record, "price_currency_combo");
  if (quantity_entry) quantity_entry->setText(QStringLiteral("1"));
  if (workmanship) {
    counter::set_page_value(pages, stock_type, transaction_type, QStringLiteral("current_workmanship_fee"),
                            definition->workmanship_fee);
    counter::set_page_value(pages, stock_type, transaction_type, QStringLiteral("current_workmanship_currency"),
                            definition->workmanship_currency);
    if (workmanship->isChecked() && app.currency_manager) {
      // The fee may be in another currency than the price, so it goes through the base currency
      // into the price's currency before it is added. A price of 1000 with a fee worth 50 in that
      // currency fills the field with 1050.
      const double base = app.currency_manager->_convert_to_base_currency(definition->workmanship_fee,
                                                                      definition->workmanship_currency);
      price += app.currency_manager->_convert_to_display_currency(base, currency);
    }
  }
  if (price_entry) price_entry->setText(sales::field_figure(price));
  if (currency_combo) {
    const int index = currency_combo->findText(currency);
    // findText gives -1 for a currency that is not in the list, and the current selection is then
    // kept.
    if (index >= 0) currency_combo->setCurrentIndex(index);
  }
  // Runs after the price, the quantity and the stored fineness are in place, so the total is
  // worked out from the new product and not from the previous one.
  _pos_update_prices(stock_type, transaction_type, QStringLiteral("unit"));
  if (quantity_entry) {
    // With the 1 selected, the next key typed replaces it.
    quantity_entry->setFocus();
    quantity_entry->selectAll();
  }
}

void CounterScreen::_toggle_workmanship(const QString& stock_type, const QString& transaction_type, bool checked) {
  const std::optional<QVariantMap> record = counter::page_record(pages, stock_type, transaction_type);
  if (!record) return;
  if (auto* price_entry = widget_of<ui::NumberField>(*record, "price_entry")) {
    const std::optional<double> typed = price_entry->figure_or_zero();
    if (!price_entry->text().trimmed().isEmpty() && typed) {
      const double price = *typed;
      const double fee = record->value(QStringLiteral("current_workmanship_fee"), 0.0).toDouble();
      const QString fee_currency =
          record->value(QStringLiteral("current_workmanship_currency"), app.display_currency).toString();
      auto* currency_combo = widget_of<QComboBox>(*record, "price_currency_combo");
      const QString price_currency = currency_combo ? currency_combo->currentText() : app.display_currency;
      const double converted =
          app.currency_manager ? app.currency_manager->_convert_to_display_currency(
                                 app.currency_manager->_convert_to_base_currency(fee, fee_currency), price_currency)
                           : fee;
      // A price of 120 with a fee of 30 becomes 150 when ticked and 120 again when unticked. The
      // lower bound keeps a price smaller than the fee from turning negative: 20 less 30 gives 0.
      price_entry->setText(sales::field_figure(std::max(0.0, checked ? price + converted : price - converted)));
    }
  }
  _pos_update_prices(stock_type, transaction_type, QStringLiteral("unit"));
}

// Redraws the whole cart table from the cart's lines, then the total. Table row and cart index are
// the same number, which _remove_from_cart relies on, so the table must not be sorted or filtered
// on its own.
void CounterScreen::_update_cart_display(const QString& stock_type, const QString& transaction_type) {
  const std::optional<QVariantMap> record = counter::page_record(pages, stock_type, transaction_type);
  if (!record) return;
  const sales::Cart* cart = counter_widgets.pos_carts->find(sales::pos_key(stock_type, transaction_type));
  const sales::Cart none;
  const sales::Cart& lines = cart ? *cart : none;
  if (auto* table = widget_of<QTableWidget>(*record, "cart_table")) {
    table->setRowCount(static_cast<int>(lines.size()));
    const bool ziynet = stock_type == QLatin1String("Ziynet");
    const bool scrap = stock_type == QLatin1String("Scrap");
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
      const sales::CartLine& line = lines[static_cast<std::size_t>(row)];
      const auto put = [table, row](int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setToolTip(text);
        // The table takes ownership of the item and deletes the one that was in the cell, so
        // redrawing does not pile up items.
        table->setItem(row, column, item);
      };
      using Member = sales::CartLine::Member;
      QString name = line.type();
      if (const auto barcode = line.first_barcode()) name = QLatin1Char('[') + *barcode + QStringLiteral("] ") + name;
      put(0, name);
      const QString currency = line.currency();
      const QString total_text = cell_number(line.subtotal()) + QLatin1Char(' ') + currency;
      // Coins have no weight column, so their unit price, currency and total sit in columns 2 to
      // 4; for the other types they sit in 3 to 5.
      if (ziynet) {
        const sales::Json* quantity = line.member(Member::quantity);
        // A missing quantity, a number, or a text that reads as a number is shown as a whole
        // count, so 2.0 appears as 2. Any other text is shown as it was stored.
        const bool whole = !quantity || quantity->is_null() || quantity->is_number() || quantity->is_boolean() ||
                           sales::read_price_field(line.text(Member::quantity));
        put(1,
            whole ? QString::number(static_cast<long long>(std::trunc(line.quantity()))) : line.text(Member::quantity));
        put(2, cell_number(line.unit_price()));
        put(3, currency);
        put(4, total_text);
        continue;
      }
      if (scrap) {
        const double count = line.number(Member::line_count);
        // A count of 0 is shown as 1, as a scrap line in the cart stands for at least one entry.
        put(1, QString::number(count == 0.0 ? 1LL : static_cast<long long>(std::trunc(count))));
        // The gram figure is preferred; a line without one falls back to its quantity, which for
        // scrap is a weight as well.
        put(2, cell_number(line.has(Member::quantity_gr) ? line.quantity_gr() : line.quantity(), 3));
      } else {
        put(1, QString::number(static_cast<long long>(std::trunc(line.quantity()))));
        put(2, cell_number(line.quantity_gr(), 3));
      }
      put(3, cell_number(line.unit_price()));
      put(4, currency);
      put(5, total_text);
    }
  }
  // Runs even on a page without a table, so the total label follows the cart in any case.
  fiyat_hesapla(stock_type, transaction_type);
}

void CounterScreen::_remove_from_cart(const QString& pos_key) {
  const QStringList parts = pos_key.split(QLatin1Char('_'));
  // The key must be a stock type and a direction joined by one underscore, such as "Product_Sale".
  // A key with no underscore, or with two, is refused, since the page could not be told from it.
  if (parts.size() != 2) throw core::RidodaError(QStringLiteral("Geçersiz sepet anahtarı: ") + pos_key);
  const QString& stock_type = parts.at(0);
  const QString& transaction_type = parts.at(1);
  const std::optional<QVariantMap> record = counter::page_record(pages, stock_type, transaction_type);
  if (!record) return;
  sales::Cart* cart = counter_widgets.pos_carts->find(pos_key);
  auto* table = widget_of<QTableWidget>(*record, "cart_table");
  if (!cart || !table) return;
  const QList<QTableWidgetItem*> selected = table->selectedItems();
  if (selected.isEmpty()) return;
  std::set<int, std::greater<int>> rows;
  // The selection lists cells, not rows: a fully selected line of six columns arrives as six
  // items. The set reduces them to one row number, so that a line is removed once.
  for (const QTableWidgetItem* item : selected) rows.insert(item->row());
  // Highest row first, so a removal does not shift the rows still to go.
  for (const int row : rows) {
    // A row number outside the cart is passed over, which keeps the erase below within bounds.
    if (row < 0 || row >= static_cast<int>(cart->size())) continue;
    // The name is copied first, because the line no longer exists when the message is built.
    const QString type = (*cart)[static_cast<std::size_t>(row)].type();
    cart->erase(cart->begin() + row);
    app._show_status_message(QStringLiteral("Removed ") + type + QStringLiteral(" from list."));
  }
  // Drawn once, after the last removal; until then the table still shows the old rows, and their
  // numbers stay valid for the loop.
  _update_cart_display(stock_type, transaction_type);
}
