// The stock list's buttons: a new unit price for the selected row's group, deleting a row, and
// manual entry and exit (coins and scrap through the manual form, gold through the gold batch).

#include "ui/stock_status/stock_status_screen.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/text_case.h"
#include "modules/cash/currency_manager.h"
#include "modules/prompts.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/manual_stock.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/stock/stock_repricing.h"
#include "ui/gold_entry/manual_stock_dialog.h"
#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"
#include "ui/widgets/number_fields.h"
#include "ui/widgets/user_action.h"
#include "core/decimal_mark.h"

#include <QTableWidget>

namespace {

// The server's and the library's words go only to the log.
QString failure_text(const std::exception& error) { return definitions::failure_text(error, definitions::kWriteFailed); }

// The row of the first selected cell, or -1.
int selected_row(QTableWidget* table) {
  // A page without a table counts as having no selection, so callers need to test only for a
  // negative row.
  if (!table) return -1;
  const QList<QTableWidgetItem*> selected = table->selectedItems();
  return selected.isEmpty() ? -1 : selected.first()->row();
}

QString cell_text(QTableWidget* table, int row, int column) {
  // A cell that was never filled has no item; it reads as empty text here and as an empty id in
  // row_id.
  const QTableWidgetItem* item = table->item(row, column);
  return item ? item->text() : QString();
}

QString row_id(QTableWidget* table, int row) {
  // Reads the id that the list fill stores under UserRole.
  const QTableWidgetItem* item = table->item(row, 0);
  return item ? item->data(Qt::UserRole).toString() : QString();
}

}  // namespace

void StockStatusScreen::_update_stock_item_price(const QString& stock_type) {
  const core::SafeLangDict& lang = app.lang;
  QWidget* parent = app.dialog_parent();
  cash::CurrencyManager* currency_manager = app.currency_manager;
  const QString& display_currency = app.display_currency;
  stock::StockManager* manager = app._get_stock_manager(stock_type);
  auto* table = AppServices::registry_widget<QTableWidget>(pages.value(stock_type), QStringLiteral("stock_table"));
  const int row = selected_row(table);
  // A missing table ends here too, before the row is used.
  if (row < 0) {
    prompts::warning(parent, lang[QStringLiteral("warning")],
                     core::fill_placeholders(lang[QStringLiteral("no_selection")],
                                             {{QStringLiteral("item_type"),
                                               core::unicode_lower(lang[QStringLiteral("stock_status")])}}));
    return;
  }
  try {
    const QString id = row_id(table, row);
    // The boss view's first column is the branch: no id, so nothing happens.
    const std::optional<core::db::StockItem> record = manager->find_by_id(id);
    // The record may have been removed since the list was filled; then there is nothing to
    // reprice.
    if (!record) return;
    // Prices are stored in the base currency. The prompt offers the stored one in the display
    // currency, and the answer is converted back before it is written.
    const double current = currency_manager->_convert_to_display_currency(record->purchase_price_base, display_currency);
    const QString label = core::fill_placeholders(
        lang[QStringLiteral("new_unit_price_prompt")],
        {{QStringLiteral("item"), record->item_type}, {QStringLiteral("currency"), display_currency}});
    // A refused text is offered again as it was typed, to be corrected rather than typed anew.
    QString proposed = QString::number(current, 'f', 2);
    std::optional<double> entered;
    // Asks until the text reads as an unsigned number with at most two decimals. Each refusal
    // explains itself and loops back; cancelling or clearing the field is the only other way out.
    while (!entered) {
      const std::optional<QString> typed =
          prompts::active().text_input(parent, lang[QStringLiteral("update_stock_price")], label, proposed);
      // Nothing has been written yet, so leaving here changes nothing.
      if (!typed || typed->isEmpty()) return;
      // A negative cost would turn every value and margin of the group upside down.
      const core::TypedNumber reading = core::read_unsigned_number(*typed, 2);
      if (reading.value) {
        entered = reading.value->to_double();
        break;
      }
      prompts::critical(parent, lang[QStringLiteral("error")],
                        core::typed_number_refusal(ui::label_without_colon(label), *typed, reading, 2));
      proposed = *typed;
    }
    // Uses the same currency that the prompt named, so the number typed keeps its meaning.
    const double price = currency_manager->_convert_to_base_currency(*entered, display_currency);

    // The group is named by what the table shows, with the record's own values standing in for
    // empty cells.
    QString product = cell_text(table, row, 0);
    if (product.isEmpty()) product = record->item_type;
    // A "Product" row has the barcode in column 1 and so its depot in column 2; grouped rows have
    // the depot in column 1. A change of columns in the list fill must be followed here.
    QString depot = cell_text(table, row, stock_type == QLatin1String("Product") ? 2 : 1);
    if (depot.isEmpty()) depot = record->depot_name;
    // A depot name that is not found gives an empty id. The group step is then skipped and only
    // the selected record is repriced.
    const QString depot_id = app.depot_manager->get_id_by_name(depot).value_or(QString());

    int updated = 0;
    if (!depot_id.isEmpty() && !product.isEmpty()) {
      try {
        // Sets the new price for the product's group in that depot, so the selected row is not the
        // only one touched.
        updated = stock::reprice_stock_group(*manager, manager->_stock_type_value(), product, depot_id, price,
                                             QStringLiteral("ZivazezEdovaRaz._update_stock_item_price"));
      } catch (const stock::MissingKeeperError&) {
        // Ends the action before the single-row fallback and before any refresh is announced.
        prompts::critical(parent, lang[QStringLiteral("error")], lang[QStringLiteral("invalid_value")]);
        return;
      }
    }
    // The fallback runs only when the group step changed nothing. With 3 rows updated, for
    // example, the first test is false and update_item is not called.
    if (updated <= 0 &&
        !manager->update_item(record->id, {{QStringLiteral("purchase_price_base"), price}}))
      throw core::RidodaError(QStringLiteral("Stok kaydı güncellenemedi."));

    // Announced only after the write has succeeded, so that listeners read the new price.
    app.refresh_bus->tell_committed({QStringLiteral("stock_items")});
    app._show_status_message(
        core::fill_placeholders(lang[QStringLiteral("stock_price_updated")], {{QStringLiteral("item"), record->item_type}}));
  } catch (const std::exception& error) {
    // The log gets the exception's own words; the user sees the text that failure_text makes of
    // it.
    qCCritical(lc_config).noquote() << QStringLiteral("Stok fiyat güncelleme hatası: ") + QString::fromUtf8(error.what());
    const QString text = failure_text(error);
    prompts::critical(parent, lang[QStringLiteral("error")], QStringLiteral("Fiyat güncellenemedi: ") + text);
  }
}

