#pragma once

// Many gold pieces of one product definition bought into a depot ("Purchase") or sold out of it
// ("Sale"), one table row per piece. The dialog writes nothing: its caller posts get_data().

#include "modules/stock/gold_batch_posting.h"
#include "modules/stock/system_barcode.h"
#include "ui/gold_entry/remote_scan.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace stock {

class ProductDefinitionManager;
class StockManager;

class GoldBatchDialog : public QDialog {
 public:
  // Reads the barcode setting from the parent's settings; the definitions list fills the product
  // choice, and its read failure reaches the caller.
  GoldBatchDialog(const QString& mode, StockManager* stock_manager, ProductDefinitionManager* product_manager,
                  const QStringList& depot_list, QWidget* parent = nullptr);

  enum Column { BARCODE = 0, GRAM = 1, KARAT = 2, PRICE = 3, STATUS = 4 };

  QString mode;
  StockManager* stock_manager = nullptr;
  ProductDefinitionManager* product_manager = nullptr;
  QStringList depot_list;
  bool use_barcode = true;
  std::optional<GoldBatchData> processed_data;

  QComboBox* depot_combo = nullptr;
  QComboBox* product_combo = nullptr;
  QSpinBox* qty_spin = nullptr;
  QPushButton* btn_create = nullptr;
  QTableWidget* table = nullptr;
  QPushButton* btn_remote_scan = nullptr;
  QLabel* lbl_summary = nullptr;
  QPushButton* btn_save = nullptr;

  RemoteScannerFactory remote_scanner_factory = make_remote_barcode_scanner;
  // Where "SYS-" codes are drawn from; empty for the real random draw.
  SystemBarcodeSource system_barcode_source;

  // Empty until a confirmation succeeded.
  const std::optional<GoldBatchData>& get_data() const { return processed_data; }

  void _create_table_rows();
  void _on_cell_changed(int row, int column);
  void _start_remote_scan();
  void _update_summary();
  void _save_transaction();

 private:
  bool is_sale() const { return mode == QLatin1String("Sale"); }
  void _build();
  void _fill_auto_selected(int quantity, const QString& product, const QString& depot, const QString& karat,
                           const QString& price);
  void _check_barcode(int row, const QString& barcode);
  bool _used_in_other_row(int row, const QString& barcode) const;
  void _set_status(int row, const QString& text, Qt::GlobalColor colour);
  void _set_cell(int row, int column, const QString& text, bool editable, bool greyed = false);
  QString _cell_text(int row, int column) const;
  // A failing read: logged, shown in the "Hata" box.
  void _report_failure(const std::exception& error);
};

}  // namespace stock
