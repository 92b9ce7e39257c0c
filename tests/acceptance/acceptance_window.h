#pragma once

// The real window as a shop runs it: signed in to the in-process cloud stand-in, with its runtime
// services on (the sync worker polling every second), on a profile "Merkez" that holds the depot
// "Merkez", the cash account "Ana Kasa", the person "Ayşe Kaya", 20 g of "22 Ayar Hurda" bought at
// 2000 and the scrap definition "14 Ayar Hurda".

#include "cloud_standin/standin_server.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "core/sync/sync_worker.h"
#include "modules/cash/account_managers.h"
#include "modules/container.h"
#include "modules/crm/person_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/scripted_prompts.h"
#include "support/window_cloud.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/window/runtime_services.h"

#include <QTest>

#include <memory>

namespace acceptance {

// Every wait of these tests ends within this.
inline constexpr int kWaitLimitMs = 60000;

class AcceptanceWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    core::set_window_sync_timing({.poll_seconds = 1, .reconcile_seconds = 60});
    set_window_runtime_services_enabled(true);
    prompts = std::make_unique<testsupport::ScriptedPrompts>();
    make_profile();
    win = open_window();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, kWaitLimitMs));
    open_shop();
  }
  void TearDown() override {
    win.reset();
    prompts.reset();
    set_window_runtime_services_enabled(false);
    core::set_window_sync_timing({});
    WindowTest::TearDown();
  }

  // The profile "Merkez" the window opens; the base fixture's is written directly.
  virtual void make_profile() {}

  void open_shop() {
    if (!testsupport::part<AppServices>(*win).depot_manager->find_by_attribute(QStringLiteral("name"),
                                                                              QStringLiteral("Merkez")))
      testsupport::part<AppServices>(*win).depot_manager->add_item(core::db::Depot{.name = QStringLiteral("Merkez")});
    if (!testsupport::part<AppServices>(*win).cash_account_manager->find_by_attribute(QStringLiteral("name"),
                                                                                     QStringLiteral("Ana Kasa")))
      testsupport::part<AppServices>(*win).cash_account_manager->add_item(
          core::db::CashAccount{.name = QStringLiteral("Ana Kasa")});
    testsupport::part<AppServices>(*win).container->refresh_financial_managers();
    testsupport::part<AppServices>(*win).person_manager->add_item(
        core::db::Person{.full_name = QStringLiteral("Ayşe Kaya")});
    for (const char* name : {"22 Ayar Hurda", "14 Ayar Hurda"})
      testsupport::part<AppServices>(*win).scrap_manager->add_item(
          core::db::ProductDefinition{.product_name = QString::fromUtf8(name),
                                      .default_purchase_price = 2000,
                                      .purchase_milyem = 0.916,
                                      .sale_milyem = 0.916,
                                      .stock_type = QStringLiteral("Scrap")});
    core::db::StockItem scrap{.item_type = QStringLiteral("22 Ayar Hurda"), .quantity = 20,
                              .depot_name = QStringLiteral("Merkez")};
    scrap.purchase_price_base = 2000;
    scrap.stock_type = QStringLiteral("Scrap");
    testsupport::part<AppServices>(*win)._get_stock_manager(QStringLiteral("Scrap"))->add_item(scrap);
  }

  qint64 count(const QString& table_and_condition) {
    return db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table_and_condition)->value("n").toLongLong();
  }
  // True once the sync worker has pushed every queued change event.
  bool queue_drained() {
    return QTest::qWaitFor([this] { return count(QStringLiteral("local_sync_queue")) == 0; }, kWaitLimitMs);
  }
  static cloud_standin::CloudStandin& cloud() { return testsupport::window_cloud(); }

  std::unique_ptr<testsupport::ScriptedPrompts> prompts;
  testsupport::OwnedWindow win;
};

}  // namespace acceptance
