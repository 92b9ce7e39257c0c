// The definitions pages and the categories page as an administrator's window builds them: layout,
// validators, keys, the table and the form it loads.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QMainWindow>
#include <QTabWidget>
#include <QValidator>

#include "definitions_fixture.h"
#include "modules/stock/product_definition_manager.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/definitions/definitions_screen.h"
#include "ui/definitions/definitions_widgets.h"
#include "ui/window/shell_widgets.h"

namespace {

using definitionstest::DefinitionsTest;
using definitionstest::Form;

// These strings are the keys of stock_widgets and the endings of the pages' object names, so their
// spelling matters.
const QStringList kTypes{"Product", "Scrap", "Ziynet"};

// Each test starts with a window opened without a user map. The helpers write through the managers
// instead of the form, which leaves the page tables unchanged until they are refreshed.
class DefinitionPages : public DefinitionsTest {
 protected:
  void SetUp() override {
    DefinitionsTest::SetUp();
    open();
  }

  // Finds the page by its object name, for example "product_definitions_Scrap", so the order of
  // the tabs does not matter. Returns null when no tab has that name.
  QWidget* page(const QString& type) const {
    auto* stocks = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).stocks_tab_widget.data());
    for (int i = 0; i < stocks->count(); ++i)
      if (stocks->widget(i)->objectName() == QStringLiteral("product_definitions_") + type) return stocks->widget(i);
    return nullptr;
  }

  // One price fills both the purchase and the sale column, while only the sale currency is set to
  // USD. The two price columns therefore differ in the table, and a mix-up between them would
  // show.
  QString add(const QString& type, const QString& name, double purchase_milyem = 0.916, double sale_milyem = 0.925,
              double weight = 0.0, double price = 0.0) {
    core::db::ProductDefinition d{.product_name = name};
    d.purchase_milyem = purchase_milyem;
    d.sale_milyem = sale_milyem;
    d.default_weight_gr = weight;
    d.default_purchase_price = price;
    d.default_sale_price = price;
    d.sale_currency = QStringLiteral("USD");
    testsupport::part<AppServices>(*win)._get_definition_manager(type)->add_item(d);
    return d.id;
  }

  // Shows the window on the page of `type`, active, with the focus in its name field.
  void focus_page(const QString& type) {
    testsupport::part<QMainWindow>(*win).show();
    QApplication::setActiveWindow(&testsupport::part<QMainWindow>(*win));
    // Key shortcuts and focus need an active window, so this must succeed before the tab and the
    // field are chosen. On failure it returns from this helper, not from the test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&testsupport::part<QMainWindow>(*win)));
    auto* stocks = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).stocks_tab_widget.data());
    testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(stocks);
    // The outer tab and then the page are made current first, because a widget on a hidden page
    // does not receive keyboard focus.
    stocks->setCurrentWidget(page(type));
    form(type).name->setFocus();
  }
};

