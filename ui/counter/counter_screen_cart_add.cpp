// Adding a line to a counter cart: the checks of the entry, the price in the cart's currency, the
// stock check of a scrap or coin sale, and one line per gold piece through the gold entry dialog.

#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <exception>

#include "core/config.h"
#include "core/json_writer.h"
#include "core/records/records_stock.h"
#include "modules/calculations.h"
#include "modules/prompts.h"
#include "modules/sales/pos_cart.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "ui/widgets/counter_page.h"
#include "ui/gold_entry/advanced_gold_entry_dialog.h"
#include "ui/counter/counter_screen.h"
#include "ui/counter/counter_widgets.h"
#include "ui/widgets/widget_registry.h"
#include "ui/context/app_services.h"
#include "ui/widgets/number_fields.h"

namespace {

// Gives null when the page has no such widget. _add_to_cart decides afterwards which ones it
// cannot do without.
template <class W>
W* cart_widget_of(const QVariantMap& record, const char* key) {
  return ui_widgets::registry_widget<W>(record, QString::fromLatin1(key));
}

// The has rate the gold entry dialog starts from: only a field the user can see counts; what
// does not read as a number is 0.
double visible_has_rate(const ui::NumberField* live_rate_entry) {
  // isHidden asks whether the field itself was hidden, not whether it is on screen at the moment,
  // so a field on a page behind another tab still counts.
  if (!live_rate_entry || live_rate_entry->isHidden()) return 0.0;
  return live_rate_entry->figure_or_zero().value_or(0.0);
}

}  // namespace

