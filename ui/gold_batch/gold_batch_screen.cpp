/*
 * Takes one batch of pieces from the depot check through the dialog and the posting to the closing
 * message. Control runs straight down one method, and a missing depot, a cancelled dialog or an
 * exception each leave it early, so the steps after the try block can rely on a posted batch. The
 * dialog only collects rows; the party's name comes from the accounts screen's person field, read
 * after the dialog closes. The services and widgets are held by reference and must outlive this
 * object.
 */
#include "ui/gold_batch/gold_batch_screen.h"

#include "core/errors.h"
#include "core/logging.h"
#include "modules/prompts.h"
#include "modules/stock/gold_batch_posting.h"
#include "ui/customers/customers_widgets.h"
#include "ui/gold_batch/gold_batch_dialog.h"
#include "ui/labels/barcode_created_dialog.h"
#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"

#include <QComboBox>

GoldBatchScreen::GoldBatchScreen(AppServices& app_in, CustomersWidgets& customers_widgets_in, QObject* parent)
    : QObject(parent), app(app_in), customers_widgets(customers_widgets_in) {}

void GoldBatchScreen::_open_gold_batch_dialog(const QString& mode) {
  QWidget* window = app.dialog_parent();
  const QStringList depots = app._get_accessible_depots();
  if (depots.isEmpty()) {
    prompts::warning(window, QStringLiteral("Hata"), QStringLiteral("Erişim izniniz olan hiçbir depo bulunamadı."));
    return;
  }
  // Declared outside the try because the label list and the success text still need it once the
  // dialog is destroyed.
  std::optional<stock::GoldBatchData> data;
  try {
    stock::GoldBatchDialog dialog(mode, app.stock_manager, app.product_manager, depots, window);
    // A cancelled dialog ends here without a message; the second test guarantees that the
    // dereferences of data below are valid.
    if (dialog.exec() != QDialog::Accepted || !dialog.get_data()) return;
    data = dialog.get_data();
    QComboBox* person_field = customers_widgets.acc_search_combo;
    // A missing person field and an empty one both post the batch under "Peşin Müşteri".
    const QString chosen = person_field ? person_field->currentText() : QString();
    const QString person = chosen.isEmpty() ? QStringLiteral("Peşin Müşteri") : chosen;
    // All four managers are dereferenced here, so they must be set before a batch is confirmed.
    stock::post_gold_batch(mode, *data, person,
                           {*app.stock_manager, *app.product_manager, *app.barcode_history_manager,
                            *app.customer_history_manager});
  } catch (const std::exception& error) {
    const QString text = core::is_database_failure(error) ? core::database_failure_message(error)
                                                          : QString::fromUtf8(error.what());
    qCCritical(lc_config).noquote() << QStringLiteral("Altın toplu işlem hatası: ") + text;
    prompts::critical(window, QStringLiteral("Hata"), text);
    return;
  }

  if (mode == QLatin1String("Purchase")) {
    QStringList barcodes;
    for (const stock::GoldBatchItem& item : data->items) barcodes << item.barcode;
    // exec() blocks, so the refresh and the success box wait until the label list is closed.
    if (!barcodes.isEmpty()) labels::BarcodeCreatedDialog(barcodes, window).exec();
  }
  app.refresh_bus->tell_committed({QStringLiteral("stock_items"), QStringLiteral("barcode_history")});
  prompts::information(window, QStringLiteral("Başarılı"),
                       QString::number(data->total_qty) + QStringLiteral(" adet ürün '") + data->depot +
                           QStringLiteral("' deposuna işlendi."));
}
