#pragma once

// One shop profile for the barcode dialogs: its definition, stock and settings managers, scripted
// prompts, a recording file opener and a clock fixed at 15.01.2026 14:30:05.

#include "core/config.h"
#include "core/ids.h"
#include "core/records/settings_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/fixed_clock.h"
#include "support/recording_opener.h"
#include "support/scripted_prompts.h"
#include "tests/core/scoped_home.h"
#include "tests/modules/test_profile_db.h"

#include <QTemporaryDir>

#include <memory>

namespace labeltest {

class LabelDialogTest : public managertest::ProfileDb {
 protected:
  LabelDialogTest() : ProfileDb(QStringLiteral("26262626-2626-4626-8626-262626262626"), QStringLiteral("Etiket")) {}

  void SetUp() override {
    ProfileDb::SetUp();
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs; resetting
    // the empty pointers then does nothing.
    ASSERT_TRUE(folder.isValid());
    core::set_system_font_folder(QStringLiteral("/usr/share/fonts/truetype/dejavu"));
    products = std::make_unique<stock::ProductDefinitionManager>(*dm, core::StockType::PRODUCT);
    stock = std::make_unique<stock::StockManager>(*dm);
    depots = std::make_unique<stock::DepotManager>(*dm);
    settings = std::make_unique<core::db::SettingsManager>(*dm);
  }
  void TearDown() override {
    settings.reset();
    depots.reset();
    stock.reset();
    products.reset();
    ProfileDb::TearDown();
  }

  // An empty prefix makes a definition without a barcode, which the bulk dialog leaves out of its
  // product list.
  void define(const QString& name, const QString& prefix) {
    core::db::ProductDefinition definition{.product_name = name};
    definition.barcode = prefix;
    products->add_item(definition);
  }
  void stock_piece(const QString& item, const QString& barcode) {
    const QString depot = depots->get_id_by_name(QStringLiteral("Merkez")).value_or(QString());
    // Only the item name and barcode vary; type, quantity, weight and price are fixed, as the
    // tests look only at how the codes are numbered.
    db().execute_non_query(
        QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                       "quantity_gr, purchase_price_base, unique_barcode) VALUES (%s, %s, %s, 'Product', %s, 1, 2, "
                       "100, %s)"),
        {core::new_uuid(), pid, depot, item, barcode});
  }
  QString path(const QString& name) const { return folder.filePath(name); }
  // "title / text" of each message box shown so far.
  QStringList messages() const {
    QStringList out;
    // Save dialogs are recorded in prompts too but left out here, so this list can be shorter than
    // prompts.calls().
    for (const testsupport::PromptCall& call : prompts.calls())
      if (call.kind == testsupport::PromptCall::Kind::Message) out << call.title + QStringLiteral(" / ") + call.text;
    return out;
  }

  ScopedHome home;
  QTemporaryDir folder;
  // File names are built from this time: 14:30:05 gives Barkodlar_1430.pdf for a saved sheet and
  // AutoPrint_Barkod_143005.pdf for an automatic print.
  testsupport::FixedClock clock{QDateTime(QDate(2026, 1, 15), QTime(14, 30, 5))};
  testsupport::ScriptedPrompts prompts;
  testsupport::RecordingOpener opener;
  std::unique_ptr<stock::ProductDefinitionManager> products;
  std::unique_ptr<stock::StockManager> stock;
  std::unique_ptr<stock::DepotManager> depots;
  std::unique_ptr<core::db::SettingsManager> settings;
};

}  // namespace labeltest
