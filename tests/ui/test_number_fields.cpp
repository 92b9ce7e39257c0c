// Number fields under the shop's Turkish default locale: spin boxes show a point before the
// decimals, and typed-number fields keep whatever digits and marks are typed for the reader.

#include "ui/widgets/number_fields.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TurkishDefaultLocale : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
  void TearDown() override { QLocale::setDefault(saved_); }

 private:
  QLocale saved_;
};

}  // namespace

TEST_F(TurkishDefaultLocale, SpinBoxesShowAPointBeforeTheDecimals) {
  QDoubleSpinBox spin;
  ui::use_point_decimals(&spin);
  spin.setRange(0, 999999999);
  spin.setDecimals(3);
  spin.setValue(1234.5);
  EXPECT_EQ(spin.text(), QStringLiteral("1234.500"));
}

TEST_F(TurkishDefaultLocale, FieldsKeepEveryFormTheReaderJudges) {
  // Typed key by key: nothing is cut while it is typed, so the reader sees the whole text.
  for (const int places : {2, 3}) {
    QLineEdit field;
    field.setValidator(ui::typed_number_validator(places, &field));
    for (const char* typed : {"2.500", "1.234,5", "1,234.5", "2500,50", "38.000,00", "8.7501"}) {
      field.clear();
      QTest::keyClicks(&field, QString::fromLatin1(typed));
      EXPECT_EQ(field.text(), QString::fromLatin1(typed)) << places;
      EXPECT_EQ(ui::field_places(&field), places);
    }
    field.clear();
    QTest::keyClicks(&field, QStringLiteral("-1a 2"));
    EXPECT_EQ(field.text(), QStringLiteral("12")) << "no sign, letter or blank";
  }
  QLineEdit whole;
  whole.setValidator(ui::typed_number_validator(0, &whole));
  QTest::keyClicks(&whole, QStringLiteral("2.5"));
  EXPECT_EQ(whole.text(), QStringLiteral("25"));
}
