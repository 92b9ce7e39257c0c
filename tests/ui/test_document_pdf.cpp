// The A4 invoice and receipt read back from the written file: the body rows, the 4 and 6 column
// tables, the cut product names, the tax rows with their order and the totals, and the fonts.

#include "support/report_files.h"
#include "tests/core/test_manager_helpers.h"
#include "tests/ui/test_document_fixture.h"

#include <gtest/gtest.h>

namespace {

using documenttest::DocumentTest;
using testsupport::pdf_word;

// The page text with the font's ligatures (fi, ffi...) spelt out.
QString pdf_text(const QString& path) {
  // DejaVu can join letters into one glyph, so "Office" may come back as O, U+FB03, c, e, and a
  // search for the plain word would miss it. Each ligature is a code point of its own, so the
  // order of replacement does not matter.
  QString text = testsupport::pdf_text(path);
  const std::pair<char16_t, const char*> ligatures[] = {{0xFB00, "ff"}, {0xFB01, "fi"}, {0xFB02, "fl"},
                                                        {0xFB03, "ffi"}, {0xFB04, "ffl"}};
  for (const auto& [ligature, letters] : ligatures) text.replace(QChar(ligature), QLatin1String(letters));
  return text;
}

class DocumentPdfTest : public DocumentTest {
 protected:
  // Calls the renderer directly, past the company check, the numbering and the save dialog. Number
  // and time are fixed, so the expected texts can be written out, and the path is returned so that
  // a call can be nested in pdf_text.
  QString render(const QString& name, const QString& doc_type, const QVariantMap& data, const QVariantMap& snap) {
    const QString file = path(name);
    service->_render_pdf(file, doc_type, QStringLiteral("DOC-2026-7"), QDateTime(QDate(2026, 1, 5), QTime(9, 3, 0)),
                         company(), data, snap);
    return file;
  }
  // Handed over as an argument, so nothing needs to be saved in the settings. The names hold
  // letters outside Latin-1, such as ı and ş, which the font test relies on to make a render fail.
  static core::db::ColumnMap company() {
    core::db::ColumnMap info;
    info.insert(QStringLiteral("company_name"), QStringLiteral("Altın Saray Kuyumculuk"));
    info.insert(QStringLiteral("company_address"), QStringLiteral("Kapalıçarşı Kalpakçılar Cad. No: 12 Fatih İstanbul"));
    info.insert(QStringLiteral("tax_office"), QStringLiteral("Beyazıt"));
    info.insert(QStringLiteral("tax_number"), QStringLiteral("1234567890"));
    info.insert(QStringLiteral("company_phone"), QStringLiteral("0212 555 00 00"));
    return info;
  }
};

TEST_F(DocumentPdfTest, BodyRowsOfAnInvoice) {
  // The blanks around the name are there on purpose: the page is expected to show it trimmed, as
  // "Tax Profile: Perakende KDV".
  db().execute_non_query(QStringLiteral("INSERT INTO tax_profiles (id, profile_id, name) VALUES ('tp1', %s, ' Perakende KDV ')"),
                         {pid});
  // The quantity is text with a decimal comma and is expected unchanged as "1,5", while the number
  // 1500 is expected as "1500,00 TRY".
  QVariantMap snap = snapshot({line(QStringLiteral("22 Ayar Bilezik"), QStringLiteral("1,5"), 1500)});
  snap.insert(QStringLiteral("tax_profile_id"), QStringLiteral("tp1"));
  const QVariantMap data{{QStringLiteral("customer"), QVariantMap{{QStringLiteral("name"), QStringLiteral("  ")},
                                                                  {QStringLiteral("full_name"), QStringLiteral("Ayşe Yılmaz")}}},
                         {QStringLiteral("note"), QStringLiteral(" Altın Satış ")}};
  const QString without = pdf_text(render(QStringLiteral("a.pdf"), QStringLiteral("invoice"), data, snap));
  for (const QString& expected : {QStringLiteral("Altın Saray Kuyumculuk"), QStringLiteral("Tax Office: Beyazıt - Tax Number: 1234567890"),
                                  QStringLiteral("Tel: 0212 555 00 00"), QStringLiteral("Invoice"),
                                  QStringLiteral("Document No: DOC-2026-7"), QStringLiteral("Date/Time: 05.01.2026 09:03"),
                                  QStringLiteral("Note: Altın Satış"), QStringLiteral("1,5"), QStringLiteral("1500,00 TRY")})
    EXPECT_TRUE(without.contains(expected)) << expected.toStdString() << "\n" << without.toStdString();
  EXPECT_FALSE(without.contains(QStringLiteral("Customer:")));  // a blank name hides full_name
  // The snapshot names the profile here too, but without apply_taxes the row must stay off the
  // page.
  EXPECT_FALSE(without.contains(QStringLiteral("Tax Profile")));

  snap.insert(QStringLiteral("apply_taxes"), true);
  // Here the name key is absent rather than blank, and only then does full_name step in. The map
  // has no note either, so the label must vanish with it.
  const QVariantMap with_customer{{QStringLiteral("customer"), QVariantMap{{QStringLiteral("full_name"), QStringLiteral("Ayşe Yılmaz")}}}};
  const QString with = pdf_text(render(QStringLiteral("b.pdf"), QStringLiteral("receipt"), with_customer, snap));
  EXPECT_TRUE(with.contains(QStringLiteral("Retail Sales Receipt")));
  EXPECT_TRUE(with.contains(QStringLiteral("Customer: Ayşe Yılmaz")));
  EXPECT_TRUE(with.contains(QStringLiteral("Tax Profile: Perakende KDV")));
  EXPECT_FALSE(with.contains(QStringLiteral("Note:")));
}

TEST_F(DocumentPdfTest, FourOrSixColumnsAndCutNames) {
  const QString long_name = QStringLiteral("Çok uzun bir ürün adı: 22 ayar burma bilezik seti");  // 49 characters
  // The first name has 42 characters and must stay whole, though a cut name keeps only 40. The
  // limit for cutting is therefore higher than the length that is left after it.
  const QString four = render(QStringLiteral("four.pdf"), QStringLiteral("invoice"), {},
                              snapshot({line(QStringLiteral("A234567890B234567890C234567890D234567890EF"), 1, 100),
                                        line(long_name, 1, 100)}));
  const QString text = pdf_text(four);
  EXPECT_TRUE(text.contains(QStringLiteral("A234567890B234567890C234567890D234567890EF")));
  // Of the 49 characters the first 40 remain, ending in "burma bil", followed by a single ellipsis
  // character and not three dots.
  EXPECT_TRUE(text.contains(long_name.left(40) + QChar(0x2026))) << text.toStdString();
  EXPECT_FALSE(text.contains(long_name.left(41)));
  // The column headers tell the two layouts apart: "Amount" stands only in the four column table
  // and "Net" only in the six column one. No line here has tax, so the narrow set is expected.
  EXPECT_FALSE(pdf_word(four, 1, QStringLiteral("Amount")).text.isEmpty());
  EXPECT_TRUE(pdf_word(four, 1, QStringLiteral("Net")).text.isEmpty());
  // Name column 122 mm wide: the quantity header is centred in 132..150 mm.
  const auto quantity4 = pdf_word(four, 1, QStringLiteral("Quantity"));
  EXPECT_GT(quantity4.x_min, 132);
  EXPECT_LT(quantity4.x_max, 150);

  // One line with a tax other than zero is enough to switch the whole table, and a negative one
  // counts: the first line has tax 0, the second -2.
  const QString six = render(QStringLiteral("six.pdf"), QStringLiteral("invoice"), {},
                             snapshot({line(QStringLiteral("Bilezik"), 1, 100), line(QStringLiteral("Yüzük"), 1, 100, -2)}));
  const auto quantity6 = pdf_word(six, 1, QStringLiteral("Quantity"));
  // The quantity column keeps its 18 mm but starts 48 mm further left, at 84 instead of 132,
  // because the name column gives up that room to the extra columns.
  EXPECT_GT(quantity6.x_min, 84);
  EXPECT_LT(quantity6.x_max, 102);
  EXPECT_FALSE(pdf_word(six, 1, QStringLiteral("Net")).text.isEmpty());
  EXPECT_TRUE(pdf_word(six, 1, QStringLiteral("Amount")).text.isEmpty());
  EXPECT_TRUE(pdf_text(six).contains(QStringLiteral("-2,00")));
}

TEST_F(DocumentPdfTest, TaxRowsInOrderWithTheCurrency) {
  QVariantMap snap = snapshot({line(QStringLiteral("Bilezik"), 1, 1000)});
  // Blanks around the code must be dropped, and this currency must win over the EUR passed in the
  // document data below.
  snap.insert(QStringLiteral("currency"), QStringLiteral(" USD "));
  snap.insert(QStringLiteral("tax_total"), QStringLiteral("230,5"));
  // An invalid priority leaves the key out altogether, so a tax without any priority can be told
  // from one with a priority of 0.
  const auto tax = [](const QVariant& priority, const QString& name, const QString& type, const QVariant& rate,
                      const QVariant& amount) {
    QVariantMap entry{{QStringLiteral("name"), name}, {QStringLiteral("type"), type},
                      {QStringLiteral("rate"), rate}, {QStringLiteral("amount"), amount}};
    if (priority.isValid()) entry.insert(QStringLiteral("priority"), priority);
    return entry;
  };
  // Listed out of order on purpose. The expected order is ÖTV without a priority, then kdv with 1,
  // then Damga with 2; Harç has amount 0 and gets no row. The type " Percent " must be read
  // despite its blanks and capital.
  snap.insert(QStringLiteral("taxes"),
              QVariantList{tax(2, QStringLiteral("Damga"), QStringLiteral("fixed"), 0, 10),
                           tax(QVariant(), QStringLiteral("ÖTV"), QStringLiteral(" Percent "), 18.005, 20.5),
                           tax(1, QStringLiteral("kdv"), QStringLiteral("percent"), 20, 200),
                           tax(1, QStringLiteral("Harç"), QStringLiteral("fixed"), 0, 0)});
  const QString text =
      pdf_text(render(QStringLiteral("tax.pdf"), QStringLiteral("invoice"), {{QStringLiteral("currency"), QStringLiteral("EUR")}}, snap));
  // The rate 18.005 is expected rounded up to two decimals, while the whole rate 20 is shown
  // without any.
  const qsizetype otv = text.indexOf(QStringLiteral("ÖTV %18,01"));
  const qsizetype kdv = text.indexOf(QStringLiteral("kdv %20"));
  const qsizetype damga = text.indexOf(QStringLiteral("Damga"));
  // indexOf gives -1 for a missing text. With the first position known to be at least 0, the two
  // comparisons below also prove that the later names were found.
  ASSERT_GE(otv, 0) << text.toStdString();
  EXPECT_LT(otv, kdv);
  EXPECT_LT(kdv, damga);
  EXPECT_FALSE(text.contains(QStringLiteral("Harç")));
  // The subtotal is taken from the snapshot as it stands: 1500,00, although the only line is worth
  // 1000. The total tax "230,5" is filled up to two decimals.
  for (const QString& expected : {QStringLiteral("Subtotal"), QStringLiteral("1500,00 USD"), QStringLiteral("20,50 USD"),
                                  QStringLiteral("Total Tax"), QStringLiteral("230,50 USD"), QStringLiteral("Grand Total")})
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("EUR")));

  // A priority that is no whole number keeps the snapshot order.
  QVariantList taxes = snap.value(QStringLiteral("taxes")).toList();
  // The lists and maps taken out of a QVariant are copies, so the changed entry has to be put back
  // into the list and the list into the snapshot.
  QVariantMap first = taxes[0].toMap();
  first.insert(QStringLiteral("priority"), QStringLiteral("1.5"));
  taxes[0] = first;
  snap.insert(QStringLiteral("taxes"), taxes);
  // One unusable priority turns sorting off for all rows, not just its own: Damga, ÖTV and kdv now
  // follow each other as listed, although kdv still has priority 1.
  const QString kept = pdf_text(render(QStringLiteral("kept.pdf"), QStringLiteral("invoice"), {}, snap));
  EXPECT_LT(kept.indexOf(QStringLiteral("Damga")), kept.indexOf(QStringLiteral("ÖTV")));
  EXPECT_LT(kept.indexOf(QStringLiteral("ÖTV")), kept.indexOf(QStringLiteral("kdv")));
}

