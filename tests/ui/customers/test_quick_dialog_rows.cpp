// The counter-value rows of the quick transaction window: adding and removing them, the has
// button, the gold details a gold product asks for, reading the rows back, the conversion to fine
// gold, the row a paid stock entry proposes; and the transfer and exchange bodies.

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "support/screenshot.h"
#include "support/window_parts.h"
#include "support/window_settled.h"
#include "tests/ui/customers/quick_dialog_fixture.h"
#include "ui/context/app_services.h"
#include "ui/widgets/number_fields.h"

namespace {

using quicktest::ExcelStyleTransactionDialog;
using testsupport::PromptCall;

using quicktest::HEADING;

// Fixture for the counter-value table. Its helpers hide the layout of a row: amount in column 0,
// type in column 1, and a holder widget with the has button in column 2.
class QuickDialogRows : public quicktest::QuickDialogTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since it provides the window whose services receive the
    // products below. The products must exist before a test builds its dialog.
    QuickDialogTest::SetUp();
    testsupport::part<AppServices>(*win).product_manager->add_item(core::db::ProductDefinition{
        .product_name = QStringLiteral("Kolye"), .purchase_milyem = 916, .sale_milyem = 916});
    testsupport::part<AppServices>(*win).scrap_manager->add_item(
        core::db::ProductDefinition{.product_name = QStringLiteral("14 Ayar Hurda"),
                                    .purchase_milyem = 585,
                                    .sale_milyem = 585,
                                    .stock_type = QStringLiteral("Scrap")});
    // A purity of 0 is deliberate. It gives the conversion test a product that is defined but
    // cannot be turned into fine gold.
    testsupport::part<AppServices>(*win).scrap_manager->add_item(
        core::db::ProductDefinition{.product_name = QStringLiteral("Gümüş Hurda"),
                                    .purchase_milyem = 0,
                                    .sale_milyem = 0,
                                    .stock_type = QStringLiteral("Scrap")});
  }

  // Returns null when the row does not exist or holds another widget. Most callers use the result
  // at once, so they check the row count first or have just added the row.
  static QLineEdit* amount_at(const ExcelStyleTransactionDialog& d, int row) {
    return qobject_cast<QLineEdit*>(d.exchange_table->cellWidget(row, 0));
  }
  static QComboBox* type_at(const ExcelStyleTransactionDialog& d, int row) {
    return qobject_cast<QComboBox*>(d.exchange_table->cellWidget(row, 1));
  }
  static QPushButton* button_at(const ExcelStyleTransactionDialog& d, int row) {
    // The button is not the cell widget itself but a child of it, so a plain cast of the cell
    // would give null. A missing cell also gives null.
    QWidget* cell = d.exchange_table->cellWidget(row, 2);
    return cell ? cell->findChild<QPushButton*>() : nullptr;
  }
  // Adds a row with `amount` and `type` (no prompt expected unless scripted).
  static void add_row(ExcelStyleTransactionDialog& d, const QString& amount, const QString& type) {
    // The type is set last because its handler may ask for gram and karat straight away. For a
    // gold product the answers must therefore be queued before add_row() is called. The row number
    // is read after adding, so it points to the new row.
    d._add_exchange_row();
    const int row = d.exchange_table->rowCount() - 1;
    amount_at(d, row)->setText(amount);
    type_at(d, row)->setCurrentText(type);
  }
  // Keeps only the text inputs, which lets a test count how often details were asked for.
  // prompts() is not const, hence the cast; the list is only read and copied.
  QList<PromptCall> inputs() const {
    QList<PromptCall> out;
    for (const PromptCall& call : const_cast<QuickDialogRows*>(this)->prompts().calls())
      if (call.kind == PromptCall::Kind::TextInput) out << call;
    return out;
  }
  QStringList messages() {
    QStringList out;
    for (const PromptCall& call : prompts().calls())
      if (call.kind == PromptCall::Kind::Message) out << call.title + " / " + call.text;
    return out;
  }
};

