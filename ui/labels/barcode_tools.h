#pragma once

// The window's barcode tools beside the bulk dialog: the label of the definition selected on the
// "Product" definitions list, the barcode query and a depot's barcode list.

#include <QString>

class AppContext;
class ZivazezEdovaRaz;

namespace labels {

// The window's labels screen prints it (ui/labels/labels_screen.h).
void _print_selected_barcode_label(ZivazezEdovaRaz& window, const QString& stock_type);
void _open_barcode_query_dialog(AppContext& app);
// The codes of the product's pieces in stock in that depot, sorted; the "Bilgi" box when none.
void _open_stock_barcode_list(AppContext& app, const QString& product_name, const QString& depot_name);

}  // namespace labels
