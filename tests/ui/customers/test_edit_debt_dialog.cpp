// The debt edit dialog offscreen: which fields a money or goods debt offers, the due date box, the
// amount read with a comma as its decimal point, refusals of unreadable amounts, plain language
// lookups and Enter.

#include <gtest/gtest.h>

#include "support/scripted_prompts.h"
#include "support/screenshot.h"
#include "ui/customers/edit_debt_dialog.h"
#include "ui/widgets/number_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using core::db::DebtRecord;
using crm::EditDebtDialog;
using testsupport::ScriptedPrompts;

// Keys are plain ASCII, so Latin-1 decoding is enough for them, while the texts hold Turkish
// letters and must go through fromUtf8 to compare equal to the UTF-8 literals in the assertions.
core::SafeLangDict language() {
  core::SafeLangDict lang;
  for (const auto& [key, text] : {std::pair{"edit_debt_record", "Borç Kaydını Düzenle"}, std::pair{"date", "Tarih"},
                                  std::pair{"due_date", "Vade Tarihi"}, std::pair{"description", "Açıklama"},
                                  std::pair{"amount", "Tutar"}, std::pair{"warning", "Uyarı"},
                                  std::pair{"invalid_amount", "Geçersiz tutar."},
                                  std::pair{"edit_record_warning", "Bu kayda ödeme yapılmış."}})
    lang.insert(QString::fromLatin1(key), QString::fromUtf8(text));
  return lang;
}

// A money debt with no due date. The spaces around the description are deliberate: the expected
// form data has them trimmed. Any non-zero `paid` turns it into a debt with a payment, which locks
// the amount and currency.
DebtRecord money_debt(double paid = 0.0) {
  DebtRecord debt;
  debt.record_type = QStringLiteral("Receivable");
  debt.debt_type = QStringLiteral("Cash");
  debt.transaction_date = QStringLiteral("05.03.2024");
  debt.description = QStringLiteral("  Kolye taksiti  ");
  debt.original_amount = 1250;
  debt.currency = QStringLiteral("USD");
  debt.paid_amount_base = paid;
  return debt;
}

// The goods counterpart: quantities instead of an amount, no description, and a due date already
// set, so the due date box starts ticked.
DebtRecord goods_debt(double paid_quantity) {
  DebtRecord debt;
  debt.debt_type = QStringLiteral("Product");
  debt.product_type = QStringLiteral("Bilezik");
  debt.product_quantity = 2;
  debt.paid_quantity = paid_quantity;
  debt.transaction_date = QStringLiteral("07.03.2024");
  debt.due_date = QStringLiteral("01.04.2024");
  return debt;
}

// QVariantMap iterates in key order, so the joined text is stable whatever order the dialog
// inserted its values in, and one comparison covers both the keys and the values.
QString form_text(const QVariantMap& data) {
  QStringList out;
  for (auto it = data.begin(); it != data.end(); ++it) out << it.key() + QLatin1Char('=') + it.value().toString();
  return out.join(QLatin1Char(';'));
}

class EditDebtDialogTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the list of recorded calls is not carried
  // over from one test to the next.
  ScriptedPrompts prompts;
};

TEST_F(EditDebtDialogTest, FieldsByKindOfDebt) {
  struct Case {
    const char* name;
    DebtRecord debt;
    bool amount_row;
    bool warning;
    // Compared whole, so a key that should be absent fails the case as surely as a wrong value: a
    // paid money debt must return neither `original_amount` nor `currency`.
    QString data;
  };
  // The payments are small on purpose: 0.01 of 1250, or 0.5 of 2 pieces, is already enough to
  // bring up the warning.
  const Case cases[] = {
      {"a money debt without payment", money_debt(), true, false,
       "currency=USD;description=Kolye taksiti;due_date=;original_amount=1250;transaction_date=05.03.2024"},
      {"a money debt with a payment", money_debt(0.01), true, true,
       "description=Kolye taksiti;due_date=;transaction_date=05.03.2024"},
      {"a goods debt with goods delivered", goods_debt(0.5), false, true,
       "description=;due_date=01.04.2024;transaction_date=07.03.2024"},
      {"a goods debt without delivery", goods_debt(0), false, false,
       "description=;due_date=01.04.2024;transaction_date=07.03.2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditDebtDialog dialog(c.debt, language());
    // A child widget reports isVisible() as false until its window is shown, so the visibility
    // checks below depend on this call.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Borç Kaydını Düzenle");
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.amount_entry->isVisible(), c.amount_row);
    EXPECT_EQ(dialog.currency_combo->isVisible(), c.amount_row);
    // Only a paid money debt locks these fields. For a goods debt with a delivery the expression
    // is !(false && true), so the hidden entry is still expected to be enabled.
    EXPECT_EQ(dialog.amount_entry->isEnabled(), !(c.amount_row && c.warning));
    EXPECT_EQ(dialog.currency_combo->isEnabled(), !(c.amount_row && c.warning));
    // The label exists only when there is something to warn about; otherwise the pointer is null,
    // hence the guard before it is used.
    EXPECT_EQ(dialog.warning_label != nullptr, c.warning);
    if (dialog.warning_label) {
      EXPECT_EQ(dialog.warning_label->text(), "Bu kayda ödeme yapılmış.");
      EXPECT_EQ(dialog.warning_label->styleSheet(), "color: red;");
      EXPECT_TRUE(dialog.warning_label->isVisible());
    }
    if (c.amount_row && c.warning) testsupport::save_screenshot(&dialog, QStringLiteral("edit-debt-dialog-paid.png"));
    if (c.amount_row) {
      EXPECT_EQ(dialog.amount_entry->text(), "1250.00");
      EXPECT_EQ(dialog.currency_combo->currentText(), "USD");
    }
    const std::optional<QVariantMap> data = dialog.get_data();
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(form_text(*data), c.data);
    // form_text prints the number 1250 and the string "1250" alike, so the stored type needs its
    // own check.
    if (data->contains("original_amount")) {
      EXPECT_EQ(data->value("original_amount").typeId(), QMetaType::Double);
    }
  }
  EXPECT_TRUE(prompts.calls().isEmpty());
}