TEST_F(QuickDialogRows, ANewRowAndItsHasButton) {
  auto d = dialog(QStringLiteral("CashPaidIn"));
  d->show();
  // The window has to be active for the focus check below: a new row puts the cursor into its
  // amount field, and focusWidget() reports that only for an active window.
  QApplication::setActiveWindow(d.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
  d->btn_add_bedel->click();
  ASSERT_EQ(d->exchange_table->rowCount(), 1);
  QLineEdit* amount = amount_at(*d, 0);
  ASSERT_NE(amount, nullptr);
  EXPECT_TRUE(amount->text().isEmpty());
  EXPECT_EQ(amount->placeholderText(), "0.00");
  EXPECT_EQ(ui::field_places(amount), 3);
  EXPECT_EQ(QApplication::focusWidget(), amount);
  QComboBox* type = type_at(*d, 0);
  EXPECT_TRUE(type->isEditable());
  EXPECT_EQ(type->currentText(), HEADING);
  QPushButton* button = button_at(*d, 0);
  EXPECT_EQ(button->text(), "Hasa Çevir");
  EXPECT_EQ(button->objectName(), "primaryButton");
  EXPECT_TRUE(button->isVisible());

  struct Case {
    const char* type;
    bool shown;
  };
  // The button is hidden for the currency codes tried here and for "Has", and shown for other
  // text, headings and free names included. The comparison is exact: "usd" in lower case does not
  // count as money.
  for (const Case c : {Case{"USD", false}, Case{"Çeyrek", true}, Case{"TRY", false}, Case{"22 Ayar Hurda", true},
                       Case{"Has", false}, Case{"--- ZİYNETLER ---", true}, Case{"usd", true}, Case{"EUR", false},
                       Case{"Yazılmış ad", true}}) {
    type->setCurrentText(QString::fromUtf8(c.type));
    EXPECT_EQ(button->isVisible(), c.shown) << c.type;
  }
  // The table shows its cell widgets again whenever it lays them out; the rule must outlive that.
  type->setCurrentText(QStringLiteral("EUR"));
  // A new row and a resize both make the table lay out its cells again. The short wait lets the
  // pending events run, so the check sees the final state and not the one before the layout.
  d->_add_exchange_row();
  d->resize(d->width() + 40, d->height() + 40);
  ASSERT_TRUE(testsupport::wait_past_timers(50));
  EXPECT_FALSE(button->isVisible()) << "still hidden for EUR after a new row and a resize";
  // The second row starts on the heading, which is not money, so its button is visible while the
  // one in the first row stays hidden.
  EXPECT_TRUE(button_at(*d, 1)->isVisible());
  EXPECT_TRUE(prompts().calls().isEmpty()) << "coins, scrap and money ask nothing";
}

TEST_F(QuickDialogRows, GoldDetailsPromptAnswers) {
  struct Case {
    const char* name;
    QVariantList answers;  // a null entry cancels
    const char* message;   // "" for none
    bool stored;
  };
  // The cases follow the order of the questions: a gram that is unreadable, empty, zero or
  // negative ends the dialogue before the karat is asked. In the accepted case "12,5" becomes 12.5
  // and the blanks around "22" are dropped.
  const Case cases[] = {
      {"comma and blanks", {QStringLiteral("12,5"), QStringLiteral(" 22 ")}, "", true},
      {"unreadable", {QStringLiteral("abc")}, "Uyarı / Geçersiz gramaj değeri.", false},
      {"empty", {QStringLiteral("")}, "Uyarı / Geçersiz gramaj değeri.", false},
      {"zero", {QStringLiteral("0")}, "Uyarı / Gramaj 0'dan büyük olmalıdır.", false},
      {"negative", {QStringLiteral("-3")}, "Uyarı / Gramaj 0'dan büyük olmalıdır.", false},
      {"blank karat", {QStringLiteral("12"), QStringLiteral("   ")}, "Uyarı / Ayar bilgisi boş bırakılamaz.", false},
      {"gram cancelled", {QVariant()}, "", false},
      {"karat cancelled", {QStringLiteral("12"), QVariant()}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScriptedPrompts script;
    for (const QVariant& answer : c.answers) script.answer(answer);
    auto d = dialog(QStringLiteral("CashPaidIn"));
    // A currency row comes first so that the row under test is the second one. The questions and
    // messages count from 1, which makes table row 1 appear as "2. satır".
    add_row(*d, QStringLiteral("3"), QStringLiteral("USD"));
    d->_add_exchange_row();
    amount_at(*d, 1)->setText(QStringLiteral("2"));
    type_at(*d, 1)->setCurrentText(QStringLiteral("Bilezik"));

    ASSERT_GE(script.calls().size(), 1);
    const PromptCall& gram = script.calls()[0];
    EXPECT_EQ(gram.kind, PromptCall::Kind::TextInput);
    EXPECT_EQ(gram.title, "Bedel Detayı");
    EXPECT_EQ(gram.text, "2. satır - 'Bilezik' için toplam gram girin:");
    EXPECT_EQ(gram.proposed, "0.000");
    EXPECT_EQ(gram.parent, d.get());
    // A second answer is listed only where the gram is valid, and only then is there a karat
    // question to look at.
    if (c.answers.size() > 1) {
      ASSERT_GE(script.calls().size(), 2);
      EXPECT_EQ(script.calls()[1].text, "2. satır - 'Bilezik' için ayar girin:");
      EXPECT_EQ(script.calls()[1].proposed, "");
    }
    const PromptCall& last = script.calls().last();
    EXPECT_EQ(last.kind == PromptCall::Kind::Message ? last.title + " / " + last.text : QString(),
              QString::fromUtf8(c.message));

    QLineEdit* amount = amount_at(*d, 1);
    EXPECT_EQ(type_at(*d, 1)->currentText(), "Bilezik") << "the row keeps the product either way";
    if (c.stored) {
      // The details are stored as dynamic properties on the amount field: gram as a number, karat
      // as text, and meta_type with the product they belong to. They go with the row's widget, not
      // with its position in the table.
      EXPECT_EQ(amount->property("gram"), QVariant(12.5));
      EXPECT_EQ(amount->property("karat"), QVariant(QStringLiteral("22")));
      EXPECT_EQ(amount->property("meta_type"), QVariant(QStringLiteral("Bilezik")));
      const auto items = d->get_exchange_items();
      ASSERT_TRUE(items);
      EXPECT_EQ(items->size(), 2);
    } else {
      // The two empty states differ: gram becomes an invalid variant and karat an empty text. Code
      // that tests for missing details has to allow for both forms.
      EXPECT_FALSE(amount->property("gram").isValid());
      EXPECT_EQ(amount->property("karat"), QVariant(QString()));
      // Reading the rows shows exactly one message and gives no list at all. The complete USD row
      // is not returned on its own, so a caller cannot mistake part of the table for the whole.
      const qsizetype before = script.calls().size();
      EXPECT_FALSE(d->get_exchange_items());
      ASSERT_EQ(script.calls().size(), before + 1);
      EXPECT_EQ(script.calls().last().title, "Eksik Bedel Detayı");
      EXPECT_EQ(script.calls().last().text, "2. satırdaki altın bedeli için gram ve ayar bilgisi zorunludur.");
    }
  }
}

TEST_F(QuickDialogRows, AnotherGoldProductAsksAgainAndMoneyClearsWithoutAsking) {
  auto d = dialog(QStringLiteral("ProductPaidOut"));
  // Starts from an empty table, so that the row added next is row 0 and no proposed row gets in
  // the way.
  d->exchange_table->setRowCount(0);
  prompts().answer(QStringLiteral("7.25"));
  prompts().answer(QStringLiteral("22"));
  add_row(*d, QStringLiteral("1"), QStringLiteral("Bilezik"));
  // Queued before the type changes to another gold product. The stored details belong to the
  // earlier product, so the window asks again and uses the old values only as proposals.
  prompts().answer(QStringLiteral("9"));
  prompts().answer(QStringLiteral("18"));
  type_at(*d, 0)->setCurrentText(QStringLiteral("Kolye"));
  const QList<PromptCall> asked = inputs();
  ASSERT_EQ(asked.size(), 4);
  EXPECT_EQ(asked[2].text, "1. satır - 'Kolye' için toplam gram girin:");
  EXPECT_EQ(asked[2].proposed, "7.25") << "the earlier details are offered";
  EXPECT_EQ(asked[3].proposed, "22");
  QLineEdit* amount = amount_at(*d, 0);
  EXPECT_EQ(amount->property("gram"), QVariant(9.0));
  EXPECT_EQ(amount->property("meta_type"), QVariant(QStringLiteral("Kolye")));

  type_at(*d, 0)->setCurrentText(QStringLiteral("Kolye"));
  EXPECT_EQ(inputs().size(), 4) << "the same product with its details asks nothing";
  // Switching to money drops the details without a question. If they stayed, the row would still
  // carry a weight that belongs to a product no longer chosen.
  type_at(*d, 0)->setCurrentText(QStringLiteral("USD"));
  EXPECT_EQ(inputs().size(), 4);
  EXPECT_FALSE(amount->property("gram").isValid());
  EXPECT_EQ(amount->property("meta_type"), QVariant(QString()));
}

// Rows with an empty, unreadable or zero amount are passed over without a message, so five rows
// give two items. This differs from a gold row without details, which refuses the whole table.
TEST_F(QuickDialogRows, ReadingFiveRows) {
  auto d = dialog(QStringLiteral("CashPaidOut"));
  add_row(*d, QStringLiteral("5"), QStringLiteral("USD"));
  add_row(*d, QString(), QStringLiteral("EUR"));
  add_row(*d, QStringLiteral("abc"), QStringLiteral("TRY"));
  add_row(*d, QStringLiteral("0"), QStringLiteral("GBP"));
  // Gram and karat for the fifth row. It is the only gold product here, and so the only item that
  // carries those two keys besides amount and type.
  prompts().answer(QStringLiteral("7.25"));
  prompts().answer(QStringLiteral("22"));
  add_row(*d, QStringLiteral("2"), QStringLiteral("Bilezik"));
  const auto items = d->get_exchange_items();
  ASSERT_TRUE(items);
  const QVariantList expected{
      QVariantMap{{"amount", 5.0}, {"type", "USD"}},
      QVariantMap{{"amount", 2.0}, {"type", "Bilezik"}, {"gram", 7.25}, {"karat", "22"}},
  };
  EXPECT_EQ(*items, expected);
  // The list is built from the fields at each call. A changed text shows in the next reading, with
  // no step in between to store it.
  amount_at(*d, 0)->setText(QStringLiteral("1,5"));
  EXPECT_EQ(d->get_exchange_items()->first().toMap().value("amount"), QVariant(1.5));
  EXPECT_EQ(d->exchange_table->rowCount(), 5) << "reading changes nothing";
}

TEST_F(QuickDialogRows, RemovingRowsKeepsEachRowsNumber) {
  auto d = dialog(QStringLiteral("ScrapPaidIn"));
  d->_remove_exchange_row();
  EXPECT_EQ(d->exchange_table->rowCount(), 0) << "an empty table stays empty";
  for (int i = 0; i < 3; ++i) d->_add_exchange_row();
  // Clears the current cell, which sends the removal to its fallback, the last row. The text
  // "last" marks that row so the test can tell which one went.
  d->exchange_table->setCurrentCell(-1, -1);
  amount_at(*d, 2)->setText(QStringLiteral("last"));
  d->_remove_exchange_row();
  ASSERT_EQ(d->exchange_table->rowCount(), 2) << "no current row: the last one goes";
  EXPECT_NE(amount_at(*d, 1)->text(), "last");
  // The new row is the third when it is made. Row 0 is then removed and it moves up to index 1,
  // but its question still says "3. satır": the number is fixed when the row is bound and not
  // looked up later.
  d->_add_exchange_row();
  d->exchange_table->setCurrentCell(0, 0);
  d->_remove_exchange_row();
  ASSERT_EQ(d->exchange_table->rowCount(), 2);
  prompts().answer(QVariant());
  type_at(*d, 1)->setCurrentText(QStringLiteral("Bilezik"));
  ASSERT_EQ(inputs().size(), 1);
  EXPECT_EQ(inputs()[0].text, "3. satır - 'Bilezik' için toplam gram girin:") << "the row was bound as the third";
}

TEST_F(QuickDialogRows, ABoundComboGoesBackWhenNoDetailsAreGiven) {
  auto d = dialog(QStringLiteral("VirmanPayable"));
  QComboBox* combo = d->source_asset_combo;
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentText(), HEADING);
  // last_valid_text holds the text the combo returns to when details are refused. It starts as the
  // heading, so there is something to go back to from the first change on.
  EXPECT_EQ(combo->property("last_valid_text"), QVariant(HEADING));
  EXPECT_TRUE(prompts().calls().isEmpty()) << "building asks nothing";

  combo->setCurrentText(QStringLiteral("USD"));
  EXPECT_EQ(combo->property("last_valid_text"), QVariant(QStringLiteral("USD")));
  // A null answer cancels the gram question. The combo then goes back to "USD" by setting its own
  // text, and the single prompt shows that this change does not run the handler a second time.
  prompts().answer(QVariant());
  combo->setCurrentText(QStringLiteral("Bilezik"));
  EXPECT_EQ(combo->currentText(), "USD");
  ASSERT_EQ(prompts().calls().size(), 1) << "no second prompt when the text is put back";
  EXPECT_EQ(prompts().calls()[0].title, "Ürün Detayı");
  EXPECT_EQ(prompts().calls()[0].text, "Virman Türü - 'Bilezik' için toplam gram girin:");
  EXPECT_FALSE(combo->property("gram").isValid());

  prompts().answer(QStringLiteral("10"));
  prompts().answer(QStringLiteral("22"));
  combo->setCurrentText(QStringLiteral("Bilezik"));
  EXPECT_EQ(combo->property("last_valid_text"), QVariant(QStringLiteral("Bilezik")));
  EXPECT_EQ(combo->property("gram"), QVariant(10.0));
  // The old details are dropped before the new ones are known. After the refusal the combo shows
  // "Bilezik" again but without gram and karat, so the product has to be chosen anew before a
  // record can be made.
  prompts().answer(QStringLiteral("abc"));
  combo->setCurrentText(QStringLiteral("Kolye"));
  EXPECT_EQ(combo->currentText(), "Bilezik") << "back to the earlier gold product";
  EXPECT_FALSE(combo->property("gram").isValid()) << "but its details are gone";
  // The guard must be off again after a refusal. If it stayed on, later changes of type would pass
  // without the question for details.
  EXPECT_FALSE(d->_type_combo_meta_guard);

  combo->setCurrentText(QStringLiteral("Çeyrek"));
  EXPECT_EQ(combo->property("last_valid_text"), QVariant(QStringLiteral("Çeyrek"))) << "coins ask nothing";
}

TEST_F(QuickDialogRows, GoldProductsAreTheActiveProductDefinitions) {
  auto d = dialog(QStringLiteral("CashPaidIn"));
  // Outer blanks are ignored but the case is not: " Bilezik " matches and "bilezik" does not.
  // Coins have details of their own kind and are not gold products in this sense, and neither is
  // an empty text.
  EXPECT_TRUE(d->_is_gold_product_type(QStringLiteral(" Bilezik ")));
  EXPECT_FALSE(d->_is_gold_product_type(QStringLiteral("bilezik")));
  EXPECT_FALSE(d->_is_gold_product_type(QStringLiteral("Çeyrek")));
  EXPECT_FALSE(d->_is_gold_product_type(QString()));
  auto kolye = testsupport::part<AppServices>(*win).product_manager->find_by_attribute(QStringLiteral("product_name"),
                                                                                      QStringLiteral("Kolye"));
  ASSERT_TRUE(kolye);
  // Only the is_active column is written. The dialog is still the one built before the change, so
  // the answer below shows that it keeps no list of products of its own.
  testsupport::part<AppServices>(*win).product_manager->update_item(
      kolye->id, core::db::ColumnMap{{QStringLiteral("is_active"), false}});
  EXPECT_FALSE(d->_is_gold_product_type(QStringLiteral("Kolye"))) << "read afresh: an inactive one is none";
}

// One conversion with its expected outcome. An invalid gram means the row has no details; an empty
// result means amount and type must stay as they were, whether or not a message is shown.
struct ConversionCase {
  const char* name;
  const char* mode;
  const char* type;
  const char* amount;
  QVariant gram;
  const char* result;   // the amount afterwards; "" when nothing changes
  const char* message;  // "" for none
};

TEST_F(QuickDialogRows, ConvertingRowsToFineGold) {
  // Fine gold is weight times purity over 995, with three decimals. Scrap: 8.5 * 585 / 995 =
  // 4.9975, shown as "4.997". For an article with details the stored 12.5 grams count and not the
  // quantity 2; without details the amount is taken as the weight, so 3 * 916 / 995 gives "2.762".
  const ConversionCase cases[] = {
      {"coins bought", "ZiynetPaidIn", "Çeyrek", "10", QVariant(), "16.111", ""},
      {"scrap sold", "ScrapPaidOut", "14 Ayar Hurda", "8,5", QVariant(), "4.997", ""},
      {"articles by their weight", "ProductPaidIn", "Bilezik", "2", QVariant(12.5), "11.508", ""},
      {"articles without details", "ProductPaidIn", "Kolye", "3", QVariant(), "2.762", ""},
      {"coin without weight", "ZiynetPaidIn", "Ata Lira", "2", QVariant(), "",
       "Tanım Eksik / 'Ata Lira' için gramaj tanımı 0.\nLütfen Ayarlar'dan ziynet gramajını tanımlayın."},
      {"no purity", "ScrapPaidIn", "Gümüş Hurda", "5", QVariant(), "", "Tanım Eksik / 'Gümüş Hurda' için milyem tanımı 0."},
      {"money", "CashPaidIn", "USD", "5", QVariant(), "", ""},
      {"heading", "CashPaidIn", "--- HURDALAR ---", "5", QVariant(), "", ""},
      {"unknown name", "CashPaidIn", "Bilinmez", "5", QVariant(), "", ""},
      {"empty amount", "ScrapPaidIn", "14 Ayar Hurda", "", QVariant(), "", ""},
      {"zero amount", "ScrapPaidIn", "14 Ayar Hurda", "0", QVariant(), "", ""},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScriptedPrompts script;
    auto d = dialog(QString::fromLatin1(c.mode));
    d->exchange_table->setRowCount(0);
    // The row under test is the second one. The button has to find its own row, and the USD row
    // above it shows whether a wrong row was changed.
    add_row(*d, QStringLiteral("1"), QStringLiteral("USD"));
    d->_add_exchange_row();
    QLineEdit* amount = amount_at(*d, 1);
    QComboBox* type = type_at(*d, 1);
    QPushButton* button = button_at(*d, 1);
    type->blockSignals(true);  // the details are set by hand below
    type->setCurrentText(QString::fromUtf8(c.type));
    type->blockSignals(false);
    amount->setText(QString::fromUtf8(c.amount));
    // Sets the same three properties that answered questions would leave on the amount field.
    // meta_type has to name the chosen product, since it says whose details these are.
    if (c.gram.isValid()) {
      amount->setProperty("gram", c.gram);
      amount->setProperty("karat", QStringLiteral("22"));
      amount->setProperty("meta_type", QString::fromUtf8(c.type));
    }
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    button->click();

    const QString result = QString::fromUtf8(c.result);
    QStringList seen;
    for (const PromptCall& call : script.calls()) seen << call.title + " / " + call.text;
    EXPECT_EQ(seen.join('\n'), QString::fromUtf8(c.message));
    EXPECT_EQ(amount_at(*d, 0)->text(), "1") << "the other row is untouched";
    // Covers both kinds of refusal: those with a message and the silent ones for money, headings,
    // unknown names and missing amounts. Nothing may have changed, and the checks for a converted
    // row are skipped.
    if (result.isEmpty()) {
      EXPECT_EQ(amount->text(), QString::fromUtf8(c.amount));
      EXPECT_EQ(type->currentText(), QString::fromUtf8(c.type));
      continue;
    }
    EXPECT_EQ(amount->text(), result);
    EXPECT_EQ(type->currentText(), "Has");
    // findText() returns the first match. If that is the last entry, "Has" was added at the end
    // and is in the list once.
    EXPECT_EQ(type->findText(QStringLiteral("Has")), type->count() - 1) << "appended once";
    EXPECT_EQ(type->property("last_valid_text"), QVariant(QStringLiteral("Has")));
    EXPECT_TRUE(button->isHidden());
    // The amount is now the fine weight itself. Old gram and karat values left on the row would
    // contradict it.
    EXPECT_FALSE(amount->property("gram").isValid());
    EXPECT_EQ(amount->property("karat"), QVariant(QString()));
    const auto items = d->get_exchange_items();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2);
    EXPECT_EQ(items->at(1).toMap().value("type"), "Has");
    const int items_before = type->count();
    // click() works on an enabled button even when it is hidden, so this reaches the conversion
    // again. A row that is already "Has" must be left alone and no second entry added to its list.
    button->click();
    EXPECT_EQ(type->count(), items_before) << "a has row converts no further";
  }
  auto d = dialog(QStringLiteral("ScrapPaidIn"));
  d->_convert_exchange_to_has();  // called without a button
  EXPECT_EQ(d->exchange_table->rowCount(), 0);
}