TEST_F(DefinitionPages, AdministratorGetsThreePagesAndTheCategoriesPage) {
  struct Expected {
    QString type;
    int form_rows;
    bool prices_shown;
    bool gram;
    int columns;
  };
  for (const Expected& e : std::vector<Expected>{
           {"Product", 5, false, false, 6}, {"Scrap", 7, true, false, 4}, {"Ziynet", 8, true, true, 4}}) {
    SCOPED_TRACE(e.type.toStdString());
    QWidget* p = page(e.type);
    ASSERT_TRUE(p);
    const QVariantMap record = testsupport::stock_widgets(*win).value(e.type).value("def_form").toMap();
    EXPECT_EQ(record.size(), 15);
    // QVariantMap gives an invalid value for a missing key, so these two checks expect that the
    // record has no workmanship widgets.
    EXPECT_FALSE(record.value("workmanship").isValid());
    EXPECT_FALSE(record.value("workmanship_curr").isValid());
    auto* form_layout = p->findChild<QGroupBox*>()->findChild<QFormLayout*>();
    ASSERT_TRUE(form_layout);
    EXPECT_EQ(form_layout->rowCount(), e.form_rows);
    const Form f = form(e.type);
    EXPECT_EQ(f.gram != nullptr, e.gram);
    // isVisibleTo asks whether the widget would show if the page were shown. The check therefore
    // works although the window has not been shown and the page may not be the current tab.
    EXPECT_EQ(f.purchase->isVisibleTo(p), e.prices_shown);
    EXPECT_EQ(f.sale_curr->isVisibleTo(p), e.prices_shown);
    // The Product page keeps its price widgets but hides them, with 0 and TRY already filled in.
    // That is why a Product can be added without typing a price.
    if (!e.prices_shown) {
      EXPECT_EQ(f.purchase->text(), "0");
      EXPECT_EQ(f.sale->text(), "0");
      EXPECT_EQ(f.purchase_curr->currentText(), "TRY");
      EXPECT_EQ(f.sale_curr->currentText(), "TRY");
    }
    EXPECT_EQ(f.category->currentText(), "Altın");
    EXPECT_EQ(f.delete_btn->objectName(), "dangerButton");
    EXPECT_EQ(f.table->columnCount(), e.columns);
    // The list is compared as a whole, so the order in which the page registers its actions
    // matters as well as the keys and texts.
    QStringList shortcut_texts;
    for (QAction* action : p->actions()) shortcut_texts << action->shortcut().toString() + " " + action->text();
    EXPECT_EQ(shortcut_texts,
              (QStringList{"Ctrl+L Tanımları listele/yenile", "Ctrl+G Tanımı güncelle", "Ctrl+Shift+E Tanım ekle",
                           "Ctrl+Shift+S Tanımı sil", "Ctrl+Shift+T Formu temizle"}));
  }
  EXPECT_EQ(form("Product").table->horizontalHeaderItem(1)->text(), "Milyemler");

  ASSERT_TRUE(testsupport::part<DefinitionsWidgets>(*win).cat_name_entry);
  ASSERT_TRUE(testsupport::part<DefinitionsWidgets>(*win).category_list_widget);
  QStringList names;
  for (int i = 0; i < testsupport::part<DefinitionsWidgets>(*win).category_list_widget->count(); ++i)
    names << testsupport::part<DefinitionsWidgets>(*win).category_list_widget->item(i)->text();
  EXPECT_EQ(names, (QStringList{"Altın", "Gümüş"}));
  // The categories page is reached from its name field, two parents up. If the field were not
  // inside the main window, the result would be null and the ASSERT below would stop the test.
  QWidget* categories =
      testsupport::part<DefinitionsWidgets>(*win).cat_name_entry->window() == &testsupport::part<QMainWindow>(*win)
          ? testsupport::part<DefinitionsWidgets>(*win).cat_name_entry->parentWidget()->parentWidget()
          : nullptr;
  ASSERT_TRUE(categories);
  QStringList category_keys;
  for (QAction* action : categories->actions()) category_keys << action->shortcut().toString() + " " + action->text();
  EXPECT_EQ(category_keys, (QStringList{"Ctrl+L Kategori listesini yenile", "Ctrl+Shift+E Kategori ekle",
                                        "Ctrl+Shift+S Kategori sil"}));
}

TEST_F(DefinitionPages, ValidatorsAcceptAndRefuse) {
  struct Case {
    const char* field;
    const char* text;
    bool acceptable;
  };
  // Every key is kept as typed and judged when read.
  const std::vector<Case> cases{
      {"gram", "1,75", true},       {"gram", "1.750", true},    {"gram", "1,7501", true},
      {"gram", "", true},           {"gram", "-1", true},       {"gram", ",5", true},
      {"milyem", "0.9160", true},   {"milyem", "0,916", true},  {"milyem", "0,91605", true},
      {"milyem", "1.000.0", true},  {"price", "1250,50", true}, {"price", "12,505", true},
      {"price", "1 250", true},     {"price", "1250", true},    {"price", "12a", true},
  };
  const Form f = form("Ziynet");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    // "gram" and "milyem" pick their own fields and other names fall to the purchase price. The
    // Ziynet form is used because it has the gram field as well.
    QLineEdit* edit = QString(c.field) == "gram" ? f.gram : QString(c.field) == "milyem" ? f.sale_milyem : f.purchase;
    // validate takes the text and the position by non-const reference and may change them, so each
    // case passes its own local copies. Even "12a" as a price has to be Acceptable here.
    QString text = QString::fromUtf8(c.text);
    int pos = 0;
    EXPECT_EQ(edit->validator()->validate(text, pos) == QValidator::Acceptable, c.acceptable);
  }
}

