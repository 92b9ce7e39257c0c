/*
 * Builds the state a depots page test runs on and takes it down again. SetUp prepares the language
 * file and the scripted prompts before a window exists; a test then calls open, which waits out
 * the start-up load and the first fill of the contents table. The seeding helpers go through the
 * managers held by that window and the page readers through its widgets, so both need open to have
 * run. count asks the database itself, which lets a test compare what the page shows with what was
 * stored.
 */
#pragma once

// A signed-in window with its depots page, scripted prompts, a language file with the page's
// texts, and short ways to seed depots and stock and to read the page back.

#include "support/combo_texts.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <memory>

#include "core/config.h"
#include "core/ids.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/scripted_prompts.h"
#include "support/shown_texts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/depots/depot_content_model.h"
#include "ui/depots/depots_widgets.h"

namespace depotstest {

class DepotsPageTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    write_language({{"gold", "Altın"}, {"scrap", "Hurda"}, {"ziynet", "Ziynet"}});
    prompts = std::make_unique<testsupport::ScriptedPrompts>();
  }
  void TearDown() override {
    // The window goes first, so it cannot outlive the prompts that answer its dialogs.
    win.reset();
    prompts.reset();
    WindowTest::TearDown();
  }

  // The test language file: the fixture's texts, the page's messages and `extra`.
  static void write_language(const QVariantMap& extra) {
    QVariantMap texts{{"app_title", testsupport::TEST_APP_TITLE},
                      {"warning", "Uyarı"},
                      {"error", "Hata"},
                      {"yes", "Evet"},
                      {"no", "Hayır"},
                      {"default_depot_name", "Merkez"},
                      {"default_cash_account_name", "Ana Kasa"},
                      {"depot_exists", "Bu depo zaten var."},
                      {"depot_saved_success", "Kaydedildi: {name}"},
                      {"depot_deleted_success", "Silindi: {name}"},
                      {"confirm_delete_depot", "{name} silinsin mi?"}};
    // insert replaces the value of a key already present, so extra can override a default text as
    // well as add one.
    for (auto it = extra.begin(); it != extra.end(); ++it) texts.insert(it.key(), it.value());
    QDir().mkpath(core::LANG_DIR());
    QFile file(core::LANG_DIR() + QStringLiteral("/TR.json"));
    // A failed ASSERT returns from this function only; the failure is recorded and the caller
    // carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject::fromVariantMap(texts)).toJson());
  }

  // The window, through its start-up load, on its depots page (a hidden page is not filled).
  void open(const std::optional<QVariantMap>& user = std::nullopt) {
    win = open_window(user);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
    testsupport::open_depots_tab(*win);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !model()->held(); }, 60000));
  }
  QString add_depot(const QString& name) {
    // The id is read back from this same object after add_item. Tests that go on to choose the
    // depot on the page call update_depot_displays first.
    core::db::Depot depot{.name = name};
    testsupport::part<AppServices>(*win).depot_manager->add_item(depot);
    return depot.id;
  }
  // An unknown name gives an empty string, so test the result with isEmpty.
  QString depot_id(const QString& name) {
    return testsupport::part<AppServices>(*win).depot_manager->get_id_by_name(name).value_or(QString());
  }
  // A stock row written as the stock manager writes it.
  QString add_stock(const QString& type, const QString& item, double qty, double price, const QString& depot,
                    const QString& barcode = QString(), double grams = 0) {
    // The depot is given by name, so two depots sharing a name cannot be told apart here.
    core::db::StockItem s{.item_type = item, .quantity = qty, .depot_name = depot};
    s.purchase_price_base = price;
    s.unique_barcode = barcode;
    s.quantity_gr = grams;
    testsupport::part<AppServices>(*win)._get_stock_manager(type)->add_item(s);
    return s.id;
  }

  QComboBox* selector() const { return testsupport::part<DepotsWidgets>(*win).depot_selector_combo.data(); }
  DepotContentModel* model() const {
    return qobject_cast<DepotContentModel*>(testsupport::part<DepotsWidgets>(*win).depot_content_table->model());
  }
  // Each selector entry as "text|id".
  QStringList selector_entries() const {
    QStringList out;
    for (int i = 0; i < selector()->count(); ++i)
      out << selector()->itemText(i) + QLatin1Char('|') + selector()->itemData(i).toString();
    return out;
  }
  static QStringList items(const QComboBox* combo) { return testsupport::combo_items(combo); }
  QString status() const { return testsupport::shown_texts(*win).last(); }
  // sql starts at the table name, as in "depots WHERE name = %s". COUNT without GROUP BY yields
  // one row even when nothing matches, so the row is read unchecked.
  qint64 count(const QString& sql, const core::Params& params = {}) {
    return db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql, params)->value("n").toLongLong();
  }
  // Walks back from the newest call and skips text prompts; null when no message box was shown. A
  // box from an earlier step is returned if the latest one raised none. The pointer refers into
  // the recorded calls, so read it before another prompt is added.
  const testsupport::PromptCall* last_box() const {
    for (auto it = prompts->calls().rbegin(); it != prompts->calls().rend(); ++it)
      if (it->kind == testsupport::PromptCall::Kind::Message) return &*it;
    return nullptr;
  }

  std::unique_ptr<testsupport::ScriptedPrompts> prompts;
  testsupport::OwnedWindow win;
};

}  // namespace depotstest
