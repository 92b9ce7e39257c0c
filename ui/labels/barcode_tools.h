#pragma once

// The window's barcode tools beside the bulk dialog: the label of the definition selected on the
// "Product" definitions list, the barcode query and a depot's barcode list.

#include <QString>

class ZivazezEdovaRaz;

namespace labels {

// One label PDF for the selected gold definition, saved where the user chooses, then opened.
void _print_selected_barcode_label(ZivazezEdovaRaz& window, const QString& stock_type);
void _open_barcode_query_dialog(ZivazezEdovaRaz& window);
// The codes of the product's pieces in stock in that depot, sorted; the "Bilgi" box when none.
void _open_stock_barcode_list(ZivazezEdovaRaz& window, const QString& product_name, const QString& depot_name);

}  // namespace labels