TEST_F(DefinitionPages, EnterInKaratAddsEnterInAMilyemDoesNothing) {
  const Form f = form("Scrap");
  f.name->setText("Hurda 18");
  f.purchase_milyem->setText("0,750");
  f.sale_milyem->setText("0,760");
  f.purchase->setText("100");
  f.sale->setText("110");
  // The spy is made before the first key press, so a signal from either milyem field would be
  // counted too. Return and the keypad's Enter are different key codes, and one of each is tried.
  const auto spy = testsupport::data_changed_spy(*win);
  QTest::keyClick(f.sale_milyem, Qt::Key_Return);
  QTest::keyClick(f.purchase_milyem, Qt::Key_Enter);
  EXPECT_EQ(spy->count(), 0);
  EXPECT_EQ(count("product_definitions WHERE name = 'Hurda 18'"), 0);
  // Karat is the field whose Return adds the definition. The form was filled completely
  // beforehand, so the add raises no message and sends exactly one change signal.
  QTest::keyClick(f.karat, Qt::Key_Return);
  EXPECT_EQ(spy->count(), 1);
  EXPECT_EQ(count("product_definitions WHERE name = 'Hurda 18' AND stock_type = 'Scrap'"), 1);
  EXPECT_TRUE(prompts_->calls().isEmpty());
  EXPECT_EQ(column0("Scrap"), QStringList{"Hurda 18"});
}

TEST_F(DefinitionPages, ClearShortcutActsOnTheFocusedPageOnly) {
  // All three pages are filled, so that a shortcut reaching beyond the focused page would leave a
  // visible trace on the other two.
  for (const QString& type : kTypes) {
    form(type).name->setText(type + " adı");
    form(type).sale_milyem->setText("0,9");
  }
  focus_page("Scrap");
  QTest::keySequence(form("Scrap").name, QKeySequence("Ctrl+Shift+T"));
  EXPECT_TRUE(form("Scrap").name->text().isEmpty());
  EXPECT_TRUE(form("Scrap").sale_milyem->text().isEmpty());
  EXPECT_EQ(form("Product").name->text(), "Product adı");
  EXPECT_EQ(form("Ziynet").name->text(), "Ziynet adı");
  EXPECT_EQ(form("Ziynet").sale_milyem->text(), "0,9");
}

TEST_F(DefinitionPages, TableListsActiveDefinitionsInLowerCaseCodePointOrder) {
  add("Product", "Zincir", 0.0, 0.925, 0.0, 1250.0);
  add("Product", "Çeyrek Künye");
  add("Product", "bilezik", 0.916, 0.925);
  add("Product", "İnci");  // lower-cases to i + U+0307, after plain "i"
  add("Product", "ince");
  const QString hidden = add("Product", "Eski");
  // Deactivating through the manager does not redraw the table, so the list is refreshed
  // explicitly afterwards.
  testsupport::part<AppServices>(*win).product_manager->update_item(hidden, {{"is_active", false}});
  testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list("Product");

  // The order follows the lower-cased code points: b, i, i, z, then ç (U+00E7), which comes after
  // z (U+007A). A Turkish locale sort would put Çeyrek Künye before ince, and plain case-sensitive
  // order would put Zincir first.
  EXPECT_EQ(column0("Product"), (QStringList{"bilezik", "ince", "İnci", "Zincir", "Çeyrek Künye"}));
  QTableWidget* table = form("Product").table;
  EXPECT_EQ(table->item(0, 1)->text(), "Alış: 0.9160 / Satış: 0.9250");
  // Row 3 is Zincir, stored with a purchase milyem of 0.0. The list shows that zero as 1.0000,
  // while the form shows the stored 0.0000 when the row is selected.
  EXPECT_EQ(table->item(3, 1)->text(), "Alış: 1.0000 / Satış: 0.9250");
  EXPECT_EQ(table->item(3, 2)->text(), "Altın");
  EXPECT_EQ(table->item(3, 4)->text(), "1,250 TRY");
  EXPECT_EQ(table->item(3, 5)->text(), "1,250 USD");
  // Column 0 carries the definition's id under Qt::UserRole, which ties a row to its record
  // whatever name it shows.
  const QString id = table->item(3, 0)->data(Qt::UserRole).toString();
  EXPECT_EQ(testsupport::part<AppServices>(*win).product_manager->find_by_id(id)->product_name, "Zincir");
}