TEST_F(QuickDialogRows, AHasEntryAlreadyListedIsNotAddedTwice) {
  // A stock item with the name "Has" puts that text into the type list from the start. It is added
  // before the dialog is built, so the row's list already contains it.
  testsupport::part<AppServices>(*win).scrap_manager->add_item(
      core::db::ProductDefinition{.product_name = QStringLiteral("Has"),
                                  .purchase_milyem = 995,
                                  .sale_milyem = 995,
                                  .stock_type = QStringLiteral("Scrap")});
  auto d = dialog(QStringLiteral("ScrapPaidIn"));
  d->exchange_table->setRowCount(0);
  add_row(*d, QStringLiteral("8,5"), QStringLiteral("14 Ayar Hurda"));
  // Counted before the conversion. The same count afterwards shows that the existing entry was
  // selected and not joined by another.
  const int count = type_at(*d, 0)->count();
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  button_at(*d, 0)->click();
  EXPECT_EQ(type_at(*d, 0)->currentText(), "Has");
  EXPECT_EQ(type_at(*d, 0)->count(), count);
}

TEST_F(QuickDialogRows, APaidStockEntryProposesItsRow) {
  struct Case {
    const char* mode;
    const char* product;
    const char* quantity;
    const char* shown;  // "" when the table stays empty
  };
  // Coins are proposed as whole numbers and scrap with three decimals, so "1,75" becomes "1.750".
  // "2,500" gives no row, because it could mean 2.5 or 2500; zero, empty and malformed quantities
  // give none either.
  const Case cases[] = {{"ZiynetPaidIn", "Çeyrek", "5", "5"},
                        {"ZiynetPaidIn", "Çeyrek", "4", "4"},
                        {"ScrapPaidIn", "22 Ayar Hurda", "2.5", "2.500"},
                        {"ScrapPaidIn", "22 Ayar Hurda", "1,75", "1.750"},
                        {"ScrapPaidIn", "22 Ayar Hurda", "2,500", ""},
                        {"ScrapPaidIn", "22 Ayar Hurda", "0", ""},
                        {"ScrapPaidIn", "22 Ayar Hurda", "", ""},
                        {"ScrapPaidIn", "22 Ayar Hurda", "2.5.1", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.quantity);
    auto d = dialog(QString::fromLatin1(c.mode));
    d->product_combo->setCurrentText(QString::fromUtf8(c.product));
    // Cleared after the product is chosen, so the row checked below must come from the quantity
    // edit alone.
    d->exchange_table->setRowCount(0);
    d->quantity_edit->setText(QString::fromLatin1(c.quantity));
    if (!*c.shown) {
      EXPECT_EQ(d->exchange_table->rowCount(), 0);
      continue;
    }
    ASSERT_EQ(d->exchange_table->rowCount(), 1);
    EXPECT_EQ(amount_at(*d, 0)->text(), QString::fromUtf8(c.shown));
    // The field must read three decimals. With a two-decimal rule the proposed "2.500" would be
    // ambiguous and would not come back as 2.5.
    EXPECT_EQ(ui::field_places(amount_at(*d, 0)), 3) << "read back as the row shows it";
    EXPECT_EQ(type_at(*d, 0)->currentText(), QString::fromUtf8(c.product));
    EXPECT_TRUE(type_at(*d, 0)->isEditable());
    // isHidden() is used because this dialog is not shown. isVisible() would be false for any
    // button in it and would say nothing about the rule.
    EXPECT_FALSE(button_at(*d, 0)->isHidden());
    EXPECT_EQ(button_at(*d, 0)->objectName(), "primaryButton");
  }

  auto d = dialog(QStringLiteral("ZiynetPaidIn"));
  d->product_combo->setCurrentText(QStringLiteral("Çeyrek"));
  d->quantity_edit->setText(QStringLiteral("3"));
  // With a single row the proposal follows the product: the row is replaced and none is added. The
  // quantity of 3 is already there, so the change of product is enough.
  d->product_combo->setCurrentText(QStringLiteral("Ata Lira"));
  ASSERT_EQ(d->exchange_table->rowCount(), 1);
  EXPECT_EQ(type_at(*d, 0)->currentText(), "Ata Lira") << "another product replaces the row's type";
  type_at(*d, 0)->setCurrentText(QStringLiteral("Has"));
  EXPECT_TRUE(button_at(*d, 0)->isHidden());
  type_at(*d, 0)->setCurrentText(QStringLiteral("Çeyrek"));
  EXPECT_FALSE(button_at(*d, 0)->isHidden());

  // A second row ends the proposals. Later changes of quantity and product then leave the table
  // alone, so text typed by the user is not overwritten.
  d->_add_exchange_row();
  amount_at(*d, 0)->setText(QStringLiteral("typed"));
  d->quantity_edit->setText(QStringLiteral("7"));
  d->product_combo->setCurrentText(QStringLiteral("Çeyrek"));
  ASSERT_EQ(d->exchange_table->rowCount(), 2);
  EXPECT_EQ(amount_at(*d, 0)->text(), "typed") << "two rows are the user's";
}

