// Completing a counter cart: the party, the barcodes of a product sale, the payable total and the
// payment on the GUI thread, then the posting on a TransactionWorker while the loading dialog shows.
// Only a posting that committed empties the cart.

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>

#include <exception>
#include <memory>

#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "modules/calculations.h"
#include "modules/crm/person_manager.h"
#include "modules/prompts.h"
#include "modules/sales/payment_parts.h"
#include "modules/sales/pos_cart.h"
#include "modules/sales/pos_completion.h"
#include "modules/sales/pos_context.h"
#include "modules/stock/stock_manager.h"
#include "ui/payment/payment_dialog.h"
#include "ui/gold_entry/barcode_sale_selection_dialog.h"
#include "ui/labels/barcode_created_dialog.h"
#include "ui/counter/counter_screen.h"
#include "ui/counter/counter_widgets.h"
#include "ui/widgets/widget_registry.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/counter/transaction_worker.h"

namespace {

const QString kNoParty = QStringLiteral("N/A");

void stop_with_error(QWidget* parent, const QString& text) { prompts::warning(parent, QStringLiteral("Hata"), text); }

QVariant row_value(const sales::Json& row, const char* key) {
  const auto it = row.find(key);
  return it == row.end() || it->is_null() ? QVariant(0) : core::json::to_variant(*it);
}

}  // namespace

sales::Json CounterScreen::_serialize_cart_details(const sales::Cart* cart) const {
  return cart ? sales::serialize_cart_details(*cart, app.display_currency) : sales::Json::array();
}

