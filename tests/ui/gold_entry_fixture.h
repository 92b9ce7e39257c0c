/*
 * Each test gets fresh managers built on the connection the base fixture provides, a depot and a
 * product definition written through them, and a host whose attributes point at three of those
 * managers. SetUp runs the base first because the managers need dm, and fills in the host last
 * because it only borrows pointers. TearDown lets go in the opposite direction, host first and
 * base last. Tests then add stock with put_piece, which goes straight to SQL under the same
 * profile id.
 */
#pragma once

// A shop profile with its stock, definitions, barcode history and settings, and a host widget that
// offers them to the gold entry dialogs the way the payment dialog does.

#include "core/ids.h"
#include "core/records/settings_manager.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/scripted_prompts.h"
#include "tests/modules/test_profile_db.h"
#include "ui/context/dialog_host.h"

#include <QWidget>

#include <memory>

namespace goldtest {

class Host : public QWidget, public stock::DialogHost {
 public:
  // Handed out by value, so a dialog that asked earlier keeps the old pointers when a test changes
  // this later.
  stock::HostAttributes attributes;
  stock::HostAttributes host_attributes() const override { return attributes; }
};

class GoldDb : public managertest::ProfileDb {
 protected:
  GoldDb() : ProfileDb(QStringLiteral("22222222-2222-4222-8222-222222222222"), QStringLiteral("Kuyumcu")) {}

  void SetUp() override {
    ProfileDb::SetUp();
    stock_manager = std::make_unique<stock::StockManager>(*dm);
    definitions = std::make_unique<stock::ProductDefinitionManager>(*dm, QStringLiteral("Product"));
    history = std::make_unique<stock::BarcodeHistoryManager>(*dm);
    settings = std::make_unique<core::db::SettingsManager>(*dm);
    stock::DepotManager depots(*dm);
    depots.add_item(core::db::Depot{.name = QStringLiteral("Vitrin")});
    definitions->add_item(core::db::ProductDefinition{.product_name = QStringLiteral("Bilezik"),
                                                      .karat_purity = QStringLiteral("22"),
                                                      .purchase_milyem = 0.916,
                                                      .sale_milyem = 916});
    lang.insert(QStringLiteral("ok"), QStringLiteral("Tamam"));
    lang.insert(QStringLiteral("cancel"), QStringLiteral("İptal"));
    host = std::make_unique<Host>();
    // Positional, so the order has to follow the fields of HostAttributes. The host owns none of
    // these: lang is a member of the fixture and the managers stay with their unique_ptrs. The
    // fourth entry is left null.
    host->attributes = {&lang, settings.get(), history.get(), nullptr};
  }
  void TearDown() override {
    host.reset();
    settings.reset();
    history.reset();
    definitions.reset();
    stock_manager.reset();
    ProfileDb::TearDown();
  }

  void set_barcode_system(bool on) { settings->set_setting(QStringLiteral("use_barcode_system"), on); }

  // A stock row written directly, so the test fixes its barcode, weight and quantity.
  QString put_piece(const QString& barcode, double grams, const QString& item = QStringLiteral("Bilezik"),
                    double quantity = 1, const QString& depot = QStringLiteral("Merkez"),
                    const QString& type = QStringLiteral("Product")) {
    // SetUp adds only Vitrin, so the default depot Merkez has to be in the profile already. An
    // unknown depot name does not stop the test here but binds an empty depot id.
    stock::DepotManager depots(*dm);
    const QString id = core::new_uuid();
    // The grams go into quantity_gr as given and are not multiplied: 5 grams with a quantity of 2
    // stores 2 and 5, not 10.
    db().execute_non_query(
        QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                       "quantity_gr, purchase_price_base, unique_barcode) VALUES (%s, %s, %s, %s, %s, %s, %s, 0, %s)"),
        {id, pid, depots.get_id_by_name(depot).value_or(QString()), type, item, quantity, grams, barcode});
    return id;
  }

  testsupport::ScriptedPrompts prompts;
  core::SafeLangDict lang;
  std::unique_ptr<stock::StockManager> stock_manager;
  std::unique_ptr<stock::ProductDefinitionManager> definitions;
  std::unique_ptr<stock::BarcodeHistoryManager> history;
  std::unique_ptr<core::db::SettingsManager> settings;
  std::unique_ptr<Host> host;
};

}  // namespace goldtest
