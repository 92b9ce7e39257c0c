// How the quick transaction window closes and what it hands the customer screen: the result record
// of every kind of entry in its field order, the accept actions with their refusals, the gold piece
// dialog of product entries, the keys of the button row, and the two number readers.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cmath>

#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "tests/ui/customers/quick_dialog_fixture.h"
#include "ui/context/app_services.h"
#include "ui/customers/customers_widgets.h"
#include "ui/gold_entry/advanced_gold_entry_dialog.h"
#include "support/window_settled.h"

namespace {

using core::db::OrderedRow;
using quicktest::ExcelStyleTransactionDialog;
using testsupport::PromptCall;

using quicktest::HEADING;

// Field names and values in order, so a failure shows both records.
std::string describe(const OrderedRow& row) {
  // Goes through keys() in the record's own order, so a field that has moved shows up in the
  // printed text as well as a field with a wrong value.
  QStringList out;
  for (const QString& key : row.keys()) {
    const QVariant value = row.value(key);
    QString text = value.toString();
    // QVariant::toString() gives an empty string for a variant list, so without this branch a list
    // would look like a missing value. Its item count is printed instead.
    if (value.typeId() == QMetaType::QVariantList) text = QStringLiteral("[%1 items]").arg(value.toList().size());
    if (value.typeId() == QMetaType::QStringList) text = value.toStringList().join(',');
    // The type name is printed because 5, 5.0 and "5" can all read as the same text, while the
    // records are also checked for the type of their numbers.
    out << key + "=" + text + "(" + QString::fromLatin1(value.typeName()) + ")";
  }
  return out.join(QStringLiteral("; ")).toStdString();
}

// Compares a record with the expected one in two passes: first the key lists, which must match in
// content and order, then the values one by one. Because the order counts, an expected row has to
// list its fields exactly as get_data() builds them. On a mismatch the whole record is printed
// through describe().
void expect_record(const std::optional<OrderedRow>& got, const OrderedRow& expected) {
  // A fatal assertion returns from this helper alone. The calling test carries on after a missing
  // record, so it must not dereference the result itself without a check of its own.
  ASSERT_TRUE(got) << "no record";
  EXPECT_EQ(got->keys(), expected.keys()) << describe(*got);
  for (const QString& key : expected.keys()) {
    const QVariant want = expected.value(key);
    const QVariant have = got->value(key);
    if (want.typeId() == QMetaType::Double) {
      EXPECT_EQ(have.typeId(), QMetaType::Double) << key.toStdString();
      EXPECT_NEAR(have.toDouble(), want.toDouble(), 1e-9) << key.toStdString();
    } else {
      EXPECT_EQ(have, want) << key.toStdString() << ": " << describe(*got);
    }
  }
}

// Fixture for closing an entry and reading its record. The helpers give the entries the same date
// and description, so the expected records can start with the same two fields and differ only in
// what the mode adds.
class QuickDialogResult : public quicktest::QuickDialogTest {
 protected:
  // Builds an entry of the given mode with a fixed date, so no record depends on the current day.
  // The blanks around the description are deliberate: the expected records hold "kira", which
  // makes each of them check the trimming too.
  std::unique_ptr<ExcelStyleTransactionDialog> entry(const QString& mode) {
    auto d = dialog(mode);
    d->date_edit->setDate(QDate(2025, 3, 5));
    d->desc_edit->setText(QStringLiteral("  kira "));
    return d;
  }
  // The stock line of a valid stock entry.
  static void fill_line(ExcelStyleTransactionDialog& d, const QString& product, const QString& quantity) {
    // The quantity goes in last. In the paid modes a quantity next to a chosen product makes the
    // window propose a counter-value row, so after this call row 0 of the exchange table already
    // exists there. For a gold product that row also asks for gram and karat, so any answers have
    // to be queued beforehand.
    d.product_combo->setCurrentText(product);
    d.depot_combo->setCurrentText(QStringLiteral("Vitrin"));
    d.quantity_edit->setText(quantity);
  }
  // Collects the message boxes as "title / text" and leaves out the text inputs, so a test can
  // state which refusals were shown without counting the prompts for gram, karat or rate.
  QStringList messages() {
    QStringList out;
    for (const PromptCall& call : prompts().calls())
      if (call.kind == PromptCall::Kind::Message) out << call.title + " / " + call.text;
    return out;
  }
  // Gives the id of the first account of a kind; any text other than "cash" picks the card
  // accounts. front() needs a non-empty list, so the window must have at least one account of that
  // kind.
  QString account_id(const QString& text) const {
    return text == QLatin1String("cash")
               ? testsupport::part<AppServices>(*win).cash_account_manager->get_all().front().id
               : testsupport::part<AppServices>(*win).card_account_manager->get_all().front().id;
  }
};

// Takes the three cash shapes in turn: a plain save, a save converted to has, and a paid entry
// with a counter-value row. The shared fields keep their order; exchange_items is inserted after
// action_type, while the has fields are added at the end.
TEST_F(QuickDialogResult, CashEntries) {
  auto d = entry(QStringLiteral("CashIn"));
  // Dot for thousands and comma for decimals: "1.250,50" is read as 1250.5. The next entry writes
  // the same figure the other way round, as "1,250.50", and must give the same amount.
  d->amount_edit->setText(QStringLiteral("1.250,50"));
  d->currency_combo->setCurrentText(QStringLiteral("USD"));
  d->accept_save();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // account_data is a pair of the account's kind and its id. The same pair is expected in all
  // three records, since none of the entries touches the account list and the first cash account
  // stays selected.
  const QStringList cash_pair{QStringLiteral("cash"), account_id("cash")};
  expect_record(d->get_data(), OrderedRow{{"date", "05.03.2025"},
                                          {"description", "kira"},
                                          {"mode", "CashIn"},
                                          {"action_type", "save"},
                                          {"debt_type", "CASH"},
                                          {"account_data", cash_pair},
                                          {"amount", 1250.5},
                                          {"currency", "USD"},
                                          {"affect_real", true},
                                          {"affect_cash", true},
                                          {"apply_taxes", false},
                                          {"selected_taxes", QVariantList()}});

  auto has = entry(QStringLiteral("CashOut"));
  has->amount_edit->setText(QStringLiteral("1,250.50"));
  // The answer has to be queued before the action runs, because the rate is asked for inside
  // accept_save_as_has() and the call does not return until it has been answered.
  prompts().answer(QStringLiteral("500"));
  has->accept_save_as_has();
  EXPECT_EQ(has->result(), QDialog::Accepted);
  // The rate question must be the last call of all, which also shows that no warning followed it.
  // Nothing is proposed as a rate, so the user has to type one.
  const PromptCall& rate = prompts().calls().last();
  EXPECT_EQ(rate.title, "Has Kuru");
  EXPECT_EQ(rate.text, "1 gr Has kac TRY?");
  EXPECT_EQ(rate.proposed, "");
  // The four has fields follow the ordinary cash fields. has_gram is the amount divided by the
  // rate: 1250.5 / 500 = 2.501. Both affect flags are false in this record, while the plain save
  // above carries true for both.
  expect_record(has->get_data(), OrderedRow{{"date", "05.03.2025"},
                                            {"description", "kira"},
                                            {"mode", "CashOut"},
                                            {"action_type", "save_as_has"},
                                            {"debt_type", "CASH"},
                                            {"account_data", cash_pair},
                                            {"amount", 1250.5},
                                            {"currency", "TRY"},
                                            {"affect_real", false},
                                            {"affect_cash", false},
                                            {"apply_taxes", false},
                                            {"selected_taxes", QVariantList()},
                                            {"has_original_amount", 1250.5},
                                            {"has_original_currency", "TRY"},
                                            {"has_rate", 500.0},
                                            {"has_gram", 2.501}});
  EXPECT_EQ(has->has_gram, 1250.5 / 500) << "unrounded";

  auto paid = entry(QStringLiteral("CashPaidOut"));
  paid->amount_edit->setText(QStringLiteral("300"));
  paid->type_combo->setCurrentIndex(1);  // "CARD" of the built-in texts lists both kinds, cash first
  // The row must be added first: cellWidget(0, 0) is null in an empty table. The amount is a line
  // edit in column 0 and the type a combo box in column 1, so the values are set on those widgets
  // and not on table items.
  paid->_add_exchange_row();
  qobject_cast<QLineEdit*>(paid->exchange_table->cellWidget(0, 0))->setText(QStringLiteral("10"));
  qobject_cast<QComboBox*>(paid->exchange_table->cellWidget(0, 1))->setCurrentText(QStringLiteral("USD"));
  paid->accept_save();
  EXPECT_EQ(paid->result(), QDialog::Accepted);
  // The type combo gives debt_type and the account list gives account_data, so "CARD" can stand
  // next to the cash pair. The counter-value row comes back as a list holding one map with amount
  // and type, placed before the cash fields.
  expect_record(paid->get_data(),
                OrderedRow{{"date", "05.03.2025"},
                           {"description", "kira"},
                           {"mode", "CashPaidOut"},
                           {"action_type", "save"},
                           {"exchange_items", QVariantList{QVariantMap{{"amount", 10.0}, {"type", "USD"}}}},
                           {"debt_type", "CARD"},
                           {"account_data", cash_pair},
                           {"amount", 300.0},
                           {"currency", "TRY"},
                           {"affect_real", false},
                           {"affect_cash", false},
                           {"apply_taxes", false},
                           {"selected_taxes", QVariantList()}});
}

TEST_F(QuickDialogResult, ANoAccountPlaceholderGivesNoPair) {
  auto d = entry(QStringLiteral("CashIn"));
  // With both flags false neither kind of account is listed, and the combo is left with the
  // placeholder text as its current entry. That text must not end up in the record as if it were
  // an account.
  d->_fill_accounts(d->source_combo, false, false);
  EXPECT_EQ(d->source_combo->currentText(), "Hesap bulunamadı");
  const auto data = d->get_data();
  ASSERT_TRUE(data);
  // The field stays in the record with an invalid value. Key and value are checked separately
  // because a reader that relies on the field order needs the key even when there is no account.
  EXPECT_TRUE(data->contains("account_data"));
  EXPECT_FALSE(data->value("account_data").isValid());
}

// Covers a paid coin entry, whose record has exchange_items, and a plain one closed as a payment,
// whose record has none. Price and live rate are left blank in the first and come back as 0.0.
TEST_F(QuickDialogResult, StockEntries) {
  auto paid = entry(QStringLiteral("ZiynetPaidIn"));
  fill_line(*paid, QStringLiteral("Çeyrek"), QStringLiteral("4"));
  // fill_line() has already made the window propose row 0 with the product and its quantity. The
  // test overwrites that row, so the record must hold 16000 TRY and no trace of the proposal.
  qobject_cast<QComboBox*>(paid->exchange_table->cellWidget(0, 1))->setCurrentText(QStringLiteral("TRY"));
  qobject_cast<QLineEdit*>(paid->exchange_table->cellWidget(0, 0))->setText(QStringLiteral("16000"));
  paid->accept_save();
  EXPECT_EQ(paid->result(), QDialog::Accepted);
  EXPECT_FALSE(paid->gold_details) << "coins open no piece dialog";
  expect_record(paid->get_data(),
                OrderedRow{{"date", "05.03.2025"},
                           {"description", "kira"},
                           {"mode", "ZiynetPaidIn"},
                           {"action_type", "save"},
                           {"exchange_items", QVariantList{QVariantMap{{"amount", 16000.0}, {"type", "TRY"}}}},
                           {"product", "Çeyrek"},
                           {"depot", "Vitrin"},
                           {"quantity", 4.0},
                           {"affect_real", true},
                           {"affect_cash", false},
                           {"price", 0.0},
                           {"currency", "TRY"},
                           {"live_rate", 0.0},
                           {"apply_taxes", false},
                           {"selected_taxes", QVariantList()}});

  // This box belongs to the customer screen, not to the entry; the entry finds it through
  // CustomersWidgets. The main window is its parent and deletes it. A new check box is unchecked,
  // hence affect_cash is false in the record that follows.
  auto* affect = new QCheckBox(&testsupport::part<QMainWindow>(*win));
  testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox = affect;
  auto plain = entry(QStringLiteral("ZiynetOut"));
  fill_line(*plain, QStringLiteral("Çeyrek"), QStringLiteral("2"));
  plain->price_edit->setText(QStringLiteral("4.027,64"));  // Turkish grouping reads as one figure
  plain->live_rate_edit->setText(QStringLiteral("2500,5"));
  plain->affect_real_checkbox->setChecked(false);
  plain->apply_taxes_checkbox->setChecked(true);
  // The tax list is put straight into selected_taxes, past any tax picker. The record must return
  // it unchanged, next to apply_taxes, which comes from the check box.
  const QVariantList taxes{QVariantMap{{"id", "t1"}, {"name", "KDV"}, {"rate", 20.0}, {"type", "percent"}}};
  plain->selected_taxes = taxes;
  // The accept action decides action_type: accept_payment() leaves "payment" in the record where
  // accept_save() leaves "save".
  plain->accept_payment();
  EXPECT_EQ(plain->result(), QDialog::Accepted);
  expect_record(plain->get_data(), OrderedRow{{"date", "05.03.2025"},
                                              {"description", "kira"},
                                              {"mode", "ZiynetOut"},
                                              {"action_type", "payment"},
                                              {"product", "Çeyrek"},
                                              {"depot", "Vitrin"},
                                              {"quantity", 2.0},
                                              {"affect_real", false},
                                              {"affect_cash", false},
                                              {"price", 4027.64},
                                              {"currency", "TRY"},
                                              {"live_rate", 2500.5},
                                              {"apply_taxes", true},
                                              {"selected_taxes", taxes}});
  // The entry is already closed here. get_data() reads the switch at the moment it is called, so
  // the same entry gives a different affect_cash after the box changes; the value is not frozen on
  // accepting.
  affect->setChecked(true);
  EXPECT_EQ(plain->get_data()->value("affect_cash"), QVariant(true)) << "the customer screen's switch";
}

TEST_F(QuickDialogResult, ScrapEntriesCarryTheirFineGrams) {
  // The product is defined before the entry is made, because the fine weight is worked out from
  // the purity found under the product's name. The purity is given here as a fraction of one.
  testsupport::part<AppServices>(*win).scrap_manager->add_item(
      core::db::ProductDefinition{.product_name = QStringLiteral("14 Ayar Hurda"),
                                  .purchase_milyem = 0.585,
                                  .sale_milyem = 0.585,
                                  .stock_type = QStringLiteral("Scrap")});
  auto d = entry(QStringLiteral("ScrapIn"));
  fill_line(*d, QStringLiteral("14 Ayar Hurda"), QStringLiteral("10"));
  d->price_edit->setText(QStringLiteral("1.234,5"));
  d->accept_payment();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // scrap_has_gram sits between action_type and the product fields. It is the weight times the
  // purity over 0.995: 10 * 0.585 / 0.995, or about 5.8794 grams. affect_cash is true although
  // this test puts no check box on the customer screen.
  expect_record(d->get_data(), OrderedRow{{"date", "05.03.2025"},
                                          {"description", "kira"},
                                          {"mode", "ScrapIn"},
                                          {"action_type", "payment"},
                                          {"scrap_has_gram", 10 * (0.585 / 0.995)},
                                          {"product", "14 Ayar Hurda"},
                                          {"depot", "Vitrin"},
                                          {"quantity", 10.0},
                                          {"affect_real", true},
                                          {"affect_cash", true},
                                          {"price", 1234.5},
                                          {"currency", "TRY"},
                                          {"live_rate", 0.0},
                                          {"apply_taxes", false},
                                          {"selected_taxes", QVariantList()}});
  // Repeats the check with a written-out number. The expected record above uses the formula
  // itself, so this line is what ties the result to a concrete weight.
  EXPECT_NEAR(d->get_data()->value("scrap_has_gram").toDouble(), 5.8794, 1e-4);

  // The product box takes any text. A name without a definition does not make get_data() refuse
  // the record; the fine weight simply comes back as 0.0.
  auto unknown = entry(QStringLiteral("ScrapOut"));
  fill_line(*unknown, QStringLiteral("Tanımsız"), QStringLiteral("10"));
  EXPECT_EQ(unknown->get_data()->value("scrap_has_gram"), QVariant(0.0)) << "no purity chosen";
}

TEST_F(QuickDialogResult, TransferEntries) {
  auto d = entry(QStringLiteral("VirmanPayable"));
  // Typed in lower case with extra blanks. Accepting trims the name, squeezes the blanks,
  // capitalises the words and writes the result back into the box, so screen and record show the
  // same person.
  d->target_person_combo->setCurrentText(QStringLiteral("  zeynep   kaya "));
  d->amount_edit->setText(QStringLiteral("2,5"));
  d->source_asset_combo->setCurrentText(QStringLiteral("USD"));
  d->accept_save();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->target_person_combo->currentText(), "Zeynep Kaya") << "the stored form";
  // A transfer record is short: no account, depot, affect or tax fields. For money the gold
  // details are still present, as 0.0 and an empty text, so the set of keys does not depend on the
  // type chosen.
  expect_record(d->get_data(), OrderedRow{{"date", "05.03.2025"},
                                          {"description", "kira"},
                                          {"mode", "VirmanPayable"},
                                          {"action_type", "save"},
                                          {"target_person", "Zeynep Kaya"},
                                          {"source_asset", "USD"},
                                          {"amount", 2.5},
                                          {"source_gram", 0.0},
                                          {"source_karat", ""}});

