// The counter page: its variants by stock type, direction and the has setting, its record, its
// validators, the empty-list guards and the person completer.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>
#include <QValidator>
#include <gtest/gtest.h>

#include <memory>

#include "counter_fixture.h"
#include "modules/crm/person_manager.h"
#include "support/name_searches.h"
#include "support/typed_keys.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_widgets.h"
#include "ui/window/ui_builder.h"

namespace {

using countertest::CounterTest;

// Builds counter pages one at a time through InterfaceBuilder and checks what they show, what they
// register and when they prompt. Each test gets its page from build() and then finds widgets
// through the window's registry by stock type, direction and key, so the page must exist before
// widget() or record() is asked about it. The test owns the page as a local, which makes it go
// before the fixture's TearDown runs. Building a type and direction again redirects its registry
// entries to the newer page, while the carts live in the window and outlast the pages.
class CounterPage : public CounterTest {
 protected:
  // The setting is written before the page is created because the variant is expected to follow
  // the value found at that moment. The returned pointer hands ownership to the caller.
  std::unique_ptr<QWidget> build(const QString& type, const QString& dir, bool has_calc) {
    testsupport::part<AppServices>(*win).settings_manager->set_setting(QStringLiteral("use_has_calculation"), has_calc);
    return std::unique_ptr<QWidget>(testsupport::part<InterfaceBuilder>(*win).create_pos_style_tab(type, dir));
  }
  static QStringList labels_of(QWidget* page) {
    QStringList out;
    // isVisibleTo(page) tells whether a label would show once the page does, so the pages need no
    // show() here; isVisible() would be false for every label of an unshown page.
    for (auto* label : page->findChildren<QLabel*>())
      if (label->isVisibleTo(page)) out << label->text();
    return out;
  }
};

TEST_F(CounterPage, VariantsByStockTypeDirectionAndHasSetting) {
  struct Case {
    const char* type;
    const char* dir;
    bool has_calc;
    // In the rows below the rate and the note follow has_calc alone, and the price fields follow
    // the stock type: hidden for Product, shown for Scrap and Ziynet.
    bool rate_shown, prices_shown, note_shown;
    int columns;
    const char* pieces_header;
    const char* title;
    const char* add_text;
  };
  // The Refund row expects the purchase title and add text: only Sale gets the selling ones.
  // Ziynet has one column fewer than the other types and its own heading for the pieces.
  const Case cases[] = {
      {"Product", "Sale", false, false, false, false, 6, "Satır", "pos_title", "add_to_cart"},
      {"Product", "Purchase", true, true, false, true, 6, "Satır", "purchase_pos_tab", "add_to_purchase_list"},
      {"Scrap", "Sale", true, true, true, true, 6, "Satır", "pos_title", "add_to_cart"},
      {"Scrap", "Purchase", false, false, true, false, 6, "Satır", "purchase_pos_tab", "add_to_purchase_list"},
      {"Ziynet", "Purchase", false, false, true, false, 5, "Pieces", "purchase_pos_tab", "add_to_purchase_list"},
      {"Ziynet", "Refund", true, true, true, true, 5, "Pieces", "purchase_pos_tab", "add_to_purchase_list"},
  };
  // Kept in alphabetical order, since QVariantMap::keys() returns sorted keys and the two lists
  // are compared whole. A new record key has to be added here at its sorted place.
  const QStringList record_keys = {"apply_taxes_checkbox", "cart_table", "live_rate_entry", "math_info_label",
                                   "person_combo", "pos_depot_combo", "price_currency_combo", "price_entry",
                                   "product_combo", "quantity_entry", "selected_taxes", "show_manual_price_fields",
                                   "tax_info_label", "total_amount_label", "total_price_entry"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "_" + c.dir + (c.has_calc ? " has" : ""));
    const QString type = QString::fromLatin1(c.type), dir = QString::fromLatin1(c.dir);
    auto page = build(type, dir, c.has_calc);
    const QVariantMap rec = record(type, dir);
    QStringList keys = rec.keys();
    EXPECT_EQ(keys, record_keys);
    for (const QString& key : record_keys) {
      // These two entries hold a plain list and a flag, not widgets, so registry_object() is not
      // asked for them; their values are compared below.
      if (key == QLatin1String("selected_taxes") || key == QLatin1String("show_manual_price_fields")) continue;
      EXPECT_NE(AppServices::registry_object(rec, key), nullptr) << key.toStdString();
    }
    EXPECT_EQ(rec.value("selected_taxes").toList(), QVariantList());
    EXPECT_EQ(rec.value("show_manual_price_fields").toBool(), type != QLatin1String("Product"));
    EXPECT_EQ(page->property("pos_stock_type").toString(), type);
    EXPECT_EQ(page->property("pos_transaction_type").toString(), dir);

    EXPECT_EQ(widget<QLineEdit>(type, dir, "live_rate_entry")->isVisibleTo(page.get()), c.rate_shown);
    EXPECT_EQ(widget<QLineEdit>(type, dir, "price_entry")->isVisibleTo(page.get()), c.prices_shown);
    EXPECT_EQ(widget<QLineEdit>(type, dir, "total_price_entry")->isVisibleTo(page.get()), c.prices_shown);
    EXPECT_EQ(widget<QComboBox>(type, dir, "price_currency_combo")->isVisibleTo(page.get()), c.prices_shown);
    EXPECT_EQ(widget<QLabel>(type, dir, "math_info_label")->isVisibleTo(page.get()), c.note_shown);
    // The has field counts as shown before the window is: not hidden by the page.
    EXPECT_EQ(!widget<QLineEdit>(type, dir, "live_rate_entry")->isHidden(), c.rate_shown);

    auto* table = widget<QTableWidget>(type, dir, "cart_table");
    ASSERT_EQ(table->columnCount(), c.columns);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QString::fromUtf8(c.pieces_header));
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    // This is the text of a freshly built page. Once fiyat_hesapla() has run on an empty cart the
    // label reads "0 TRY" instead.
    EXPECT_EQ(widget<QLabel>(type, dir, "total_amount_label")->text(), QStringLiteral("0.00 TRY"));
    EXPECT_EQ(widget<QLineEdit>(type, dir, "quantity_entry")->text(), QStringLiteral("1"));
    EXPECT_EQ(widget<QComboBox>(type, dir, "price_currency_combo")->currentText(), QStringLiteral("TRY"));
    EXPECT_FALSE(widget<QCheckBox>(type, dir, "apply_taxes_checkbox")->isChecked());