void CounterScreen::_complete_transaction(const QString& stock_type, const QString& transaction_type) {
  const QVariantMap widgets = pages.value(stock_type).value(transaction_type).toMap();
  sales::Cart& cart = (*counter_widgets.pos_carts)[sales::pos_key(stock_type, transaction_type)];
  const bool is_sale = transaction_type == QLatin1String("Sale");

  if (cart.empty()) {
    prompts::active().message(prompts::Message{.icon = prompts::Icon::Warning,
                                               .title = app.lang.get(QStringLiteral("warning"), QStringLiteral("Warning")),
                                               .text = app.lang.get(QStringLiteral("empty_cart"), QStringLiteral("Cart is empty!")),
                                               .parent = app.dialog_parent(),
                                               .buttons = {app.lang.get(QStringLiteral("ok"), QStringLiteral("OK"))}});
    return;
  }
  if (counter_widgets._tx_worker && counter_widgets._tx_worker->isRunning()) {
    prompts::information(app.dialog_parent(), QStringLiteral("Bilgi"), QStringLiteral("Devam eden bir işlem var. Lütfen bitmesini bekleyin."));
    return;
  }
  if (!app.transaction_service || !app.person_manager || !app.stock_manager)
    throw core::RidodaError(QStringLiteral("counter completion needs its managers"));

  // The party: a person found by the lookup posts under the stored name, so the sale lands on
  // that person's account and statement.
  QString person_name = kNoParty;
  if (auto* person_combo = ui_widgets::registry_widget<QComboBox>(widgets, QStringLiteral("person_combo")))
    if (const QString typed = person_combo->currentText().trimmed(); !typed.isEmpty()) person_name = typed;
  if (person_name != kNoParty) {
    if (const auto person = app.person_manager->find_by_attribute(QStringLiteral("full_name"), person_name)) {
      person_name = person->full_name;
    } else {
      if (!app._show_confirm_dialog(app.lang[QStringLiteral("info")],
                                QStringLiteral("Kişi '") + person_name + QStringLiteral("' bulunamadı. Eklensin mi?")))
        return;
      app.person_manager->add_item(core::db::Person{.full_name = person_name});
      emit person_added();
    }
  }

  // The pieces of a product sale, checked against the stock rows of the typed barcodes, or of the
  // cart's products when a line needs more: a line keeps the barcodes it passed with, so a later
  // attempt does not ask again.
  if (stock_type == QLatin1String("Product") && is_sale) {
    const sales::BarcodesByKey available = sales::barcodes_on_hand_for(*app.stock_manager, cart);
    using Outcome = sales::LineBarcodeCheck::Outcome;
    for (sales::CartLine& line : cart) {
      const sales::LineBarcodeCheck check = sales::check_line_barcodes(line, available);
      QStringList barcodes = check.barcodes;
      switch (check.outcome) {
        case Outcome::Verified:
          break;
        case Outcome::UnknownBarcode:
          stop_with_error(app.dialog_parent(), QStringLiteral("Girdiğiniz barkod stokta bulunamadı!"));
          return;
        case Outcome::NoStock:
          stop_with_error(app.dialog_parent(), QStringLiteral("Bu ürün stokta yok!"));
          return;
        case Outcome::TooFewInStock:
          stop_with_error(app.dialog_parent(), QStringLiteral("Yetersiz barkodlu stok! İstenen: ") + QString::number(check.required) +
                                    QStringLiteral(", Mevcut: ") + QString::number(check.available));
          return;
        case Outcome::NeedsSelection: {
          const QPointer<stock::BarcodeSaleSelectionDialog> dialog =
              new stock::BarcodeSaleSelectionDialog(line.type(), check.required, app.stock_manager, line.depot_name(),
                                                    app.lang, app.product_manager, app.dialog_parent());
          const int result = dialog->exec();
          if (!dialog) return;
          const std::unique_ptr<stock::BarcodeSaleSelectionDialog> owned(dialog.data());
          if (result != QDialog::Accepted) return;
          barcodes = owned->get_selected_barcodes();
          if (barcodes.size() != check.required) {
            stop_with_error(app.dialog_parent(), QStringLiteral("Seçilen barkod adedi ürün adedi ile eşleşmiyor."));
            return;
          }
          break;
        }
      }
      line.set_barcodes(barcodes);
    }
  }

  // Total and currency of the snapshot; the snapshot rewrites the lines into the display currency
  // first, so the lines handed over are taken after it.
  const sales::Json snapshot = _build_pos_tax_snapshot(stock_type, transaction_type, &cart, widgets);
  const auto grand = snapshot.find("grand_total");
  double total_amount = grand == snapshot.end() ? 0.0 : sales::payment_number(&*grand);
  QString currency;
  if (const auto code = snapshot.find("currency"); code != snapshot.end() && !code->is_null())
    currency = core::json::value_text(*code);
  if (currency.isEmpty()) currency = _get_cart_currency(&cart);
  if (currency.isEmpty()) currency = app.display_currency;
  if (!(total_amount > 0)) total_amount = sales::line_sum_total(cart);

  // A line left in another currency would be posted as if it were in this one.
  if (const auto stray = sales::unconverted_currency(cart, currency, app.display_currency)) {
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"), sales::missing_rate_text(app.currency_manager, *stray, currency));
    return;
  }
  // Chosen taxes the engine could not compute would be posted as an untaxed sale.
  const auto* tax_box = ui_widgets::registry_widget<QCheckBox>(widgets, QStringLiteral("apply_taxes_checkbox"));
  const bool taxes_chosen = tax_box && tax_box->isChecked() &&
                            !widgets.value(QStringLiteral("selected_taxes")).toList().isEmpty();
  if (taxes_chosen && snapshot.value("version", 0) == 1) {
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"), QStringLiteral("Vergi hesaplanamadı; işlem kaydedilmedi."));
    return;
  }

  const sales::Cart products_sold_data = cart;
  const sales::Json details = _serialize_cart_details(&products_sold_data);
  const QString trace_type = sales::pos_key(stock_type, transaction_type);
  for (const sales::Json& row : details)
    calculations::log_islem(trace_type, row_value(row, "miktar"), row_value(row, "toplam"), row_value(row, "vergi"),
                            row_value(row, "net"));

  const QPointer<counter::PaymentDialog> dialog = new counter::PaymentDialog(
      total_amount, currency, person_name, app._get_accessible_cash_accounts(), app._get_accessible_card_accounts(),
      app.depot_manager, app.product_manager, app.stock_manager, app.lang, app.currency_manager, app._get_accessible_depots(),
      is_sale ? QStringLiteral("in") : QStringLiteral("out"), true, true, true, app.dialog_parent());
  const int result = dialog->exec();
  if (!dialog) return;
  const std::unique_ptr<counter::PaymentDialog> owned(dialog.data());
  if (result != QDialog::Accepted) return;
  const sales::Json payment_breakdown = sales::breakdown_json(owned->get_payment_breakdown());

  try {
    sales::PosContext context{.cart = cart,
                              .person_name = person_name,
                              .stock_type = stock_type,
                              .is_sale = is_sale,
                              .payment_breakdown = payment_breakdown,
                              .products_sold_data = products_sold_data,
                              .display_currency = currency,
                              .tax_snapshot = snapshot,
                              .details_json = details};
    auto* worker = new TransactionWorker(*app.transaction_service, std::move(context));
    counter_widgets._tx_worker = worker;
    connect(worker, &TransactionWorker::finished_success, this,
            [this, stock_type, transaction_type, products_sold_data](const QVariantMap& outcome) {
              _on_transaction_worker_success(outcome, stock_type, transaction_type, products_sold_data);
            });
    connect(worker, &TransactionWorker::error_occurred, this, &CounterScreen::_on_transaction_worker_error);
    connect(worker, &QThread::finished, this, &CounterScreen::_on_transaction_worker_finished);
    worker->start();
  } catch (...) {
    if (counter_widgets._tx_worker && !counter_widgets._tx_worker->isRunning()) delete counter_widgets._tx_worker.data();
    counter_widgets._tx_worker = nullptr;
    throw;
  }
  // The posting is under way before the busy box is made and the window repainted around it, so it
  // waits for neither. Its signals come queued, at the earliest in the box's own turn of the event
  // loop, and its end closes the box.
  requests._show_loading(QStringLiteral("İşlem VPS'e kaydediliyor, lütfen bekleyiniz..."));
}