  auto gold = entry(QStringLiteral("VirmanReceivable"));
  gold->target_person_combo->setCurrentText(QStringLiteral("Zeynep Kaya"));
  gold->amount_edit->setText(QStringLiteral("1"));
  // Both answers are queued before the type is set, because choosing a gold product opens the two
  // questions at once. The order is gram, then karat; "12,5" is stored as the number 12.5 while
  // the karat stays text.
  prompts().answer(QStringLiteral("12,5"));
  prompts().answer(QStringLiteral("22"));
  gold->source_asset_combo->setCurrentText(QStringLiteral("Bilezik"));
  gold->accept_save();
  const auto data = gold->get_data();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->value("source_gram"), QVariant(12.5));
  EXPECT_EQ(data->value("source_karat"), QVariant(QStringLiteral("22")));
}

// Only the incoming side is a gold product, so only that side asks for details. The outgoing side
// keeps 0.0 and an empty karat, which shows that the details of the two sides are held apart.
TEST_F(QuickDialogResult, ExchangeEntries) {
  auto d = entry(QStringLiteral("ExchangePayable"));
  d->ex_out_amount->setText(QStringLiteral("100"));
  d->ex_out_type->setCurrentText(QStringLiteral("USD"));
  d->ex_in_amount->setText(QStringLiteral("1"));
  prompts().answer(QStringLiteral("10"));
  prompts().answer(QStringLiteral("22"));
  d->ex_in_type->setCurrentText(QStringLiteral("Bilezik"));
  d->accept_save();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  expect_record(d->get_data(), OrderedRow{{"date", "05.03.2025"},
                                          {"description", "kira"},
                                          {"mode", "ExchangePayable"},
                                          {"action_type", "save"},
                                          {"out_type", "USD"},
                                          {"out_amount", 100.0},
                                          {"out_gram", 0.0},
                                          {"out_karat", ""},
                                          {"in_type", "Bilezik"},
                                          {"in_amount", 1.0},
                                          {"in_gram", 10.0},
                                          {"in_karat", "22"},
                                          {"affect_real", false}});

  // An untouched exchange still gives a record, with the list heading as both types. Refusing a
  // heading is the job of accept_save(), so code that calls get_data() directly must not take a
  // returned record as proof of a complete entry.
  auto fresh = entry(QStringLiteral("ExchangeReceivable"));
  const auto untouched = fresh->get_data();
  ASSERT_TRUE(untouched);
  EXPECT_EQ(untouched->value("out_type"), QVariant(HEADING));
  EXPECT_EQ(untouched->value("in_type"), QVariant(HEADING));
  // A lone comma holds no digits and is read as 0.0, without a message and without losing the
  // record.
  fresh->ex_out_amount->setText(QStringLiteral(","));
  EXPECT_EQ(fresh->get_data()->value("out_amount"), QVariant(0.0));
}

