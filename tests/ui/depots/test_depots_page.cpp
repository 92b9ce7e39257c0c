// The depots page offscreen: what it shows with no, one and twin depots and for a staff member,
// the refill that keeps the selection by id without firing the filters, the counter pages' depot
// choice, and the type selector read by position under another language.

#include "depots_fixture.h"
#include "support/screenshot.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/depots/depots_widgets.h"

#include <QApplication>
#include <QGroupBox>
#include <QMainWindow>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using depotstest::DepotsPageTest;

// Seeds three stock items into the one depot after the window has opened, so the page is refreshed
// by hand before the model is read. The selector entries are compared as "name|id", which checks
// the hidden id together with the visible name.
TEST_F(DepotsPageTest, OneDepotIsChosenAtOnceWithItsContent) {
  open();
  const QString merkez = depot_id("Merkez");
  const QString piece = add_stock("Product", "Bilezik", 1, 100, "Merkez", "B-1", 12.5);
  add_stock("Ziynet", "Çeyrek", 2, 1500, "Merkez");
  add_stock("Scrap", "Hurda 22", 0, 10, "Merkez");  // emptied: not listed
  testsupport::part<WindowRequests>(*win).update_depot_displays();

  QWidget* page = testsupport::part<QMainWindow>(*win).findChild<QWidget*>("depots_tab");
  ASSERT_TRUE(page);
  EXPECT_EQ(selector_entries(), QStringList{"Merkez|" + merkez});
  EXPECT_TRUE(testsupport::part<DepotsWidgets>(*win).edit_depot_btn->isEnabled());
  EXPECT_TRUE(testsupport::part<DepotsWidgets>(*win).delete_depot_btn->isEnabled());
  EXPECT_EQ(testsupport::part<DepotsWidgets>(*win).delete_depot_btn->objectName(), "dangerButton");
  // Three items were seeded, but the scrap entry has quantity 0 and gets no row, so two remain:
  // the product in row 0 and the coin in row 1.
  ASSERT_EQ(model()->rowCount(), 2);
  EXPECT_EQ(model()->cell_text(0, 0), "Altın");
  EXPECT_EQ(model()->cell_text(0, 2), "B-1");
  EXPECT_EQ(model()->cell_text(0, 3), "1 Pieces");
  EXPECT_EQ(model()->cell_text(0, 4), "1,250 TRY");  // 12.5 g x 100, not 1 x 100
  // This item was seeded without a code, and the column shows a placeholder in its place.
  EXPECT_EQ(model()->cell_text(1, 2), "(Adet)");
  EXPECT_EQ(model()->headerData(4, Qt::Horizontal).toString(), "Cost Value");
  // Column 0 carries the whole record under UserRole. Its id must be the one add_stock returned,
  // and "manager" tells which stock the row came from.
  const QVariantMap record = model()->index(0, 0).data(Qt::UserRole).toMap();
  EXPECT_EQ(record.value("id").toString(), piece);
  EXPECT_EQ(record.value("manager").toString(), "product");
  // The product counts by weight, 12.5 x 100 = 1,250, and the coins by piece, 2 x 1500 = 3,000,
  // together 4,250.
  EXPECT_EQ(testsupport::part<DepotsWidgets>(*win).depot_total_value_label->text(), "Total Value: 4,250 TRY");
  EXPECT_EQ(items(testsupport::part<DepotsWidgets>(*win).depot_trans_dest_combo), QStringList{"Merkez"});
  EXPECT_EQ(items(testsupport::part<DepotsWidgets>(*win).depot_trans_type_combo),
            (QStringList{"Altın", "Hurda", "Ziynet"}));
  // The product list is filled with the content once the page is shown.
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return testsupport::part<DepotsWidgets>(*win).depot_trans_product_combo->count() == 1; }, 60000));
  EXPECT_EQ(testsupport::part<DepotsWidgets>(*win).depot_trans_product_combo->itemText(0), "Bilezik");
  // Keys missing from the language file show as the keys.
  EXPECT_EQ(page->findChild<QGroupBox*>()->title(), "manage_depots");
}

