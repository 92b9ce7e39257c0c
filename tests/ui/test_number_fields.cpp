// Number fields read as under C when Qt's default locale is the shop's Turkish one, whose decimal
// comma would show "1234,50" and refuse a typed "1,234.5".

#include "ui/widgets/number_fields.h"

#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>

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

TEST_F(TurkishDefaultLocale, ValidatorsTakeWhatTheyTakeUnderC) {
  QLineEdit field;
  field.setValidator(ui::point_decimal_validator(0, 999999999, 3, &field));
  const struct {
    const char* typed;
    QValidator::State state;
  } cases[] = {{"8.75", QValidator::Acceptable}, {"1,234.5", QValidator::Acceptable},
               {"1234.567", QValidator::Acceptable}, {"8,75", QValidator::Intermediate}, {"8.7501", QValidator::Invalid}};
  for (const auto& c : cases) {
    QString text = QString::fromLatin1(c.typed);
    int position = 0;
    EXPECT_EQ(field.validator()->validate(text, position), c.state) << c.typed;
  }
}
