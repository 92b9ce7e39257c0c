#pragma once

// The exact barcoded pieces of one product that leave one depot: the user ticks exactly the
// required number. Without the barcode system the first pieces are ticked and confirmed at once.

#include "core/config.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QTableWidget;

namespace stock {

class ProductDefinitionManager;
class StockManager;

class BarcodeSaleSelectionDialog : public QDialog {
 public:
  // `lang` and `product_manager` are taken for the callers' sake and not used. A failing stock
  // read reaches the caller.
  BarcodeSaleSelectionDialog(const QString& product_name, int required_qty, StockManager* stock_manager,
                             const QString& depot_name, const core::SafeLangDict& lang,
                             ProductDefinitionManager* product_manager = nullptr, QWidget* parent = nullptr);

  QString product_name;
  int required_qty = 0;
  StockManager* stock_manager = nullptr;
  QString depot_name;
  bool use_barcode = true;
  QStringList selected_barcodes;
  QTableWidget* table = nullptr;
  QLabel* lbl_status = nullptr;

  void verify_selection();
  QStringList get_selected_barcodes() const { return selected_barcodes; }
  void _update_count();
  void _init_ui();
  void _load_data();

 private:
  QStringList _ticked_barcodes() const;
};

}  // namespace stock