    const QStringList labels = labels_of(page.get());
    // Scrap and Ziynet pages with the has setting show the rate field too, but without this label
    // text, hence the two conditions.
    EXPECT_EQ(labels.contains(QStringLiteral("Has Kur:")), type == QLatin1String("Product") && c.has_calc);
    // Scrap takes the translated word for quantity and the other types the fixed "Adet"; the colon
    // is appended to both.
    EXPECT_TRUE(labels.contains((type == QLatin1String("Scrap") ? testsupport::part<AppServices>(*win).lang["quantity"]
                                                                : QStringLiteral("Adet")) +
                                ':'));
    const QList<QGroupBox*> groups = page->findChildren<QGroupBox*>();
    ASSERT_FALSE(groups.isEmpty());
    EXPECT_EQ(groups.first()->title(), QString::fromLatin1(c.title));
    QStringList buttons;
    for (auto* button : page->findChildren<QPushButton*>()) buttons << button->text();
    EXPECT_TRUE(buttons.contains(QString::fromLatin1(c.add_text))) << buttons.join('|').toStdString();
    auto* remove = page->findChild<QPushButton*>(QStringLiteral("dangerButton"));
    ASSERT_NE(remove, nullptr);
  }
}

TEST_F(CounterPage, RebuildingKeepsOneRecordAndTheCarts) {
  cart("Scrap", "Sale").push_back(countertest::coin_line("X", 1, 1, "TRY"));
  // The address is kept as well as the size, so that a cart replaced by an equal copy on
  // rebuilding would be noticed.
  const sales::Cart* before = &cart("Scrap", "Sale");
  auto first = build("Scrap", "Sale", false);
  auto second = build("Scrap", "Sale", false);
  // Both pages are alive here, so the record must have moved to the second page's table and not
  // merely still hold a valid one.
  EXPECT_EQ(AppServices::registry_object(record("Scrap", "Sale"), "cart_table"), second->findChild<QTableWidget*>());
  EXPECT_EQ(&cart("Scrap", "Sale"), before);
  EXPECT_EQ(cart("Scrap", "Sale").size(), 1u);
  // The expected order is type by type with Sale before Purchase, not alphabetical. All six carts
  // are there although only Scrap Sale pages were built, and rebuilding adds no seventh.
  EXPECT_EQ(testsupport::part<CounterWidgets>(*win).pos_carts->keys(),
            (QStringList{"Product_Sale", "Product_Purchase", "Scrap_Sale", "Scrap_Purchase", "Ziynet_Sale",
                         "Ziynet_Purchase"}));
}