TEST_F(QuickDialogRows, AGoldProductEntryAsksForTheProposedRowsDetails) {
  auto d = dialog(QStringLiteral("ProductPaidOut"));
  // Choosing the product without a quantity proposes nothing yet, so the answers may be queued
  // after it. They must be there before the quantity is set.
  d->product_combo->setCurrentText(QStringLiteral("Bilezik"));
  prompts().answer(QStringLiteral("15"));
  prompts().answer(QStringLiteral("22"));
  d->quantity_edit->setText(QStringLiteral("2"));
  ASSERT_EQ(d->exchange_table->rowCount(), 1);
  ASSERT_EQ(inputs().size(), 2);
  EXPECT_EQ(inputs()[0].text, "1. satır - 'Bilezik' için toplam gram girin:");
  EXPECT_EQ(amount_at(*d, 0)->property("gram"), QVariant(15.0));
  // The new quantity replaces the row, and the 15 grams of the earlier one are not carried over:
  // they were the weight of 2 pieces, not of 3. After the cancelled question the row is left
  // without details.
  prompts().answer(QVariant());
  d->quantity_edit->setText(QStringLiteral("3"));
  EXPECT_EQ(inputs().size(), 3) << "a new row asks again";
  EXPECT_FALSE(amount_at(*d, 0)->property("gram").isValid());
}

