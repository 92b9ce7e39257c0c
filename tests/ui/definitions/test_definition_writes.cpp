// Adding, updating and deleting product definitions and categories through the window's handlers,
// against the real server: the rows, the change events and the messages of each case.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QMainWindow>
#include <QStatusBar>
#include <functional>

#include "core/config.h"
#include "core/records/records_money.h"
#include "definitions_fixture.h"
#include "modules/sales/sale_manager.h"
#include "modules/stock/category_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/definitions/definitions_screen.h"
#include "ui/definitions/definitions_widgets.h"

namespace {

using definitionstest::DefinitionsTest;
using definitionstest::Form;

// Works on a window opened without a user map. The helpers prepare rows past the form, through a
// manager or plain SQL, and the tests then call the screen's handlers directly and compare the
// rows, the change events, the signal and the messages.
class DefinitionWrites : public DefinitionsTest {
 protected:
  void SetUp() override {
    DefinitionsTest::SetUp();
    open();
  }

  // A definition written straight through the manager, with a chosen id so that the row order
  // of the name index is known.
  QString define(const QString& type, const QString& name, bool active = true, const QString& id = QString(),
                 double weight = 0.0, const QString& category = QStringLiteral("Altın")) {
    core::db::ProductDefinition d{.product_name = name};
    if (!id.isEmpty()) d.id = id;
    d.is_active = active;
    d.default_weight_gr = weight;
    d.category = category;
    testsupport::part<AppServices>(*win)._get_definition_manager(type)->add_item(d);
    return d.id;
  }

  // Looks the row up by id with no filter on is_deleted or is_active, so a softly deleted
  // definition can still be inspected. A missing row gives an empty map, whose values read as 0 or
  // empty text.
  QVariantMap definition_row(const QString& id) {
    return db()
        .fetch_one(QStringLiteral("SELECT * FROM product_definitions WHERE id = %s"), {id})
        .value_or(QVariantMap());
  }

  // BINARY makes the comparison exact, where the server's normal one ignores case. Inactive rows
  // are counted too and softly deleted ones are not.
  qint64 definitions_named(const QString& type, const QString& name) {
    return count(QStringLiteral("product_definitions WHERE stock_type = %s AND name = BINARY %s AND is_deleted = 0"),
                 {type, name});
  }

  void fill(const QString& type, const QString& name, const QString& purchase_milyem = QStringLiteral("0,916"),
            const QString& sale_milyem = QStringLiteral("0,920")) {
    const Form f = form(type);
    f.name->setText(name);
    f.purchase_milyem->setText(purchase_milyem);
    f.sale_milyem->setText(sale_milyem);
    // The Product page hides its prices and already holds 0 in them, so they are left alone. On
    // the other pages an empty price leads to a message, so both are typed; "12,5" with a decimal
    // comma is expected to be stored as 12.5.
    if (type != QLatin1String("Product")) {
      f.purchase->setText(QStringLiteral("10"));
      f.sale->setText(QStringLiteral("12,5"));
    }
  }

  // Plain SQL puts the row in the default depot. This allows a quantity of 0, which DeleteCases
  // needs to show that even an empty stock row keeps a definition in use.
  void add_stock_row(const QString& type, const QString& name, double quantity) {
    const QString depot =
        *testsupport::part<AppServices>(*win).depot_manager->get_id_by_name(core::get_default_depot_name());
    db().execute(QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, "
                                "quantity, purchase_price_base) VALUES (UUID(), %s, %s, %s, %s, %s, 0)"),
                 {profile_id, depot, type, name, quantity});
  }

  // The sold list holds another item, then a bare number, then the wanted item. A search for the
  // name has to get past an entry that does not match and one that is not an object before it
  // finds the last one.
  QString add_sale(const QString& item_name) {
    core::db::Sale sale{
        .sale_date = QStringLiteral("01.02.2026"),
        .customer_full_name = QStringLiteral("Ayşe"),
        .products_sold = nlohmann::ordered_json::array({{{"type", "Yüzük"}}, 5, {{"type", item_name.toStdString()}}}),
        .total_amount = 100.0,
        .currency = QStringLiteral("TRY"),
        .payment_method = QStringLiteral("Nakit")};
    testsupport::part<AppServices>(*win).sale_manager->add_item(sale);
    return sale.id;
  }
};

// ---- add ----

