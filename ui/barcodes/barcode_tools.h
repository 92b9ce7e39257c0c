#pragma once

// The barcode query and a depot's barcode list, opened over the window (the label of the selected
// definition is the labels screen's, ui/labels/labels_screen.h).

#include <QString>

class AppServices;

namespace labels {

void _open_barcode_query_dialog(AppServices& app);
// The codes of the product's pieces in stock in that depot, sorted; the "Bilgi" box when none.
void _open_stock_barcode_list(AppServices& app, const QString& product_name, const QString& depot_name);

}  // namespace labels