TEST_F(QuickDialogRows, TheTransferBody) {
  auto d = dialog(QStringLiteral("VirmanReceivable"));
  // Item 0 of the layout is the header and item 1 the body. A part inserted before the body would
  // shift this index.
  auto* box = qobject_cast<QGroupBox*>(d->layout()->itemAt(1)->widget());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "Transfer Details");
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->spacing(), 12);
  QStringList captions;
  // Captions stand in grid row 0 and their fields in row 1 of the same column, so the column order
  // here has to match the widget checks below.
  for (int column = 0; column < 3; ++column)
    captions << qobject_cast<QLabel*>(grid->itemAtPosition(0, column)->widget())->text();
  EXPECT_EQ(captions, (QStringList{"Recipient/Target Person:", "Amount:", "Type / Currency:"}));
  EXPECT_EQ(grid->itemAtPosition(1, 0)->widget(), d->target_person_combo);
  EXPECT_EQ(grid->itemAtPosition(1, 1)->widget(), d->amount_edit);
  EXPECT_EQ(grid->itemAtPosition(1, 2)->widget(), d->source_asset_combo);
  EXPECT_TRUE(d->target_person_combo->isEditable());
  EXPECT_EQ(combo_items(d->target_person_combo), (QStringList{"Ayşe Yılmaz", "Zeynep Kaya"}));
  EXPECT_EQ(d->target_person_combo->currentText(), "Ayşe Yılmaz");
  EXPECT_EQ(d->amount_edit->placeholderText(), "0.00");
  EXPECT_EQ(ui::field_places(d->amount_edit), 3);
  // A transfer has no counter-value table and no affect box, and their pointers stay null. Code
  // shared between the modes has to test them before use.
  EXPECT_EQ(d->exchange_table, nullptr);
  EXPECT_EQ(d->affect_real_checkbox, nullptr);
  EXPECT_EQ(d->layout()->count(), 3) << "header, body and buttons only";
}