// While the page is hidden its model is held: a refresh request leaves the rows and the product
// list empty, and opening the tab does the postponed reading.
TEST_F(DepotsPageTest, AHiddenPageIsFilledWhenShown) {
  win = open_window();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
  // The window opened on its dashboard: the depot was not read, nor is it on a refresh.
  EXPECT_TRUE(model()->held());
  add_stock("Product", "Bilezik", 1, 100, "Merkez", "B-1", 5);
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  EXPECT_TRUE(model()->held());
  EXPECT_EQ(model()->rowCount(), 0);
  EXPECT_EQ(testsupport::part<DepotsWidgets>(*win).depot_trans_product_combo->count(), 0);
  // The list of depots is filled even on a hidden page; what waits is the depot's content.
  EXPECT_EQ(selector()->currentText(), "Merkez");

  testsupport::open_depots_tab(*win);
  ASSERT_TRUE(QTest::qWaitFor([this] { return model()->rowCount() == 1; }, 60000));
  EXPECT_FALSE(model()->held());
  EXPECT_EQ(model()->cell_text(0, 2), "B-1");
  EXPECT_EQ(items(testsupport::part<DepotsWidgets>(*win).depot_trans_product_combo), QStringList{"Bilezik"});
  // 5 g x 100 = 500, from the stock added while the page was still hidden.
  EXPECT_EQ(testsupport::part<DepotsWidgets>(*win).depot_total_value_label->text(), "Total Value: 500 TRY");
}

// The user holds the depot permission but is given no depot ids. The permission alone must not
// make any depot appear, neither in the selector nor as a transfer destination.
TEST_F(DepotsPageTest, StaffWithoutDepotsSeesAnEmptyPage) {
  open(employee_user("Ali", {"perm_depots"}));
  EXPECT_EQ(selector()->count(), 0);
  // Qt reports -1 as the current index of a combo box without a selection.
  EXPECT_EQ(selector()->currentIndex(), -1);
  EXPECT_FALSE(testsupport::part<DepotsWidgets>(*win).edit_depot_btn->isEnabled());
  EXPECT_FALSE(testsupport::part<DepotsWidgets>(*win).delete_depot_btn->isEnabled());
  EXPECT_EQ(model()->rowCount(), 0);
  EXPECT_EQ(testsupport::part<DepotsWidgets>(*win).depot_total_value_label->text(), "Total Value: 0.00");
  EXPECT_EQ(testsupport::part<DepotsWidgets>(*win).depot_trans_dest_combo->count(), 0);
}

// Two depots share one name, so only the id stored with an entry tells them apart. Anything that
// looked depots up by name would merge the twins or show a staff member the wrong one.
TEST_F(DepotsPageTest, TwinNamesKeepTheirIdsAndStaffSeesOnlyItsOwn) {
  open();
  const QString a = add_depot("Şube");
  const QString b = add_depot("Şube");
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  QStringList entries = selector_entries();
  // The test assumes no order between the twins, so both lists are sorted before they are
  // compared.
  entries.sort();
  QStringList expected{"Merkez|" + depot_id("Merkez"), "Şube|" + a, "Şube|" + b};
  expected.sort();
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(items(testsupport::part<DepotsWidgets>(*win).depot_trans_dest_combo),
            (QStringList{"Merkez", "Şube", "Şube"}));

  // The first window is destroyed before the second one opens for another user.
  win.reset();
  // Ali is given the id of the second twin. The first one must stay out of the list although its
  // name is the same.
  open(employee_user("Ali", {"perm_depots"}, {b}));
  EXPECT_EQ(selector_entries(), QStringList{"Şube|" + b});
  EXPECT_EQ(items(testsupport::part<DepotsWidgets>(*win).depot_trans_dest_combo), QStringList{"Şube"});
  EXPECT_TRUE(testsupport::part<DepotsWidgets>(*win).edit_depot_btn->isEnabled());
}

