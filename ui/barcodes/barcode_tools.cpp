/*
 * Opens the two barcode dialogs over the window, each on the stack and modal, so a call returns
 * only when its dialog is closed. The list dialog works on codes collected beforehand and does not
 * follow later stock changes.
 */
#include "ui/barcodes/barcode_tools.h"

#include "modules/prompts.h"
#include "modules/stock/stock_manager.h"
#include "ui/barcodes/barcode_query_dialog.h"
#include "ui/barcodes/stock_barcode_list_dialog.h"
#include "ui/context/app_services.h"

#include <algorithm>

namespace labels {

void _open_barcode_query_dialog(AppServices& w) {
  stock::BarcodeQueryDialog dialog(w.stock_manager, w.sale_manager, w.product_manager, w.currency_manager,
                                   w.stock_movement_manager, w.barcode_history_manager, w.lang, w.dialog_parent());
  dialog.exec();
}

void _open_stock_barcode_list(AppServices& w, const QString& product_name, const QString& depot_name) {
  QStringList codes;
  // Product and depot are matched by exact name, and rows with no quantity left or no barcode are
  // passed over.
  for (const core::db::StockItem& row : w.stock_manager->get_all())
    if (row.item_type == product_name && row.depot_name == depot_name && row.quantity > 0 &&
        !row.unique_barcode.isEmpty())
      codes << row.unique_barcode;
  if (codes.isEmpty()) {
    prompts::information(w.dialog_parent(), QStringLiteral("Bilgi"),
                         QStringLiteral("Bu kayıt için listelenecek barkod bulunamadı."));
    return;
  }
  // The order is that of text, not of numbers: "10" comes before "9".
  std::sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) { return a < b; });
  stock::StockBarcodeListDialog dialog(product_name, depot_name, codes, w.dialog_parent());
  dialog.exec();
}

}  // namespace labels
