#pragma once

// A signed-in window whose rates come from a loopback document of the test (USD 32, EUR 35.5, GBP
// with no usable price), with scripted prompts, a depot "Vitrin", one definition per stock type and
// short ways to reach a counter page's widgets and its cart.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <httplib.h>

#include <memory>

#include "cloud_standin/loopback_server.h"
#include "core/records/records_stock.h"
#include "core/records/settings_manager.h"
#include "modules/cash/currency_manager.h"
#include "modules/sales/pos_cart.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/scripted_prompts.h"
#include "support/shown_texts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_widgets.h"
#include "ui/gold_entry/advanced_gold_entry_dialog.h"
#include "ui/window/ui_builder.h"

namespace countertest {

inline nlohmann::ordered_json counter_rates_document() {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["Update_Date"] = "2026-12-17T09:00:00Z";
  doc["USD"] = {{"Alış", "32,0000"}, {"Satış", "32,0000"}};
  doc["EUR"] = {{"Alış", "35,5000"}, {"Satış", "35,5000"}};
  doc["GBP"] = {{"Alış", "0"}, {"Satış", "0"}};
  return doc;
}

class CounterTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    rates_ = std::make_unique<cloud_standin::LoopbackServer>();
    rates_->server().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(rates_document().dump(), "application/json");
    });
    rates_->start();
    qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(rates_->base_url() + "/kurlar.json"));
    qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(rates_->base_url() + "/fallback.json"));
    before_window_opens();
    prompts_ = std::make_unique<testsupport::ScriptedPrompts>();
    win = open_window();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
    // A lookup on the window's thread never waits for the feed: the tests convert at the document's
    // rates once the first fetch has brought them, and read a refusal once no fetch is still to bring
    // any (the window's own refreshes may run meanwhile).
    if (rates_held_from_start()) {
      cash::CurrencyManager& rates = *testsupport::part<AppServices>(*win).currency_manager;
      rates.fetch_in_background();
      ASSERT_TRUE(QTest::qWaitFor(
          [&rates] { return rates.last_fetch_time().has_value() && !rates.rates_on_the_way(); }, 60000));
    }
    testsupport::part<AppServices>(*win).depot_manager->add_item(core::db::Depot{.name = QStringLiteral("Vitrin")});
    testsupport::part<AppServices>(*win).product_manager->add_item(
        core::db::ProductDefinition{.product_name = QStringLiteral("Bilezik"),
                                    .barcode = QStringLiteral("BLZ"),
                                    .karat_purity = QStringLiteral("22"),
                                    .default_purchase_price = 1500,
                                    .default_sale_price = 1234.5,
                                    .purchase_currency = QStringLiteral("TRY"),
                                    .sale_currency = QStringLiteral("USD"),
                                    .purchase_milyem = 0.916,
                                    .sale_milyem = 0.916});
    testsupport::part<AppServices>(*win).scrap_manager->add_item(
        core::db::ProductDefinition{.product_name = QStringLiteral("22 Ayar Hurda"),
                                    .barcode = QStringLiteral("HRD"),
                                    .default_purchase_price = 2000,
                                    .purchase_milyem = 0.916,
                                    .sale_milyem = 0.916,
                                    .stock_type = QStringLiteral("Scrap")});
    testsupport::part<AppServices>(*win).ziynet_manager->add_item(
        core::db::ProductDefinition{.product_name = QStringLiteral("Çeyrek"),
                                    .default_purchase_price = 4000,
                                    .purchase_milyem = 0.916,
                                    .sale_milyem = 0.916,
                                    .default_weight_gr = 7.2,
                                    .stock_type = QStringLiteral("Ziynet")});
  }
  void TearDown() override {
    win.reset();
    prompts_.reset();
    if (rates_) rates_->stop();
    WindowTest::TearDown();
  }

  // The document the rates feed serves.
  virtual nlohmann::ordered_json rates_document() const { return counter_rates_document(); }
  // Run just before the window is made, with the feed's addresses set.
  virtual void before_window_opens() {}
  // Whether the tests start once the window's first fetch has brought the rates.
  virtual bool rates_held_from_start() const { return true; }

  QVariantMap record(const QString& type, const QString& dir) const {
    return testsupport::stock_widgets(*win).value(type).value(dir).toMap();
  }
  template <class W>
  W* widget(const QString& type, const QString& dir, const char* key) const {
    return AppServices::registry_widget<W>(record(type, dir), QString::fromLatin1(key));
  }
  sales::Cart& cart(const QString& type, const QString& dir) {
    return (*testsupport::part<CounterWidgets>(*win).pos_carts)[sales::pos_key(type, dir)];
  }
  QString status_text() const { return testsupport::shown_texts(*win).last(); }
  testsupport::ScriptedPrompts& prompts() { return *prompts_; }
  QString last_prompt_text() const { return prompts_->calls().isEmpty() ? QString() : prompts_->calls().last().text; }
  QString last_prompt_title() const { return prompts_->calls().isEmpty() ? QString() : prompts_->calls().last().title; }

  // Types the page's entries the way the add button reads them.
  void fill(const QString& type, const QString& dir, const QString& product, const QString& depot,
            const QString& quantity, const QString& price = QString(), const QString& currency = QStringLiteral("TRY")) {
    auto* products = widget<QComboBox>(type, dir, "product_combo");
    products->setEditText(product);
    auto* depots = widget<QComboBox>(type, dir, "pos_depot_combo");
    depots->clear();
    if (!depot.isEmpty()) depots->addItem(depot);
    widget<QLineEdit>(type, dir, "quantity_entry")->setText(quantity);
    widget<QLineEdit>(type, dir, "price_entry")->setText(price);
    widget<QComboBox>(type, dir, "price_currency_combo")->setCurrentText(currency);
  }

  // A stock row as the stock manager stores it.
  void add_stock(const QString& type, const QString& item, double qty, double gr, double cost, const QString& depot,
                 const QString& barcode = QString()) {
    core::db::StockItem s{.item_type = item, .quantity = qty, .depot_name = depot};
    s.quantity_gr = gr;
    s.purchase_price_base = cost;
    s.unique_barcode = barcode;
    s.stock_type = type;
    testsupport::part<AppServices>(*win)._get_stock_manager(type)->add_item(s);
  }

  static QStringList row_texts(const QTableWidget* table, int row) {
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c) out << (table->item(row, c) ? table->item(row, c)->text() : "<none>");
    return out;
  }

  testsupport::OwnedWindow win;

 private:
  std::unique_ptr<cloud_standin::LoopbackServer> rates_;
  std::unique_ptr<testsupport::ScriptedPrompts> prompts_;
};