TEST_F(CounterPage, ValidatorsOfTheNumberFields) {
  auto scrap = build("Scrap", "Sale", true);
  auto product = build("Product", "Sale", true);
  // validate() takes its text and cursor position by reference and may change both, so the lambda
  // works on its own copies and the table texts stay as written.
  const auto state = [](QLineEdit* field, QString text) {
    int pos = 0;
    return field->validator()->validate(text, pos);
  };
  struct Case {
    const char* type;
    const char* key;
    const char* text;
    bool accepted;
  };
  // Every key is kept as typed and judged when read, whole pieces too ("1,5" is refused on
  // reading, never joined up to 15; ",5" never dropped to 5).
  const Case cases[] = {
      {"Scrap", "quantity_entry", "2,125", true},   {"Scrap", "quantity_entry", "2.125", true},
      {"Scrap", "quantity_entry", "2.1255", true},  {"Scrap", "quantity_entry", "", true},
      {"Product", "quantity_entry", "12", true},    {"Product", "quantity_entry", "1,5", true},
      {"Product", "quantity_entry", "", true},      {"Scrap", "price_entry", "12,", true},
      {"Scrap", "price_entry", "12,55", true},      {"Scrap", "price_entry", "2.1255", true},
      {"Scrap", "live_rate_entry", "2450,5", true}, {"Product", "live_rate_entry", "2.450,5", true},
      {"Scrap", "total_price_entry", "-1", true},   {"Scrap", "price_entry", "1a", true},
      {"Scrap", "price_entry", ",5", true},         {"Product", "quantity_entry", "1e3", true},
  };
  for (const Case& c : cases) {
    auto* field = widget<QLineEdit>(c.type, "Sale", c.key);
    // Only Acceptable counts as accepted; Intermediate, which a line edit would still let the user
    // type, fails the row.
    EXPECT_EQ(state(field, QString::fromLatin1(c.text)) == QValidator::Acceptable, c.accepted)
        << c.type << " " << c.key << " '" << c.text << "'";
  }
}

TEST_F(CounterPage, GuardFiresOnlyOnAPressOnAComboWithoutARealItem) {
  auto page = build("Scrap", "Purchase", false);
  auto* products = widget<QComboBox>("Scrap", "Purchase", "product_combo");
  products->clear();
  // An empty text and one of blanks only are both rows of the list, yet neither counts as a real
  // item, so count() > 0 would not be a sufficient test.
  products->addItems({QString(), QStringLiteral("  ")});
  EXPECT_FALSE(InterfaceBuilder::_combo_has_real_items(products));
  products->setEditText(QStringLiteral("typed"));
  EXPECT_FALSE(InterfaceBuilder::_combo_has_real_items(products)) << "the edit text is no item";
  // The guard object is kept in a dynamic property of the combo itself, which is how the test can
  // tell that one is installed.
  EXPECT_NE(products->property("_empty_combo_guard").value<QObject*>(), nullptr);

  // The answer is arranged before the press because a modal box waits for a button. The box's text
  // lands in seen, which is polled below since it need not be there when mousePress() returns.
  auto seen = testsupport::answer_next_message_box(QStringLiteral("OK"));
  QTest::mousePress(products, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&seen] { return !seen->isEmpty(); }, 60000));
  EXPECT_TRUE(seen->contains(QStringLiteral("Scrap Definitions"))) << seen->toStdString();
  // The prompt takes the place of the list: the press must not open an empty popup as well.
  EXPECT_FALSE(products->view()->isVisible());

  // Keys and presses on the line edit inside pass unguarded.
  QTest::mousePress(products->lineEdit(), Qt::LeftButton);
  QTest::keyClick(products, Qt::Key_Down);
  // Pending events run first, so that a box opened with a delay would be up before the check that
  // there is none.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // One real item is enough, with the blank rows still in the list. The page is not rebuilt, so
  // the guard has to look at the items at each press.
  products->addItem(QStringLiteral("22 Ayar Hurda"));
  EXPECT_TRUE(InterfaceBuilder::_combo_has_real_items(products));
  QTest::mousePress(products, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Closes any list the press opened, so that it cannot catch the next press, which is meant for
  // the depot combo.
  products->hidePopup();

  auto* depots = widget<QComboBox>("Scrap", "Purchase", "pos_depot_combo");
  // Here the list has no rows at all, the other form of having no real item, and the box names the
  // depot page instead of the definitions.
  depots->clear();
  auto depot_seen = testsupport::answer_next_message_box(QStringLiteral("OK"));
  QTest::mousePress(depots, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&depot_seen] { return !depot_seen->isEmpty(); }, 60000));
  EXPECT_TRUE(depot_seen->contains(QStringLiteral("Manage Depots"))) << depot_seen->toStdString();
}

