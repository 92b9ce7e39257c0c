#pragma once

// One barcoded piece's card and movements, from its barcode history. Only reads.

#include <QDialog>

class QLineEdit;
class QTableWidget;

namespace cash {
class CurrencyManager;
}
namespace core {
class SafeLangDict;
}
namespace sales {
class SaleManager;
}
namespace stock {

class BarcodeHistoryManager;
class ProductDefinitionManager;
class StockManager;
class StockMovementManager;

class BarcodeQueryDialog : public QDialog {
  Q_OBJECT

 public:
  // Only the barcode history store is used; the window hands over its other managers too.
  BarcodeQueryDialog(stock::StockManager* stock_manager, sales::SaleManager* sale_manager,
                     stock::ProductDefinitionManager* product_manager, cash::CurrencyManager* currency_manager,
                     stock::StockMovementManager* stock_movement_manager,
                     stock::BarcodeHistoryManager* barcode_history_manager, const core::SafeLangDict& lang,
                     QWidget* parent = nullptr);

  stock::BarcodeHistoryManager* barcode_history_manager = nullptr;
  QLineEdit* barcode_input = nullptr;
  QTableWidget* info_table = nullptr;
  QTableWidget* history_table = nullptr;

  void _init_ui();
  // Looks the typed barcode up and fills both tables; blank input is ignored.
  void _search();
};

}  // namespace stock
