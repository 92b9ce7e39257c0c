// The window's gold batch: the dialog, then the whole batch posted in one transaction; the label
// list, the refresh and the success box come only after the commit.

#include "core/errors.h"
#include "core/logging.h"
#include "modules/prompts.h"
#include "modules/stock/gold_batch_posting.h"
#include "ui/gold_batch/gold_batch_dialog.h"
#include "ui/labels/barcode_created_dialog.h"
#include "ui/window/main_window.h"

#include <QComboBox>

// The dialog and the posting share one try block, so a failing read in the dialog's constructor is
// logged and shown just like a failed posting. Either one returns before the labels and the
// display update.
void ZivazezEdovaRaz::_open_gold_batch_dialog(const QString& mode) {
  const QStringList depots = _get_accessible_depots();
  if (depots.isEmpty()) {
    prompts::warning(this, QStringLiteral("Hata"), QStringLiteral("Erişim izniniz olan hiçbir depo bulunamadı."));
    return;
  }
  std::optional<stock::GoldBatchData> data;
  try {
    stock::GoldBatchDialog dialog(mode, stock_manager, product_manager, depots, this);
    // Accepting is not enough on its own: without confirmed data there is nothing to post, and
    // data is dereferenced below.
    if (dialog.exec() != QDialog::Accepted || !dialog.get_data()) return;
    data = dialog.get_data();
    // The combo box may be absent; that counts as an empty name, which becomes "Peşin Müşteri".
    const QString chosen = acc_search_combo ? acc_search_combo->currentText() : QString();
    const QString person = chosen.isEmpty() ? QStringLiteral("Peşin Müşteri") : chosen;
    stock::post_gold_batch(mode, *data, person,
                           {*stock_manager, *product_manager, *barcode_history_manager, *customer_history_manager});
  } catch (const std::exception& error) {
    // Database failures get their own wording; the text of other exceptions is read as UTF-8.
    const QString text = core::is_database_failure(error) ? core::database_failure_message(error)
                                                          : QString::fromUtf8(error.what());
    qCCritical(lc_config).noquote() << QStringLiteral("Altın toplu işlem hatası: ") + text;
    prompts::critical(this, QStringLiteral("Hata"), text);
    return;
  }

  if (mode == QLatin1String("Purchase")) {
    // Only a purchase lists its barcodes for labels; a sale goes straight to the update.
    QStringList barcodes;
    for (const stock::GoldBatchItem& item : data->items) barcodes << item.barcode;
    if (!barcodes.isEmpty()) labels::BarcodeCreatedDialog(barcodes, this).exec();
  }
  // Runs after the label dialog closes, so the displays are already updated when the success box
  // opens.
  update_all_displays();
  prompts::information(this, QStringLiteral("Başarılı"),
                       QString::number(data->total_qty) + QStringLiteral(" adet ürün '") + data->depot +
                           QStringLiteral("' deposuna işlendi."));
}