TEST_F(DefinitionPages, SelectingARowLoadsTheFormAndDeselectingClearsIt) {
  add("Ziynet", "Çeyrek", 0.916, 0.916, 1.75, 1250.5);
  add("Ziynet", "Yarım", 0.916, 0.916, 0.0);
  add("Product", "Zincir", 0.0, 0.925, 0.0, 1250.0);
  testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list("Ziynet");
  testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list("Product");

  struct Case {
    QString type, name, gram, purchase_milyem, price;
  };
  // The form shows a gram with three decimals, a milyem with four and a price with two, so 1250.5
  // becomes "1250.50". The decimal sign is a point and there is no thousands separator, unlike the
  // "1,250 TRY" of the table.
  for (const Case& c : std::vector<Case>{{"Ziynet", "Çeyrek", "1.750", "0.9160", "1250.50"},
                                         {"Ziynet", "Yarım", "0.000", "0.9160", "0.00"},
                                         {"Product", "Zincir", "", "0.0000", "1250.00"}}) {
    SCOPED_TRACE(c.name.toStdString());
    const Form f = form(c.type);
    // Disabled by hand first, so that the later check proves the selection enabled it.
    f.update_btn->setEnabled(false);
    ASSERT_TRUE(select(c.type, c.name));
    EXPECT_EQ(f.name->text(), c.name);
    // The Product page has no gram field, so the empty gram in its case is not compared.
    if (f.gram) {
      EXPECT_EQ(f.gram->text(), c.gram);
    }
    EXPECT_EQ(f.purchase_milyem->text(), c.purchase_milyem);
    EXPECT_EQ(f.purchase->text(), c.price);
    EXPECT_EQ(f.sale_curr->currentText(), "USD");
    EXPECT_TRUE(f.update_btn->isEnabled());
    EXPECT_TRUE(f.delete_btn->isEnabled());

    f.table->clearSelection();
    EXPECT_TRUE(f.name->text().isEmpty());
    EXPECT_EQ(f.sale_curr->currentText(), "TRY");
    EXPECT_FALSE(f.update_btn->isEnabled());
    EXPECT_FALSE(f.delete_btn->isEnabled());
    // An emptied Product form goes back to "0" in its hidden price, while the Ziynet form, where
    // the user types the price, becomes blank.
    EXPECT_EQ(f.purchase->text(), c.type == "Product" ? "0" : "");
  }
}

TEST_F(DefinitionPages, ChangesReachOnlyTheirOwnTable) {
  const QString id = add("Scrap", "Hurda 22");
  testsupport::part<DefinitionsScreen>(*win)._update_generic_product_definition_list("Scrap");
  add("Ziynet", "Reşat");
  const auto spy = testsupport::data_changed_spy(*win);
  // Reşat is already in the database but its table has not been refreshed. A change that names
  // Scrap must leave the Ziynet table empty.
  testsupport::part<WindowRequests>(*win)._emit_data_changed("product_definitions",
                                                         {{"action", "after_insert"}, {"stock_type", "Scrap"}});
  EXPECT_TRUE(column0("Ziynet").isEmpty());
  testsupport::part<AppServices>(*win).scrap_manager->update_item(id, {{"product_name", "Hurda 22 Ayar"}});
  // Without a stock_type the change concerns every type, so both tables catch up: Scrap with the
  // new name and Ziynet with the row it lacked.
  testsupport::part<WindowRequests>(*win)._emit_data_changed("product_definitions", {{"action", "after_update"}});
  EXPECT_EQ(column0("Scrap"), QStringList{"Hurda 22 Ayar"});
  EXPECT_EQ(column0("Ziynet"), QStringList{"Reşat"});
  // Exactly the two signals sent by hand. The manager's update_item in between sends none of its
  // own.
  EXPECT_EQ(spy->count(), 2);
}

}  // namespace