// Follows three combos through a rename and a deletion. The selector holds on to the id, the stock
// filter goes by name and falls back to its first entry, and both must stay silent. The counter
// page's combo is refilled as well but does signal its change.
TEST_F(DepotsPageTest, RefreshKeepsTheSelectionByIdAndFiresNoFilter) {
  open();
  add_depot("Depo 1");
  const QString second = add_depot("Depo 2");
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  selector()->setCurrentIndex(selector()->findData(second));
  QComboBox* filter =
      AppServices::registry_widget<QComboBox>(testsupport::stock_widgets(*win).value("Product"), "depot_filter_combo");
  ASSERT_TRUE(filter);
  filter->setCurrentIndex(filter->findText("Depo 2"));
  // A counter page's depot choice, registered as the counter pages register it.
  QComboBox counter_depot;
  // value() hands out a copy of the nested map, so the changed copy has to be inserted back before
  // the registry knows the new combo.
  QVariantMap ziynet = testsupport::stock_widgets(*win).value("Ziynet");
  ziynet.insert("Sale", QVariantMap{{"pos_depot_combo", AppServices::registry_value(&counter_depot)}});
  testsupport::stock_widgets(*win).insert("Ziynet", ziynet);

  // The selector and the filter were set before these counters are connected, so what they count
  // comes from the refreshes alone.
  int selector_calls = 0, filter_calls = 0, counter_calls = 0;
  QObject::connect(selector(), &QComboBox::currentIndexChanged, [&] { ++selector_calls; });
  QObject::connect(filter, &QComboBox::currentIndexChanged, [&] { ++filter_calls; });
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  EXPECT_EQ(items(&counter_depot), (QStringList{"Depo 1", "Depo 2", "Merkez"}));
  // Index 1 is "Depo 2", the depot renamed below, so the next refresh takes this choice away.
  counter_depot.setCurrentIndex(1);
  // Connected after the choice was made, so that setting it is not counted.
  QObject::connect(&counter_depot, &QComboBox::currentIndexChanged, [&] { ++counter_calls; });

  // The rename changes the name and leaves the id as it was, which is what separates the
  // selector's result from the filter's.
  testsupport::part<AppServices>(*win).depot_manager->update_item(second, {{"name", "Depo İki"}});
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  EXPECT_EQ(selector()->currentData().toString(), second);
  EXPECT_EQ(selector()->currentText(), "Depo İki");
  EXPECT_EQ(filter->currentIndex(), 0);  // its depot is no longer offered: show all
  // The filter stores the name as its item data, where the selector stores the id. That is why the
  // same rename costs the filter its choice.
  EXPECT_EQ(filter->itemData(filter->findText("Depo İki")).toString(), "Depo İki");
  // "Depo 2" is gone from the list, so this combo lands on its first entry.
  EXPECT_EQ(counter_depot.currentText(), "Depo 1");

  // Now the selected id itself disappears, and the selector has to fall back to the first
  // remaining depot with its buttons still usable.
  testsupport::part<AppServices>(*win).depot_manager->delete_item(second);
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  EXPECT_EQ(selector()->currentIndex(), 0);
  EXPECT_TRUE(testsupport::part<DepotsWidgets>(*win).delete_depot_btn->isEnabled());
  // The refills replaced entries, and the deletion even changed the chosen depot, yet no
  // currentIndexChanged may have got out of either combo.
  EXPECT_EQ(selector_calls, 0);
  EXPECT_EQ(filter_calls, 0);
  EXPECT_GE(counter_calls, 1);  // the counter page's own handlers run
}

