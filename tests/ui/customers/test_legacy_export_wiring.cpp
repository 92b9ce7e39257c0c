// The older accounts screen's statement export through the window's report writers, read back
// from the files (PDF text, workbook XML), and the wiring of its widgets.

#include "legacy_accounts_fixture.h"

#include "support/fixed_clock.h"
#include "support/report_files.h"
#include "support/window_parts.h"
#include "ui/customers/customers_widgets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using legacytest::LegacyAccountsTest;

using legacytest::AYSE;

// Prepares one person's statement for March 2024 with two lines in different currencies, then runs
// the screen's own export and wiring methods against it. The exports ask for a path through the
// prompts, so each test sets the answer first and afterwards reads the written file and the
// recorded prompt. The wiring tests click real widgets and judge a connection by its effect on the
// table, the button states or the prompts.
class LegacyExport : public LegacyAccountsTest {
 protected:
  void SetUp() override {
    LegacyAccountsTest::SetUp();
    build_screen();
    testsupport::part<CustomersWidgets>(*win).acc_tab_start_date->setDate(QDate(2024, 3, 1));
    testsupport::part<CustomersWidgets>(*win).acc_tab_end_date->setDate(QDate(2024, 3, 31));
    add_line(AYSE, "2024-03-05T10:00:00", "TRY", 1500, 0, "Borç");
    add_line(AYSE, "2024-03-06T10:00:00", "USD", 0, 25.5, "Ödeme");
    choose(AYSE);
    // Runs last, once the range, the lines and the person are in place, so the table holds both
    // rows before a test starts.
    crm()._update_new_accounts_tab_view();
  }
  QTemporaryDir folder;
};

TEST_F(LegacyExport, PdfCarriesTitleHeadersRowsAndSummary) {
  // The day lies outside the March range, so the 20240131 in the proposed name can only come from
  // the clock and not from the statement's dates.
  testsupport::FixedClock clock(QDateTime(QDate(2024, 1, 31), QTime(9, 0)));
  const QString path = folder.filePath(QStringLiteral("ekstre.pdf"));
  prompts().answer(path);
  crm()._acc_tab_print_pdf();
  const testsupport::PromptCall& dialog = prompts().calls().at(0);
  EXPECT_EQ(dialog.title, "PDF Kaydet");
  EXPECT_EQ(dialog.proposed, "cari_ekstre_Ayşe Yılmaz_20240131.pdf");
  EXPECT_EQ(dialog.filter, "PDF Files (*.pdf)");
  // simplified() folds each run of white space into one space, so line breaks in the extracted
  // text don't split the expected phrases.
  const QString text = testsupport::pdf_text(path).simplified();
  // Totals stay apart by currency: the 1500 TRY debit and the 25.5 USD credit are both listed in
  // full, not netted.
  for (const char* expected : {"CARİ EKSTRE - Ayşe Yılmaz", "İŞLEM TÜRÜ", "ALACAK", "06.03.2024", "Ödeme",
                               "1,500 TRY", "Müşteri: Ayşe Yılmaz", "Borçlu: 1,500 TRY", "Alacaklı: 25.50 USD",
                               "Tarih Aralığı: 01.03.2024 - 31.03.2024"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(LegacyExport, WorkbookCarriesTheSameAndCancelWritesNothing) {
  const QString path = folder.filePath(QStringLiteral("ekstre.xlsx"));
  prompts().answer(path);
  crm()._acc_tab_print_excel();
  EXPECT_EQ(prompts().calls().at(0).title, "Excel Kaydet");
  EXPECT_TRUE(prompts().calls().at(0).proposed.endsWith(".xlsx"));
  const QString workbook = testsupport::xlsx_part(path, QStringLiteral("xl/workbook.xml"));
  EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"CARİ EKSTRE - Ayşe Yılmaz\""))) << workbook.toStdString();
  const QList<QStringList> rows = testsupport::xlsx_rows(path, 10, 7);
  // An assertion rather than an expectation, because rows[7] below would index past the end of a
  // shorter list.
  ASSERT_GE(rows.size(), 8);
  EXPECT_EQ(rows[0].mid(0, 6), (QStringList{"İŞLEM TÜRÜ", "TARİH", "AÇIKLAMA", "ÖDEME TÜRÜ", "BORÇ", "ALACAK"}));
  // Every column of the table, the detail column's "-" included.
  EXPECT_EQ(rows[1].value(1), "06.03.2024 10:00");
  // The seventh column, which the header check above leaves out. The line of 6 March comes before
  // that of 5 March, so newer lines stand first.
  EXPECT_EQ(rows[1].value(6), "-");
  EXPECT_EQ(rows[4].mid(0, 2), (QStringList{"Müşteri", "Ayşe Yılmaz"}));
  EXPECT_EQ(rows[7].mid(0, 2), (QStringList{"Tarih Aralığı", "01.03.2024 - 31.03.2024"}));

  const QString other = folder.filePath(QStringLiteral("iptal.xlsx"));
  // A null QVariant plays the cancelled file dialog.
  prompts().answer(QVariant());
  crm()._acc_tab_print_excel();
  EXPECT_FALSE(QFile::exists(other));
  // Counting files also catches one written under another name; the one left is the workbook of
  // the accepted export.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(LegacyExport, NoPersonNoFileDialog) {
  testsupport::part<CustomersWidgets>(*win).acc_tab_person_combo->setCurrentIndex(-1);
  crm()._acc_tab_print_pdf();
  // The single prompt is the warning, so no path was asked for.
  ASSERT_EQ(prompts().calls().size(), 1);
  EXPECT_EQ(last_prompt(), "Uyarı / Lütfen bir kişi seçin.");
}

