/*
 * Shows the given barcodes in the order received under a title naming the product, with a close
 * button as the default, so Enter closes the dialog.
 */
#include "ui/barcodes/stock_barcode_list_dialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace stock {

StockBarcodeListDialog::StockBarcodeListDialog(const QString& product_name, const QString&,
                                               const QStringList& barcode_list, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Barkod Listesi: ") + product_name);
  auto* layout = new QVBoxLayout(this);
  auto* list = new QListWidget(this);
  // Keeps the codes from being edited in place; they can still be selected.
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->addItems(barcode_list);
  layout->addWidget(list);
  auto* close_button = new QPushButton(QStringLiteral("Kapat"), this);
  close_button->setDefault(true);
  close_button->setAutoDefault(true);
  connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(close_button);
}

}  // namespace stock