TEST_F(DefinitionWrites, AddCases) {
  // An inactive twin comes first in the name index; an active one behind it must still refuse.
  define("Scrap", "Ajda", false, "00000000-0000-4000-8000-000000000001");
  define("Scrap", "Ajda", true, "ffffffff-0000-4000-8000-000000000001");
  // The only row of this name is inactive, so adding the name again is expected to succeed and
  // leave two rows.
  define("Scrap", "Eski Hurda", false, "00000000-0000-4000-8000-000000000002");

  struct Case {
    const char* label;
    QString type;
    QString typed_name;
    QString purchase_milyem, sale_milyem;
    // Runs after fill, so it can change or empty what fill has typed.
    std::function<void(const Form&)> adjust;
    QString stored_name;  // empty: nothing may be written
    double purchase_milyem_stored, sale_milyem_stored, weight;
    QStringList messages;
  };
  const auto none = [](const Form&) {};
  const auto gram = [](const Form& f) { f.gram->setText("1,75"); };
  const auto no_sale_price = [](const Form& f) { f.sale->clear(); };
  // clang-format off
  const std::vector<Case> cases{
      {"trimmed name", "Scrap", "  Bilezik Hurdası  ", "0,916", "0,920", none, "Bilezik Hurdası", 0.916, 0.92, 0.0, {}},
      {"same name again", "Scrap", "Bilezik Hurdası", "0,916", "0,920", none, "", 0, 0, 0,
       {"Zaten Kayıtlı | 'Bilezik Hurdası' Zaten Kayıtlı."}},
      {"same name, other type", "Ziynet", "Bilezik Hurdası", "0,916", "0,920", none, "Bilezik Hurdası", 0.916, 0.92, 0.0,
       {"Eksik Bilgi | 'Has Gramaj' eksik bilgi."}},
      {"active twin behind an inactive one", "Scrap", "ajda", "1", "1", none, "", 0, 0, 0,
       {"Zaten Kayıtlı | 'ajda' Zaten Kayıtlı."}},
      {"only an inactive twin", "Scrap", "Eski Hurda", "1", "1", none, "Eski Hurda", 1.0, 1.0, 0.0, {}},
      {"both milyems empty", "Product", "Kelepçe", "", "", none, "Kelepçe", 1.0, 1.0, 0.0,
       {"Eksik Bilgi | 'Alış Milyemi' eksik bilgi.", "Eksik Bilgi | 'Satış Milyemi' eksik bilgi."}},
      {"typed zero", "Product", "Sıfır Milyem", "0", "0,000", none, "Sıfır Milyem", 1.0, 1.0, 0.0, {}},
      {"decimal comma", "Product", "Ajda Bilezik", "0,916", "0.9250", none, "Ajda Bilezik", 0.916, 0.925, 0.0, {}},
      {"ziynet gram", "Ziynet", "Çeyrek", "0,916", "0,916", gram, "Çeyrek", 0.916, 0.916, 1.75, {}},
      {"empty sale price", "Scrap", "Fiyatsız", "1", "1", no_sale_price, "", 0, 0, 0,
       {"Eksik Bilgi | 'Varsayılan Satış Fiyatı' eksik bilgi."}},
      {"empty name", "Scrap", "   ", "1", "1", none, "", 0, 0, 0, {"Eksik Bilgi | Ürün Adı eksik bilgi."}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The cases share one database and run in order. "same name again" is refused because the
    // first case wrote that name, and the same name under Ziynet is accepted because the twin
    // check goes by stock type.
    SCOPED_TRACE(c.label);
    // Fresh prompts for each case, so message_texts holds this case's messages and nothing from
    // earlier ones.
    fresh_prompts();
    fill(c.type, c.typed_name, c.purchase_milyem, c.sale_milyem);
    const Form f = form(c.type);
    c.adjust(f);
    // The baselines are taken after the form is filled and just before the handler runs. The rows
    // are counted whatever their type or state, so a row written under a wrong type would be
    // noticed too.
    const qint64 rows_before = count(QStringLiteral("product_definitions"));
    const qint64 events_before = events(QStringLiteral("product_definitions"), QStringLiteral("ADD"));
    const auto spy = testsupport::data_changed_spy(*win);

    testsupport::part<DefinitionsScreen>(*win)._add_product_definition(c.type);

    // A message does not always mean a refusal. An empty gram or milyem is reported and the row is
    // still written, with weight 0.0 or milyem 1.0, while an empty name, an empty sale price or an
    // active twin stops the add. A typed zero milyem becomes 1.0 without a message.
    EXPECT_EQ(message_texts(), c.messages);
    if (c.stored_name.isEmpty()) {
      EXPECT_EQ(count(QStringLiteral("product_definitions")), rows_before);
      EXPECT_EQ(events(QStringLiteral("product_definitions"), QStringLiteral("ADD")), events_before);
      EXPECT_EQ(spy->count(), 0);
      EXPECT_EQ(f.name->text(), c.typed_name);  // a refusal keeps the form
      continue;
    }
    EXPECT_EQ(count(QStringLiteral("product_definitions")), rows_before + 1);
    EXPECT_EQ(events(QStringLiteral("product_definitions"), QStringLiteral("ADD")), events_before + 1);
    // The is_active condition matters for "Eski Hurda": its inactive twin has the same type and
    // name, and without the condition the query could return that older row.
    const auto row = db().fetch_one(
        QStringLiteral(
            "SELECT * FROM product_definitions WHERE stock_type = %s AND name = BINARY %s AND is_active = 1"),
        {c.type, c.stored_name});
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->value("purchase_milyem").toDouble(), c.purchase_milyem_stored);
    EXPECT_DOUBLE_EQ(row->value("sale_milyem").toDouble(), c.sale_milyem_stored);
    EXPECT_DOUBLE_EQ(row->value("default_weight_gr").toDouble(), c.weight);
    // fill types no price on the Product page, so its hidden 0 is stored. The other types store
    // the typed "12,5" as 12.5.
    const double price = c.type == QLatin1String("Product") ? 0.0 : 12.5;
    EXPECT_DOUBLE_EQ(row->value("default_sale_price").toDouble(), price);
    EXPECT_EQ(row->value("workmanship_currency").toString(), QStringLiteral("TRY"));
    // An ASSERT, because the next two lines read the first signal and need it to exist.
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(spy->at(0).at(0).toString(), QStringLiteral("product_definitions"));
    EXPECT_EQ(spy->at(0).at(1).toMap(), (QVariantMap{{"action", "after_insert"}, {"stock_type", c.type}}));
    EXPECT_EQ(testsupport::shown_texts(*win).last(),
              QStringLiteral("Tanım '") + c.stored_name + QStringLiteral("' eklendi."));
    EXPECT_TRUE(f.name->text().isEmpty());
    // The table was not refreshed by the test, so the new name can be there only because the add
    // itself led to a refresh.
    EXPECT_TRUE(column0(c.type).contains(c.stored_name));
  }
  // Two "Ajda" rows, one of them active: the refused add wrote no third.
  EXPECT_EQ(definitions_named("Scrap", "Ajda"), 2);
}