// Each case has one gold product whose gram and karat are absent and expects the message that
// names that side. Both get_data() and accept_save() must refuse it.
TEST_F(QuickDialogResult, MissingGoldDetailsRefuseTheRecord) {
  struct Case {
    const char* mode;
    const char* text;
  };
  for (const Case c : {Case{"ExchangePayable", "Kaynak türü için gram ve ayar bilgisi zorunludur."},
                       Case{"ExchangeReceivable", "Hedef türü için gram ve ayar bilgisi zorunludur."},
                       Case{"VirmanPayable", "Virman türü için gram ve ayar bilgisi zorunludur."}}) {
    SCOPED_TRACE(c.mode);
    // A script of its own for each case, so calls() starts empty and last() cannot pick up a
    // message from the case before.
    testsupport::ScriptedPrompts script;
    auto d = entry(QString::fromLatin1(c.mode));
    QComboBox* combo = d->source_asset_combo;
    if (d->ex_out_type) {
      // Both sides are first made complete with an amount and a currency. The missing gold details
      // are then the one thing left to refuse, and the message cannot come from the check for
      // amount and type.
      d->ex_out_amount->setText(QStringLiteral("1"));
      d->ex_in_amount->setText(QStringLiteral("1"));
      d->ex_out_type->setCurrentText(QStringLiteral("USD"));
      d->ex_in_type->setCurrentText(QStringLiteral("USD"));
      // The payable case spoils the source side and the receivable case the target side, so each
      // of the two exchange messages is reached once.
      combo = QString::fromLatin1(c.mode) == QLatin1String("ExchangePayable") ? d->ex_out_type : d->ex_in_type;
    } else {
      d->amount_edit->setText(QStringLiteral("1"));
    }
    // Set with the handler quiet, as a record whose details were lost.
    combo->blockSignals(true);
    // With signals blocked the window neither asks for the details nor puts the earlier text back.
    // An ordinary change would do one or the other, and this state could not be reached.
    combo->setCurrentText(QStringLiteral("Bilezik"));
    combo->blockSignals(false);
    // get_data() does more than return nothing: it also shows the message. Calling it again on the
    // same entry therefore shows the message again.
    EXPECT_FALSE(d->get_data());
    ASSERT_FALSE(script.calls().isEmpty());
    EXPECT_EQ(script.calls().last().title, "Eksik Detay");
    EXPECT_EQ(script.calls().last().text, QString::fromUtf8(c.text));
    d->accept_save();
    EXPECT_NE(d->result(), QDialog::Accepted) << "the save refuses it while the entry can be corrected";
    EXPECT_EQ(script.calls().last().text, QString::fromUtf8(c.text));
  }
}

