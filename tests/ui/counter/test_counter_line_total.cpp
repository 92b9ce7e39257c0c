// The total field of a counter page's price row and the cart line the add button makes of it:
// typed key by key on the scrap purchase page, the field shows the figure the line books and the
// cart lists, half-up to the kuruş, also where the binary product falls just below the half.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>

#include <memory>

#include "counter_fixture.h"
#include "core/records/settings_manager.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_screen.h"
#include "ui/window/ui_builder.h"

namespace {

using countertest::CounterTest;

class CounterLineTotal : public CounterTest {
 protected:
  void SetUp() override {
    CounterTest::SetUp();
    testsupport::part<AppServices>(*win).settings_manager->set_setting(QStringLiteral("use_has_calculation"), false);
    page_.reset(
        testsupport::part<InterfaceBuilder>(*win).create_pos_style_tab(QStringLiteral("Scrap"), QStringLiteral("Purchase")));
  }
  void TearDown() override {
    page_.reset();
    CounterTest::TearDown();
  }
  QLineEdit* field(const char* key) { return widget<QLineEdit>("Scrap", "Purchase", key); }
  void type_into(const char* key, const QString& text) {
    field(key)->clear();
    QTest::keyClicks(field(key), text);
  }
  std::unique_ptr<QWidget> page_;
};

TEST_F(CounterLineTotal, TheFieldShowsWhatTheLineBooks) {
  struct Case {
    const char* grams;
    const char* unit;
    const char* shown;
    double booked;
    const char* listed;
  };
  const Case cases[] = {
      {"1.234", "2.5", "3.09", 3.09, "3.09 TRY"},
      {"2.675", "1", "2.68", 2.68, "2.68 TRY"},
      {"1.1", "1.1", "1.21", 1.21, "1.21 TRY"},
      {"12.5", "2500.5", "31256.25", 31256.25, "31,256.25 TRY"},
      {"0.001", "4.99", "0.00", 0.0, "0 TRY"},
  };
  auto* depots = widget<QComboBox>("Scrap", "Purchase", "pos_depot_combo");
  depots->clear();
  depots->addItem(countertest::kVitrin);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grams + std::string(" x ") + c.unit);
    cart("Scrap", "Purchase").clear();
    widget<QComboBox>("Scrap", "Purchase", "product_combo")->setEditText(QStringLiteral("22 Ayar Hurda"));
    widget<QComboBox>("Scrap", "Purchase", "price_currency_combo")->setCurrentText(QStringLiteral("TRY"));
    type_into("quantity_entry", QString::fromLatin1(c.grams));
    type_into("price_entry", QString::fromLatin1(c.unit));
    EXPECT_EQ(field("total_price_entry")->text(), QString::fromLatin1(c.shown));

    testsupport::part<CounterScreen>(*win)._add_to_cart(QStringLiteral("Scrap"), QStringLiteral("Purchase"));
    ASSERT_EQ(cart("Scrap", "Purchase").size(), 1u);
    EXPECT_EQ(cart("Scrap", "Purchase")[0].json().at("subtotal").get<double>(), c.booked);
    auto* table = widget<QTableWidget>("Scrap", "Purchase", "cart_table");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, table->columnCount() - 1)->text(), QString::fromLatin1(c.listed));
  }
}

}  // namespace