// The type is taken from the position: 0 gold, 1 scrap, 2 ziynet. Code that compared the visible
// text would find none of its types once the labels are translated.
TEST_F(DepotsPageTest, TypeSelectorGoesByPositionUnderAnotherLanguage) {
  write_language({{"gold", "Or"}, {"scrap", "Ferraille"}, {"ziynet", "Pièce"}});
  open();
  add_stock("Product", "Bilezik", 1, 100, "Merkez", "B-1", 5);
  add_stock("Scrap", "Hurda 22", 3, 100, "Merkez");
  add_stock("Ziynet", "Çeyrek", 2, 100, "Merkez");
  add_stock("Ziynet", "Ata", 1, 100, "Merkez");
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  EXPECT_EQ(items(testsupport::part<DepotsWidgets>(*win).depot_trans_type_combo),
            (QStringList{"Or", "Ferraille", "Pièce"}));
  int product_calls = 0;
  QObject::connect(testsupport::part<DepotsWidgets>(*win).depot_trans_product_combo, &QComboBox::currentIndexChanged,
                   [&] { ++product_calls; });
  // Setting a combo to the index it already has does nothing, so position 0 is tried last, after
  // the others. "Ata" was added after "Çeyrek" but is expected first.
  const struct {
    int index;
    QStringList products;
  } cases[] = {{1, {"Hurda 22"}}, {2, {"Ata", "Çeyrek"}}, {0, {"Bilezik"}}};
  for (const auto& c : cases) {
    testsupport::part<DepotsWidgets>(*win).depot_trans_type_combo->setCurrentIndex(c.index);
    EXPECT_EQ(items(testsupport::part<DepotsWidgets>(*win).depot_trans_product_combo), c.products) << c.index;
  }
  // The product list was refilled for each type without telling its listeners.
  EXPECT_EQ(product_calls, 0);
  // A scrap row shows grams whatever the language calls scrap.
  EXPECT_EQ(model()->cell_text(1, 3), "3.000 gr");
}

TEST_F(DepotsPageTest, QuantityFieldTakesThreeDecimals) {
  open();
  QLineEdit* qty = testsupport::part<DepotsWidgets>(*win).depot_trans_qty_entry;
  // Every key is kept as typed and judged when the transfer reads it.
  for (const char* typed : {"12,5", "12.125", "", "12.1255", "1.234,5", "-3", "a1", ",5"}) {
    // keyClicks adds to the text already there, so the field is emptied between the samples.
    qty->clear();
    QTest::keyClicks(qty, typed);
    EXPECT_EQ(qty->text(), QString::fromUtf8(typed));
  }
}

// Usable on the smallest screen with the shipped Turkish texts; with RIDODA_SCREENSHOT_DIR set the
// seeded page is saved there.
TEST_F(DepotsPageTest, SeededPageFitsTheSmallestScreen) {
  const QString shipped = core::LANG_DIR() + QStringLiteral("/TR.json");
  // QFile::copy refuses to overwrite an existing file, so one already in the language folder has
  // to go first.
  QFile::remove(shipped);
  ASSERT_TRUE(QFile::copy(QStringLiteral(RIDODA_SOURCE_DIR "/lang/TR.json"), shipped));
  open();
  add_depot("Vitrin");
  // Six pieces with codes SYS-101 to SYS-106 and weights from 5.25 to 6.5.
  for (int i = 1; i <= 6; ++i)
    add_stock("Product", QStringLiteral("Bilezik 22 Ayar"), 1, 2450, "Merkez", QStringLiteral("SYS-10%1").arg(i),
              5 + i * 0.25);
  add_stock("Product", "Yüzük", 4, 1800, "Merkez");
  add_stock("Scrap", "Hurda 14 Ayar", 36.75, 1900, "Merkez");
  add_stock("Ziynet", "Çeyrek", 12, 4100, "Merkez");
  add_stock("Ziynet", "Yarım", 3, 8200, "Merkez");
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  testsupport::part<QMainWindow>(*win).resize(1024, 768);
  testsupport::part<QMainWindow>(*win).show();
  testsupport::open_depots_tab(*win);
  // Lets pending layout and paint events run before the size hints are read.
  QApplication::processEvents();
  EXPECT_LE(testsupport::part<QMainWindow>(*win).minimumSizeHint().width(), 1024);
  EXPECT_LE(testsupport::part<QMainWindow>(*win).minimumSizeHint().height(), 740);
  // Six bracelets, one ring, one scrap entry and two kinds of coin make ten rows.
  EXPECT_EQ(model()->rowCount(), 10);
  testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win), QStringLiteral("depots_page.png"));
}

}  // namespace