TEST_F(QuickDialogResult, TransferAndExchangeNeedAnAmountAndAType) {
  struct Case {
    const char* name;
    const char* mode;
    const char* amount;
    const char* type;
  };
  // The section headings are ordinary entries of the type list and can be chosen like any other
  // text, so they have to be refused by name. An empty type, a zero amount and an empty amount end
  // in the same warning.
  const Case cases[] = {{"heading", "VirmanPayable", "5", "--- PARA BİRİMLERİ ---"},
                        {"other heading", "VirmanPayable", "5", "--- HURDALAR ---"},
                        {"empty type", "VirmanReceivable", "5", ""},
                        {"zero", "VirmanPayable", "0", "USD"},
                        {"no amount", "ExchangePayable", "", "USD"},
                        {"exchange heading", "ExchangeReceivable", "5", "--- ZİYNETLER ---"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScriptedPrompts script;
    auto d = entry(QString::fromLatin1(c.mode));
    // In an exchange the outgoing side is always complete and the faulty value goes to the
    // incoming side. One incomplete side must be enough to refuse the whole entry.
    if (d->ex_out_type) {
      d->ex_out_amount->setText(QStringLiteral("100"));
      d->ex_out_type->setCurrentText(QStringLiteral("USD"));
      d->ex_in_amount->setText(QString::fromLatin1(c.amount));
      d->ex_in_type->setCurrentText(QString::fromUtf8(c.type));
    } else {
      d->amount_edit->setText(QString::fromLatin1(c.amount));
      d->source_asset_combo->setCurrentText(QString::fromUtf8(c.type));
    }
    d->accept_save();
    EXPECT_NE(d->result(), QDialog::Accepted);
    // Exactly one call means a single warning and no other question: a heading or an empty type
    // must not start the gram and karat prompts.
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].title, "Uyarı");
    EXPECT_EQ(script.calls()[0].text, "Eksik veri: Miktar veya tür girilmedi.");
  }
}