TEST_F(DefinitionWrites, AddWithACategoryNotYetInTheTableCreatesIt) {
  fill("Product", "Pırlanta Yüzük");
  const Form f = form("Product");
  // The name is added to the combo box alone, so the categories table does not know it when the
  // handler runs. The add has to create the category row and then store its id in the definition.
  f.category->addItem(QStringLiteral("Pırlanta"));
  f.category->setCurrentText(QStringLiteral("Pırlanta"));
  testsupport::part<DefinitionsScreen>(*win)._add_product_definition("Product");
  const auto category = db().fetch_one(QStringLiteral("SELECT id FROM categories WHERE name = 'Pırlanta'"));
  ASSERT_TRUE(category);
  const auto row =
      db().fetch_one(QStringLiteral("SELECT category_id FROM product_definitions WHERE name = 'Pırlanta Yüzük'"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value("category_id").toString(), category->value("id").toString());
  // No definition was written through the manager in this test, so the absolute count is enough:
  // one add gives one event.
  EXPECT_EQ(events(QStringLiteral("product_definitions"), QStringLiteral("ADD")), 1);
  EXPECT_TRUE(message_texts().isEmpty()) << message_texts().join('\n').toStdString();
}

// ---- update ----

TEST_F(DefinitionWrites, UpdateCases) {
  // Gümüş rather than the helper's default Altın, so that a category lost or reset during an
  // update would be noticed.
  const QString kolye = define("Product", "Kolye", true, QString(), 0.0, QStringLiteral("Gümüş"));
  define("Product", "Yüzük");
  // Inactive, so its name may be taken by Kolye. Yüzük above is active and blocks a rename onto
  // it.
  define("Product", "Eski Kolye", false);
  // The Scrap page has no gram field, so this 2.5 can survive an update only if the handler leaves
  // the stored weight alone.
  const QString hurda = define("Scrap", "Hurda 14", true, QString(), 2.5);
  const QString ceyrek = define("Ziynet", "Çeyrek", true, QString(), 1.75);
  testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list("Product");
  testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list("Scrap");
  testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list("Ziynet");

  struct Case {
    const char* label;
    QString type, select, id;
    std::function<void(const Form&)> edit;
    bool written;
    QStringList messages;
    // Receives the row as read back from the database after the handler has run, in the refused
    // cases as well.
    std::function<void(const QVariantMap&)> check;
  };
  const std::vector<Case> cases{
      {"unchanged name",
       "Product",
       "Kolye",
       kolye,
       [](const Form& f) { f.karat->setText(" 22 "); },
       true,
       {},
       [](const QVariantMap& row) {
         // The karat was typed as " 22 " with spaces, and the stored value is trimmed.
         EXPECT_EQ(row.value("name").toString(), "Kolye");
         EXPECT_EQ(row.value("karat_purity").toString(), "22");
       }},
      {"onto another active one",
       "Product",
       "Kolye",
       kolye,
       [](const Form& f) { f.name->setText("yüzük"); },
       false,
       {"Zaten Kayıtlı | 'yüzük' Zaten Kayıtlı."},
       [](const QVariantMap& row) { EXPECT_EQ(row.value("name"), "Kolye"); }},
      {"empty name",
       "Product",
       "Kolye",
       kolye,
       [](const Form& f) { f.name->setText("  "); },
       false,
       {"Eksik Bilgi | Ürün Adı girilmelidir."},
       [](const QVariantMap&) {}},
      {"empty category keeps the stored one",
       "Product",
       "Kolye",
       kolye,
       [](const Form& f) { f.category->setCurrentIndex(-1); },
       true,
       {},
       [this](const QVariantMap& row) {
         // Index -1 leaves the combo box without a category. The update is still written, and the
         // definition keeps Gümüş instead of falling back to Altın.
         EXPECT_EQ(
             testsupport::part<AppServices>(*win).product_manager->find_by_id(row.value("id").toString())->category,
             "Gümüş");
       }},
      {"onto an inactive one",
       "Product",
       "Kolye",
       kolye,
       [](const Form& f) { f.name->setText("Eski Kolye"); },
       true,
       {},
       [this](const QVariantMap& row) {
         // Taking the name of an inactive definition renames this row and leaves it active. It is
         // not merged with the inactive one, so for a moment two rows are called Eski Kolye.
         EXPECT_EQ(row.value("name").toString(), "Eski Kolye");
         EXPECT_EQ(row.value("is_active").toInt(), 1);
         EXPECT_EQ(
             testsupport::part<AppServices>(*win).product_manager->find_by_id(row.value("id").toString())->category,
             "Gümüş");
       }},
      {"weight kept off the Ziynet page",
       "Scrap",
       "Hurda 14",
       hurda,
       [](const Form& f) { f.karat->setText("14"); },
       true,
       {},
       [](const QVariantMap& row) { EXPECT_DOUBLE_EQ(row.value("default_weight_gr").toDouble(), 2.5); }},
      {"Ziynet page writes the gram",
       "Ziynet",
       "Çeyrek",
       ceyrek,
       [](const Form& f) { f.gram->setText("1.754"); },
       true,
       {},
       [](const QVariantMap& row) { EXPECT_DOUBLE_EQ(row.value("default_weight_gr").toDouble(), 1.754); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fresh_prompts();
    // Selecting loads the stored values into the form, so it must come before the edit, which
    // would otherwise be overwritten.
    ASSERT_TRUE(select(c.type, c.select));
    const Form f = form(c.type);
    EXPECT_EQ(f.name->text(), c.select);
    c.edit(f);
    // Read after the edit, so that a refused update can be shown to keep the user's text. For
    // "empty name" that is the two typed spaces, not a trimmed or restored name.
    const QString typed = f.name->text();
    const qint64 updates_before = events(QStringLiteral("product_definitions"), QStringLiteral("UPDATE"));
    const auto spy = testsupport::data_changed_spy(*win);

    testsupport::part<DefinitionsScreen>(*win)._update_product_definition(c.type);

    EXPECT_EQ(message_texts(), c.messages);
    // A written update adds exactly one UPDATE event and a refused one adds none. The comparison
    // is with the count before the call, since putting the name back between cases may add events
    // of its own.
    EXPECT_EQ(events(QStringLiteral("product_definitions"), QStringLiteral("UPDATE")),
              updates_before + (c.written ? 1 : 0));
    EXPECT_EQ(spy->count(), c.written ? 1 : 0);
    if (c.written) {
      EXPECT_EQ(spy->at(0).at(1).toMap(), (QVariantMap{{"action", "after_update"}, {"stock_type", c.type}}));
      EXPECT_EQ(testsupport::shown_texts(*win).last(),
                QStringLiteral("Tanım güncellendi."));
    } else {
      EXPECT_EQ(f.name->text(), typed);
    }
    c.check(definition_row(c.id));
    // Put the name back for the next case.
    testsupport::part<AppServices>(*win).product_manager->update_item(kolye, {{"product_name", "Kolye"}});
    // The name was put back past the window, so the table needs a refresh before the next case can
    // find "Kolye" in it.
    testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list(c.type);
  }
  // The rename onto the inactive name has been undone by now, so only the original inactive row is
  // left.
  EXPECT_EQ(definitions_named("Product", "Eski Kolye"), 1);
}

TEST_F(DefinitionWrites, UpdateWithNothingSelectedDoesNothing) {
  define("Scrap", "Hurda 22");
  testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list("Scrap");
  // The form is filled with valid values but no row is selected. The update must follow the
  // selection, not the typed name, and end without a message or an event.
  fill("Scrap", "Başka");
  testsupport::part<DefinitionsScreen>(*win)._update_product_definition("Scrap");
  EXPECT_TRUE(prompts_->calls().isEmpty());
  EXPECT_EQ(events(QStringLiteral("product_definitions"), QStringLiteral("UPDATE")), 0);
}

// ---- delete ----

TEST_F(DefinitionWrites, DeleteCases) {
  // Each definition stands for one kind of use: an empty stock row, a live sale, a deleted sale,
  // and none at all. Use decides whether the handler offers to disable the definition or to delete
  // it.
  const QString stocked = define("Scrap", "Stoklu");
  add_stock_row("Scrap", "Stoklu", 0);
  const QString sold = define("Product", "Satılmış");
  add_sale("Satılmış");
  const QString old_sale_only = define("Product", "Eski Satış");
  // The sale is written and then deleted through its manager. A deleted sale no longer counts as
  // use, so this definition can be deleted.
  testsupport::part<AppServices>(*win).sale_manager->delete_item(add_sale("Eski Satış"));
  const QString unused = define("Ziynet", "Yarım");
  // This definition is a Ziynet and the stock row below is Scrap, so the last case expects the
  // plain delete question instead of the in-use one.
  const QString kept = define("Ziynet", "Tam");
  // Stock of the same name in another type does not make a Product definition used.
  add_stock_row("Scrap", "Tam", 1);
  // The definitions were written past the window, so each table has to be refreshed before select
  // can find their names.
  for (const char* type : {"Product", "Scrap", "Ziynet"})
    testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list(type);

  struct Case {
    const char* label;
    QString type, name, id;
    QVariant answer;  // the confirmation's button, null when none is asked
    // The two outcomes leave different marks. Disabling gives is_active 0 and is_deleted 0 with an
    // UPDATE event; deleting gives is_deleted 1 with is_active still 1 and a DELETE event.
    int is_active, is_deleted;
    QString event;  // change event expected, empty for none
    QStringList messages;
    QString status;
  };
  // Starts with the quote that closes the name, so each case puts "'" and the name in front of it.
  const QString in_use_text = QStringLiteral(
      "' tanımı stokta veya geçmiş kayıtlarda kullanılıyor.\n\nKURUMSAL KURAL: Veri bütünlüğü için bu kayıt "
      "silinemez.\nSadece 'Devre Dışı' bırakılabilir.");
  const std::vector<Case> cases{
      {"answered no",
       "Scrap",
       "Stoklu",
       stocked,
       "Hayır",
       1,
       0,
       "",
       {"Tanımı Devre Dışı Bırak | 'Stoklu" + in_use_text},
       ""},
      {"stock row of quantity 0",
       "Scrap",
       "Stoklu",
       stocked,
       "Evet",
       0,
       0,
       "UPDATE",
       {"Tanımı Devre Dışı Bırak | 'Stoklu" + in_use_text},
       "Definition 'Stoklu' disabled (Soft Delete)."},
      {"item of a live sale",
       "Product",
       "Satılmış",
       sold,
       "Evet",
       0,
       0,
       "UPDATE",
       {"Tanımı Devre Dışı Bırak | 'Satılmış" + in_use_text},
       "Definition 'Satılmış' disabled (Soft Delete)."},
      {"only in a deleted sale",
       "Product",
       "Eski Satış",
       old_sale_only,
       "Evet",
       1,
       1,
       "DELETE",
       {"Sil | 'Eski Satış' - Bu kaydı silmek istediğinizden emin misiniz?"},
       "Definition 'Eski Satış' deleted permanently."},
      {"unused",
       "Ziynet",
       "Yarım",
       unused,
       "Evet",
       1,
       1,
       "DELETE",
       {"Sil | 'Yarım' - Bu kaydı silmek istediğinizden emin misiniz?"},
       "Definition 'Yarım' deleted permanently."},
      {"unused, answered no",
       "Ziynet",
       "Tam",
       kept,
       "Hayır",
       1,
       0,
       "",
       {"Sil | 'Tam' - Bu kaydı silmek istediğinizden emin misiniz?"},
       ""},
  };
  for (const Case& c : cases) {
    // The order matters: "answered no" leaves Stoklu untouched, and the next case selects the same
    // row and disables it.
    SCOPED_TRACE(c.label);
    fresh_prompts();
    // Queued before the handler is called, because the handler asks its question and reads the
    // answer within that one call.
    prompts_->answer(c.answer);
    // Emptied so that the check of the last shown text cannot be met by a text from an earlier
    // case.
    testsupport::shown_texts(*win).clear();
    ASSERT_TRUE(select(c.type, c.name));
    const qint64 updates = events(QStringLiteral("product_definitions"), QStringLiteral("UPDATE"));
    const qint64 deletes = events(QStringLiteral("product_definitions"), QStringLiteral("DELETE"));
    const auto spy = testsupport::data_changed_spy(*win);

    testsupport::part<DefinitionsScreen>(*win)._delete_product_definition(c.type);

    EXPECT_EQ(message_texts(), c.messages);
    const QVariantMap row = definition_row(c.id);
    EXPECT_EQ(row.value("is_active").toInt(), c.is_active);
    EXPECT_EQ(row.value("is_deleted").toInt(), c.is_deleted);
    // Both kinds of event are compared in every case. Disabling must not also record a DELETE, and
    // deleting must not also record an UPDATE.
    EXPECT_EQ(events(QStringLiteral("product_definitions"), QStringLiteral("UPDATE")),
              updates + (c.event == QLatin1String("UPDATE") ? 1 : 0));
    EXPECT_EQ(events(QStringLiteral("product_definitions"), QStringLiteral("DELETE")),
              deletes + (c.event == QLatin1String("DELETE") ? 1 : 0));
    EXPECT_EQ(testsupport::shown_texts(*win).last(), c.status);
    if (c.event.isEmpty()) {
      EXPECT_EQ(spy->count(), 0);
      EXPECT_TRUE(column0(c.type).contains(c.name));
    } else {
      ASSERT_EQ(spy->count(), 1);
      // The signal says after_delete for a disabled definition too, although the database event is
      // an UPDATE. In both cases the name leaves the table and the form is emptied.
      EXPECT_EQ(spy->at(0).at(1).toMap(), (QVariantMap{{"action", "after_delete"}, {"stock_type", c.type}}));
      EXPECT_FALSE(column0(c.type).contains(c.name));
      EXPECT_TRUE(form(c.type).name->text().isEmpty());
    }
  }
}

TEST_F(DefinitionWrites, HasIsNeverDeletedNorDeactivatedInAnyType) {
  // One spelling for each type, with different case and surrounding spaces, so the protection has
  // to ignore both.
  const std::vector<std::pair<QString, QString>> cases{{"Scrap", "Has"}, {"Product", " has "}, {"Ziynet", "HAS"}};
  for (const auto& [type, name] : cases) {
    SCOPED_TRACE(type.toStdString());
    fresh_prompts();
    const QString id = define(type, name);
    testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list(type);
    // select compares exactly, so " has " is found only because the table shows the name with its
    // spaces.
    ASSERT_TRUE(select(type, name));
    testsupport::part<DefinitionsScreen>(*win)._delete_product_definition(type);
    // The refusal is the single prompt: no confirmation is asked first, and the text says 'Has'
    // however the stored name is written.
    EXPECT_EQ(
        message_texts(),
        QStringList{"Kritik Uyarı | Sistemin temel yapıtaşı olan 'Has' tanımı silinemez ve devre dışı bırakılamaz!"});
    const QVariantMap row = definition_row(id);
    EXPECT_EQ(row.value("is_active").toInt(), 1);
    EXPECT_EQ(row.value("is_deleted").toInt(), 0);
  }
  // The count covers the whole test, so none of the three attempts may have left an event.
  EXPECT_EQ(events(QStringLiteral("product_definitions"), QStringLiteral("UPDATE")), 0);
  EXPECT_EQ(events(QStringLiteral("product_definitions"), QStringLiteral("DELETE")), 0);
}

TEST_F(DefinitionWrites, EmployeeWithoutDeleteAllIsRefusedBeforeTheSelectionIsRead) {
  // Written before the second window is opened, so that the employee's window finds it in the
  // database.
  const QString id = define("Scrap", "Hurda 8");
  // Replaces the first window. The employee may open the Scrap and Product definitions and has
  // delete_stock, which is not enough to delete a definition.
  open(employee_user("Ali", {"perm_def_scrap", "perm_def_product", "delete_stock"}));
  const QString refusal = QStringLiteral("Yetki Hatası | Bu kaydı silmeye yetkiniz yok.\n(Yönetici onayı gerekir)");
  // Runs without a selection first, since a row selected in one pass could still be selected in
  // the next. The same refusal both times shows that the right is checked before the selection.
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    fresh_prompts();
    if (selected) {
      ASSERT_TRUE(select("Scrap", "Hurda 8"));
    }
    testsupport::part<DefinitionsScreen>(*win)._delete_product_definition("Scrap");
    EXPECT_EQ(message_texts(), QStringList{refusal});
    EXPECT_EQ(prompts_->calls().first().icon, prompts::Icon::Critical);
  }
  EXPECT_EQ(definition_row(id).value("is_deleted").toInt(), 0);

  // The same right guards the categories.
  fresh_prompts();
  // A category is made current, so the refusal cannot be confused with the case where nothing is
  // selected.
  testsupport::part<DefinitionsWidgets>(*win).category_list_widget->setCurrentRow(0);
  testsupport::part<DefinitionsScreen>(*win)._delete_category();
  EXPECT_EQ(message_texts(), QStringList{refusal});
  // The two categories are Altın and Gümüş, which exist from the start.
  EXPECT_EQ(count(QStringLiteral("categories")), 2);
}

// ---- failures ----

TEST_F(DefinitionWrites, AFailedUpdateOrDeactivationShowsTheErrorAndKeepsTheForm) {
  define("Scrap", "Kilitli");
  // The stock row makes the definition count as used, so the delete handler takes the path that
  // disables it. That path is an UPDATE, which the trigger below blocks just like the ordinary
  // update.
  add_stock_row("Scrap", "Kilitli", 1);
  testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list("Scrap");
  // Created after the rows are written and the table is filled. From here on the server rejects
  // every UPDATE of this table with the given message, while inserts are not affected.
  db().execute(
      QStringLiteral("CREATE TRIGGER no_definition_update BEFORE UPDATE ON product_definitions FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'tanımlar kilitli'"));
  struct Case {
    const char* label;
    std::function<void()> act;
  };
  const std::vector<Case> cases{
      {"update", [this] { testsupport::part<DefinitionsScreen>(*win)._update_product_definition("Scrap"); }},
      {"deactivation",
       [this] {
         // The answer is queued inside the action because the loop replaces the prompts before
         // each case. The lambda captures this and so reaches the new prompts through prompts_.
         prompts_->answer("Evet");
         testsupport::part<DefinitionsScreen>(*win)._delete_product_definition("Scrap");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fresh_prompts();
    testsupport::shown_texts(*win).clear();
    ASSERT_TRUE(select("Scrap", "Kilitli"));
    // Typed after the selection has loaded the form, so that the later check can tell a kept form
    // from a reloaded one: the stored karat is empty, the typed one is 18.
    form("Scrap").karat->setText("18");
    const auto spy = testsupport::data_changed_spy(*win);
    // Created before the action, so that it is there when the error is logged.
    testsupport::LogLines log;

    c.act();

    ASSERT_FALSE(prompts_->calls().isEmpty());
    // The last prompt is the error. In the deactivation case the confirmation question comes
    // before it, so the first one would be the wrong one to read.
    const testsupport::PromptCall& box = prompts_->calls().last();
    EXPECT_EQ(box.icon, prompts::Icon::Critical);
    EXPECT_EQ(box.title, QStringLiteral("Hata"));
    // The user sees a general text, while the server's own message goes to the log, as checked at
    // the end of the loop.
    EXPECT_EQ(box.text, QStringLiteral("Kayıt yazılamadı."));
    EXPECT_EQ(spy->count(), 0);
    EXPECT_TRUE(testsupport::shown_texts(*win).last().isEmpty());
    EXPECT_EQ(form("Scrap").name->text(), QStringLiteral("Kilitli"));
    EXPECT_EQ(form("Scrap").karat->text(), QStringLiteral("18"));
    EXPECT_GE(log.count_containing("tanımlar kilitli"), 1);
  }
  // Read from the database after both failures: the row is still active and has no karat, so
  // neither attempt left a partial change.
  const auto row =
      db().fetch_one(QStringLiteral("SELECT is_active, karat_purity FROM product_definitions WHERE name = 'Kilitli'"));
  EXPECT_EQ(row->value("is_active").toInt(), 1);
  EXPECT_EQ(row->value("karat_purity").toString(), QString());
  EXPECT_EQ(events(QStringLiteral("product_definitions"), QStringLiteral("UPDATE")), 0);
}

TEST_F(DefinitionWrites, AFailedAddSaysSoAndLogsTheServersWords) {
  // Unlike the trigger on updates, this one blocks inserts, so no definition can be prepared after
  // it and the test uses the form alone.
  db().execute(
      QStringLiteral("CREATE TRIGGER no_definition_insert BEFORE INSERT ON product_definitions FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'ekleme kapalı'"));
  fill("Scrap", "Yeni Hurda");
  const auto spy = testsupport::data_changed_spy(*win);
  testsupport::LogLines log;
  testsupport::part<DefinitionsScreen>(*win)._add_product_definition("Scrap");
  // A complete form raises no missing-field message, so the error is the only prompt expected.
  ASSERT_EQ(prompts_->calls().size(), 1);
  EXPECT_EQ(prompts_->calls().first().title, QStringLiteral("Hata"));
  EXPECT_EQ(prompts_->calls().first().text, QStringLiteral("Kayıt yazılamadı."));
  EXPECT_GE(log.count_containing(QStringLiteral("ekleme kapalı")), 1);
  EXPECT_EQ(spy->count(), 0);
  EXPECT_EQ(form("Scrap").name->text(), QStringLiteral("Yeni Hurda"));
  // Counts events of every action for the table. A failed insert must not leave a change event for
  // a row that does not exist.
  EXPECT_EQ(count(QStringLiteral("local_sync_queue WHERE table_name = 'product_definitions'")), 0);
}

// ---- categories ----

TEST_F(DefinitionWrites, CategoryAddCases) {
  struct Case {
    const char* typed;
    QStringList messages;
    QString status;  // empty: nothing written
  };
  const std::vector<Case> cases{
      {"  Pırlanta  ", {}, "Kategori eklendi: Pırlanta"},
      {"Pırlanta", {"Uyarı | Bu kategori zaten var."}, ""},
      {"PIRLANTA", {"Uyarı | Bu kategori zaten var."}, ""},  // the server compares names without case
      {"   ", {}, ""},
      {"Saat", {}, "Kategori eklendi: Saat"},
  };
  for (const Case& c : cases) {
    // The cases build on each other: the first stores "Pırlanta" trimmed, and the two after it are
    // refused because of that row.
    SCOPED_TRACE(c.typed);
    fresh_prompts();
    testsupport::shown_texts(*win).clear();
    const qint64 rows = count(QStringLiteral("categories"));
    const qint64 adds = events(QStringLiteral("categories"), QStringLiteral("ADD"));
    testsupport::part<DefinitionsWidgets>(*win).cat_name_entry->setText(QString::fromUtf8(c.typed));
    testsupport::part<DefinitionsScreen>(*win)._add_category();
    EXPECT_EQ(message_texts(), c.messages);
    EXPECT_EQ(testsupport::shown_texts(*win).last(), c.status);
    // A case is expected to write exactly when it has a status text. Blank input writes nothing
    // and also raises no message.
    const bool written = !c.status.isEmpty();
    EXPECT_EQ(count(QStringLiteral("categories")), rows + (written ? 1 : 0));
    EXPECT_EQ(events(QStringLiteral("categories"), QStringLiteral("ADD")), adds + (written ? 1 : 0));
    // The field is emptied after a successful add. Otherwise it keeps the text exactly as typed,
    // including the three spaces of the blank case.
    EXPECT_EQ(testsupport::part<DefinitionsWidgets>(*win).cat_name_entry->text(),
              written ? QString() : QString::fromUtf8(c.typed));
  }
  QStringList listed;
  for (int i = 0; i < testsupport::part<DefinitionsWidgets>(*win).category_list_widget->count(); ++i)
    listed << testsupport::part<DefinitionsWidgets>(*win).category_list_widget->item(i)->text();
  QStringList stored;
  for (const auto& category : testsupport::part<AppServices>(*win).category_manager->get_all()) stored << category.name;
  EXPECT_EQ(listed, stored);  // the manager's order, not sorted
  // Altın and Gümüş from the start, plus Pırlanta and Saat.
  EXPECT_EQ(stored.size(), 4);
  EXPECT_EQ(count(QStringLiteral("categories WHERE name = 'Pırlanta'")), 1);
}

TEST_F(DefinitionWrites, DeletingACategoryInUseNeedsNoQuestionAndDefinitionsFallBackToGold) {
  // Saat is not a category yet, and writing the definition through the manager creates it. The
  // window's list does not show it until the refresh on the next line.
  define("Product", "Kol Saati", true, QString(), 0.0, QStringLiteral("Saat"));
  testsupport::part<DefinitionsScreen>(*win)._refresh_category_list();
  QStringList before;
  for (int i = 0; i < testsupport::part<DefinitionsWidgets>(*win).category_list_widget->count(); ++i)
    before << testsupport::part<DefinitionsWidgets>(*win).category_list_widget->item(i)->text();
  const int row = static_cast<int>(before.indexOf(QStringLiteral("Saat")));
  // indexOf gives -1 when the name is missing. The ASSERT stops the test there, before the row is
  // used to select and to remove an entry.
  ASSERT_GE(row, 0);
  testsupport::part<DefinitionsWidgets>(*win).category_list_widget->setCurrentRow(row);

  testsupport::part<DefinitionsScreen>(*win)._delete_category();

  // The category is in use by Kol Saati, yet it is deleted without a question, unlike a product
  // definition.
  EXPECT_TRUE(prompts_->calls().isEmpty());
  EXPECT_EQ(count(QStringLiteral("categories WHERE name = 'Saat'")), 0);
  EXPECT_EQ(events(QStringLiteral("categories"), QStringLiteral("DELETE")), 1);
  // Taking the same position out of the earlier list gives the expected one, so the remaining
  // categories must keep their order.
  before.removeAt(row);
  QStringList after;
  for (int i = 0; i < testsupport::part<DefinitionsWidgets>(*win).category_list_widget->count(); ++i)
    after << testsupport::part<DefinitionsWidgets>(*win).category_list_widget->item(i)->text();
  EXPECT_EQ(after, before);
  // The definition survives its category. Read again through the manager, it reports Altın instead
  // of the deleted Saat.
  EXPECT_EQ(
      testsupport::part<AppServices>(*win).product_manager->find_by_attribute("product_name", "Kol Saati")->category,
      QStringLiteral("Altın"));

  // Nothing current: nothing happens.
  testsupport::part<DefinitionsWidgets>(*win).category_list_widget->setCurrentItem(nullptr);
  testsupport::part<DefinitionsScreen>(*win)._delete_category();
  // Still the two starting categories, so the second call removed nothing.
  EXPECT_EQ(count(QStringLiteral("categories")), 2);
}

TEST_F(DefinitionWrites, ANewCategoryManagerBringsADeletedDefaultBack) {
  const auto silver =
      testsupport::part<AppServices>(*win).category_manager->find_by_attribute("name", QStringLiteral("Gümüş"));
  ASSERT_TRUE(silver);
  // Deleted through the manager, past the window. The count that follows has no filter on a
  // deleted mark, so the row itself must be gone from the table.
  ASSERT_TRUE(testsupport::part<AppServices>(*win).category_manager->delete_item(silver->id));
  EXPECT_EQ(count(QStringLiteral("categories WHERE name = 'Gümüş'")), 0);
  // Building the manager is enough to restore the missing default, with no further call. It works
  // on the same data manager as the window, so the restored row can be counted at once.
  stock::CategoryManager again(*testsupport::part<AppServices>(*win).data_manager);
  EXPECT_EQ(count(QStringLiteral("categories WHERE name = 'Gümüş'")), 1);
  // Altın was not deleted and must not appear twice; only the missing default is added.
  EXPECT_EQ(again.get_category_names(), (QStringList{"Altın", "Gümüş"}));
}

}  // namespace