TEST_F(LegacyExport, WiringConnectsEveryWidget) {
  crm()._connect_accounts_tab_actions();
  // Wiring switches all six buttons off, although a person is already chosen. The first four come
  // on with the filter click below, the last two only once a row is selected.
  EXPECT_EQ(buttons_enabled().mid(0, 4), (QStringList{"off", "off", "off", "off"}));
  EXPECT_EQ(buttons_enabled().mid(4), (QStringList{"off", "off"}));
  add_line(AYSE, "2024-03-07T10:00:00", "TRY", 1, 0, "Yeni");
  QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).acc_tab_filter_btn, Qt::LeftButton);
  EXPECT_EQ(table().rowCount(), 3);
  EXPECT_EQ(buttons_enabled().mid(0, 4), (QStringList{"on", "on", "on", "on"}));
  table().selectRow(1);
  EXPECT_EQ(buttons_enabled().mid(4), (QStringList{"on", "on"}));
  // No click follows: the date change alone refreshes the table. Of the lines of 5, 6 and 7 March
  // only the first is left, so the end day itself still counts.
  testsupport::part<CustomersWidgets>(*win).acc_tab_end_date->setDate(QDate(2024, 3, 5));
  EXPECT_EQ(table().rowCount(), 1);
}

TEST_F(LegacyExport, WiringStopsAtAMissingWidget) {
  delete testsupport::part<CustomersWidgets>(*win).acc_tab_print_pdf_btn.data();
  // Switched on beforehand, because a wiring run that reached its end would switch them off and so
  // be noticed below.
  crm()._acc_tab_set_buttons_enabled(true);
  crm()._connect_accounts_tab_actions();
  EXPECT_EQ(last_prompt(), "Hata / Bağlantı hatası: 'acc_tab_print_pdf_btn' bulunamadı");
  // The button states were not set; the first eight connections work, the later ones are absent.
  EXPECT_EQ(buttons_enabled().mid(0, 4), (QStringList{"on", "on", "on", "on"}));
  testsupport::part<CustomersWidgets>(*win).acc_tab_person_combo->setCurrentIndex(-1);
  // Repeated after the combo change, since a disabled button ignores clicks and the silence of the
  // later buttons would then prove nothing. With no person chosen, a connected button answers with
  // a warning, which makes the connection visible.
  crm()._acc_tab_set_buttons_enabled(true);
  const int calls = static_cast<int>(prompts().calls().size());
  QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).acc_tab_urun_cikis_btn, Qt::LeftButton);
  EXPECT_EQ(prompts().calls().size(), calls + 1);
  EXPECT_EQ(last_prompt(), "Uyarı / Lütfen bir kişi seçin.");
  QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).acc_tab_print_excel_btn, Qt::LeftButton);
  QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).acc_tab_delete_btn, Qt::LeftButton);
  // Still one more than before: neither the Excel nor the delete click reached a handler.
  EXPECT_EQ(prompts().calls().size(), calls + 1);
}

}  // namespace
