/*
 * Tests drive the window's widgets through a Form of pointers and then check the outcome in the
 * database with count and events, and in the scripted prompts with message_texts. SetUp installs
 * the prompts before a test calls open to build the window, and open has to come before form,
 * select or column0, which read win. The table helpers call form afresh each time, so they follow
 * the current window after a second open. Rows written past the window appear in a page's table
 * once its list is refreshed.
 */
#pragma once

// A signed-in window with its definitions and categories pages, scripted prompts, and short ways
// to reach a page's form widgets and to count rows.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "core/database/db_adapters.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"

namespace definitionstest {

// Non-owning pointers into one definitions page. A field the page does not have stays null, as
// gram does on the Product and Scrap pages, so test it before use. A Form taken before a second
// open still points at the earlier window's widgets.
struct Form {
  QLineEdit* name = nullptr;
  QComboBox* category = nullptr;
  QLineEdit* karat = nullptr;
  QLineEdit* gram = nullptr;
  QLineEdit* purchase_milyem = nullptr;
  QLineEdit* sale_milyem = nullptr;
  QLineEdit* purchase = nullptr;
  QComboBox* purchase_curr = nullptr;
  QLineEdit* sale = nullptr;
  QComboBox* sale_curr = nullptr;
  QTableWidget* table = nullptr;
  QPushButton* update_btn = nullptr;
  QPushButton* delete_btn = nullptr;
};

class DefinitionsTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    fresh_prompts();
  }

  // New scripted prompts with no calls and no answers; the old ones go first, so that the new
  // ones stay installed.
  void fresh_prompts() {
    prompts_.reset();
    prompts_ = std::make_unique<testsupport::ScriptedPrompts>();
  }
  void TearDown() override {
    // The window goes before the prompts, so prompts are still installed while it is torn down.
    // The base class cleans up last.
    win.reset();
    prompts_.reset();
    WindowTest::TearDown();
  }

  // The fixture's language file has few texts; the messages under test read these.
  void open(const std::optional<QVariantMap>& user = std::nullopt) {
    win = open_window(user);
    // Waits up to 60 seconds, with events running, for startup to end. A failed ASSERT returns
    // from open alone; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
    const std::pair<const char*, const char*> texts[] = {
        {"existing_item", "Zaten Kayıtlı"},
        {"product_name_type", "Ürün Adı"},
        {"default_purchase_price", "Varsayılan Alış Fiyatı"},
        {"default_sale_price", "Varsayılan Satış Fiyatı"},
        {"delete", "Sil"},
        {"confirm_delete_prompt", "Bu kaydı silmek istediğinizden emin misiniz?"},
    };
    for (const auto& [key, text] : texts)
      testsupport::part<AppServices>(*win).lang.insert(QString::fromUtf8(key), QString::fromUtf8(text));
  }

  Form form(const QString& type) const {
    const QVariantMap f = testsupport::stock_widgets(*win).value(type).value(QStringLiteral("def_form")).toMap();
    const auto edit = [&f](const char* key) {
      return AppServices::registry_widget<QLineEdit>(f, QString::fromLatin1(key));
    };
    const auto box = [&f](const char* key) {
      return AppServices::registry_widget<QComboBox>(f, QString::fromLatin1(key));
    };
    Form out;
    out.name = edit("product_name");
    out.category = box("category");
    out.karat = edit("karat");
    out.gram = edit("ziynet_gram");
    out.purchase_milyem = edit("purchase_milyem");
    out.sale_milyem = edit("sale_milyem");
    out.purchase = edit("purchase");
    out.purchase_curr = box("purchase_curr");
    out.sale = edit("sale");
    out.sale_curr = box("sale_curr");
    out.table = AppServices::registry_widget<QTableWidget>(f, QStringLiteral("table"));
    out.update_btn = AppServices::registry_widget<QPushButton>(f, QStringLiteral("update_btn"));
    out.delete_btn = AppServices::registry_widget<QPushButton>(f, QStringLiteral("delete_btn"));
    return out;
  }

  // Selects the table row whose column 0 shows `name`; false when no row does.
  bool select(const QString& type, const QString& name) const {
    // The comparison is exact in case and spaces, and the first match wins. Selecting the row also
    // loads the form, so text typed earlier is overwritten.
    QTableWidget* table = form(type).table;
    for (int row = 0; row < table->rowCount(); ++row) {
      if (table->item(row, 0)->text() == name) {
        table->selectRow(row);
        return true;
      }
    }
    return false;
  }

  QStringList column0(const QString& type) const {
    QStringList names;
    QTableWidget* table = form(type).table;
    for (int row = 0; row < table->rowCount(); ++row) names << table->item(row, 0)->text();
    return names;
  }

  // The argument is the text after FROM, with or without a WHERE, and values can go through the %s
  // parameters. COUNT(*) yields a row even when nothing matches, so the result is read directly.
  qint64 count(const QString& from_where, const core::Params& params = {}) {
    return db()
        .fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + from_where, params)
        ->value(QStringLiteral("n"))
        .toLongLong();
  }

  // Change events of a table so far.
  qint64 events(const QString& table, const QString& action) {
    return count(QStringLiteral("local_sync_queue WHERE table_name = %s AND action_type = %s"), {table, action});
  }

  // One text per prompt in call order, for example "Hata | Kayıt yazılamadı.".
  QStringList message_texts() const {
    QStringList texts;
    for (const auto& call : prompts_->calls()) texts << call.title + QStringLiteral(" | ") + call.text;
    return texts;
  }

  std::unique_ptr<testsupport::ScriptedPrompts> prompts_;
  // Declared after prompts_, so it is also destroyed first when the fixture object itself goes.
  testsupport::OwnedWindow win;
};

}  // namespace definitionstest