void StockStatusScreen::_delete_stock_item(const QString& stock_type) {
  const core::SafeLangDict& lang = app.lang;
  QWidget* parent = app.dialog_parent();
  // The admin role passes both permission checks below, whatever the permission list holds.
  const bool admin = app.current_user.value(QStringLiteral("role")).toString() == QLatin1String("admin");
  const QStringList permissions = app.current_user.value(QStringLiteral("permissions")).toStringList();
  // Anyone else needs both "delete_all" and "delete_stock"; holding just one of them ends at one
  // of the two refusals. Both come before the table or the database is looked at.
  if (!admin && !permissions.contains(QStringLiteral("delete_all"))) {
    prompts::critical(parent, QStringLiteral("Yetki Hatası"),
                      QStringLiteral("Bu kaydı silmeye yetkiniz yok.\n(Yönetici onayı gerekir)"));
    return;
  }
  if (!admin && !permissions.contains(QStringLiteral("delete_stock"))) {
    prompts::critical(parent, QStringLiteral("Yetki Hatası"),
                      QStringLiteral("Bu işlemi (Stok Silme) yapmaya yetkiniz yok.\nSadece Yöneticiler silebilir."));
    return;
  }
  stock::StockManager* manager = app._get_stock_manager(stock_type);
  auto* table = AppServices::registry_widget<QTableWidget>(pages.value(stock_type), QStringLiteral("stock_table"));
  const int row = selected_row(table);
  // Without a selection the button does nothing, with no message, unlike the price button.
  if (row < 0) return;
  // Id and name are copied out before any prompt opens, so the later steps do not depend on the
  // table staying as it was.
  const QString id = row_id(table, row);
  const QString name = cell_text(table, row, 0);
  try {
    const std::optional<core::db::StockItem> record = manager->find_by_id(id);
    // A barcoded piece is not deleted from the list; the user is sent to manual exit or sale
    // instead.
    if (record && !record->unique_barcode.isEmpty()) {
      prompts::warning(parent, QStringLiteral("Uyarı"),
                       QStringLiteral("Barkodlu stok grupları buradan silinemez.\n"
                                      "Lütfen 'Manuel çıkış' veya 'Satış' işlemi yapın."));
      return;
    }
    if (!app._show_confirm_dialog(lang[QStringLiteral("delete_selected_stock")],
                                  QLatin1Char('\'') + name + QStringLiteral("' - ") +
                                      lang[QStringLiteral("confirm_delete_prompt")]))
      return;
    // A refused deletion is reported and ends here, so no change is announced.
    if (!manager->delete_item(id)) {
      prompts::critical(parent, lang[QStringLiteral("error")], QStringLiteral("Failed to delete ") + name + QStringLiteral(" from stock."));
      return;
    }
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << QStringLiteral("Stok silme hatası: ") + QString::fromUtf8(error.what());
    const QString text = failure_text(error);
    prompts::critical(parent, lang[QStringLiteral("error")], text);
    return;
  }
  // Stands outside the try block: by now the row is gone, and an exception from a listener must
  // not be shown as a failed deletion.
  app.refresh_bus->tell_committed({QStringLiteral("stock_items")});
  app._show_status_message(QStringLiteral("Stock item '") + name + QStringLiteral("' deleted."));
}

