#pragma once

// Drives the modal dialogs a counter completion opens (payment, barcode choice, new barcodes) and
// pays through the payment dialog's own fields.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>

#include "ui/payment/payment_dialog.h"
#include "ui/gold_entry/barcode_sale_selection_dialog.h"
#include "ui/labels/barcode_created_dialog.h"

namespace countertest {

// The window's modal dialogs as they open: each is handed to its handler (none: rejected) and
// recorded. Message boxes go through the scripted prompts instead.
class ModalDriver {
 public:
  std::function<void(counter::PaymentDialog&)> pay;
  std::function<void(stock::BarcodeSaleSelectionDialog&)> select;
  std::function<void()> on_barcodes_created;
  QStringList seen;
  QStringList created_barcodes;
  QStringList payment_parties;
  QStringList payment_directions;
  QList<double> payment_totals;
  QStringList selection_products;

  ModalDriver() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    // A dialog's address comes back for the next one once it is deleted: only live ones count.
    for (const QPointer<QWidget>& done : handled_)
      if (done.data() == modal) return;
    if (auto* payment = dynamic_cast<counter::PaymentDialog*>(modal)) {
      handled_ << modal;
      seen << QStringLiteral("PaymentDialog");
      payment_parties << payment->person_name;
      payment_directions << payment->product_trade_direction;
      payment_totals << payment->total_amount;
      if (pay) pay(*payment);
      if (payment->isVisible()) payment->reject();
    } else if (auto* selection = dynamic_cast<stock::BarcodeSaleSelectionDialog*>(modal)) {
      handled_ << modal;
      seen << QStringLiteral("BarcodeSaleSelectionDialog");
      selection_products << selection->product_name;
      if (select) select(*selection);
      if (selection->isVisible()) selection->reject();
    } else if (auto* created = dynamic_cast<labels::BarcodeCreatedDialog*>(modal)) {
      handled_ << modal;
      seen << QStringLiteral("BarcodeCreatedDialog");
      created_barcodes = created->barcode_data;
      if (on_barcodes_created) on_barcodes_created();
      created->accept();
    }
  }

  QTimer timer_;
  QList<QPointer<QWidget>> handled_;
};

// Fills, without adding it, a cash part of `amount` in `currency` into the account shown as
// `account` ("cash - Ana Kasa").
inline void fill_cash_part(counter::PaymentDialog& d, const QString& account, const QString& amount,
                           const QString& currency = QStringLiteral("TRY")) {
  d.payment_mode_combo->setCurrentIndex(0);
  d.account_combo->setCurrentIndex(d.account_combo->findText(account));
  d.cash_currency_combo->setCurrentText(currency);
  d.cash_amount_entry->setText(amount);
}

// Fills, without adding it, a part of goods taken in: `quantity` of `product` into `depot`,
// credited `price`.
inline void fill_goods_part(counter::PaymentDialog& d, const QString& product, const QString& depot,
                            const QString& quantity, const QString& price) {
  d.payment_mode_combo->setCurrentIndex(1);
  d.product_combo->setEditText(product);
  d.product_depot_combo->setCurrentIndex(d.product_depot_combo->findText(depot));
  d.product_qty_entry->setText(quantity);
  d.product_price_entry->setText(price);
}

// Pays `amount` into the account shown as `account` ("cash - Ana Kasa"), the rest on credit when
// `credit`.
inline std::function<void(counter::PaymentDialog&)> paying(const QString& account, const QString& amount, bool credit = false) {
  return [account, amount, credit](counter::PaymentDialog& d) {
    QCoreApplication::processEvents();
    fill_cash_part(d, account, amount);
    d._add_payment_part();
    d.credit_checkbox->setChecked(credit);
    d.accept();
  };
}

}  // namespace countertest
