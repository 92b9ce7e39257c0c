// The depots screen's manual depot transfers, on the depots page and on a stock bundle's transfer
// page: the product list of the source depot and the transfer itself, gold piece by piece after
// the piece picker, coins and scrap as a quantity.

#include "ui/depots/depots_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>
#include <optional>

#include "core/errors.h"
#include "core/logging.h"
#include "modules/prompts.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/depot_transfer.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "ui/widgets/user_action.h"
#include "ui/depots/depots_widgets.h"
#include "ui/gold_entry/barcode_sale_selection_dialog.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/widgets/number_fields.h"
#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"

namespace {

// The check that refused has already chosen the title, the text and the severity. This only picks
// the matching box.
void show_refusal(QWidget* parent, const stock::TransferRefusal& refusal) {
  if (refusal.critical)
    prompts::critical(parent, refusal.title, refusal.text);
  else
    prompts::warning(parent, refusal.title, refusal.text);
}

// For a write that threw. The log gets the raw exception text, while the user sees the wording
// failure_text picks, with the write failure message as its default.
void show_transfer_failure(QWidget* parent, const std::exception& e) {
  qCCritical(lc_config).noquote() << QStringLiteral("Transfer Error: ") + QString::fromUtf8(e.what());
  prompts::critical(parent, QStringLiteral("Hata"),
                    QStringLiteral("Transfer başarısız:\n") + definitions::failure_text(e, definitions::kWriteFailed));
}

// Gold in whole pieces the user picks; the count moved, or nothing when refused, cancelled or
// failed (the box already shown).
// Gold pieces and coins move whole: a fraction is refused naming the field, as it was typed.
bool moves_whole(QWidget* parent, const QLineEdit* quantity_entry, double quantity) {
  // For example 2.0 equals its truncation and passes, while 2.5 truncates to 2 and is refused. A
  // negative whole number would pass as well, so the form check that refuses non-positive
  // quantities has to run first.
  if (quantity == std::trunc(quantity)) return true;
  prompts::warning(parent, QStringLiteral("Hata"), ui::fraction_refusal(quantity_entry, QStringLiteral("Miktar")));
  return false;
}

// Checks availability, lets the user pick the pieces, then writes. Exceptions from the check or
// the picker are left to the caller, which reports them as failed reads. Only the write is caught
// here.
std::optional<qsizetype> move_gold_pieces(AppServices& w, const QString& product, const QString& source,
                                          const QString& target, double quantity) {
  stock::StockManager* stock = w._get_stock_manager(QStringLiteral("Product"));
  // The pieces found here are used twice: the picker offers them, and transfer_pieces receives the
  // same list with the chosen barcodes.
  const stock::PieceCheck pieces = stock::check_piece_transfer(*stock, product, source, quantity);
  if (pieces.refusal) {
    show_refusal(w.dialog_parent(), *pieces.refusal);
    return std::nullopt;
  }
  stock::BarcodeSaleSelectionDialog picker(product, pieces.pieces, stock, source, w.lang, w.product_manager,
                                           w.dialog_parent());
  // Cancelling gives nothing back and shows no message. The caller then stops and leaves the typed
  // quantity in place.
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList barcodes = picker.get_selected_barcodes();
  // The try block covers the write alone, so its handler can say that the transfer failed. An
  // earlier exception means nothing was written and needs the other message.
  try {
    stock::transfer_pieces(*stock, *w.barcode_history_manager, *w.stock_movement_manager, product, pieces.pieces,
                           barcodes, source, target, w.current_user.value(QStringLiteral("name")).toString());
  } catch (const std::exception& e) {
    show_transfer_failure(w.dialog_parent(), e);
    return std::nullopt;
  }
  // The number of barcodes picked, not the quantity typed. Callers test whether the optional holds
  // a value, so even a count of 0 would be treated as done.
  return barcodes.size();
}

// Coins or scrap as a quantity; false when refused or failed (the box already shown).
bool move_bulk(AppServices& w, const QString& stock_type, const QString& product, const QString& source,
               const QString& target, double quantity) {
  try {
    stock::transfer_bulk(*w._get_stock_manager(stock_type), *w.stock_movement_manager, stock_type, product, quantity,
                         source, target, w.current_user.value(QStringLiteral("name")).toString());
  } catch (const core::ValidationError& e) {
    // Caught ahead of the general handler, so a refused quantity is shown as a warning with its
    // own text and is not logged as a transfer failure.
    prompts::warning(w.dialog_parent(), QStringLiteral("Yetersiz Stok"), e.qmessage());
    return false;
  } catch (const std::exception& e) {
    show_transfer_failure(w.dialog_parent(), e);
    return false;
  }
  return true;
}

// Used by the outer handlers of both transfer methods. The log prefix is the same as for a failed
// write, but the user is told that reading failed.
void show_read_failure(QWidget* parent, const std::exception& e) {
  qCCritical(lc_config).noquote() << QStringLiteral("Transfer Error: ") + QString::fromUtf8(e.what());
  prompts::critical(parent, QStringLiteral("Hata"), definitions::failure_text(e, definitions::kReadFailed));
}

}  // namespace