void CounterScreen::_on_transaction_worker_success(const QVariantMap& result, const QString& stock_type,
                                                   const QString& transaction_type,
                                                   const sales::Cart& products_sold_data) {
  // The posting has committed: what fails from here on is logged, never shown as a failed sale.
  try {
    if (sales::Cart* cart = counter_widgets.pos_carts->find(sales::pos_key(stock_type, transaction_type))) cart->clear();
    // The rest follows the commit on the bus: a sale adds no person, account or product to a picker.
    _update_cart_display(stock_type, transaction_type);
    const QStringList generated = result.value(QStringLiteral("generated_barcodes")).toStringList();
    if (transaction_type != QLatin1String("Sale") && !generated.isEmpty()) {
      const QPointer<labels::BarcodeCreatedDialog> dialog = new labels::BarcodeCreatedDialog(generated, app.dialog_parent());
      dialog->exec();
      delete dialog.data();
    }
    app._show_status_message(sales::completion_status(products_sold_data));
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Transaction worker success handling failed: ") +
                                           QString::fromUtf8(e.what());
  }
}

void CounterScreen::_on_transaction_worker_error(const QString& error_msg) {
  qCCritical(lc_config).noquote() << QStringLiteral("Transaction worker error: ") + error_msg;
  try {
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"), QStringLiteral("İşlem kaydedilemedi:\n") + error_msg);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Error box could not be shown: ") + QString::fromUtf8(e.what());
  }
}

void CounterScreen::_on_transaction_worker_finished() {
  try {
    requests._hide_loading();
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Loading dialog could not be hidden: ") + QString::fromUtf8(e.what());
  }
  const QPointer<TransactionWorker> worker = counter_widgets._tx_worker;
  counter_widgets._tx_worker = nullptr;
  if (worker) worker->deleteLater();
}
