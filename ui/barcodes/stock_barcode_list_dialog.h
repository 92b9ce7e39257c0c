#pragma once

// The barcodes behind one summary row, as a plain read-only list under a title.

#include <QDialog>
#include <QStringList>

namespace stock {

class StockBarcodeListDialog : public QDialog {
  Q_OBJECT

 public:
  // `depot_name` is accepted for the callers' sake and not shown.
  StockBarcodeListDialog(const QString& product_name, const QString& depot_name, const QStringList& barcode_list,
                         QWidget* parent = nullptr);
};

}  // namespace stock
