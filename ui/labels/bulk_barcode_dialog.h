#pragma once

// Labels for a run of new pieces of one product: the next free codes of the product's barcode
// prefix, previewed, then saved as an A4 sheet or sent straight to the PDF viewer's print dialog.
// It stores nothing: the same codes come back until pieces with them are in stock.

#include "core/config.h"

#include <QDialog>

#include <chrono>
#include <memory>

class QComboBox;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace stock {
class ProductDefinitionManager;
class StockManager;
}  // namespace stock

namespace labels {

class KeyboardAutomation;

class BulkBarcodeDialog : public QDialog {
  Q_OBJECT

 public:
  BulkBarcodeDialog(stock::ProductDefinitionManager* product_manager, stock::StockManager* stock_manager,
                    const core::SafeLangDict& lang, QWidget* parent = nullptr);

  // Lists the next codes of the chosen product's prefix; without a prefix (or when the stock cannot
  // be read) it says so and the list keeps what it shows.
  void generate_preview();
  // The sheet of the listed codes: saved where the user chooses, or with `auto_print` written to
  // the temporary folder, marked to open the viewer's print dialog, opened, and followed by Ctrl+P.
  void print_labels(bool auto_print = false);
  // The keystroke thread's body. It is given what it uses, since it may outlive the dialog.
  static void _delayed_ctrl_p(const std::shared_ptr<KeyboardAutomation>& automation, std::chrono::milliseconds delay);

  stock::ProductDefinitionManager* product_manager;
  stock::StockManager* stock_manager;
  core::SafeLangDict lang;  // kept; the dialog's texts are fixed
  QComboBox* product_combo = nullptr;
  QSpinBox* quantity_spin = nullptr;
  QListWidget* list_widget = nullptr;
  QPushButton* preview_button = nullptr;
  QPushButton* save_button = nullptr;
  QPushButton* auto_print_button = nullptr;
  QPushButton* close_button = nullptr;

 private:
  void _init_ui();
  void _fill_products();
};

}  // namespace labels