TEST_F(DocumentPdfTest, FontFallbacksAndTheirLogLines) {
  // This folder is never created, so no system font can stand in and the renderer has to go on to
  // its last fallback. TearDown sets the usual folder again.
  core::set_system_font_folder(path(QStringLiteral("no-fonts")));
  // Company and lines use plain ASCII, so this document can still be drawn with the fallback font.
  core::db::ColumnMap latin;
  latin.insert(QStringLiteral("company_name"), QStringLiteral("Golden Shop"));
  const QVariantMap ascii_snapshot = snapshot({line(QStringLiteral("Ring"), 1, 10)});
  {
    managertest::LogCapture log;
    const QString file = path(QStringLiteral("arial.pdf"));
    service->_render_pdf(file, QStringLiteral("invoice"), QStringLiteral("DOC-2026-1"), QDateTime::currentDateTime(), latin, {},
                         ascii_snapshot);
    EXPECT_TRUE(pdf_text(file).contains(QStringLiteral("Golden Shop")));
    // Counted before the next render, which runs under the same capture and could add the same
    // line again.
    EXPECT_EQ(log.count_containing(QStringLiteral("Font file '") + core::FONT_PATH() +
                                   QStringLiteral("' not found. Falling back to Arial.")),
              1);
    // Text outside Latin-1 fails the document rather than drawing wrong characters.
    const QString turkish = path(QStringLiteral("turkish.pdf"));
    // The helper passes the Turkish company details instead of the Latin ones; that is the only
    // reason this render fails. No half-written file may remain.
    EXPECT_THROW(render(QStringLiteral("turkish.pdf"), QStringLiteral("invoice"), {}, ascii_snapshot), std::exception);
    EXPECT_FALSE(QFile::exists(turkish));
  }
  {
    // Now the file exists but holds no font, which must lead to a different log line than a
    // missing file, and the document is still rendered.
    QFile broken(core::FONT_PATH());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();
    managertest::LogCapture log;
    service->_render_pdf(path(QStringLiteral("broken.pdf")), QStringLiteral("invoice"), QStringLiteral("DOC-2026-2"),
                         QDateTime::currentDateTime(), latin, {}, ascii_snapshot);
    EXPECT_EQ(log.count_containing(QStringLiteral("Font could not be loaded (") + core::FONT_PATH() + QStringLiteral("): ")), 1);
  }
}

}  // namespace

