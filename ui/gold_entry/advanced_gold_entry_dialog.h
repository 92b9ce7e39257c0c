#pragma once

// Per-piece entry of one gold product line: barcode, gross grams, milyem, fine grams, karat and
// price of every piece, checked against stock and barcode history on OK. Mode "In" takes pieces
// into stock, "Out" gives them out.

#include "core/decimal_mark.h"
#include "core/config.h"
#include "core/records/records_stock.h"
#include "modules/stock/gold_piece.h"
#include "modules/stock/system_barcode.h"
#include "ui/gold_entry/remote_scan.h"

#include <QDialog>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace stock {

class BarcodeHistoryManager;
class ProductDefinitionManager;
class StockManager;

class AdvancedGoldEntryDialog : public QDialog {
 public:
  // `stock_manager` is needed in mode "Out"; either manager may be absent. Reads the definition
  // and, for "Out" without the barcode system, the stock list; their failures reach the caller.
  AdvancedGoldEntryDialog(const QString& mode, const QString& product_name, int quantity,
                          StockManager* stock_manager, ProductDefinitionManager* product_manager,
                          QWidget* parent = nullptr);

  enum Column { BARCODE = 0, GROSS = 1, MILYEM = 2, HAS = 3, KARAT = 4, PRICE = 5, CURRENCY = 6 };

  QString mode;
  QString product_name;
  int quantity = 0;
  StockManager* stock_manager = nullptr;
  ProductDefinitionManager* product_manager = nullptr;
  core::SafeLangDict lang;
  bool use_barcode = true;
  BarcodeHistoryManager* barcode_history_manager = nullptr;
  std::vector<GoldPieceDetails> data_rows;
  QTableWidget* table = nullptr;
  QPushButton* btn_remote_scan = nullptr;
  // Live price of one fine gram; 0 or below computes no prices.
  double passed_live_rate = 0.0;
  RemoteScannerFactory remote_scanner_factory = make_remote_barcode_scanner;
  // Where "SYS-" codes are drawn from; empty for the real random draw.
  SystemBarcodeSource system_barcode_source;

  void apply_live_rate_to_all_rows();
  void _on_cell_changed(int row, int column);
  void _update_row_has_and_price(int row, double gram_value, double milyem_value);
  static double _gross_to_has_995(const QVariant& gram_value, const QVariant& milyem_value);
  static double _normalize_milyem_value(const QVariant& value);

  void verify();
  std::vector<GoldPieceDetails>& get_details() { return data_rows; }
  void _start_remote_scan();

 private:
  bool is_out() const { return mode == QLatin1String("Out"); }
  void _fill_rows(const QString& default_milyem, const QString& default_karat);
  void _set_row(int row, const QStringList& texts, const QList<bool>& editable, const QList<bool>& greyed);
  void _lookup_barcode_row(int row);
  std::optional<core::db::StockItem> _stock_piece(const QString& barcode);
  // True when every row passed and the dialog was accepted; a refused row shows its warning.
  bool _verify_rows();
  QString _draw_system_barcode(const QSet<QString>& taken);
  QString _cell_text(int row, int column) const;
  // The decimals a column keeps (weights 3, purity 4, prices 2) and a cell read for them: nothing
  // for an empty text, one that is no number, one below zero or one of two readings ("2.500" as a
  // price).
  static int _column_places(int column);
  core::TypedNumber _cell_number(int row, int column) const;
};

}  // namespace stock