TEST_F(QuickDialogResult, ACounterValueRowWithoutDetailsKeepsTheEntryOpen) {
  auto d = entry(QStringLiteral("ProductPaidIn"));
  prompts().answer(QVariant());  // the proposed row's details are not given
  fill_line(*d, QStringLiteral("Bilezik"), QStringLiteral("1"));
  // The proposed row stays in the table although its details were not given. It keeps the product
  // without gram and karat, and the save then has to catch it.
  ASSERT_EQ(d->exchange_table->rowCount(), 1);
  // The watch is set before the save, because a modal dialog would hold accept_save() until it is
  // closed. Should one open, it is rejected, so the test fails on the checks below and does not
  // hang.
  auto seen = testsupport::on_next_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }, 300);
  d->accept_save();
  EXPECT_NE(d->result(), QDialog::Accepted);
  EXPECT_EQ(messages(), (QStringList{"Eksik Bedel Detayı / 1. satırdaki altın bedeli için gram ve ayar bilgisi zorunludur."}));
  // Past the watch for a modal, which gives up after 300 ms.
  ASSERT_TRUE(testsupport::wait_past_timers(350));
  EXPECT_TRUE(seen->isEmpty()) << "refused before the piece dialog opens";
}

TEST_F(QuickDialogResult, ProductEntriesGoThroughTheGoldPieceDialog) {
  // Holds what the piece dialog was given, copied while it is open. The defaults of -1 cannot be
  // mistaken for real values, so the checks also fail when the dialog did not open at all.
  struct Seen {
    QString mode, product;
    int quantity = -1, rows = -1;
    double rate = -1;
  };
  // Sets a watch for the next modal dialog, so it must be called before the accept action that
  // opens it. `seen` is captured by reference and has to outlive that action; `fill` is captured
  // by value.
  const auto watch = [](Seen& seen, bool fill) {
    return testsupport::on_next_modal([&seen, fill](QWidget* w) {
      // Any other modal dialog is rejected at once. `seen` then keeps its defaults, and the test
      // reports a failure where it would otherwise wait in the dialog's event loop.
      auto* pieces = dynamic_cast<stock::AdvancedGoldEntryDialog*>(w);
      if (!pieces) {
        qobject_cast<QDialog*>(w)->reject();
        return;
      }
      seen = {pieces->mode, pieces->product_name, pieces->quantity, pieces->table->rowCount(), pieces->passed_live_rate};
      if (!fill) {
        pieces->reject();
        return;
      }
      // The table has one row per piece. The barcodes are numbered QB0, QB1 and so on to keep them
      // distinct, and the gross weight of 5.5 is what the record must later give as the piece's
      // gram.
      for (int row = 0; row < pieces->table->rowCount(); ++row) {
        pieces->table->item(row, stock::AdvancedGoldEntryDialog::BARCODE)->setText(QStringLiteral("QB%1").arg(row));
        pieces->table->item(row, stock::AdvancedGoldEntryDialog::GROSS)->setText(QStringLiteral("5.5"));
      }
      // verify() accepts the dialog when the rows are in order. If it does not, the dialog has to
      // be closed here, because accept_save() is still waiting for it.
      pieces->verify();
      if (pieces->result() != QDialog::Accepted) pieces->reject();
    });
  };

  auto out = entry(QStringLiteral("ProductOut"));
  fill_line(*out, QStringLiteral("Bilezik"), QStringLiteral("2"));
  out->live_rate_edit->setText(QStringLiteral("2500,5"));
  Seen cancelled;
  watch(cancelled, false);
  // The cancelled payment must leave nothing behind: no gold_details, and action_type reads "save"
  // and not "payment". A later save would otherwise carry the wrong action into its record.
  out->accept_payment();
  EXPECT_EQ(cancelled.mode, "Out");
  EXPECT_EQ(cancelled.product, "Bilezik");
  EXPECT_EQ(cancelled.quantity, 2);
  EXPECT_EQ(cancelled.rows, 2);
  EXPECT_EQ(cancelled.rate, 2500.5);
  EXPECT_NE(out->result(), QDialog::Accepted) << "a cancelled piece dialog keeps the entry open";
  EXPECT_FALSE(out->gold_details);
  EXPECT_EQ(out->action_type, "save");
  EXPECT_FALSE(out->get_data()->contains("gold_details"));

  auto in = entry(QStringLiteral("ProductPaidIn"));
  fill_line(*in, QStringLiteral("Bilezik"), QStringLiteral("2"));
  // Removes the counter-value row that fill_line() made the window propose. It is a gold row
  // without details, and the save would be refused for it before the piece dialog opens.
  in->exchange_table->setRowCount(0);
  in->live_rate_edit->setText(QStringLiteral("abc"));
  Seen accepted;
  watch(accepted, true);
  in->accept_save();
  EXPECT_EQ(accepted.mode, "In");
  EXPECT_EQ(accepted.rate, 0.0) << "an unreadable rate passes 0";
  ASSERT_EQ(in->result(), QDialog::Accepted);
  EXPECT_EQ(in->action_type, "save");
  const auto data = in->get_data();
  ASSERT_TRUE(data);
  // gold_details comes right after action_type and before exchange_items. exchange_items is
  // present even though the table is empty, so its presence depends on the mode and not on the
  // number of rows.
  EXPECT_EQ(data->keys().mid(0, 6),
            (QStringList{"date", "description", "mode", "action_type", "gold_details", "exchange_items"}));
  const QVariantList pieces = data->value("gold_details").toList();
  ASSERT_EQ(pieces.size(), 2);
  const QVariantMap piece = pieces[0].toMap();
  EXPECT_EQ(piece.value("gram"), QVariant(5.5));
  EXPECT_EQ(piece.value("barcode"), "QB0");
  // A QVariantMap keeps its keys sorted, so this list is alphabetical whatever order the dialog
  // fills them in. A new field of a piece has to be inserted at its sorted place here.
  EXPECT_EQ(QStringList(piece.keys()),
            (QStringList{"barcode", "gram", "has_gram", "karat", "line_currency", "line_price", "milyem"}));
}

