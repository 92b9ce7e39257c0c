// The window's manual depot transfer: the product list of the source depot and the transfer
// itself, gold piece by piece after the piece picker, coins and scrap as a quantity.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSignalBlocker>

#include "core/errors.h"
#include "core/logging.h"
#include "modules/prompts.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/depot_transfer.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "ui/definitions/definition_pages.h"
#include "ui/gold_entry/barcode_sale_selection_dialog.h"
#include "ui/window/main_window.h"

namespace {

void show_refusal(QWidget* parent, const stock::TransferRefusal& refusal) {
  if (refusal.critical)
    prompts::critical(parent, refusal.title, refusal.text);
  else
    prompts::warning(parent, refusal.title, refusal.text);
}

// The raw exception text goes to the log, and the box shows the user's wording after the "Transfer
// başarısız" line.
void show_transfer_failure(QWidget* parent, const std::exception& e) {
  qCCritical(lc_config).noquote() << QStringLiteral("Transfer Error: ") + QString::fromUtf8(e.what());
  prompts::critical(parent, QStringLiteral("Hata"),
                    QStringLiteral("Transfer başarısız:\n") + definitions::failure_text(e, definitions::kWriteFailed));
}

}  // namespace

// Offers the products of the selected depot for the type chosen by position. With no depot
// selected the present list stays as it is.
void ZivazezEdovaRaz::_update_depot_transfer_products_list() {
  QComboBox* product = depot_trans_product_combo.data();
  QComboBox* type = depot_trans_type_combo.data();
  if (!product || !type) return;
  const QString source = depot_selector_combo ? depot_selector_combo->currentText() : QString();
  if (source.isEmpty()) return;
  // Read before the combo is cleared, so an exception here leaves the old entries in place.
  const QStringList names =
      stock::depot_transfer_products(*_get_stock_manager(stock::depot_transfer_stock_type(type->currentIndex())), source);
  // Holds back the index changes that the clear and the refill would emit, until the method ends.
  const QSignalBlocker blocker(product);
  product->clear();
  product->addItems(names);
}

// Two levels of handlers separate the outcomes. The inner ones surround the writes and report a
// failed transfer, while the outer one catches what the checks and the picker throw before a write
// and reports a failed read.
void ZivazezEdovaRaz::_execute_general_depot_transfer() {
  try {
    if (!depot_selector_combo || !depot_trans_dest_combo || !depot_trans_type_combo || !depot_trans_product_combo ||
        !depot_trans_qty_entry)
      return;
    // Taken once, so the check, the picker and the write all work with the same depots even after
    // the dialog has been open.
    const stock::TransferForm form{depot_selector_combo->currentText(), depot_trans_dest_combo->currentText(),
                                   depot_trans_product_combo->currentText(), depot_trans_qty_entry->text()};
    const stock::TransferCheck check = stock::check_transfer_form(form);
    if (check.refusal) {
      show_refusal(this, *check.refusal);
      return;
    }
    // Typed product text may carry spaces at either end, and the name is passed on without them.
    const QString product = form.product.trimmed();
    const QString stock_type = stock::depot_transfer_stock_type(depot_trans_type_combo->currentIndex());
    // One manager serves the availability check, the picker and the write, so all three look at
    // the same stock.
    stock::StockManager* stock = _get_stock_manager(stock_type);
    const QString user = current_user.value(QStringLiteral("name")).toString();
    QString done;

    if (stock_type == QLatin1String("Product")) {
      // Runs before the picker opens, so a refused quantity is reported without asking the user to
      // choose pieces.
      const stock::PieceCheck pieces = stock::check_piece_transfer(*stock, product, form.source, check.quantity);
      if (pieces.refusal) {
        show_refusal(this, *pieces.refusal);
        return;
      }
      stock::BarcodeSaleSelectionDialog picker(product, pieces.pieces, stock, form.source, lang, product_manager, this);
      // A cancelled picker ends the transfer silently, with the typed quantity still in its field.
      if (picker.exec() != QDialog::Accepted) return;
      const QStringList barcodes = picker.get_selected_barcodes();
      try {
        // Receives the pieces from the check together with the barcodes picked from them, and the
        // user's name.
        stock::transfer_pieces(*stock, *barcode_history_manager, *stock_movement_manager, product, pieces.pieces,
                               barcodes, form.source, form.target, user);
      } catch (const std::exception& e) {
        show_transfer_failure(this, e);
        return;
      }
      // Counts the barcodes picked, so two chosen pieces give "2 adet".
      done = QStringLiteral("Transfer Başarılı: %1 adet altın taşındı.").arg(barcodes.size());
    } else {
      try {
        stock::transfer_bulk(*stock, *stock_movement_manager, stock_type, product, check.quantity, form.source,
                             form.target, user);
      } catch (const core::ValidationError& e) {
        // A validation refusal has its own text and is shown as a warning. The general handler
        // below would log it and call it a failed transfer.
        prompts::warning(this, QStringLiteral("Yetersiz Stok"), e.qmessage());
        return;
      } catch (const std::exception& e) {
        show_transfer_failure(this, e);
        return;
      }
      done = QStringLiteral("Transfer Başarılı.");
    }

    // Committed: a failing refresh is only logged.
    depot_trans_qty_entry->clear();
    // The source depot's content and its product list both changed with the move. They are
    // refreshed in separate guarded calls, so one failing does not skip the other or the success
    // message.
    _safe_ui_call(QStringLiteral("update_depot_content_display"), &ZivazezEdovaRaz::update_depot_content_display,
                  this);
    _safe_ui_call(QStringLiteral("_update_depot_transfer_products_list"),
                  &ZivazezEdovaRaz::_update_depot_transfer_products_list, this);
    _show_status_message(done);
  } catch (const std::exception& e) {
    // A failed read before anything was written (the availability count, the picker's list).
    qCCritical(lc_config).noquote() << QStringLiteral("Transfer Error: ") + QString::fromUtf8(e.what());
    // Uses the read failure wording, because write exceptions have already been handled and
    // returned further up.
    prompts::critical(this, QStringLiteral("Hata"), definitions::failure_text(e, definitions::kReadFailed));
  }
}