TEST_F(QuickDialogRows, TheExchangeBodyPerMode) {
  struct Case {
    const char* mode;
    const char* source;
    const char* source_colour;
    const char* target;
    const char* target_colour;
  };
  // The two sides swap their colours with the mode: green marks the side with "+Value" and red the
  // one with "-Value". For a payable that is the source, for a receivable the target.
  const Case cases[] = {
      {"ExchangePayable", "SOURCE (Deduct from Debt / +Value)", "#388E3C", "TARGET (Add to Debt / -Value)", "#D32F2F"},
      {"ExchangeReceivable", "SOURCE (Deduct from Credit / -Value)", "#D32F2F", "TARGET (Add to Credit / +Value)",
       "#388E3C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto d = dialog(QString::fromLatin1(c.mode));
    auto* box = qobject_cast<QGroupBox*>(d->layout()->itemAt(1)->widget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), "Exchange Details");
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    EXPECT_EQ(grid->spacing(), 10);
    // Gives the label at a grid position. The cell must be occupied, because the item is
    // dereferenced without a check. Column 2 holds the dividing line, so the target side starts at
    // column 3.
    const auto label = [grid](int row, int column) {
      return qobject_cast<QLabel*>(grid->itemAtPosition(row, column)->widget());
    };
    EXPECT_EQ(label(0, 0)->text(), QString::fromLatin1(c.source));
    // Looks only for the colour inside the style sheet, so the rest of the label's style can
    // change without touching this test.
    EXPECT_TRUE(label(0, 0)->styleSheet().contains(QString::fromLatin1(c.source_colour)));
    EXPECT_EQ(label(0, 0)->alignment(), Qt::AlignCenter);
    EXPECT_EQ(label(0, 3)->text(), QString::fromLatin1(c.target));
    EXPECT_TRUE(label(0, 3)->styleSheet().contains(QString::fromLatin1(c.target_colour)));
    EXPECT_EQ(label(1, 0)->text(), "AMOUNT");
    EXPECT_EQ(label(1, 1)->text(), "TYPE");
    EXPECT_EQ(label(1, 3)->text(), "AMOUNT");
    EXPECT_EQ(label(1, 4)->text(), "TYPE");
    EXPECT_EQ(grid->itemAtPosition(2, 0)->widget(), d->ex_out_amount);
    EXPECT_EQ(grid->itemAtPosition(2, 1)->widget(), d->ex_out_type);
    EXPECT_EQ(grid->itemAtPosition(2, 3)->widget(), d->ex_in_amount);
    EXPECT_EQ(grid->itemAtPosition(2, 4)->widget(), d->ex_in_type);
    auto* line = qobject_cast<QFrame*>(grid->itemAtPosition(2, 2)->widget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->frameShape(), QFrame::VLine);
    // Both sides start on the heading and remember it as their last valid text. A first choice
    // whose details are cancelled can therefore go back to the heading.
    for (QComboBox* type : {d->ex_out_type, d->ex_in_type}) {
      EXPECT_TRUE(type->isEditable());
      EXPECT_EQ(type->currentText(), HEADING);
      EXPECT_EQ(type->property("last_valid_text"), QVariant(HEADING));
    }
    EXPECT_EQ(ui::field_places(d->ex_out_amount), 3);
  }
}

