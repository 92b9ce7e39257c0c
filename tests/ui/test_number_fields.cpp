// Number fields: spin boxes show a point before the decimals under the shop's Turkish default
// locale, and typed-number fields keep every key typed for the reader, under any locale.

#include "ui/widgets/number_fields.h"

#include "support/scoped_desktop_locale.h"
#include "support/scripted_prompts.h"
#include "support/typed_amounts.h"  // the desktop locales
#include "support/typed_keys.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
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

// Typed key by key under C and under the shop's locale, in a money, a weight and a whole-piece
// field: every key stays where it was typed, and the text is booked as its one reading or refused
// with a message naming the field. Nothing is dropped into another figure (",5" as 5, "1e3" as 13).
TEST(NumberFieldTyping, EveryKeyIsKeptAndTheTextBookedOrRefusedAsTyped) {
  const QString forty = QStringLiteral("1234567890123456789012345678901234567890");
  struct Case {
    int places;
    QString typed;
    std::optional<double> booked;
    QString refusal;  // of the form's check, when nothing is booked
  };
  const auto unread = [](const char* label, const QString& typed, const char* sample) {
    return QStringLiteral("'%1' alanına yazılan \"%2\" bir sayı olarak okunamadı. Örneğin %3 biçiminde yazınız.")
        .arg(QString::fromUtf8(label), typed, QString::fromUtf8(sample));
  };
  const auto fraction = [](const QString& typed) {
    return QStringLiteral("'Adet' alanı küsurat almaz: \"%1\". Tam sayı yazınız, örneğin 2500.").arg(typed);
  };
  const char* decimals = "2500 ya da 2500,5";
  const Case cases[] = {
      {2, ",5", 0.5, {}},
      {2, ".5", 0.5, {}},
      {2, "1.234,56", 1234.56, {}},
      {2, "1e3", std::nullopt, unread("Tutar", "1e3", decimals)},
      {2, "1.5e2", std::nullopt, unread("Tutar", "1.5e2", decimals)},
      {2, QStringLiteral("1\u066B5"), std::nullopt, unread("Tutar", QStringLiteral("1\u066B5"), decimals)},
      {2, forty, std::nullopt, unread("Tutar", forty, decimals)},
      {2, "12a", std::nullopt, unread("Tutar", "12a", decimals)},
      {2, "-5", std::nullopt, "'Tutar' alanına eksi sayı yazılamaz: \"-5\". Örneğin 2500 ya da 2500,5 biçiminde yazınız."},
      {3, ",5", 0.5, {}},
      {3, ".5", 0.5, {}},
      {3, "8.750", 8.75, {}},
      {3, "1e3", std::nullopt, unread("Gram", "1e3", decimals)},
      {3, QStringLiteral("1\u066B5"), std::nullopt, unread("Gram", QStringLiteral("1\u066B5"), decimals)},
      {0, "12", 12, {}},
      {0, ",5", std::nullopt, fraction(",5")},
      {0, ".5", std::nullopt, fraction(".5")},
      {0, "1e3", std::nullopt, unread("Adet", "1e3", "2500")},
      {0, forty, std::nullopt, unread("Adet", forty, "2500")},
  };
  for (const char* locale : testsupport::kDesktopLocales) {
    testsupport::ScopedDesktopLocale desktop(locale);
    ASSERT_TRUE(desktop.taken()) << locale;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(locale) + " " + c.typed.toStdString() + " in " + std::to_string(c.places));
      QWidget form;
      auto* layout = new QFormLayout(&form);
      auto* field = new ui::NumberField(c.places, &form);
      layout->addRow(c.places == 0 ? QStringLiteral("Adet:") : c.places == 3 ? QStringLiteral("Gram:") : QStringLiteral("Tutar:"), field);
      form.show();
      testsupport::type_keys(field, c.typed);
      EXPECT_EQ(field->text(), c.typed) << "every key stays";
      testsupport::ScriptedPrompts prompts;
      const bool read = ui::typed_numbers_read(&form);
      EXPECT_EQ(read, c.booked.has_value());
      if (c.booked) {
        EXPECT_EQ(field->figure(), c.booked);
        EXPECT_TRUE(prompts.calls().isEmpty());
      } else {
        ASSERT_EQ(prompts.calls().size(), 1);
        EXPECT_EQ(prompts.calls().last().text, c.refusal);
        EXPECT_EQ(field->text(), c.typed) << "the refused text stays to be corrected";
      }
    }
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
      {2, "abc", std::nullopt,
       "'Tutar' alanına yazılan \"abc\" bir sayı olarak okunamadı. Örneğin 2500 ya da 2500,5 biçiminde yazınız.", ""},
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
