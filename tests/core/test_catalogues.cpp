/*
 * Checks the application's fixed lists against values written out in full: currencies, theme
 * colours, permission entries and enumeration texts. Most comparisons use whole ordered lists, so
 * a moved entry fails just as a missing one does. Loops then apply general rules, such as colour
 * format and code prefix, and a few spot checks pin single entries. The rates address is the
 * exception, since it depends on the process environment and is tested with that variable absent
 * and then set.
 */
#include "core/config.h"
#include "core/constants.h"
#include "core/errors.h"
#include "scoped_env.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(CataloguesTest, Currencies) {
  EXPECT_EQ(QString(core::BASE_CURRENCY), QStringLiteral("EUR"));
  EXPECT_EQ(core::SUPPORTED_CURRENCIES(),
            (QStringList{QStringLiteral("TRY"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP")}));
  // Walks the enumeration itself and compares its texts with the separate list, order included. A
  // currency added to one and not the other, or added at a different position, fails here.
  QStringList from_enum;
  for (core::CurrencyType c : core::members<core::CurrencyType>()) from_enum.append(core::value(c));
  EXPECT_EQ(from_enum, core::SUPPORTED_CURRENCIES());
}

TEST(CataloguesTest, RatesAddress) {
  {
    // The inner block ends this guard before the next one touches the same variable. Two different
    // results within one process also mean that the address must be looked up on each call and not
    // kept from the first.
    const ScopedEnv unset("RIDODA_RATES_URL");
    EXPECT_TRUE(core::RATES_API_URL().startsWith(QStringLiteral("https://")));
    // Just the scheme and the path are pinned here, so the default host can change without
    // breaking the test.
    EXPECT_TRUE(core::RATES_API_URL().endsWith(QStringLiteral("/kurlar/kurlar.json")));
  }
  const ScopedEnv local("RIDODA_RATES_URL", "http://127.0.0.1:9/kurlar/kurlar.json");
  EXPECT_EQ(core::RATES_API_URL(), QStringLiteral("http://127.0.0.1:9/kurlar/kurlar.json"));
}

TEST(CataloguesTest, Themes) {
  const auto& themes = core::APP_THEMES();
  // The names are not in alphabetical order, so the container must keep the order of definition; a
  // map sorted by key would put Classic Dark first and fail.
  EXPECT_EQ(themes.keys(), (QStringList{QStringLiteral("Green Harmony"), QStringLiteral("Modern Dark Gold"),
                                        QStringLiteral("Ocean Blue"), QStringLiteral("Royal Purple"),
                                        QStringLiteral("Ruby Red"), QStringLiteral("Sunset Orange"),
                                        QStringLiteral("Golden Sun"), QStringLiteral("Classic Dark")}));
  const QStringList common{QStringLiteral("primary"),   QStringLiteral("secondary"), QStringLiteral("background"),
                           QStringLiteral("text_dark"), QStringLiteral("text_light"), QStringLiteral("danger"),
                           QStringLiteral("warning")};
  // Takes a hash sign and exactly six digits in upper case: #F1F8E9 matches, while #f1f8e9 or a
  // three-digit short form does not.
  const QRegularExpression colour(QStringLiteral("^#[0-9A-F]{6}$"));
  for (const auto& [name, colours] : themes) {
    for (const QString& key : common) EXPECT_TRUE(colours.contains(key)) << name.toStdString() << " " << key.toStdString();
    for (const auto& [key, value] : colours) EXPECT_TRUE(colour.match(value).hasMatch()) << value.toStdString();
    // One theme carries more keys than the rest: the 7 common ones plus background_alt, tertiary
    // and border make 10. Comparing the exact size also catches a stray key that the loop over the
    // common names would not notice.
    const bool extra = colours.contains(QStringLiteral("background_alt"));
    EXPECT_EQ(extra, name == QStringLiteral("Modern Dark Gold"));
    EXPECT_EQ(colours.size(), extra ? 10 : 7);
  }
  const auto& gold = *themes.find(QStringLiteral("Modern Dark Gold"));
  EXPECT_EQ(gold.keys(), (QStringList{QStringLiteral("primary"), QStringLiteral("secondary"),
                                      QStringLiteral("background"), QStringLiteral("background_alt"),
                                      QStringLiteral("text_dark"), QStringLiteral("text_light"),
                                      QStringLiteral("tertiary"), QStringLiteral("border"), QStringLiteral("danger"),
                                      QStringLiteral("warning")}));
  const auto& green = *themes.find(QStringLiteral("Green Harmony"));
  EXPECT_EQ(green.value(QStringLiteral("primary")), QStringLiteral("#285430"));
  EXPECT_EQ(green.value(QStringLiteral("background")), QStringLiteral("#F1F8E9"));
  EXPECT_EQ(themes.find(QStringLiteral("Golden Sun"))->value(QStringLiteral("text_light")), QStringLiteral("#000000"));
  EXPECT_EQ(themes.find(QStringLiteral("Classic Dark"))->value(QStringLiteral("text_dark")), QStringLiteral("#FFFFFF"));
  EXPECT_EQ(themes.find(QStringLiteral("Ruby Red"))->value(QStringLiteral("danger")), QStringLiteral("#B71C1C"));
  EXPECT_EQ(themes.find(QStringLiteral("Sunset Orange"))->value(QStringLiteral("warning")), QStringLiteral("#E65100"));
}

TEST(CataloguesTest, Permissions) {
  const auto& cat = core::SUB_TAB_PERMISSIONS();
  EXPECT_EQ(cat.keys(), (QStringList{QStringLiteral("cat_shopping"), QStringLiteral("cat_finance"),
                                     QStringLiteral("cat_stocks"), QStringLiteral("cat_crm"),
                                     QStringLiteral("cat_services"), QStringLiteral("cat_tools")}));
  // The set and the counter are compared to find a code used in two categories: 30 entries with
  // one shared code would give a total of 30 but a set of 29.
  QSet<QString> codes;
  int total = 0;
  for (const auto& [category, entries] : cat) {
    for (const auto& [code, label] : entries) {
      EXPECT_TRUE(code.startsWith(QStringLiteral("perm_"))) << code.toStdString();
      EXPECT_FALSE(label.isEmpty());
      codes.insert(code);
      ++total;
    }
  }
  EXPECT_EQ(total, 30);
  EXPECT_EQ(codes.size(), 30);
  EXPECT_FALSE(codes.contains(QStringLiteral("dashboard")));
  // Taking the first and last keys checks the order inside a category, which the set above loses.
  EXPECT_EQ(cat.find(QStringLiteral("cat_shopping"))->keys().first(), QStringLiteral("perm_product_purchase"));
  EXPECT_EQ(cat.find(QStringLiteral("cat_tools"))->keys().last(), QStringLiteral("perm_zakat_guest"));
  EXPECT_EQ(cat.find(QStringLiteral("cat_stocks"))->value(QStringLiteral("perm_depots")),
            QStringLiteral("Depolar (Yönetim & Özet)"));
  EXPECT_EQ(cat.find(QStringLiteral("cat_stocks"))->value(QStringLiteral("perm_stock_product")),
            QStringLiteral("Altın Stoğu"));
  EXPECT_EQ(cat.find(QStringLiteral("cat_finance"))->value(QStringLiteral("perm_scheduled")),
            QStringLiteral("Vadeli İşlemler"));
}

TEST(EnumerationsTest, ValuesNamesAndLookups) {
  using core::StockType;
  EXPECT_EQ(core::from_value<StockType>(QStringLiteral("Ziynet")), StockType::ZIYNET);
  // Lookup is by exact text, including case. The two forms differ in how they report a miss:
  // from_value throws ValidationError, try_from_value returns an empty optional.
  EXPECT_THROW(core::from_value<StockType>(QStringLiteral("ziynet")), core::ValidationError);
  EXPECT_FALSE(core::try_from_value<StockType>(QStringLiteral("ziynet")).has_value());
  EXPECT_EQ(core::value(core::OperationType::SALE), QStringLiteral("Satış"));
  // Spelling out the UTF-8 bytes makes the check independent of how this source file's own Turkish
  // letters are read: C4 B1 is ı and C5 9F is ş. If the source encoding were misread, both sides
  // of the comparison above could go wrong alike and still match.
  EXPECT_EQ(core::value(core::OperationType::SALE).toUtf8(), QByteArray("Sat\xC4\xB1\xC5\x9F"));
  EXPECT_EQ(core::value(core::OperationType::MANUAL_OUT), QStringLiteral("Manuel Çıkış"));
  EXPECT_EQ(core::value(core::TransactionType::INCOME), QStringLiteral("Income"));
  EXPECT_EQ(core::name(core::TransactionType::INCOME), QStringLiteral("INCOME"));

  QStringList ops;
  for (auto m : core::members<core::OperationType>()) ops.append(core::value(m));
  EXPECT_EQ(ops, (QStringList{QStringLiteral("Satış"), QStringLiteral("Alış"), QStringLiteral("Transfer"),
                              QStringLiteral("Manuel Giriş"), QStringLiteral("Manuel Çıkış")}));
  QStringList stock;
  for (auto m : core::members<StockType>()) stock.append(core::value(m));
  EXPECT_EQ(stock, (QStringList{QStringLiteral("Product"), QStringLiteral("Ziynet"), QStringLiteral("Scrap")}));
  EXPECT_EQ(core::members<core::TransactionType>().size(), 2u);
  // The round trip also shows that the texts are distinct, because two members sharing one text
  // could not both come back as themselves.
  for (auto m : core::members<core::OperationType>()) EXPECT_EQ(core::from_value<core::OperationType>(core::value(m)), m);
}

}  // namespace
