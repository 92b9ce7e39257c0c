// Who a quick entry is for (name cleaning, lookup keys, the stored name) and its stock line: purity,
// has grams, the unit price proposed from the live rate, and the checks before saving.

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/customers/quick_dialog_fixture.h"

namespace {

using quicktest::ExcelStyleTransactionDialog;
using quicktest::QuickDialogTest;

// Both functions are static, so plain TEST is enough and no dialog or database is needed.
TEST(QuickDialogNames, CleanNamesAndLookupKeys) {
  struct Case {
    const char* name;
    QVariant value;
    QString clean, key;
  };
  // Cleaning joins runs of white space into one blank and trims the ends, but keeps punctuation.
  // The key also drops dashes and marks at the edges and lowers the case: "- Ali  Veli." is
  // cleaned to "- Ali Veli." and gets the key "ali veli". A hyphen inside a name survives in both.
  // The key of "İSTANBUL" holds an i followed by the combining dot U+0307, so it differs from
  // plain "istanbul".
  const Case cases[] = {
      {"blanks, tab, line feed", QString("  Ali\tVeli\n"), "Ali Veli", "ali veli"},
      {"other white space", QString::fromUtf8("\u00a0Ali\u2003\u2028Veli\u0085\x0b\x0c\x1f"), "Ali Veli", "ali veli"},
      {"null", QVariant(), "", ""},
      {"edge characters", QString::fromUtf8("- Ali  Veli."), QString::fromUtf8("- Ali Veli."), "ali veli"},
      {"dashes and marks", QString::fromUtf8("—Ayşe–_?!;:,"), QString::fromUtf8("—Ayşe–_?!;:,"), QString::fromUtf8("ayşe")},
      {"inner hyphen stays", QString("Ali-Veli"), "Ali-Veli", "ali-veli"},
      {"dotted capital I", QString::fromUtf8("İSTANBUL"), QString::fromUtf8("İSTANBUL"), QString::fromUtf8("i\u0307stanbul")},
      {"edge characters only", QString("---"), "---", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExcelStyleTransactionDialog::_clean_person_name(c.value), c.clean);
    EXPECT_EQ(ExcelStyleTransactionDialog::_person_lookup_key(c.value), c.key);
  }
}

// Statements of one kind the server has run so far, all sessions together.
long long server_count(core::BaseDBAdapter& db, const char* variable) {
  // SHOW STATUS is not counted in Com_select, so reading the counter does not change it. Without a
  // row the result is -1.
  const auto row = db.fetch_one(QStringLiteral("SHOW GLOBAL STATUS LIKE '%1'").arg(QString::fromLatin1(variable)));
  return row ? row->value(QStringLiteral("Value")).toLongLong() : -1;
}

TEST_F(QuickDialogTest, EdgeOnlyNamesResolveToNothingWithoutAQuery) {
  auto d = dialog(QStringLiteral("CashIn"), false);
  for (const char* name : {"---", "...", " _ ", ""}) {
    SCOPED_TRACE(name);
    // The comparison for equality holds only while no other session runs a SELECT between the two
    // readings, since the counter covers the whole server.
    const long long before = server_count(db(), "Com_select");
    EXPECT_EQ(d->_resolve_person_name(QString::fromLatin1(name)), std::nullopt);
    EXPECT_EQ(server_count(db(), "Com_select"), before);
  }
  // The counterpart to the loop: a real name must raise the counter. This also proves that the
  // equal readings above were not just a counter that never moves or a constant -1.
  const long long before = server_count(db(), "Com_select");
  // The lookup ignores case and returns the stored spelling, not the typed one.
  EXPECT_EQ(d->_resolve_person_name(QStringLiteral("ayşe yılmaz")), QStringLiteral("Ayşe Yılmaz"));
  EXPECT_GT(server_count(db(), "Com_select"), before) << "a real name is looked up";

  // Without a person manager even a stored name resolves to nothing.
  d->managers.person = nullptr;
  EXPECT_EQ(d->_resolve_person_name(QStringLiteral("Ayşe Yılmaz")), std::nullopt);
}

TEST_F(QuickDialogTest, TheCheckWritesBackTheStoredNames) {
  struct Case {
    const char* name;
    const char* mode;
    const char* customer;
    const char* target;  // nullptr: no target list
    bool passes;
    const char* stored_customer;
    const char* target_after;
  };
  // The customer is settled before the target: in "unknown target" the stored customer name is
  // already written back although the check fails. A name that does not resolve stays as typed.
  // The last row passes with an unknown target because CashOut is no transfer.
  const Case cases[] = {
      {"customer in small letters", "CashIn", "  ayşe   yılmaz. ", nullptr, true, "Ayşe Yılmaz", nullptr},
      {"unknown customer", "ProductIn", "Mehmet Can", nullptr, false, "Mehmet Can", nullptr},
      {"edge characters only", "ScrapOut", "- . -", nullptr, false, "- . -", nullptr},
      {"target resolves", "VirmanPayable", "Ayşe Yılmaz", "ZEYNEP KAYA.", true, "Ayşe Yılmaz", "Zeynep Kaya"},
      {"unknown target", "VirmanReceivable", "ayşe yılmaz", "Mehmet Can", false, "Ayşe Yılmaz", "Mehmet Can"},
      {"target ignored outside transfers", "CashOut", "Ayşe Yılmaz", "Mehmet Can", true, "Ayşe Yılmaz", "Mehmet Can"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted before the dialog is built, so a prompt shown during construction would fail the
    // count below too.
    const int calls = prompts().calls().size();
    auto d = dialog(QString::fromLatin1(c.mode), true, QString::fromUtf8(c.customer));
    // The title still shows the typed name after cleaning, for example "ayşe yılmaz. - ", as the
    // stored spelling is looked up later, in the check.
    EXPECT_TRUE(d->windowTitle().startsWith(ExcelStyleTransactionDialog::_clean_person_name(QString::fromUtf8(c.customer)) +
                                            " - "));
    if (c.target) {
      // The test supplies the target list itself, owned by the dialog. It must be editable,
      // because setCurrentText on a fixed list can only select an entry that exists.
      d->target_person_combo = new QComboBox(d.get());
      d->target_person_combo->setEditable(true);
      d->target_person_combo->setCurrentText(QString::fromUtf8(c.target));
    }
    EXPECT_EQ(d->_validate_person_context(), c.passes);
    EXPECT_EQ(d->person_name, QString::fromUtf8(c.stored_customer));
    if (c.target) {
      EXPECT_EQ(d->target_person_combo->currentText(), QString::fromUtf8(c.target_after));
    }
    // A refusal shows exactly one prompt, even in the transfer modes where two names are checked;
    // a pass shows none.
    EXPECT_EQ(prompts().calls().size(), calls + (c.passes ? 0 : 1));
    if (!c.passes) {
      EXPECT_EQ(last_prompt(), "Uyarı / Lütfen geçerli bir müşteri seçiniz.");
      EXPECT_EQ(prompts().calls().last().parent, d.get());
    }
  }
}

TEST(QuickDialogArithmetic, PurityAndHasGrams) {
  struct Milyem {
    QVariant value;
    double expected;
  };
  // Values above some limit between 10 and 22 are read as thousandths, smaller ones as the factor
  // itself: 916 gives 0.916 and 22 gives 0.022, but 10 stays 10.0 and -5 stays -5.0. Null, empty
  // and unreadable text give 0.
  for (const Milyem& c : {Milyem{916, 0.916}, Milyem{0.916, 0.916}, Milyem{QString("916"), 0.916}, Milyem{10, 10.0},
                          Milyem{22, 0.022}, Milyem{QString("abc"), 0.0}, Milyem{QVariant(), 0.0},
                          Milyem{QString(), 0.0}, Milyem{-5, -5.0}}) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_DOUBLE_EQ(ExcelStyleTransactionDialog::_normalize_milyem_value(c.value), c.expected);
  }
  // Grams times purity over 0.995: 10 x 0.916 / 0.995 = 9.20603... EXPECT_EQ compares doubles
  // exactly, so even a change in the last digits of the result fails.
  EXPECT_EQ(ExcelStyleTransactionDialog::_gross_to_has_995(10, 916), 9.206030150753769);
  // Zero purity, a negative weight and unreadable text give 0.0 and no negative or undefined
  // weight.
  EXPECT_EQ(ExcelStyleTransactionDialog::_gross_to_has_995(10, 0), 0.0);
  EXPECT_EQ(ExcelStyleTransactionDialog::_gross_to_has_995(-1, 916), 0.0);
  EXPECT_EQ(ExcelStyleTransactionDialog::_gross_to_has_995(QString("abc"), 916), 0.0);
}

TEST_F(QuickDialogTest, TheLiveRateProposesTheUnitPrice) {
  set_has_calculation(true);
  struct Case {
    const char* name;
    const char* mode;
    const char* product;
    const char* typed_rate;
    const char* price_before;
    const char* price_after;
    double milyem;
  };
  // The proposed price is rate x purity / 0.995, times the coin's weight where there is one,
  // rounded to two places. 2500 x 0.916 / 0.995 = 2301.51, and for the coin of 1.75 g 4027.64.
  // "2.500" could mean 2.5 or 2500, so it proposes nothing and the price 99 stays. A missing
  // weight or a purity of 0 leaves the price alone as well.
  const Case cases[] = {
      {"product, purchase purity", "ProductIn", "Bilezik", "2500", "", "2301.51", 0.916},
      {"product, sale purity in thousandths", "ProductOut", "Bilezik", "2500", "", "1469.85", 0.585},
      {"coin of 1.75 g", "ZiynetIn", "Çeyrek", "2500", "", "4027.64", 0.916},
      {"decimal comma", "ScrapIn", "22 Ayar Hurda", "2500,5", "", "2301.97", 0.916},
      {"Turkish grouping", "ScrapIn", "22 Ayar Hurda", "2.500,50", "99", "2301.97", 0.916},
      {"a rate of two readings is ignored", "ScrapIn", "22 Ayar Hurda", "2.500", "99", "99", 0.916},
      {"coin without weight keeps a typed price", "ZiynetOut", "Ata Lira", "2500", "4100", "4100", 0.916},
      {"unknown product keeps a typed price", "ProductIn", "Kolye", "2500", "1234", "1234", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = dialog(QString::fromLatin1(c.mode));
    // The product comes first because choosing it sets the purity and may itself refresh the
    // price. The earlier price is filled in afterwards, so the rate is what has to replace or keep
    // it.
    d->product_combo->setCurrentText(QString::fromUtf8(c.product));
    EXPECT_DOUBLE_EQ(d->current_milyem, c.milyem);
    d->price_edit->setText(QString::fromLatin1(c.price_before));
    d->live_rate_edit->setText(QString::fromLatin1(c.typed_rate));
    // Called directly, so this table tests the calculation and not the signal; the next test types
    // the rate instead.
    d->_on_live_rate_changed();
    EXPECT_EQ(d->price_edit->text(), QString::fromLatin1(c.price_after));
  }
}

TEST_F(QuickDialogTest, TypingTheRateOrChangingTheProductRefreshesThePrice) {
  set_has_calculation(true);
  auto d = dialog(QStringLiteral("ZiynetIn"));
  d->product_combo->setCurrentText(QStringLiteral("Çeyrek"));
  EXPECT_DOUBLE_EQ(d->current_default_weight_gr, 1.75);
  // No handler is called here: the typed keys alone must lead to the new price.
  QTest::keyClicks(d->live_rate_edit, QStringLiteral("2500"));
  EXPECT_EQ(d->price_edit->text(), "4027.64");
  d->price_edit->setText(QStringLiteral("5000"));
  d->product_combo->setCurrentText(QStringLiteral("Ata Lira"));
  EXPECT_EQ(d->current_default_weight_gr, 0.0);
  EXPECT_EQ(d->price_edit->text(), "5000") << "a coin without weight proposes nothing";
  // The rate of 2500 is still in its field, so changing the product is enough to propose 4027.64
  // again and overwrite the 5000.
  d->product_combo->setCurrentText(QStringLiteral("Çeyrek"));
  EXPECT_EQ(d->price_edit->text(), "4027.64") << "the next positive price replaces the typed one";
}

TEST_F(QuickDialogTest, TheStockLineIsCheckedInOrder) {
  struct Case {
    const char* name;
    const char* mode;
    const char* product;
    const char* quantity;
    const char* warning;  // nullptr: passes
    double qty;
    qlonglong qty_int;
  };
  // The product is checked before the quantity: the first row lacks both and gets just the product
  // warning. Text that cannot be read is quoted in its message, while an empty field, zero and a
  // count that is too large share the general one. Pieces and coins must be whole, but scrap is
  // weighed: "2,5" passes with qty 2.5 and qty_int 2, the fraction cut off.
  const Case cases[] = {
      {"no product", "ProductIn", "  ", "", "Lütfen ürün/ziynet/hurda seçiniz.", 0, 0},
      {"no quantity", "ProductIn", "Bilezik", "", "Lütfen 0'dan büyük geçerli bir miktar giriniz.", 0, 0},
      {"zero", "ScrapIn", "22 Ayar Hurda", "0", "Lütfen 0'dan büyük geçerli bir miktar giriniz.", 0, 0},
      {"not a number", "ScrapIn", "22 Ayar Hurda", "1.2.3",
       "'Miktar' alanına yazılan \"1.2.3\" bir sayı olarak okunamadı. Örneğin 2500 ya da 2500,5 biçiminde yazınız.", 0, 0},
      {"beyond the field's range", "ScrapIn", "22 Ayar Hurda", "1e300",
       "'Miktar' alanına yazılan \"1e300\" bir sayı olarak okunamadı. Örneğin 2500 ya da 2500,5 biçiminde yazınız.", 0, 0},
      {"past the piece count", "ScrapIn", "22 Ayar Hurda", "1000000000", "Lütfen 0'dan büyük geçerli bir miktar giriniz.", 0, 0},
      {"part of a piece", "ProductIn", "Bilezik", "2,5",
       "'Miktar' alanı küsurat almaz: \"2,5\". Tam sayı yazınız, örneğin 2500.", 0, 0},
      {"part of a coin", "ZiynetPaidOut", "Çeyrek", "0.5",
       "'Miktar' alanı küsurat almaz: \"0.5\". Tam sayı yazınız, örneğin 2500.", 0, 0},
      {"scrap grams", "ScrapIn", " 22 Ayar Hurda ", "2,5", nullptr, 2.5, 2},
      {"whole pieces", "ProductOut", "Bilezik", "3", nullptr, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = dialog(QString::fromLatin1(c.mode));
    d->product_combo->setCurrentText(QString::fromUtf8(c.product));
    d->depot_combo->setCurrentText(QStringLiteral("Vitrin"));
    d->quantity_edit->setText(QString::fromLatin1(c.quantity));
    // Taken after the fields are filled, so the count below covers the check alone.
    const int calls = prompts().calls().size();
    const std::optional<QVariantMap> line = d->_validate_stock_inputs();
    if (c.warning) {
      EXPECT_FALSE(line);
      EXPECT_EQ(last_prompt(), QStringLiteral("Hata / ") + QString::fromUtf8(c.warning));
      EXPECT_EQ(prompts().calls().size(), calls + 1);
      // A refused line holds no value, so the comparison below must not be reached.
      continue;
    }
    ASSERT_TRUE(line);
    // The whole map is compared, so a missing or an additional key fails. The blanks around " 22
    // Ayar Hurda " must be gone.
    EXPECT_EQ(*line, (QVariantMap{{"qty", c.qty},
                                  {"qty_int", c.qty_int},
                                  {"product_name", QString::fromUtf8(c.product).trimmed()},
                                  {"depot_name", "Vitrin"}}));
    EXPECT_EQ(prompts().calls().size(), calls);
  }
  // Cash returns an empty map and not nullopt, so the caller can tell "nothing to check" from
  // "refused".
  EXPECT_EQ(dialog(QStringLiteral("CashIn"))->_validate_stock_inputs(), QVariantMap()) << "cash needs no stock line";
}

}  // namespace