TEST_F(CounterPage, OneTimeSetupPromptAsksOncePerPage) {
  auto page = build("Ziynet", "Sale", false);
  widget<QComboBox>("Ziynet", "Sale", "product_combo")->clear();
  auto seen = testsupport::answer_next_message_box(QStringLiteral("OK"));
  testsupport::part<InterfaceBuilder>(*win)._maybe_prompt_empty_pos_setup(page.get());
  // Read without waiting, unlike in the guard test: the box is opened and answered inside the
  // call.
  ASSERT_FALSE(seen->isEmpty());
  EXPECT_TRUE(seen->contains(QStringLiteral("Ziynet Definitions")));
  EXPECT_TRUE(page->property("_empty_pos_setup_prompt_shown").toBool());
  // The product combo is still empty, so only the property set on the page by the first call holds
  // the prompt back.
  testsupport::part<InterfaceBuilder>(*win)._maybe_prompt_empty_pos_setup(page.get());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Products but no depot at all: the depot prompt.
  auto other = build("Scrap", "Sale", false);
  // The mark belongs to a page, so this new one may ask again. With a product in its list the
  // prompt moves on to the missing depot.
  widget<QComboBox>("Scrap", "Sale", "product_combo")->addItem(QStringLiteral("22 Ayar Hurda"));
  widget<QComboBox>("Scrap", "Sale", "pos_depot_combo")->clear();
  auto depot_seen = testsupport::answer_next_message_box(QStringLiteral("OK"));
  testsupport::part<InterfaceBuilder>(*win)._maybe_prompt_empty_pos_setup(other.get());
  ASSERT_FALSE(depot_seen->isEmpty());
  EXPECT_TRUE(depot_seen->contains(QStringLiteral("Manage Depots")));
  // A null page must be accepted and do nothing.
  testsupport::part<InterfaceBuilder>(*win)._maybe_prompt_empty_pos_setup(nullptr);
}

TEST_F(CounterPage, PersonComboOffersEveryNameContainingTheTypedText) {
  // The names are stored before the page is built so that its person combo is filled with them.
  for (const QString& name : testsupport::searched_names())
    testsupport::part<AppServices>(*win).person_manager->add_item(core::db::Person{.full_name = name});
  auto page = build("Product", "Sale", false);
  page->show();
  auto* persons = widget<QComboBox>("Product", "Sale", "person_combo");
  // Seven rows: a blank one at index 0, which leaves the sale without a chosen person, and six
  // more.
  ASSERT_EQ(persons->count(), 7);
  EXPECT_EQ(persons->itemText(0), QString());
  QLineEdit* field = persons->lineEdit();
  // The completer's popup can only be seen open on a shown page, and the keys are typed as a user
  // would into the focused field.
  field->setFocus();
  // The names the field's list offers once the text is typed key by key.
  const auto offered = [&](const QString& typed) {
    field->clear();
    testsupport::type_keys(field, typed);
    const QAbstractItemView* popup = persons->completer()->popup();
    QStringList out;
    // A hidden popup may still hold the rows of the search before, so its model is read only while
    // it is open; no match gives an empty list.
    if (!popup->isVisible()) return out;
    for (int row = 0; row < popup->model()->rowCount(); ++row) out << popup->model()->index(row, 0).data().toString();
    return out;
  };
  for (const testsupport::NameSearch& c : testsupport::name_searches())
    EXPECT_EQ(offered(QString::fromUtf8(c.typed)), c.found) << c.typed;

  // A name picked from the list fills the field as stored.
  ASSERT_EQ(offered(QStringLiteral("YILMAZ")), QStringList{QStringLiteral("Ayşe Yılmaz")});
  QAbstractItemView* popup = persons->completer()->popup();
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_EQ(persons->currentText(), QStringLiteral("Ayşe Yılmaz"));
  // Picking must select the combo's row and not only copy the text into the field.
  EXPECT_EQ(persons->currentIndex(), persons->findText(QStringLiteral("Ayşe Yılmaz")));
}

}  // namespace