void StockStatusScreen::_manual_stock_action(const QString& stock_type, const QString& mode) {
  if (stock_type == QLatin1String("Product")) {
    // Only "In" maps to a purchase; any other mode is treated as a sale. The method then returns
    // at once, so no stock is posted and no refresh is announced here for gold.
    emit gold_batch_requested(mode == QLatin1String("In") ? QStringLiteral("Purchase") : QStringLiteral("Sale"));
    return;
  }
  QWidget* parent = app.dialog_parent();
  // Declared before the try block because the success message after it still needs the product
  // name.
  stock::ManualStockEntry entry;
  try {
    const QStringList products = app._get_definition_manager(stock_type)->get_product_names();
    const QStringList depots = app._get_accessible_depots();
    // The form picks a product and a depot from these lists, so with either one empty it is not
    // opened at all.
    if (products.isEmpty()) {
      prompts::warning(parent, QStringLiteral("Uyarı"), QStringLiteral("önce ürün tanımlamalısınız."));
      return;
    }
    if (depots.isEmpty()) {
      prompts::warning(parent, QStringLiteral("Uyarı"), QStringLiteral("Erişim izniniz olan depo bulunamadı."));
      return;
    }
    stock::ManualStockDialog dialog(mode, stock_type, products, depots, app.lang, parent);
    // Closing or cancelling the form leaves the stock untouched and shows no message.
    if (dialog.exec() != QDialog::Accepted) return;
    const QVariantMap data = dialog.get_data();
    entry = {data.value(QStringLiteral("product")).toString(), data.value(QStringLiteral("depot")).toString(),
             data.value(QStringLiteral("quantity")).toDouble(), data.value(QStringLiteral("description")).toString(),
             data.value(QStringLiteral("price")).toDouble(), data.value(QStringLiteral("currency")).toString()};
    // Zero or less ends the action quietly; this also covers a quantity that could not be read.
    if (entry.quantity <= 0) return;
    // A false result is taken to mean that the depot holds too little of the product. The user is
    // told which depot and product, and nothing is announced.
    if (!stock::post_manual_stock(*app._get_stock_manager(stock_type), *app.stock_movement_manager, stock_type, mode,
                                  entry, app.current_user.value(QStringLiteral("name")).toString())) {
      prompts::warning(parent, QStringLiteral("Yetersiz Stok"),
                       QLatin1Char('\'') + entry.depot + QStringLiteral("' deposunda yeterli '") + entry.product +
                           QStringLiteral("' yok."));
      return;
    }
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << QStringLiteral("Manuel stok işlemi hatası: ") + QString::fromUtf8(error.what());
    const QString text = failure_text(error);
    prompts::critical(parent, QStringLiteral("Hata"), text);
    return;
  }
  // A manual entry or exit also leaves a movement, so both tables are named; repricing and
  // deletion name only the stock rows.
  app.refresh_bus->tell_committed({QStringLiteral("stock_items"), QStringLiteral("stock_movements")});
  app._show_status_message(QStringLiteral("işlem Başarılı: ") + entry.product);
}