TEST_F(QuickDialogResult, SaveAsHasRefusals) {
  struct Case {
    const char* name;
    const char* amount;
    // An invalid variant stands for a prompt that was cancelled. In the first case it also proves
    // the order of the checks: if the rate were asked before the amount was judged, the cancelled
    // prompt would end the action silently and the expected message would be missing.
    QVariant answer;
    const char* message;
  };
  const Case cases[] = {
      {"no amount", "0", QVariant(), "Hata / Lutfen 0'dan buyuk gecerli bir miktar giriniz."},
      {"unreadable rate", "100", QStringLiteral("abc"), "Hata / Lutfen 0'dan buyuk gecerli bir Has kuru giriniz."},
      {"zero rate", "100", QStringLiteral("0"), "Hata / Lutfen 0'dan buyuk gecerli bir Has kuru giriniz."},
      {"cancelled", "100", QVariant(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScriptedPrompts script;
    script.answer(c.answer);
    auto d = entry(QStringLiteral("CashIn"));
    d->amount_edit->setText(QString::fromLatin1(c.amount));
    d->accept_save_as_has();
    EXPECT_NE(d->result(), QDialog::Accepted);
    // A refused or cancelled conversion must not leave its own action behind, or the next ordinary
    // save would be recorded as "save_as_has".
    EXPECT_EQ(d->action_type, "save");
    // Stays empty when the last call is the rate question itself. That is what the cancelled case
    // expects: giving up on the rate is no error and shows no message.
    QString last;
    if (!script.calls().isEmpty() && script.calls().last().kind == PromptCall::Kind::Message)
      last = script.calls().last().title + " / " + script.calls().last().text;
    EXPECT_EQ(last, QString::fromUtf8(c.message));
  }
  // In a paid cash entry the action does nothing even with a valid amount: the entry stays open
  // and no message appears.
  auto paid = entry(QStringLiteral("CashPaidIn"));
  paid->amount_edit->setText(QStringLiteral("100"));
  paid->accept_save_as_has();
  EXPECT_NE(paid->result(), QDialog::Accepted);
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(QuickDialogResult, TheKeysOfTheButtonRow) {
  enum Key { EnterInDescription, CtrlReturn, KeypadCtrlEnter, CtrlP };
  struct Case {
    const char* mode;
    Key key;
    const char* runs;  // "save", "payment", "print" or "" for nothing
  };
  // The same key runs the main action of the mode: save for cash and transfers, payment for stock.
  // Ctrl+P prints where the mode offers it; a transfer does not, so the key must have no effect
  // there.
  const Case cases[] = {
      {"CashIn", EnterInDescription, "save"},  {"CashIn", CtrlReturn, "save"},
      {"CashIn", KeypadCtrlEnter, "save"},     {"CashIn", CtrlP, "print"},
      // No shortcut here: the line edit takes Ctrl+Enter as its own Enter.
      {"ZiynetIn", EnterInDescription, "payment"}, {"ZiynetIn", CtrlReturn, "payment"},
      {"ZiynetIn", KeypadCtrlEnter, "payment"},    {"ZiynetIn", CtrlP, "print"},
      {"VirmanPayable", EnterInDescription, "save"}, {"VirmanPayable", CtrlReturn, "save"},
      {"VirmanPayable", KeypadCtrlEnter, "save"}, {"VirmanPayable", CtrlP, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " key " << c.key);
    testsupport::ScriptedPrompts script;
    auto d = entry(QString::fromLatin1(c.mode));
    // A mode creates only the fields of its own body and leaves the pointers to the others null,
    // hence the checks. What is filled in is the least that lets the main action accept the entry.
    if (d->amount_edit) d->amount_edit->setText(QStringLiteral("5"));
    if (d->source_asset_combo) d->source_asset_combo->setCurrentText(QStringLiteral("USD"));
    if (d->product_combo) fill_line(*d, QStringLiteral("Çeyrek"), QStringLiteral("1"));
    d->show();
    // Qt delivers shortcuts only to the active window, so the test waits for activation before it
    // sends a key. Without that the shortcut cases could fail for reasons that have nothing to do
    // with the window.
    QApplication::setActiveWindow(d.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->desc_edit->setFocus();
    switch (c.key) {
      case EnterInDescription:
        QTest::keyClick(d->desc_edit, Qt::Key_Return);
        break;
      case CtrlReturn:
        QTest::keyClick(d->desc_edit, Qt::Key_Return, Qt::ControlModifier);
        break;
      case KeypadCtrlEnter:
        // The keypad's Enter is Qt::Key_Enter, a different key code from the Qt::Key_Return of the
        // main block. A binding for one does not cover the other.
        QTest::keyClick(d->desc_edit, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        break;
      case CtrlP:
        QTest::keyClick(d->desc_edit, Qt::Key_P, Qt::ControlModifier);
        break;
    }
    const QString runs = QString::fromLatin1(c.runs);
    // Printing is recognised by its question for the document type. The call must be the last one,
    // and the entry stays open after it.
    const bool printed = !script.calls().isEmpty() && script.calls().last().title == QStringLiteral("Belge Türü");
    EXPECT_EQ(printed, runs == QLatin1String("print"));
    const bool closed = d->result() == QDialog::Accepted;
    EXPECT_EQ(closed, runs == QLatin1String("save") || runs == QLatin1String("payment"));
    // action_type is compared only for a closed entry. It reads "save" from the start, so on an
    // open entry the comparison could succeed without any action having run.
    if (closed) {
      EXPECT_EQ(d->action_type, runs);
    }
    // Hidden before the next case shows its own window and waits for that one to become active.
    d->hide();
  }
}

TEST_F(QuickDialogResult, TabInTheLastTypeCellOfThreeRowsGoesToTheAddButton) {
  auto d = entry(QStringLiteral("CashPaidIn"));
  for (int i = 0; i < 3; ++i) d->_add_exchange_row();
  d->show();
  QApplication::setActiveWindow(d.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
  d->exchange_table->setFocus();
  // Row 2 and column 1 is the type cell of the last row, the one place where Tab leaves the table
  // for the add button.
  d->exchange_table->setCurrentCell(2, 1);
  QTest::keyClick(d->exchange_table, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), d->btn_add_bedel);
  // The first Tab moved the focus to the button, so the table needs it back before the second try.
  // From the middle row, Tab must not jump to the button.
  d->exchange_table->setFocus();
  d->exchange_table->setCurrentCell(1, 1);
  QTest::keyClick(d->exchange_table, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), d->btn_add_bedel);
}

TEST_F(QuickDialogResult, TheTwoNumberReaders) {
  // A case gives one text and what the two readers make of it; 0.0 stands for zero as well as for
  // text that is refused. The readers differ in two rows: "1 000,5", where only the first drops
  // the inner blank, and "1.234", which only the second accepts.
  struct Case {
    QVariant text;
    double decimal_text;  // _parse_decimal_text
    double plain;         // the plain field reader
  };
  // Both read by the typed-number rule: the has rate for two decimals (blanks dropped), the plain
  // reader for three, so "1.234" is a gram but reads two ways as a rate.
  const Case cases[] = {
      {QVariant(), 0.0, 0.0},
      {QStringLiteral(""), 0.0, 0.0},
      {QStringLiteral("   "), 0.0, 0.0},
      {QStringLiteral("1.2.3"), 0.0, 0.0},
      {QStringLiteral("-5"), -5.0, -5.0},
      {QStringLiteral("12,5"), 12.5, 12.5},
      {QStringLiteral("1,234.56"), 1234.56, 1234.56},
      {QStringLiteral("1.234,56"), 1234.56, 1234.56},
      {QStringLiteral("1.234,5"), 1234.5, 1234.5},
      {QStringLiteral("1 000,5"), 1000.5, 0.0},
      {QStringLiteral("1.234"), 0.0, 1.234},
      {QStringLiteral("2,500"), 0.0, 0.0},
      {QStringLiteral("1,2345"), 0.0, 0.0},
      {QStringLiteral(" 7 "), 7.0, 7.0},
      {QStringLiteral(","), 0.0, 0.0},
      {QStringLiteral("1e3"), 0.0, 0.0},
      {QStringLiteral("abc"), 0.0, 0.0},
      {QStringLiteral("inf"), 0.0, 0.0},
      {QVariant(2.5), 2.5, 2.5},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toString().toStdString());
    EXPECT_EQ(ExcelStyleTransactionDialog::_parse_decimal_text(c.text), c.decimal_text);
    // _plain_number() reports unreadable text as an empty optional, while _parse_decimal_text()
    // returns 0.0 by itself. value_or(0.0) brings the two to one form for the table.
    EXPECT_EQ(ExcelStyleTransactionDialog::_plain_number(c.text.toString()).value_or(0.0), c.plain);
  }
  auto d = entry(QStringLiteral("CashIn"));
  // The reader behind the cash amount takes the field's text directly: the dot is grouping and the
  // comma the decimal sign, so "1.250,50" gives 1250.5.
  d->amount_edit->setText(QStringLiteral("1.250,50"));
  EXPECT_EQ(d->_cash_amount_value(), 1250.5);
}

}  // namespace