TEST_F(EditDebtDialogTest, AmountValidatorAndReading) {
  EditDebtDialog dialog(money_debt(), language());
  EXPECT_EQ(ui::field_places(dialog.amount_entry), 2);
  EXPECT_EQ(dialog.currency_combo->count(), 4);
  EXPECT_EQ(dialog.currency_combo->itemText(0), "TRY");

  struct Case {
    const char* typed;
    std::optional<double> amount;  // none: refused with the warning
    // The default fits an empty amount; the other refused rows name a fragment of a more specific
    // message.
    const char* refusal = "Geçersiz tutar.";
  };
  // With both separators present the last one is the decimal point: "1.234,56" gives 1234.56 and
  // "1,234.5" gives 1234.5. A single separator followed by three digits is ambiguous, so "2.500"
  // is refused, as 2.5 or 2500. "1.234,567" is not ambiguous but has three decimals where two are
  // allowed.
  const Case cases[] = {{"12,5", 12.5},         {"12.5", 12.5},           {"0", 0.0},
                        {"1.234,56", 1234.56},  {"", std::nullopt},       {"1,234.5", 1234.5},
                        {"abc", std::nullopt, "\"abc\" bir sayı olarak okunamadı"},
                        {"inf", std::nullopt, "\"inf\" bir sayı olarak okunamadı"},
                        {"-5", std::nullopt, "eksi sayı yazılamaz: \"-5\""},
                        {"2.500", std::nullopt, "\"2.500\" iki türlü okunabilir: 2,5 ya da 2500."},
                        {"12,505", std::nullopt, "\"12,505\" iki türlü okunabilir: 12505 ya da 12 virgül 505."},
                        {"1.234,567", std::nullopt, "alanı en çok 2 ondalık basamak alır: \"1.234,567\"."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // setText keeps text that a validator would stop at the keyboard, so get_data has to refuse it
    // by itself.
    dialog.amount_entry->setText(QString::fromLatin1(c.typed));
    // Recorded calls pile up over the loop, so each case is measured against the count just before
    // it.
    const qsizetype before = prompts.calls().size();
    const std::optional<QVariantMap> data = dialog.get_data();
    // This tests whether an amount is expected, not its value, so the "0" row with 0.0 takes the
    // accepting branch.
    if (c.amount) {
      ASSERT_TRUE(data.has_value());
      EXPECT_EQ(data->value("original_amount").toDouble(), *c.amount);
      EXPECT_EQ(prompts.calls().size(), before);
    } else {
      EXPECT_FALSE(data.has_value());
      // Exactly one prompt per refusal; stopping here also keeps last() from being called on an
      // empty list.
      ASSERT_EQ(prompts.calls().size(), before + 1);
      const QString refusal = QString::fromUtf8(c.refusal);
      // The general refusal takes its title and text from the dictionary and is matched exactly.
      // The specific ones carry the title "Hata", which language() does not supply, and are
      // matched by fragment.
      if (refusal == QStringLiteral("Geçersiz tutar.")) {
        EXPECT_EQ(prompts.calls().last().title, "Uyarı");
        EXPECT_EQ(prompts.calls().last().text, refusal);
      } else {
        EXPECT_EQ(prompts.calls().last().title, "Hata");
        EXPECT_TRUE(prompts.calls().last().text.contains(refusal)) << prompts.calls().last().text.toStdString();
      }
      EXPECT_EQ(prompts.calls().last().icon, prompts::Icon::Warning);
    }
  }
  dialog.currency_combo->setCurrentText(QStringLiteral("EUR"));
  // Replaces the refused text left by the last case, so that get_data returns a value again.
  dialog.amount_entry->setText(QStringLiteral("99"));
  EXPECT_EQ(dialog.get_data()->value("currency").toString(), "EUR");
}

TEST_F(EditDebtDialogTest, DueDateBoxAndDates) {
  DebtRecord debt = money_debt();
  debt.transaction_date = QStringLiteral("2024-03-05");  // not a "DD.MM.YYYY" text
  EditDebtDialog dialog(debt, language());
  EXPECT_FALSE(dialog.due_date_checkbox->isChecked());
  EXPECT_FALSE(dialog.due_date_entry->isEnabled());
  EXPECT_EQ(dialog.date_entry->displayFormat(), "dd.MM.yyyy");
  EXPECT_TRUE(dialog.date_entry->calendarPopup());
  // Which date the entry falls back to is left open; the test only requires that get_data returns
  // the one being shown.
  const QString kept = dialog.date_entry->date().toString(QStringLiteral("dd.MM.yyyy"));
  EXPECT_EQ(dialog.get_data()->value("transaction_date").toString(), kept);
  EXPECT_EQ(dialog.get_data()->value("due_date").toString(), "");

  dialog.due_date_checkbox->setChecked(true);
  EXPECT_TRUE(dialog.due_date_entry->isEnabled());
  dialog.due_date_entry->setDate(QDate(2025, 1, 31));
  EXPECT_EQ(dialog.get_data()->value("due_date").toString(), "31.01.2025");
  // Unticking must drop the date chosen above: the result goes from "31.01.2025" back to an empty
  // text, with the key still read the same way.
  dialog.due_date_checkbox->setChecked(false);
  EXPECT_FALSE(dialog.due_date_entry->isEnabled());
  EXPECT_EQ(dialog.get_data()->value("due_date").toString(), "");

  EditDebtDialog with_due(goods_debt(0), language());
  EXPECT_TRUE(with_due.due_date_checkbox->isChecked());
  EXPECT_TRUE(with_due.due_date_entry->isEnabled());
  // Stored dates are read day first: "01.04.2024" is 1 April, not 4 January.
  EXPECT_EQ(with_due.due_date_entry->date(), QDate(2024, 4, 1));
  EXPECT_EQ(with_due.date_entry->date(), QDate(2024, 3, 7));
}

TEST_F(EditDebtDialogTest, MissingKeysShowTheKeyAndEnterAccepts) {
  core::SafeLangDict lang = language();
  // A copy of the dictionary without two keys, so a missing entry can be seen next to ones that
  // are still translated.
  core::SafeLangDict partial;
  for (const QString& key : lang.keys())
    if (key != QLatin1String("amount") && key != QLatin1String("edit_debt_record")) partial.insert(key, lang.value(key));
  EditDebtDialog dialog(money_debt(), partial);
  EXPECT_EQ(dialog.windowTitle(), "edit_debt_record");
  QStringList captions;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) captions << label->text();
  // The colon is added to whatever the lookup yields, so a missing key shows as "amount:".
  EXPECT_TRUE(captions.contains("amount:")) << captions.join(", ").toStdString();
  EXPECT_TRUE(captions.contains("Tarih:")) << captions.join(", ").toStdString();
  EXPECT_EQ(dialog.due_date_checkbox->text(), "Vade Tarihi");

  const QPushButton* ok = dialog.buttons->button(QDialogButtonBox::Ok);
  EXPECT_TRUE(ok->isDefault());
  EXPECT_TRUE(ok->autoDefault());

  for (QLineEdit* field : {dialog.description_entry, dialog.amount_entry}) {
    // Accepting closes a dialog, so each field gets a new one; the fields of `dialog` serve only
    // to tell which entry to press Enter in.
    EditDebtDialog fresh(money_debt(), language());
    QLineEdit* same = field == dialog.description_entry ? fresh.description_entry : fresh.amount_entry;
    fresh.show();
    same->setFocus();
    QTest::keyClick(same, Qt::Key_Return);
    // A new dialog's result is Rejected, so Accepted can only come from the key press reaching the
    // default button.
    EXPECT_EQ(fresh.result(), QDialog::Accepted);
    EXPECT_FALSE(fresh.isVisible());
  }

}

}  // namespace