// Runs the checks in order and returns at the first that fails, before a line is added. After that
// the paths part: a gold product opens a dialog and adds one line per piece, while scrap and coins
// add a single line for the whole quantity.
void CounterScreen::_add_to_cart(const QString& stock_type, const QString& transaction_type) {
  const std::optional<QVariantMap> record = counter::page_record(pages, stock_type, transaction_type);
  if (!record) return;
  // Held by reference, so the lines added below go straight into the window's cart, the one
  // _update_cart_display draws from.
  sales::Cart& cart = (*counter_widgets.pos_carts)[sales::pos_key(stock_type, transaction_type)];
  const bool is_sale = transaction_type == QLatin1String("Sale");
  const bool is_product = stock_type == QLatin1String("Product");
  const bool is_scrap = stock_type == QLatin1String("Scrap");
  stock::ProductDefinitionManager* definitions = app._get_definition_manager(stock_type);
  stock::StockManager* stock_mgr = app._get_stock_manager(stock_type);

  auto* product_combo = cart_widget_of<QComboBox>(*record, "product_combo");
  auto* depot_combo = cart_widget_of<QComboBox>(*record, "pos_depot_combo");
  auto* quantity_entry = cart_widget_of<QLineEdit>(*record, "quantity_entry");
  auto* price_entry = cart_widget_of<QLineEdit>(*record, "price_entry");
  auto* currency_combo = cart_widget_of<QComboBox>(*record, "price_currency_combo");
  auto* live_rate_entry = cart_widget_of<ui::NumberField>(*record, "live_rate_entry");
  auto* total_price_entry = cart_widget_of<QLineEdit>(*record, "total_price_entry");
  // The live rate and total fields may be missing from a page; the others are needed. The stock
  // manager is not tested here, since the stock check further down handles a null one.
  if (!product_combo || !depot_combo || !quantity_entry || !price_entry || !currency_combo || !definitions)
    throw core::RidodaError(QStringLiteral("counter page incomplete: ") + sales::pos_key(stock_type, transaction_type));

  const QString product_name = product_combo->currentText().trimmed();
  const QString depot_name = depot_combo->currentText();
  // With no product chosen there is nothing to add, so this ends without a message; a missing
  // depot is reported.
  if (product_name.isEmpty()) return;
  if (depot_name.isEmpty()) {
    prompts::warning(app.dialog_parent(), app.lang[QStringLiteral("warning")], app.lang[QStringLiteral("no_depot_selected")]);
    return;
  }
  // Looked up by name alone. A barcode typed into the product box has been replaced by the
  // product's name in _pos_product_selected.
  const std::optional<core::db::ProductDefinition> definition =
      definitions->find_by_attribute(QStringLiteral("product_name"), product_name);
  if (!definition) {
    prompts::warning(app.dialog_parent(), app.lang[QStringLiteral("warning")],
                     QStringLiteral("Tanım bulunamadı: '") + product_name + QLatin1Char('\''));
    return;
  }
  // The quantity is a weight in grams for scrap and a number of pieces otherwise, so the label
  // used for the field differs too.
  const QString qty_field_name = is_scrap ? app.lang[QStringLiteral("quantity")] : QStringLiteral("Adet");
  const std::optional<double> quantity =
      app.get_float_from_entry(quantity_entry, qty_field_name, false, is_scrap ? std::optional<int>(3) : std::nullopt);
  if (!quantity) return;
  std::optional<double> unit_price = app.get_float_from_entry(
      price_entry, app.lang[is_sale ? QStringLiteral("unit_sale_price") : QStringLiteral("unit_purchase_price")], true);
  if (!unit_price) return;
  const QString source_currency = currency_combo->currentText();

  QString cart_currency;
  try {
    // The lines already in the cart are converted first, and the new price then goes to the
    // currency that results. In the other order the new line could end up in a different currency
    // from the rest. A failure of either step leaves without adding a line.
    cart_currency = _normalize_cart_to_display_currency(&cart);
    unit_price = _convert_amount_between_currencies(*unit_price, source_currency, cart_currency);
  } catch (const std::exception& e) {
    prompts::warning(app.dialog_parent(), QStringLiteral("Kur Dönüşüm Hatası"),
                     QStringLiteral("Fiyat dönüştürülemedi:\n") + QString::fromUtf8(e.what()));
    return;
  }

  if (is_product) {
    // The dialog works piece by piece, so the count must be whole: 3 passes, 2.5 is refused. The
    // check also makes the cast below exact.
    if (*quantity != std::floor(*quantity)) {
      prompts::warning(app.dialog_parent(), QStringLiteral("Hata"), ui::fraction_refusal(quantity_entry, qty_field_name));
      return;
    }
    const int qty_int = static_cast<int>(*quantity);
    stock::AdvancedGoldEntryDialog dialog(is_sale ? QStringLiteral("Out") : QStringLiteral("In"), product_name, qty_int,
                                          stock_mgr, definitions, app.dialog_parent());
    // The rate has to be set before it is applied to the rows, and both must happen before the
    // dialog opens so that the user starts from filled rows.
    dialog.passed_live_rate = visible_has_rate(live_rate_entry);
    dialog.apply_live_rate_to_all_rows();
    // Cancelling adds no line and leaves the entry fields filled for another try.
    if (dialog.exec() != QDialog::Accepted) return;

    for (const stock::GoldPieceDetails& piece : dialog.get_details()) {
      const double single_gram = piece.gram;
      // Looked up for every piece by its own barcode, so two pieces of the same product can carry
      // different costs. A purchase stores 0.
      const double cost = is_sale ? _resolve_pos_line_cost_base(stock_mgr, definition, product_name, depot_name, piece.barcode)
                                  : 0.0;
      const double popup_price = piece.line_price;
      const QString popup_currency = piece.line_currency.isEmpty() ? cart_currency : piece.line_currency;
      double line_unit = *unit_price;
      // By default the price is per gram: a piece of 5 g at 100 comes to 500.
      double subtotal = single_gram * *unit_price;
      QString currency = cart_currency;
      // A price given in the dialog is the piece's own; the next normalisation converts it.
      if (popup_price > 0.0) {
        subtotal = popup_price;
        // The dialog's price is for the whole piece, so the unit price is worked back from it: 600
        // for 5 g gives 120 per gram. A piece with no weight keeps the full price as its unit
        // price, which avoids dividing by zero.
        line_unit = single_gram > 0.0 ? popup_price / single_gram : popup_price;
        currency = popup_currency;
      }
      cart.push_back(sales::CartLine::piece({.product_id = definition->id,
                                             .type = product_name,
                                             .grams = single_gram,
                                             .barcode = piece.barcode,
                                             .unit_price = line_unit,
                                             .currency = currency,
                                             .subtotal = subtotal,
                                             .depot_name = depot_name,
                                             .karat = piece.karat,
                                             .milyem = piece.milyem,
                                             .has_gram = piece.has_gram,
                                             .cost_price_base = cost}));
    }
    // Called once after the last piece, as each call redraws the table and computes the taxes
    // again.
    _update_cart_display(stock_type, transaction_type);
    app._show_status_message(QString::number(qty_int) + QStringLiteral(" adet ") + product_name +
                         QStringLiteral(" detaylarıyla eklendi."));
    // Clears the choice and prices for the next product. The depot and the currency are kept, so
    // several products can be added in a row.
    product_combo->setCurrentIndex(-1);
    quantity_entry->setText(QStringLiteral("1"));
    price_entry->clear();
    if (total_price_entry) total_price_entry->clear();
    return;
  }

  // Products have returned above, so whatever is not scrap here is counted in whole pieces.
  const bool is_ziynet = !is_scrap;
  if (is_ziynet && *quantity != std::floor(*quantity)) {
    prompts::warning(app.dialog_parent(), QStringLiteral("Hata"), ui::fraction_refusal(quantity_entry, qty_field_name));
    return;
  }
  // Drops the fraction, so 12.5 g of scrap would become 12. For that reason it is used in the
  // messages for counted goods, while scrap messages use the full weight.
  const long long pieces = static_cast<long long>(*quantity);
  const double weight_to_deduct = *quantity;
  const double cost = is_sale ? _resolve_pos_line_cost_base(stock_mgr, definition, product_name, depot_name) : 0.0;
  const double subtotal = calculations::hesapla(*quantity, *unit_price).toplam;

  if (is_sale) {
    const std::optional<core::db::StockItem> held =
        stock_mgr ? stock_mgr->get_stock_by_type_and_depot(product_name, depot_name) : std::nullopt;
    // No stock manager and no stock entry for this product and depot both count as 0 held, so the
    // sale is refused. Holding exactly the quantity asked for is enough: 3 of 3 passes, 3 of 2
    // does not. Purchases skip the check.
    const double available = held ? held->quantity : 0.0;
    if (available < weight_to_deduct) {
      const QString have = is_scrap ? QString::number(available, 'f', 2)
                                    : QString::fromStdString(core::json::format_double(available));
      const QString want = is_scrap ? QString::number(weight_to_deduct, 'f', 2) : QString::number(pieces);
      prompts::warning(app.dialog_parent(), QStringLiteral("Yetersiz Stok"),
                       QStringLiteral("Yetersiz Stok!\nMevcut: ") + have + QStringLiteral("\nistenen: ") + want);
      return;
    }
  }

  // The by_weight flag tells the line whether its quantity is grams or pieces. The unit price has
  // already been converted to the cart's currency, so price, subtotal and currency belong
  // together.
  cart.push_back(sales::CartLine::goods({.product_id = definition->id,
                                         .type = product_name,
                                         .by_weight = is_scrap,
                                         .quantity = *quantity,
                                         .unit_price = *unit_price,
                                         .currency = cart_currency,
                                         .subtotal = subtotal,
                                         .depot_name = depot_name,
                                         .cost_price_base = cost}));

  _update_cart_display(stock_type, transaction_type);
  app._show_status_message(is_scrap ? QStringLiteral("Eklendi: ") + core::format_number(weight_to_deduct, 3) +
                                      QStringLiteral(" gr ") + product_name
                                : QStringLiteral("Eklendi: ") + QString::number(pieces) + QStringLiteral(" adet ") +
                                      product_name);
  // Reached after a line was added; the refusals above return earlier and keep what the user
  // typed.
  product_combo->setCurrentIndex(-1);
  quantity_entry->setText(QStringLiteral("1"));
  price_entry->clear();
}