namespace {

// With the shipped Turkish file the receipt reads as a Turkish shop writes it; no English default
// is left on the page.
TEST_F(DocumentPdfTest, ReceiptInTurkishWithTheShippedTexts) {
  QDir().mkpath(core::LANG_DIR());
  // QFile::copy does not overwrite, so this needs the test's own empty data folder. The source
  // path is joined at compile time from a macro that must be a string literal.
  ASSERT_TRUE(QFile::copy(QStringLiteral(RIDODA_SOURCE_DIR "/lang/TR.json"), core::LANG_DIR() + QStringLiteral("/TR.json")));
  // The service from SetUp was made before the language file was there, so a new one takes its
  // place after the copy.
  service = std::make_unique<documents::DocumentService>(*dm, *settings);
  // The line tax of 30 brings in the six column table, so its headers too are searched for English
  // words.
  QVariantMap snap = snapshot({line(QStringLiteral("22 Ayar Bilezik"), QStringLiteral("1,5"), 1500, 30)});
  snap.insert(QStringLiteral("apply_taxes"), true);
  snap.insert(QStringLiteral("tax_total"), 30);
  snap.insert(QStringLiteral("taxes"), QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("KDV")},
                                                                {QStringLiteral("rate"), 20},
                                                                {QStringLiteral("amount"), 30}}});
  const QVariantMap data{{QStringLiteral("customer"), QVariantMap{{QStringLiteral("full_name"), QStringLiteral("Ayşe Yılmaz")}}},
                         {QStringLiteral("note"), QStringLiteral("Hediye paketi")}};
  const QString file = render(QStringLiteral("fis.pdf"), QStringLiteral("receipt"), data, snap);
  const QString text = pdf_text(file);
  for (const QString& expected :
       {QStringLiteral("Perakende Satış Fişi"), QStringLiteral("Belge No: DOC-2026-7"), QStringLiteral("Tarih/Saat: 05.01.2026 09:03"),
        QStringLiteral("Vergi Dairesi: Beyazıt - Vergi No: 1234567890"), QStringLiteral("Müşteri: Ayşe Yılmaz"),
        QStringLiteral("Not: Hediye paketi"), QStringLiteral("Ara Toplam"), QStringLiteral("Toplam Vergi"),
        QStringLiteral("Genel Toplam")})
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
  // The search heeds case and looks inside words: "Document" does not match the number DOC-2026-7,
  // and "Total" would also be found within "Subtotal". "Note:" is no part of the Turkish "Not:",
  // so that label passes.
  for (const QString& english : {QStringLiteral("Receipt"), QStringLiteral("Document"), QStringLiteral("Tax Office"),
                                 QStringLiteral("Subtotal"), QStringLiteral("Total"), QStringLiteral("Note:")})
    EXPECT_FALSE(text.contains(english)) << english.toStdString() << "\n" << text.toStdString();
  // Keeps a copy of the receipt to look at when the variable is set; otherwise nothing is written
  // outside the test folders. The old copy is removed first, because QFile::copy refuses an
  // existing target.
  const QString shots = qEnvironmentVariable("RIDODA_SCREENSHOT_DIR");
  if (!shots.isEmpty()) {
    QDir().mkpath(shots);
    QFile::remove(QDir(shots).filePath(QStringLiteral("receipt.pdf")));
    QFile::copy(file, QDir(shots).filePath(QStringLiteral("receipt.pdf")));
  }
}

}  // namespace