// Refills the product combo of the depots page for the selected source depot and type. It returns
// early, leaving the list as it is, when a widget is gone, the page is hidden or no depot is
// chosen.
void DepotsScreen::_update_depot_transfer_products_list() {
  DepotsWidgets& w = depots_widgets;
  QComboBox* product = w.depot_trans_product_combo.data();
  QComboBox* type = w.depot_trans_type_combo.data();
  if (!product || !type) return;
  // Read with the depot's content when the page is shown.
  if (!product->isVisibleTo(app.dialog_parent())) return;
  const QString source = w.depot_selector_combo ? w.depot_selector_combo->currentText() : QString();
  if (source.isEmpty()) return;
  // The same index mapping is used when the transfer runs, so the products offered and the stock
  // they are taken from belong to the same type.
  stock::StockManager& stock = *app._get_stock_manager(stock::depot_transfer_stock_type(type->currentIndex()));
  QStringList names;
  // The lambda fills a local list by reference and the result is used right below, so the read has
  // to be finished when this call returns. The combo is not touched until then.
  run_while_painting([&names, &stock, &source] { names = stock::depot_transfer_products(stock, source); });
  // Clearing and refilling would emit index changes. The clear also drops text the user typed, as
  // the old choice may not exist in the new depot.
  const QSignalBlocker blocker(product);
  product->clear();
  product->addItems(names);
}

// Runs the transfer from the depots page: form check, whole number check, the move itself, then
// the refresh. Each refusal returns before the quantity is cleared, so the user can correct the
// entry and try again.
void DepotsScreen::_execute_general_depot_transfer() {
  DepotsWidgets& w = depots_widgets;
  try {
    if (!w.depot_selector_combo || !w.depot_trans_dest_combo || !w.depot_trans_type_combo ||
        !w.depot_trans_product_combo || !w.depot_trans_qty_entry)
      return;
    // A snapshot of the four texts. The move uses these values even though the piece picker runs
    // its own event loop before the write.
    const stock::TransferForm form{w.depot_selector_combo->currentText(), w.depot_trans_dest_combo->currentText(),
                                   w.depot_trans_product_combo->currentText(), w.depot_trans_qty_entry->text()};
    const stock::TransferCheck check = stock::check_transfer_form(form);
    if (check.refusal) {
      show_refusal(app.dialog_parent(), *check.refusal);
      return;
    }
    // The product combo is editable, so typed text may carry spaces around the name.
    const QString product = form.product.trimmed();
    const QString stock_type = stock::depot_transfer_stock_type(w.depot_trans_type_combo->currentIndex());
    QString done;

    // Scrap may move as a fraction, so 2.5 is accepted for it. The other types must pass the whole
    // number check.
    if (stock_type != QLatin1String("Scrap") &&
        !moves_whole(app.dialog_parent(), w.depot_trans_qty_entry, check.quantity))
      return;
    if (stock_type == QLatin1String("Product")) {
      // The message takes the count that was really moved: three barcodes picked gives "3 adet".
      const std::optional<qsizetype> moved = move_gold_pieces(app, product, form.source, form.target, check.quantity);
      if (!moved) return;
      done = QStringLiteral("Transfer Başarılı: %1 adet altın taşındı.").arg(*moved);
    } else {
      if (!move_bulk(app, stock_type, product, form.source, form.target, check.quantity)) return;
      done = QStringLiteral("Transfer Başarılı.");
    }

    // Committed: a failing refresh is only logged.
    w.depot_trans_qty_entry->clear();
    // The move changed what the source depot holds, so both the content table and the product list
    // are out of date.
    app._safe_ui_call(QStringLiteral("update_depot_content_display"), &DepotsScreen::update_depot_content_display,
                      this);
    app._safe_ui_call(QStringLiteral("_update_depot_transfer_products_list"),
                      &DepotsScreen::_update_depot_transfer_products_list, this);
    app._show_status_message(done);
  } catch (const std::exception& e) {
    // A failed read before anything was written (the availability count, the picker's list).
    show_read_failure(app.dialog_parent(), e);
  }
}

