// The counter's price row: choosing a product, the recompute after each kind of edit and its
// calculation note.

#include <QCheckBox>
#include <gtest/gtest.h>

#include <memory>

#include "counter_fixture.h"
#include "modules/sales/pos_prices.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_screen.h"
#include "ui/window/ui_builder.h"

namespace {

using countertest::CounterTest;

// Works the price row of the three Sale pages, all built with the has setting on, and compares the
// unit, total and note it writes. A test chooses a product, types into one field and reads the
// others. Typing through type_into() counts as a user's edit and starts the recompute, while
// setText() only prepares a starting text. After setText() a test that wants a recompute therefore
// calls _pos_update_prices() itself, naming the kind of edit.
class CounterPrices : public CounterTest {
 protected:
  void SetUp() override {
    CounterTest::SetUp();
    // The base SetUp comes first because it provides the window, and the setting comes before the
    // pages because it decides their variant.
    testsupport::part<AppServices>(*win).settings_manager->set_setting(QStringLiteral("use_has_calculation"), true);
    for (const char* type : {"Product", "Scrap", "Ziynet"})
      pages_.emplace_back(testsupport::part<InterfaceBuilder>(*win).create_pos_style_tab(QString::fromLatin1(type),
                                                                                         QStringLiteral("Sale")));
  }
  void TearDown() override {
    // The pages go while the fixture's window is still in place.
    pages_.clear();
    CounterTest::TearDown();
  }
  QLineEdit* field(const char* type, const char* key) { return widget<QLineEdit>(type, "Sale", key); }
  QString note(const char* type) { return widget<QLabel>(type, "Sale", "math_info_label")->text(); }
  void choose(const char* type, const QString& name) {
    // The page reacts to a change of the combo's text, so setting the text it already has would
    // choose nothing.
    widget<QComboBox>(type, "Sale", "product_combo")->setEditText(name);
  }
  // Typed by the user: the recompute follows each keystroke.
  void type_into(const char* type, const char* key, const QString& text) {
    QLineEdit* edit = field(type, key);
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  std::vector<std::unique_ptr<QWidget>> pages_;
};

TEST_F(CounterPrices, HasRateWritesUnitTotalAndNote) {
  struct Case {
    const char* type;
    const char* product;
    const char* quantity;
    const char* unit;
    const char* total;
    const char* note;
  };
  const Case cases[] = {
      {"Scrap", "22 Ayar Hurda", "10", "2301.51", "23015.08", "Hesap: 10.0gr x 0.916 Milyem = Has: 9.21gr"},
      {"Scrap", "22 Ayar Hurda", "1,5", "2301.51", "3452.26", "Hesap: 1.5gr x 0.916 Milyem = Has: 1.38gr"},
      {"Ziynet", "Çeyrek", "2", "16570.85", "33141.71", "Hesap: 2.0 Adet x 7.2gr = 14.40gr | Has: 13.26gr"},
      {"Ziynet", "Çeyrek", "0", "0.00", "0.00", "Hesap: 0.0 Adet x 7.2gr = 0.00gr | Has: 0.00gr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + std::string(" ") + c.quantity);
    // Two rows in succession use the same product. Emptying the combo first makes the second
    // choice a real change, which puts the quantity back to 1 before the row types its own.
    choose(c.type, QString());
    choose(c.type, QString::fromUtf8(c.product));
    EXPECT_EQ(field(c.type, "quantity_entry")->text(), QStringLiteral("1"));
    type_into(c.type, "quantity_entry", QString::fromLatin1(c.quantity));
    type_into(c.type, "live_rate_entry", QStringLiteral("2500"));
    EXPECT_EQ(field(c.type, "price_entry")->text(), QString::fromLatin1(c.unit));
    // The total comes from the unrounded unit price: 10 x 2301.5075 = 23015.075 shows as 23015.08,
    // while the shown 2301.51 x 10 would give 23015.10. With quantity 0 the unit is written as
    // 0.00 as well.
    EXPECT_EQ(field(c.type, "total_price_entry")->text(), QString::fromLatin1(c.total));
    EXPECT_EQ(note(c.type), QString::fromUtf8(c.note));
  }
}

TEST_F(CounterPrices, ProductPageWritesOnlyTheNote) {
  choose("Product", QStringLiteral("Bilezik"));
  // 1 x 7.00 is not 9.00: the figures disagree on purpose, so a recompute that wrote either field
  // would show.
  field("Product", "price_entry")->setText(QStringLiteral("7.00"));
  field("Product", "total_price_entry")->setText(QStringLiteral("9.00"));
  type_into("Product", "live_rate_entry", QStringLiteral("2500"));
  EXPECT_EQ(field("Product", "price_entry")->text(), QStringLiteral("7.00"));
  EXPECT_EQ(field("Product", "total_price_entry")->text(), QStringLiteral("9.00"));
  EXPECT_EQ(note("Product"),
            QStringLiteral("Hesap: Altın detayları (gramaj) listeye eklendikten sonra hesaplanacaktır."));

  // A unit edit sets the total and leaves the note of a Product page alone.
  type_into("Product", "quantity_entry", QStringLiteral("3"));
  type_into("Product", "price_entry", QStringLiteral("2,5"));
  // The comma is read as a decimal sign: 3 x 2.5 = 7.50.
  EXPECT_EQ(field("Product", "total_price_entry")->text(), QStringLiteral("7.50"));
  EXPECT_EQ(note("Product"),
            QStringLiteral("Hesap: Altın detayları (gramaj) listeye eklendikten sonra hesaplanacaktır."));
}

TEST_F(CounterPrices, EmptyRateChangesNothingAndManualEditsWriteTheirNotes) {
  choose("Scrap", QStringLiteral("22 Ayar Hurda"));
  field("Scrap", "total_price_entry")->setText(QStringLiteral("55.00"));
  // The rate is empty, so the new quantity leaves the 55.00 standing, although the note is
  // rewritten.
  type_into("Scrap", "quantity_entry", QStringLiteral("4"));
  EXPECT_EQ(field("Scrap", "total_price_entry")->text(), QStringLiteral("55.00"));
  EXPECT_EQ(note("Scrap"), QStringLiteral("Hesap: Manuel Birim Fiyat girişi uygulandı."));

  type_into("Scrap", "price_entry", QStringLiteral("100"));
  // Each key recomputes, so the total passes through 4 and 40 before 4 x 100 = 400.00. Typing the
  // total works the other way: 1000 / 4 = 250.00.
  EXPECT_EQ(field("Scrap", "total_price_entry")->text(), QStringLiteral("400.00"));
  type_into("Scrap", "total_price_entry", QStringLiteral("1000"));
  EXPECT_EQ(field("Scrap", "price_entry")->text(), QStringLiteral("250.00"));
  EXPECT_EQ(note("Scrap"), QStringLiteral("Hesap: Manuel Toplam Tutar girişi uygulandı."));

  // With quantity 0 the unit keeps its text; the note is still written.
  field("Scrap", "quantity_entry")->setText(QStringLiteral("0"));
  testsupport::part<CounterScreen>(*win)._pos_update_prices(QStringLiteral("Scrap"), QStringLiteral("Sale"),
                                                            QStringLiteral("unit"));
  // A unit price cannot be had by dividing 80 by quantity 0, so the 250.00 from before stays.
  type_into("Scrap", "total_price_entry", QStringLiteral("80"));
  EXPECT_EQ(field("Scrap", "price_entry")->text(), QStringLiteral("250.00"));

  // A text that is no number leaves every field as it is.
  field("Scrap", "quantity_entry")->setText(QStringLiteral("1.2.3"));
  testsupport::part<CounterScreen>(*win)._pos_update_prices(QStringLiteral("Scrap"), QStringLiteral("Sale"),
                                                            QStringLiteral("unit"));
  // Still the text as typed: a figure written by the recompute would have two decimals.
  EXPECT_EQ(field("Scrap", "total_price_entry")->text(), QStringLiteral("80"));
}

TEST_F(CounterPrices, ChoosingAProductFillsTheRowFromItsDefinition) {
  choose("Product", QStringLiteral("Bilezik"));
  EXPECT_EQ(field("Product", "quantity_entry")->text(), QStringLiteral("1"));
  EXPECT_EQ(field("Product", "price_entry")->text(), QStringLiteral("1234.50"));
  EXPECT_EQ(field("Product", "total_price_entry")->text(), QStringLiteral("1234.50"));
  EXPECT_EQ(widget<QComboBox>("Product", "Sale", "price_currency_combo")->currentText(), QStringLiteral("USD"));
  // The quantity is left selected, so the next key typed replaces the 1 instead of following it.
  EXPECT_EQ(field("Product", "quantity_entry")->selectedText(), QStringLiteral("1"));
  EXPECT_DOUBLE_EQ(record("Product", "Sale").value("current_milyem").toDouble(), 0.916);
  // The default of -1 tells a key that was never stored from a stored 0.
  EXPECT_DOUBLE_EQ(record("Ziynet", "Sale").value("default_weight_gr", -1).toDouble(), -1) << "untouched page";

  // A barcode prefix finds the definition on Product pages only.
  choose("Product", QString());
  choose("Product", QStringLiteral("BLZ"));
  EXPECT_EQ(widget<QComboBox>("Product", "Sale", "product_combo")->currentText(), QStringLiteral("Bilezik"));
  EXPECT_EQ(field("Product", "price_entry")->text(), QStringLiteral("1234.50"));
  choose("Scrap", QStringLiteral("HRD"));
  // The typed text stays as it is on a Scrap page and no definition is taken over, so the record
  // gets no fineness entry either.
  EXPECT_EQ(widget<QComboBox>("Scrap", "Sale", "product_combo")->currentText(), QStringLiteral("HRD"));
  EXPECT_FALSE(record("Scrap", "Sale").contains("current_milyem"));
}

TEST_F(CounterPrices, PayableTotalOfEmptyAndUnknownTabs) {
  // The call returns the payable total and also writes it to the page's label, which the next
  // check reads.
  EXPECT_EQ(testsupport::part<CounterScreen>(*win).fiyat_hesapla(QStringLiteral("Scrap"), QStringLiteral("Sale")), 0.0);
  EXPECT_EQ(widget<QLabel>("Scrap", "Sale", "total_amount_label")->text(), QStringLiteral("0 TRY"));
  // A stock type that has no page or cart gives 0.
  EXPECT_EQ(testsupport::part<CounterScreen>(*win).fiyat_hesapla(QStringLiteral("Gümüş"), QStringLiteral("Sale")), 0.0);
}

TEST(CounterFigures, NoteAndFieldForms) {
  // A whole number keeps one decimal, other figures show the digits they have, and a large one is
  // not turned into exponent form.
  EXPECT_EQ(sales::note_figure(2.0), QStringLiteral("2.0"));
  EXPECT_EQ(sales::note_figure(7.2), QStringLiteral("7.2"));
  EXPECT_EQ(sales::note_figure(0.916), QStringLiteral("0.916"));
  EXPECT_EQ(sales::note_figure(100000.0), QStringLiteral("100000.0"));
  EXPECT_EQ(sales::field_figure(2301.5075), QStringLiteral("2301.51"));
  EXPECT_EQ(sales::field_figure(1234.5), QStringLiteral("1234.50"));
  // An empty field reads as a valid 0, which is different from the empty result for a text that is
  // no number. "2.450,5" is refused here although the field's validator lets it be typed.
  EXPECT_EQ(sales::read_price_field(QStringLiteral("")), 0.0);
  EXPECT_EQ(sales::read_price_field(QStringLiteral("1,5")), 1.5);
  EXPECT_FALSE(sales::read_price_field(QStringLiteral("2.450,5")));
  EXPECT_FALSE(sales::read_price_field(QStringLiteral("abc")));
}

}  // namespace
