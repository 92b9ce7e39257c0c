/*
 * Lets the user tick the exact barcoded pieces of a product held in one depot and keeps their
 * codes once the count is right. The constructor reads the setting, builds the widgets and then
 * fills the table; the order matters because loading writes into the table made just before.
 * Ticking a box refreshes the count label, and OK runs the check that stores the codes and accepts
 * the dialog. With the barcode system off, the constructor ticks rows itself and queues that same
 * check, so both ways end in verify_selection.
 */
#include "ui/gold_entry/barcode_sale_selection_dialog.h"

#include "core/records/settings_manager.h"
#include "modules/prompts.h"
#include "modules/stock/stock_manager.h"
#include "ui/context/dialog_host.h"
#include "ui/widgets/header_fit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace stock {

BarcodeSaleSelectionDialog::BarcodeSaleSelectionDialog(const QString& product_name, int required_qty,
                                                       StockManager* stock_manager, const QString& depot_name,
                                                       const core::SafeLangDict&, ProductDefinitionManager*,
                                                       QWidget* parent)
    : QDialog(parent),
      product_name(product_name),
      required_qty(required_qty),
      stock_manager(stock_manager),
      depot_name(depot_name) {
  // Without a settings manager on the parent, use_barcode keeps its default of true and the user
  // picks by hand.
  if (core::db::SettingsManager* settings = host_attributes(parent).settings_manager)
    use_barcode = setting_is_on(settings->get_setting(QStringLiteral("use_barcode_system"), true));
  setWindowTitle(QStringLiteral("Barkod Secimi: ") + product_name);
  setMinimumSize(600, 500);
  _init_ui();
  _load_data();
  if (use_barcode) return;

  // Ticks from the top row until the number is reached or the rows run out. With 3 required and 5
  // rows, rows 0 to 2 are ticked and the count ends at 3; with only 2 rows it ends at 2 and the
  // warning is queued instead.
  int ticked = 0;
  for (int row = 0; row < table->rowCount() && ticked < required_qty; ++row, ++ticked)
    static_cast<QCheckBox*>(table->cellWidget(row, 0))->setChecked(true);
  if (ticked == required_qty) {
    // An accept() inside the constructor would come before a caller could start exec() and so
    // could not end it; the zero timer runs the check from the event loop. With this as context,
    // the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, &BarcodeSaleSelectionDialog::verify_selection);
  } else {
    QTimer::singleShot(0, this, [this] {
      prompts::warning(this, QStringLiteral("Hata"), QStringLiteral("Yeterli stok bulunamadi."));
    });
  }
}

void BarcodeSaleSelectionDialog::_init_ui() {
  auto* layout = new QVBoxLayout(this);
  // Product names are typed by the shop; escaped so that "<" or "&" shows as written.
  auto* instruction = new QLabel(QStringLiteral("Lutfen <b>%1 adet</b> '%2' seciniz:")
                                     .arg(required_qty)
                                     .arg(product_name.toHtmlEscaped()),
                                 this);
  // The count fills its slot before the name does, so a percent sign and digit inside a name are
  // not taken for a slot.
  instruction->setTextFormat(Qt::RichText);
  layout->addWidget(instruction);

  table = new QTableWidget(0, 3, this);
  table->setHorizontalHeaderLabels({QStringLiteral("Sec"), QStringLiteral("Barkod"), QStringLiteral("Gramaj")});
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  layout->addWidget(table);

  lbl_status = new QLabel(QStringLiteral("Secilen: 0"), this);
  layout->addWidget(lbl_status);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  // OK goes to the check and not straight to accept(), so a wrong count cannot close the dialog
  // with an accepted result.
  connect(ok, &QPushButton::clicked, this, &BarcodeSaleSelectionDialog::verify_selection);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void BarcodeSaleSelectionDialog::_load_data() {
  std::vector<core::db::StockItem> candidates;
  if (stock_manager) {
    for (core::db::StockItem& item : stock_manager->get_by_item_type(product_name)) {
      // A piece without a code is left out because the result names pieces by code alone; its tick
      // would count but point to nothing.
      if (item.item_type == product_name && item.depot_name == depot_name && item.quantity > 0 &&
          !item.unique_barcode.isEmpty())
        candidates.push_back(std::move(item));
    }
  }
  // The rows must exist before the loop, since setItem and setCellWidget do not add them.
  table->setRowCount(static_cast<int>(candidates.size()));
  for (int row = 0; row < table->rowCount(); ++row) {
    const core::db::StockItem& piece = candidates[static_cast<std::size_t>(row)];
    auto* tick = new QCheckBox(table);
    // Ticks set by the constructor pass through this connection too, so the label is right without
    // a separate call.
    connect(tick, &QCheckBox::stateChanged, this, &BarcodeSaleSelectionDialog::_update_count);
    table->setCellWidget(row, 0, tick);
    // Read-only: the result is the stored code, kept beside the text the user sees.
    auto* barcode = new QTableWidgetItem(piece.unique_barcode);
    barcode->setData(Qt::UserRole, piece.unique_barcode);
    barcode->setFlags(barcode->flags() & ~Qt::ItemIsEditable);
    table->setItem(row, 1, barcode);
    // Two decimals are for display only: 3.456 shows as 3.46.
    auto* weight = new QTableWidgetItem(QString::number(piece.quantity_gr, 'f', 2));
    weight->setFlags(weight->flags() & ~Qt::ItemIsEditable);
    table->setItem(row, 2, weight);
  }
}

// Reads the boxes afresh on each call, in row order, so the label and the final check work from
// the same state. The cast relies on column 0 holding nothing but the check boxes set by
// _load_data.
QStringList BarcodeSaleSelectionDialog::_ticked_barcodes() const {
  QStringList barcodes;
  for (int row = 0; row < table->rowCount(); ++row) {
    const auto* tick = static_cast<const QCheckBox*>(table->cellWidget(row, 0));
    if (tick && tick->isChecked()) barcodes << table->item(row, 1)->data(Qt::UserRole).toString();
  }
  return barcodes;
}

// With 2 required, one tick shows black, two green and three red. Ticking too many is shown here
// but refused only by verify_selection.
void BarcodeSaleSelectionDialog::_update_count() {
  const int count = static_cast<int>(_ticked_barcodes().size());
  lbl_status->setText(QStringLiteral("Secilen: %1 / %2").arg(count).arg(required_qty));
  if (count > required_qty)
    lbl_status->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  else if (count == required_qty)
    lbl_status->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
  else
    lbl_status->setStyleSheet(QStringLiteral("color: black;"));
}

void BarcodeSaleSelectionDialog::verify_selection() {
  const QStringList barcodes = _ticked_barcodes();
  if (barcodes.size() != required_qty) {
    prompts::warning(this, QStringLiteral("Hata"),
                     QStringLiteral("Tam olarak %1 adet secmelisiniz.").arg(required_qty));
    return;
  }
  // Stored before accept(), so code that reacts to the accepted signal already finds the codes.
  selected_barcodes = barcodes;
  accept();
}

}  // namespace stock