// A coin line, made by the add button's own builder.
inline sales::CartLine coin_line(const QString& name, long long pieces, double unit, const QString& currency) {
  return sales::CartLine::goods({.product_id = QStringLiteral("def"),
                                 .type = name,
                                 .by_weight = false,
                                 .quantity = static_cast<double>(pieces),
                                 .unit_price = unit,
                                 .currency = currency,
                                 .subtotal = 0.0,
                                 .depot_name = QStringLiteral("Vitrin"),
                                 .cost_price_base = 0.0});
}

// The line with `patch` merged in: members it has are set in place, new ones added at the end, and
// a null removes one.
inline sales::CartLine edited(const sales::CartLine& line, const sales::Json& patch) {
  sales::Json members = line.json();
  members.merge_patch(patch);
  return sales::CartLine(std::move(members));
}

// Fills the gold entry dialog the counter opens: one barcode and weight per row, the currency of
// `usd_row` switched to USD, then OK.
inline void fill_gold_dialog(const QStringList& barcodes, const QStringList& grams, int usd_row = -1) {
  testsupport::on_next_modal([barcodes, grams, usd_row](QWidget* modal) {
    auto* dialog = dynamic_cast<stock::AdvancedGoldEntryDialog*>(modal);
    if (!dialog) {
      qobject_cast<QDialog*>(modal)->reject();
      return;
    }
    for (int row = 0; row < barcodes.size(); ++row) {
      dialog->table->item(row, stock::AdvancedGoldEntryDialog::BARCODE)->setText(barcodes[row]);
      if (!grams.value(row).isEmpty())
        dialog->table->item(row, stock::AdvancedGoldEntryDialog::GROSS)->setText(grams[row]);
    }
    if (usd_row >= 0)
      qobject_cast<QComboBox*>(dialog->table->cellWidget(usd_row, stock::AdvancedGoldEntryDialog::CURRENCY))
          ->setCurrentText(QStringLiteral("USD"));
    dialog->verify();
    if (dialog->result() != QDialog::Accepted) dialog->reject();
  });
}

inline const QString kVitrin = QStringLiteral("Vitrin");

}  // namespace countertest