// Refills the product combo on one stock type's transfer page. An unknown type gives an empty
// record, the widget lookups then find nothing, and the method returns.
void DepotsScreen::_update_transfer_product_combo(const QString& stock_type) {
  const QVariantMap record = pages.value(stock_type).value(QStringLiteral("transfer")).toMap();
  QComboBox* source = AppServices::registry_widget<QComboBox>(record, QStringLiteral("source_combo"));
  QComboBox* product = AppServices::registry_widget<QComboBox>(record, QStringLiteral("product_combo"));
  if (!source || !product) return;
  // Cleared before the depot is checked, so an empty source leaves an empty list and not the
  // products of the depot shown before.
  product->clear();
  const QString depot = source->currentText();
  if (depot.isEmpty()) return;
  stock::StockManager& stock = *app._get_stock_manager(stock_type);
  QStringList names;
  run_while_painting([&names, &stock, &depot] { names = stock::depot_transfer_products(stock, depot); });
  product->addItems(names);
}

// The counterpart of the general transfer for a stock type's own page. The type comes from the
// page and not from a combo, and the widgets come from the page's registry record.
void DepotsScreen::_execute_stock_transfer(const QString& stock_type) {
  AppServices& w = app;
  QWidget* parent = w.dialog_parent();
  try {
    const QVariantMap record = pages.value(stock_type).value(QStringLiteral("transfer")).toMap();
    QComboBox* source_combo = AppServices::registry_widget<QComboBox>(record, QStringLiteral("source_combo"));
    QComboBox* dest_combo = AppServices::registry_widget<QComboBox>(record, QStringLiteral("dest_combo"));
    QComboBox* product_combo = AppServices::registry_widget<QComboBox>(record, QStringLiteral("product_combo"));
    QLineEdit* quantity_entry = AppServices::registry_widget<QLineEdit>(record, QStringLiteral("quantity_entry"));
    if (!source_combo || !dest_combo || !product_combo || !quantity_entry) return;
    const stock::TransferForm form{source_combo->currentText(), dest_combo->currentText(),
                                   product_combo->currentText(), quantity_entry->text()};
    // Checked here first so these cases get the translated texts. A product of spaces only counts
    // as missing.
    if (form.source.isEmpty() || form.target.isEmpty() || form.product.trimmed().isEmpty() ||
        form.quantity_text.isEmpty()) {
      prompts::warning(parent, w.lang[QStringLiteral("warning")], w.lang[QStringLiteral("missing_info")]);
      return;
    }
    // Comes after the check for empty fields, since two empty depot names would be equal and give
    // the wrong message.
    if (form.source == form.target) {
      prompts::warning(parent, w.lang[QStringLiteral("warning")], w.lang[QStringLiteral("depots_must_be_different")]);
      return;
    }
    // What is left to refuse here is an unreadable or non-positive quantity.
    const stock::TransferCheck check = stock::check_transfer_form(form);
    if (check.refusal) {
      show_refusal(parent, *check.refusal);
      return;
    }
    const QString product = form.product.trimmed();
    if (stock_type != QLatin1String("Scrap") && !moves_whole(parent, quantity_entry, check.quantity)) return;
    if (stock_type == QLatin1String("Product")) {
      // The count is not needed here. Only an empty result, meaning refused, cancelled or failed,
      // stops the method.
      if (!move_gold_pieces(w, product, form.source, form.target, check.quantity)) return;
    } else {
      if (!move_bulk(w, stock_type, product, form.source, form.target, check.quantity)) return;
    }
    // Committed: the refresh catches and logs its own failures.
    quantity_entry->clear();
    // A transfer touches both the stock rows and the movement records, so both topics are
    // announced, and only once the write has succeeded.
    w.refresh_bus->tell_committed({QStringLiteral("stock_items"), QStringLiteral("stock_movements")});
    // stock_type is captured by reference, which holds only as long as the call runs before this
    // method returns.
    w._safe_ui_call(QStringLiteral("_update_transfer_product_combo"), [this, &stock_type] {
      _update_transfer_product_combo(stock_type);
    });
    w._show_status_message(QStringLiteral("Transfer Başarılı."));
  } catch (const std::exception& e) {
    show_read_failure(parent, e);
  }
}
