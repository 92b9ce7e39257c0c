// Number fields under the shop's Turkish default locale: spin boxes show a point before the
// decimals, and typed-number fields keep whatever digits and marks are typed for the reader.

#include "ui/widgets/number_fields.h"

#include "support/scripted_prompts.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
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
  // Whole pieces keep the marks too: "1,5" is read as 1.5 and refused, never joined up to 15.
  const std::pair<const char*, std::optional<double>> pieces[] = {{"1,5", 1.5}, {"2.5", 2.5}, {"1.000", std::nullopt}};
  for (const auto& [typed, figure] : pieces) {
    ui::NumberField whole(0);
    QTest::keyClicks(&whole, QString::fromLatin1(typed));
    EXPECT_EQ(whole.text(), QString::fromLatin1(typed));
    EXPECT_EQ(whole.figure(), figure) << typed;
  }
}

// A number field reads itself: the figure it shows, or a refusal naming it by its label and
// offering a form its kind takes; a dialog's check refuses a fraction of a whole piece.
TEST_F(TurkishDefaultLocale, ANumberFieldIsItsOwnReader) {
  struct Case {
    int places;
    const char* typed;
    std::optional<double> figure;
    const char* refusal;  // of the field itself
    const char* dialog;   // of the dialog's check, when it differs
  };
  const Case cases[] = {
      {2, "1.234,50", 1234.5, "", ""},
      {2, "2.500", std::nullopt,
       "'Tutar' alanına yazılan \"2.500\" iki türlü okunabilir: 2,5 ya da 2500. Binlik ayırıcı koymadan yazınız, "
       "örneğin 2500 ya da 2500,5.", ""},
      {3, "12,345", std::nullopt,
       "'Gram' alanına yazılan \"12,345\" iki türlü okunabilir: 12345 ya da 12 virgül 345. Binlik ayırıcı koymadan "
       "yazınız, örneğin 2500 ya da 2500,5.", ""},
      {3, "8.750", 8.75, "", ""},
      {0, "12", 12, "", ""},
      {0, "1,5", 1.5, "", "'Adet' alanı küsurat almaz: \"1,5\". Tam sayı yazınız, örneğin 2500."},
      {0, "1.000", std::nullopt,
       "'Adet' alanına yazılan \"1.000\" iki türlü okunabilir: 1 ya da 1000. Binlik ayırıcı koymadan yazınız, "
       "örneğin 2500.", ""},
      {2, "abc", std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QWidget form;
    auto* layout = new QFormLayout(&form);
    auto* field = new ui::NumberField(c.places, &form);
    layout->addRow(c.places == 0 ? QStringLiteral("Adet:") : c.places == 3 ? QStringLiteral("Gram:") : QStringLiteral("Tutar:"), field);
    field->setText(QString::fromLatin1(c.typed));
    EXPECT_EQ(field->figure(), c.figure);
    EXPECT_EQ(field->refusal().toStdString(), c.refusal);
    testsupport::ScriptedPrompts prompts;
    const bool read = ui::typed_numbers_read(&form);
    const std::string told = *c.dialog ? c.dialog : c.refusal;
    EXPECT_EQ(read, told.empty());
    if (!told.empty()) {
      ASSERT_FALSE(prompts.calls().isEmpty());
      EXPECT_EQ(prompts.calls().last().text.toStdString(), told);
    }
  }
}