TEST_F(QuickDialogRows, AnExchangeSideListsAccountsForMoneyAndDepotsForGoods) {
  auto d = dialog(QStringLiteral("ExchangePayable"));
  QComboBox target;
  QComboBox accounts;
  // Fills a second combo with the default arguments to get the list to compare with. It holds cash
  // and card accounts together, and an exchange side with money must offer the same.
  d->_fill_accounts(&accounts);
  d->ex_out_type->setCurrentText(QStringLiteral("USD"));
  d->_update_exchange_depot_combo(d->ex_out_type, &target);
  EXPECT_EQ(combo_items(&target), combo_items(&accounts));
  EXPECT_TRUE(combo_items(&target).contains("Kasa: Çekmece"));
  EXPECT_TRUE(combo_items(&target).contains("Banka/Kart: Ziraat POS"));
  // The same target combo is used again. It must end up with the depots alone, so the accounts
  // from the call before have to be cleared and not added to.
  d->ex_out_type->setCurrentText(QStringLiteral("Çeyrek"));
  d->_update_exchange_depot_combo(d->ex_out_type, &target);
  EXPECT_EQ(combo_items(&target), testsupport::part<AppServices>(*win)._get_accessible_depots());
  EXPECT_TRUE(combo_items(&target).contains("Atölye"));
  const int depots = target.count();
  // Without a source combo there is no type to decide by, and the target keeps the entries it has.
  d->_update_exchange_depot_combo(nullptr, &target);
  EXPECT_EQ(target.count(), depots);
}

