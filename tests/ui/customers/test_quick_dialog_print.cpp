// Printing the entry on screen: the record handed to the document service for a cash and a stock
// entry, the refusals, the tax engine's part, and the A4 document written, read back and opened.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/records/settings_manager.h"
#include "support/recording_opener.h"
#include "support/report_files.h"
#include "support/window_parts.h"
#include "tests/ui/customers/quick_dialog_fixture.h"
#include "ui/context/app_services.h"

namespace {

using quicktest::ExcelStyleTransactionDialog;
using testsupport::PromptCall;

// Adds to the dialog fixture what the print tests share: entries with a fixed date, access to the
// first document line, the last message shown, the company settings and the count of document
// numbers used.
class QuickDialogPrint : public quicktest::QuickDialogTest {
 protected:
  // The fixed date makes the notes predictable: they must contain 05.03.2025 whatever day the test
  // runs.
  std::unique_ptr<ExcelStyleTransactionDialog> entry(const QString& mode, const QString& description = QString()) {
    auto d = dialog(mode);
    d->date_edit->setDate(QDate(2025, 3, 5));
    d->desc_edit->setText(description);
    return d;
  }
  // QVariantMap and QVariantList return empty values for missing keys and positions, so a payload
  // without lines gives an empty map here instead of a crash.
  static QVariantMap first_line(const QVariantMap& payload) {
    return payload.value("tax_snapshot").toMap().value("lines").toList().value(0).toMap();
  }
  QString last_message() {
    // Goes backwards and skips other kinds of prompt, since the choice of document and the file
    // dialog are recorded in the same list. Without a message the result is empty.
    for (qsizetype i = prompts().calls().size() - 1; i >= 0; --i)
      if (prompts().calls()[i].kind == PromptCall::Kind::Message)
        return prompts().calls()[i].title + " / " + prompts().calls()[i].text;
    return QString();
  }
  void set_company() {
    // Both tests that call _print_document write these settings first.
    testsupport::part<AppServices>(*win).settings_manager->set_setting("company_name",
                                                                      QStringLiteral("Altın Saray Kuyumculuk"));
    testsupport::part<AppServices>(*win).settings_manager->set_setting("tax_office", QStringLiteral("Beyazıt"));
    testsupport::part<AppServices>(*win).settings_manager->set_setting("tax_number", QStringLiteral("1234567890"));
  }
  qint64 documents_numbered() {
    // Adds up the last number of all counters. SUM over an empty table is NULL, which COALESCE
    // turns into 0; the cast makes the decimal sum an integer. A result of -1 means the query gave
    // no row.
    const auto row =
        db().fetch_one(QStringLiteral("SELECT CAST(COALESCE(SUM(last_no), 0) AS SIGNED) AS n FROM document_counters"));
    return row ? row->value(QStringLiteral("n")).toLongLong() : -1;
  }
};

TEST_F(QuickDialogPrint, TheRecordOfACashEntry) {
  auto d = entry(QStringLiteral("CashIn"));
  d->amount_edit->setText(QStringLiteral("1500,50"));
  d->currency_combo->setCurrentText(QStringLiteral("USD"));
  // Answers are queued before the call, because the request asks for the document kind while it
  // runs.
  prompts().answer(QStringLiteral("Fatura (A4)"));
  const auto request = d->_document_request();
  ASSERT_TRUE(request);
  const PromptCall& choice = prompts().calls()[0];
  EXPECT_EQ(choice.kind, PromptCall::Kind::ItemChoice);
  EXPECT_EQ(choice.title, "Belge Türü");
  EXPECT_EQ(choice.text, "Yazdırılacak belge türünü seçin:");
  EXPECT_EQ(choice.options, (QStringList{"Fatura (A4)", "Perakende Fişi (A4)"}));
  EXPECT_EQ(request->second, "invoice");
  const QVariantMap& payload = request->first;
  EXPECT_EQ(payload.value("source"), "cari");
  // The whole map is compared: the customer part holds the name and nothing else.
  EXPECT_EQ(payload.value("customer"), QVariant(QVariantMap{{"name", "Ayşe Yılmaz"}}));
  EXPECT_EQ(payload.value("currency"), "USD");
  EXPECT_EQ(payload.value("payment_method"), "CASH");
  EXPECT_EQ(payload.value("note"), "Nakit Giriş (Tahsilat) | 05.03.2025");
  // A cash entry becomes one line named after the transaction, with quantity 1 and the amount as
  // unit price, so "1500,50" is 1 x 1500.5.
  const QVariantMap line = first_line(payload);
  EXPECT_EQ(line.value("name"), "Nakit Giriş (Tahsilat)");
  EXPECT_EQ(line.value("qty").toDouble(), 1.0);
  EXPECT_EQ(line.value("unit_price").toDouble(), 1500.5);
  const QVariantMap snapshot = payload.value("tax_snapshot").toMap();
  // Version 2 comes from the tax engine. The record built without it carries version 1, so the
  // number shows which way was taken.
  EXPECT_EQ(snapshot.value("version").toInt(), 2) << "the engine's snapshot";
  EXPECT_EQ(snapshot.value("apply_taxes"), false);
  EXPECT_EQ(snapshot.value("customer_name"), "Ayşe Yılmaz");

  // With a description the note has three parts: the transaction, the date and the text without
  // its outer blanks.
  auto with_text = entry(QStringLiteral("CashPaidOut"), QStringLiteral("  kira "));
  with_text->amount_edit->setText(QStringLiteral("10"));
  prompts().answer(QStringLiteral("Perakende Fişi (A4)"));
  const auto receipt = with_text->_document_request();
  ASSERT_TRUE(receipt);
  EXPECT_EQ(receipt->second, "receipt");
  EXPECT_EQ(receipt->first.value("note"), "Bedelli Nakit Çıkış | 05.03.2025 | kira");
}

TEST_F(QuickDialogPrint, TheRecordOfAStockEntry) {
  auto d = entry(QStringLiteral("ProductOut"));
  d->product_combo->setCurrentText(QStringLiteral("  Bilezik "));
  d->depot_combo->setCurrentText(QStringLiteral("Vitrin"));
  d->quantity_edit->setText(QStringLiteral("2"));
  // An empty price does not stop a stock entry from being printed; the line goes out with a unit
  // price of 0. A cash amount of 0 is refused.
  d->price_edit->clear();
  prompts().answer(QStringLiteral("Fatura (A4)"));
  const auto request = d->_document_request();
  ASSERT_TRUE(request);
  const QVariantMap& payload = request->first;
  EXPECT_EQ(payload.value("currency"), "TRY");
  EXPECT_EQ(payload.value("payment_method"), "");
  // For stock the note starts with the window title, customer name included, followed by the depot
  // and the date.
  EXPECT_EQ(payload.value("note"), "Ayşe Yılmaz - ALTIN ÇIKIŞI (BORÇ) | Depo: Vitrin | 05.03.2025");
  const QVariantMap line = first_line(payload);
  EXPECT_EQ(line.value("name"), "Bilezik");
  EXPECT_EQ(line.value("qty").toDouble(), 2.0);
  EXPECT_EQ(line.value("unit_price").toDouble(), 0.0);

  d->depot_combo->clear();
  // The kind is asked on each request, so the second call needs an answer of its own.
  prompts().answer(QStringLiteral("Fatura (A4)"));
  EXPECT_EQ(d->_document_request()->first.value("note"), "Ayşe Yılmaz - ALTIN ÇIKIŞI (BORÇ) | 05.03.2025")
      << "no depot part without a depot";
}

TEST_F(QuickDialogPrint, Refusals) {
  struct Case {
    const char* name;
    const char* mode;
    const char* product;
    const char* amount;  // the cash amount or the quantity
    const char* message;
  };
  // "1.500" can be read as 1.5 or 1500 and is refused like zero. The third row has neither product
  // nor quantity and must report the product, which is checked first.
  const Case cases[] = {
      {"cash zero", "CashIn", "", "0,00", "Uyarı / Tutar 0'dan büyük olmalıdır."},
      {"cash of two readings", "CashOut", "", "1.500", "Uyarı / Tutar 0'dan büyük olmalıdır."},
      {"no product", "ScrapIn", "", "0", "Uyarı / Lütfen ürün seçin."},
      {"no quantity", "ScrapIn", "22 Ayar Hurda", "0", "Uyarı / Miktar 0'dan büyük olmalıdır."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A script per round starts with an empty call list, so the positions 0 and 1 below belong to
    // this case alone.
    testsupport::ScriptedPrompts script;
    script.answer(QStringLiteral("Fatura (A4)"));
    auto d = entry(QString::fromLatin1(c.mode));
    // Cash forms have no product list, so the same table column fills the quantity in one form and
    // the amount in the other.
    if (d->product_combo) {
      d->product_combo->setCurrentText(QString::fromUtf8(c.product));
      d->quantity_edit->setText(QString::fromLatin1(c.amount));
    } else {
      d->amount_edit->setText(QString::fromLatin1(c.amount));
    }
    EXPECT_FALSE(d->_document_request());
    // Two calls are expected, in this order: the choice of the kind, then the refusal. The entry's
    // values are checked only after a kind has been chosen.
    ASSERT_EQ(script.calls().size(), 2);
    EXPECT_EQ(script.calls()[1].title + " / " + script.calls()[1].text, QString::fromUtf8(c.message));
  }
  testsupport::ScriptedPrompts script;
  // The amount is valid, so the customer is the one reason left to refuse. That check comes before
  // the choice of the kind, which is why a single prompt is recorded.
  auto nobody = dialog(QStringLiteral("CashIn"), true, QStringLiteral("Kimse Yok"));
  nobody->amount_edit->setText(QStringLiteral("5"));
  EXPECT_FALSE(nobody->_document_request());
  ASSERT_EQ(script.calls().size(), 1) << "no kind is asked for an unknown customer";
  EXPECT_EQ(script.calls()[0].text, "Lütfen geçerli bir müşteri seçiniz.");
  auto cancelled = entry(QStringLiteral("CashIn"));
  cancelled->amount_edit->setText(QStringLiteral("5"));
  // A null answer stands for closing the choice without picking. The amount is valid again, so the
  // cancelled choice alone leads to no record.
  script.answer(QVariant());
  EXPECT_FALSE(cancelled->_document_request());
}

TEST_F(QuickDialogPrint, TaxesOfTheDocument) {
  auto d = entry(QStringLiteral("ProductOut"));
  d->product_combo->setCurrentText(QStringLiteral("Bilezik"));
  d->quantity_edit->setText(QStringLiteral("2"));
  d->price_edit->setText(QStringLiteral("1000"));
  d->apply_taxes_checkbox->setChecked(true);
  // A percentage and a fixed amount together: 2 x 1000 = 2000, plus 20 % (400), plus 15 once,
  // gives 2415.
  d->selected_taxes = {QVariantMap{{"id", "k"}, {"name", "KDV"}, {"rate", 20.0}, {"type", "percent"}},
                       QVariantMap{{"id", "f"}, {"name", "Damga"}, {"rate", 15.0}, {"type", "fixed"}}};
  prompts().answer(QStringLiteral("Fatura (A4)"));
  const QVariantMap taxed = d->_document_request()->first.value("tax_snapshot").toMap();
  EXPECT_EQ(taxed.value("apply_taxes"), true);
  EXPECT_EQ(taxed.value("subtotal").toDouble(), 2000.0);
  EXPECT_EQ(taxed.value("grand_total").toDouble(), 2415.0);
  EXPECT_EQ(taxed.value("applied_taxes_summary"), "KDV, Damga");

  d->apply_taxes_checkbox->setChecked(false);
  // A tax stays selected while the box is unticked. The box decides, so the total remains 2000.
  d->selected_taxes = {QVariantMap{{"id", "k"}, {"name", "KDV"}, {"rate", 20.0}, {"type", "percent"}}};
  prompts().answer(QStringLiteral("Fatura (A4)"));
  const QVariantMap untaxed = d->_document_request()->first.value("tax_snapshot").toMap();
  EXPECT_EQ(untaxed.value("apply_taxes"), false) << "an unticked box applies none";
  EXPECT_EQ(untaxed.value("grand_total").toDouble(), 2000.0);

  // Without the engine the document goes on untaxed, unrounded.
  tax::TaxEngine* engine = testsupport::part<AppServices>(*win).tax_engine;
  // The pointer is kept in `engine` and put back after the request, since the services object is
  // shared with the rest of the fixture.
  testsupport::part<AppServices>(*win).tax_engine = nullptr;
  d->price_edit->setText(QStringLiteral("0,12"));
  testsupport::LogLines log;
  prompts().answer(QStringLiteral("Fatura (A4)"));
  const auto fallback = d->_document_request();
  // Restored before ASSERT_TRUE, which leaves the test at once on failure and would skip the line
  // if it came later.
  testsupport::part<AppServices>(*win).tax_engine = engine;
  ASSERT_TRUE(fallback);
  const QVariantMap snapshot = fallback->first.value("tax_snapshot").toMap();
  EXPECT_EQ(snapshot.value("version").toInt(), 1);
  EXPECT_EQ(snapshot.value("apply_taxes"), false);
  EXPECT_EQ(snapshot.value("currency"), "TRY");
  // 2 x 0.12 = 0.24 with no tax added, so the subtotal, the line totals and the grand total all
  // agree.
  EXPECT_EQ(snapshot.value("subtotal").toDouble(), 0.24);
  EXPECT_EQ(snapshot.value("tax_total").toDouble(), 0.0);
  EXPECT_EQ(snapshot.value("grand_total").toDouble(), 0.24);
  EXPECT_EQ(snapshot.value("taxes"), QVariantList());
  const QVariantMap line = first_line(fallback->first);
  EXPECT_EQ(line.value("line_subtotal").toDouble(), 0.24);
  EXPECT_EQ(line.value("line_total").toDouble(), 0.24);
  EXPECT_EQ(line.value("tax_items"), QVariantList());
  // Going on without the engine is not silent: exactly one log line must report it.
  EXPECT_EQ(log.count_containing(QStringLiteral("[TAX] Belge yazdırma hatası: ")), 1);
}

TEST_F(QuickDialogPrint, AFailingTaxEngineWithTaxesChosenPrintsNothing) {
  set_company();
  testsupport::RecordingOpener opener;
  auto d = entry(QStringLiteral("ScrapOut"));
  d->product_combo->setCurrentText(QStringLiteral("22 Ayar Hurda"));
  d->quantity_edit->setText(QStringLiteral("3"));
  d->apply_taxes_checkbox->setChecked(true);
  // A plain string stands where the other tests put a map with rate and type, which makes the tax
  // calculation fail. As the box is ticked, the document must be refused and not fall back to an
  // untaxed one as in the test above.
  d->selected_taxes = {QStringLiteral("bozuk")};
  // Read before printing, so the comparison below shows whether the failed attempt used up a
  // number.
  const qint64 numbered = documents_numbered();
  prompts().answer(QStringLiteral("Fatura (A4)"));
  d->_print_document();
  EXPECT_TRUE(last_message().startsWith("Hata / Belge oluşturulamadı: ")) << last_message().toStdString();
  EXPECT_EQ(documents_numbered(), numbered) << "no number is taken";
  EXPECT_TRUE(opener.opened.isEmpty());
  // The failure must come before the file dialog, so the user is never asked where to save a
  // document that cannot be made.
  for (const PromptCall& call : prompts().calls()) EXPECT_NE(call.kind, PromptCall::Kind::SaveFile);
}

TEST_F(QuickDialogPrint, TheDocumentIsWrittenAndOpened) {
  set_company();
  testsupport::RecordingOpener opener;
  // The folder and the files written to it are deleted when this object goes out of scope at the
  // end of the test.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  auto d = entry(QStringLiteral("ZiynetIn"), QStringLiteral("emanet"));
  d->product_combo->setCurrentText(QStringLiteral("Çeyrek"));
  d->depot_combo->setCurrentText(QStringLiteral("Atölye"));
  d->quantity_edit->setText(QStringLiteral("2"));
  d->price_edit->setText(QStringLiteral("4000"));
  const QString first = folder.filePath(QStringLiteral("fatura1.pdf"));
  const QString second = folder.filePath(QStringLiteral("fatura2.pdf"));
  // Printing asks twice, and the answers are used in the order they were queued: first the
  // document kind, then the path of the file.
  prompts().answer(QStringLiteral("Fatura (A4)"));
  prompts().answer(first);
  d->_print_document();
  // The opener records the path instead of starting a viewer. ASSERT stops here if nothing was
  // written, because the file is read next.
  ASSERT_EQ(opener.opened, QStringList{first}) << last_message().toStdString();
  const QString text = testsupport::pdf_text(first);
  // The text is read back from the PDF: the customer, the note with depot and description, the
  // product, and the total 2 x 4000 with a decimal comma.
  for (const char* expected : {"Ayşe Yılmaz", "ZİYNET GİRİŞİ (ALACAK) | Depo: Atölye | ", "emanet", "Çeyrek", "8000,00"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  EXPECT_NE(d->result(), QDialog::Accepted) << "printing saves nothing";

  // The same dialog prints again, so the first document must leave the entry usable.
  prompts().answer(QStringLiteral("Fatura (A4)"));
  prompts().answer(second);
  d->_print_document();
  EXPECT_EQ(opener.opened, (QStringList{first, second}));
  // The sum over the counters is compared with 2 itself and not with an earlier reading, so the
  // test relies on counters that start at zero.
  EXPECT_EQ(documents_numbered(), 2) << "one number per document, nothing else stored";
}

}  // namespace
