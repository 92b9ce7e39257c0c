// The window's opener of the label dialogs.

#include "ui/labels/bulk_barcode_dialog.h"
#include "ui/window/main_window.h"

void ZivazezEdovaRaz::_open_bulk_barcode_dialog() {
  labels::BulkBarcodeDialog dialog(product_manager, stock_manager, lang, this);
  dialog.exec();
}
