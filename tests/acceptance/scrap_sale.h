#pragma once

// The counter sale the acceptance tests make on the Scrap Sale page: 12.5 g of "22 Ayar Hurda" at
// 2500 TRY (31,250) for Ayşe Kaya, paid with a trade-in of 4 g "14 Ayar Hurda" for 6,000 into
// Merkez, 20,000 cash on Ana Kasa and the rest (5,250) on credit.

#include "acceptance_window.h"
#include "modules/sales/pos_cart.h"
#include "support/window_parts.h"
#include "ui/counter/counter_modals.h"
#include "ui/counter/counter_screen.h"
#include "ui/counter/counter_widgets.h"
#include "ui/counter/transaction_worker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace acceptance {

class ScrapSale {
 public:
  // The window is read at each step: a fixture opens it after making this.
  explicit ScrapSale(const testsupport::OwnedWindow& window) : window_(window) {}

  sales::Cart& cart() {
    return (*testsupport::part<CounterWidgets>(win())
                 .pos_carts)[sales::pos_key(QStringLiteral("Scrap"), QStringLiteral("Sale"))];
  }

  // Types the line on the page, adds it to the cart and names the party.
  void fill() {
    widget<QComboBox>("product_combo")->setEditText(QStringLiteral("22 Ayar Hurda"));
    auto* depots = widget<QComboBox>("pos_depot_combo");
    depots->setCurrentIndex(depots->findText(QStringLiteral("Merkez")));
    ASSERT_EQ(depots->currentText(), QStringLiteral("Merkez"));
    widget<QLineEdit>("quantity_entry")->setText(QStringLiteral("12.5"));
    widget<QLineEdit>("price_entry")->setText(QStringLiteral("2500"));
    widget<QComboBox>("price_currency_combo")->setCurrentText(QStringLiteral("TRY"));
    testsupport::part<CounterScreen>(win())._add_to_cart(QStringLiteral("Scrap"), QStringLiteral("Sale"));
    ASSERT_EQ(cart().size(), 1u);
    widget<QComboBox>("person_combo")->setEditText(QStringLiteral("Ayşe Kaya"));
  }

  // Completes the cart, paying in the payment dialog; true once the worker has reported back.
  bool complete() {
    modals.pay = pay;
    testsupport::part<CounterScreen>(win())._complete_transaction(QStringLiteral("Scrap"), QStringLiteral("Sale"));
    return QTest::qWaitFor([this] { return !testsupport::part<CounterWidgets>(win())._tx_worker; }, kWaitLimitMs);
  }

  countertest::ModalDriver modals;

 private:
  static void pay(counter::PaymentDialog& d) {
    QCoreApplication::processEvents();
    countertest::fill_goods_part(d, QStringLiteral("14 Ayar Hurda"), QStringLiteral("Merkez"), QStringLiteral("4"),
                                 QStringLiteral("6000"));
    d._add_payment_part();
    countertest::fill_cash_part(d, QStringLiteral("cash - Ana Kasa"), QStringLiteral("20000"));
    d._add_payment_part();
    d.credit_checkbox->setChecked(true);
    d.accept();
  }
  template <class W>
  W* widget(const char* key) const {
    const QVariantMap record =
        testsupport::stock_widgets(win()).value(QStringLiteral("Scrap")).value(QStringLiteral("Sale")).toMap();
    return AppServices::registry_widget<W>(record, QString::fromLatin1(key));
  }

  ZivazezEdovaRaz& win() const { return *window_; }

  const testsupport::OwnedWindow& window_;
};

}  // namespace acceptance