TEST_F(QuickDialogRows, Screenshots) {
  {
    // The inner block destroys this dialog before the second one is built, so the two windows do
    // not exist side by side.
    auto d = dialog(QStringLiteral("ProductPaidOut"));
    d->product_combo->setCurrentText(QStringLiteral("Bilezik"));
    // Gram and karat for the row that the quantity proposes two lines below. The TRY row added
    // after it asks nothing, which makes two rows in the picture.
    prompts().answer(QStringLiteral("15,2"));
    prompts().answer(QStringLiteral("22"));
    d->quantity_edit->setText(QStringLiteral("2"));
    add_row(*d, QStringLiteral("1500"), QStringLiteral("TRY"));
    d->desc_edit->setText(QStringLiteral("Bilezik takası"));
    // expandedTo() takes the larger value of each dimension: the width is at least 750, while the
    // 0 leaves the height at the size hint.
    d->resize(d->sizeHint().expandedTo(QSize(750, 0)));
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    // The entry has to fit a screen of 1024 by 768 even with rows in its table. A field that
    // widens the body beyond that fails here.
    EXPECT_LE(d->width(), 1024);
    EXPECT_LE(d->height(), 768);
    EXPECT_EQ(d->exchange_table->rowCount(), 2);
    testsupport::save_screenshot(d.get(), QStringLiteral("ProductPaidOut.png"));
  }
  auto d = dialog(QStringLiteral("ExchangePayable"));
  d->ex_out_amount->setText(QStringLiteral("100"));
  d->ex_out_type->setCurrentText(QStringLiteral("USD"));
  d->ex_in_amount->setText(QStringLiteral("2"));
  // A coin needs no gram or karat, so this dialog can be filled without queued answers.
  d->ex_in_type->setCurrentText(QStringLiteral("Çeyrek"));
  d->resize(d->sizeHint().expandedTo(QSize(750, 0)));
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  EXPECT_LE(d->width(), 1024);
  EXPECT_LE(d->height(), 768);
  testsupport::save_screenshot(d.get(), QStringLiteral("ExchangePayable.png"));
}

}  // namespace
