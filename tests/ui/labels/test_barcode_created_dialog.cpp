// The barcode created dialog: its texts, the A4 sheet of its codes, and the label printer tags sent
// to loopback printers (each test its own 127.0.0.x on port 9100) or to a recording `lpr`.

#include "core/records/settings_manager.h"
#include "modules/labels/thermal_labels.h"
#include "support/report_files.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "tests/core/scoped_env.h"
#include "tests/modules/test_thermal_printer_support.h"
#include "tests/ui/labels/label_dialog_fixture.h"
#include "tests/ui/labels/label_files.h"
#include "ui/context/app_services.h"
#include "ui/labels/barcode_created_dialog.h"

#include <QDir>
#include <QMainWindow>

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using labels::BarcodeCreatedDialog;
using printertest::LoopbackListener;
using testsupport::PromptCall;

// The whole job is compared byte for byte, so a changed space or line end in the generator fails
// the tests. The code is the only part that varies; the three empty ^FD^FS fields are expected
// because these jobs carry nothing but the heading and the code.
QByteArray zpl_tag(const QString& code) {
  return "^XA\n^PW320\n^LL200\n^FO20,20^A0N,25,25^FDRIDODA^FS\n^FO20,50^A0N,20,20^FD^FS\n"
         "^FO180,50^A0N,20,20^FD^FS\n^FO20,80^A0N,20,20^FD^FS\n^FO50,110^BCN,50,Y,N,N^FD" +
         code.toUtf8() + "^FS\n^XZ";
}

// Unlike the ZPL job, this one ends with a line end after PRINT, so two jobs written one after the
// other into the same file still keep their commands on separate lines.
QByteArray tspl_tag(const QString& code) {
  return "SIZE 40 mm, 25 mm\nGAP 2 mm, 0 mm\nDIRECTION 1\nCLS\nTEXT 20,20,\"TSS24.BF2\",0,1,1,\"RIDODA\"\n"
         "TEXT 20,50,\"3\",0,1,1,\"\"\nTEXT 180,50,\"3\",0,1,1,\"\"\nTEXT 20,80,\"3\",0,1,1,\"\"\n"
         "BARCODE 50,110,\"128\",40,1,0,2,2,\"" +
         code.toUtf8() + "\"\nPRINT 1,1\n";
}

class CreatedDialogTest : public labeltest::LabelDialogTest {
 protected:
  // No window is given as parent, so the settings have to be set by hand. The dialog only borrows
  // them from the fixture and has to be gone before TearDown.
  std::unique_ptr<BarcodeCreatedDialog> open_dialog(const QStringList& codes) {
    auto dialog = std::make_unique<BarcodeCreatedDialog>(codes);
    dialog->settings_manager = settings.get();
    return dialog;
  }
  // Written through the same manager that open_dialog hands to the dialog, so the dialog reads
  // these values when it prints.
  void printer(const QString& type, const QString& name) {
    settings->set_setting(QStringLiteral("printer_type"), type);
    settings->set_setting(QStringLiteral("printer_name"), name);
  }
  const QStringList codes = {QStringLiteral("SYS-0A1B2C3D"), QStringLiteral("SYS-99FF0011")};
};

TEST_F(CreatedDialogTest, ShowsEveryCodeWithTheEnglishDefaults) {
  const auto dialog = open_dialog(codes);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Generated Barcodes"));
  // findChild without a name returns the first label it finds, so the test relies on the heading
  // being that label.
  EXPECT_EQ(dialog->findChild<QLabel*>()->text(), QStringLiteral("<b>2 barcodes created:</b>"));
  // Fatal on purpose: item(1) is null in a shorter list and is dereferenced on the next line.
  ASSERT_EQ(dialog->list_widget->count(), 2);
  EXPECT_EQ(dialog->list_widget->item(1)->text(), codes[1]);
  EXPECT_EQ(dialog->pdf_button->text(), QStringLiteral("Print (PDF)"));
  EXPECT_EQ(dialog->thermal_button->text(), QStringLiteral("Print (Thermal)"));
  EXPECT_EQ(dialog->ok_button->text(), QStringLiteral("OK"));
  EXPECT_TRUE(dialog->ok_button->isDefault());
  EXPECT_GE(dialog->minimumWidth(), 500);

  // The constructor for a single string wraps it into a list of one. The English text has no
  // singular form, so the heading reads "1 barcodes".
  const BarcodeCreatedDialog single(QStringLiteral("SYS-00000001"));
  EXPECT_EQ(single.barcode_data, QStringList{QStringLiteral("SYS-00000001")});
  EXPECT_EQ(single.list_widget->count(), 1);
  EXPECT_EQ(single.findChild<QLabel*>()->text(), QStringLiteral("<b>1 barcodes created:</b>"));
}

TEST_F(CreatedDialogTest, SheetIsHeadedRidodaSavedAndOpenedWithoutAMessage) {
  const auto dialog = open_dialog(codes);
  const QString file = path(QStringLiteral("yeni.pdf"));
  // The answer has to be queued before the call, because the save dialog asks for it while
  // _print_barcodes runs. Without one the dialog counts as cancelled.
  prompts.answer(file);
  dialog->_print_barcodes();
  // One call means the save dialog and nothing else: a sheet that was saved and opened brings up
  // no message box.
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Etiketleri Kaydet"));
  EXPECT_EQ(prompts.calls()[0].proposed, QStringLiteral("Barkodlar_1430.pdf"));
  EXPECT_EQ(prompts.calls()[0].filter, QStringLiteral("PDF (*.pdf)"));
  EXPECT_EQ(opener.opened, QStringList{file});
  EXPECT_EQ(labeltest::decoded_codes(file, 1), codes);  // already in sorted order
  int headings = 0;
  // Each comparison adds 0 or 1, so this counts the labels that carry the heading: two codes, two
  // headings.
  for (const auto& w : testsupport::pdf_words(file, 1)) headings += w.text == QLatin1String("RIDODA");
  EXPECT_EQ(headings, 2);
}

TEST_F(CreatedDialogTest, NoCodesStillWritesAndOpensAFile) {
  const auto dialog = open_dialog({});
  EXPECT_EQ(dialog->findChild<QLabel*>()->text(), QStringLiteral("<b>0 barcodes created:</b>"));
  const QString file = path(QStringLiteral("bos.pdf"));
  prompts.answer(file);
  dialog->_print_barcodes();
  EXPECT_EQ(opener.opened, QStringList{file});
  // An empty list still gives a readable sheet with one page; pdfinfo_pages would return -1 if no
  // page count could be read.
  EXPECT_EQ(labeltest::pdfinfo_pages(file), 1);
  EXPECT_EQ(labeltest::qpdf_check(file), 0);
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(CreatedDialogTest, FailuresAreLoggedAndShownCancelIsQuiet) {
  const auto dialog = open_dialog(codes);
  dialog->_print_barcodes();  // no answer: cancelled
  EXPECT_TRUE(opener.opened.isEmpty());
  EXPECT_TRUE(messages().isEmpty());

  testsupport::LogLines log;
  prompts.answer(path(QStringLiteral("yeni.pdf")));
  // The opener now reports failure although the sheet itself is written, which separates the two
  // kinds of error.
  opener.result = false;
  dialog->_print_barcodes();
  ASSERT_EQ(messages().size(), 1);
  // The file was written; only opening it failed, so the shop is told where it is, not that printing failed.
  EXPECT_EQ(messages()[0], QStringLiteral("Uyarı / Etiketler kaydedildi: ") + QDir::toNativeSeparators(path(QStringLiteral("yeni.pdf"))) +
                               QStringLiteral(". Açacak bir program bulunamadı."));
  // Zero lines show that a failed opening does not pass through the error path for printing.
  EXPECT_EQ(log.count_containing(QStringLiteral("Barkod basma hatası")), 0);
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("yeni.pdf"))));
}

TEST(PrinterAddressRule, FourDottedGroupsAreAnAddressAnythingElseAQueue) {
  const struct {
    QString value;
    bool address;
  } cases[] = {
      {QStringLiteral("192.168.1.50"), true},       {QStringLiteral("999.1.1.1"), true},
      {QStringLiteral("10.0.0.1"), true},           {QStringLiteral("192.168.1"), false},
      {QStringLiteral("192.168.1.50:9100"), false}, {QStringLiteral("Label-1"), false},
      {QStringLiteral("1.2.3.4.5"), false},         {QStringLiteral("1234.1.1.1"), false},
      {QStringLiteral("1..2.3"), false},            {QStringLiteral("١٩٢.1.1.1"), false},
      {QStringLiteral("192.168.1.50\n"), false},
  };
  for (const auto& c : cases) {
    const labels::PrinterTarget target = labels::classify_printer_value(c.value);
    // Exactly one of the two fields is filled and the other stays empty, which decides between the
    // network and the print queue.
    EXPECT_EQ(target.printer_ip, c.address ? c.value : QString()) << c.value.toStdString();
    EXPECT_EQ(target.printer_name, c.address ? QString() : c.value) << c.value.toStdString();
  }
}

TEST_F(CreatedDialogTest, MissingPrinterWarnsAndSendsNothing) {
  LoopbackListener listener("127.0.0.71", 9100);
  // Without a working listener the count of zero connections at the end would prove nothing.
  ASSERT_TRUE(listener.listening());
  for (const QString& name : {QString(), QStringLiteral("   ")}) {
    printer(QStringLiteral("ZPL"), name);
    open_dialog(codes)->_print_thermal();
  }
  // No window and no settings manager: the dialog treats this like an empty printer name, which
  // accounts for the third warning.
  BarcodeCreatedDialog without_settings(codes);
  without_settings._print_thermal();
  const QString warning =
      QStringLiteral("Uyari / Termal yazici adi/IP tanimli degil. Ayarlardan yazici bilgisini girin.");
  EXPECT_EQ(messages(), (QStringList{warning, warning, warning}));
  EXPECT_EQ(listener.connections_settled(), 0u);
}

TEST_F(CreatedDialogTest, NetworkPrinterGetsOneZplJobPerCode) {
  LoopbackListener listener("127.0.0.72", 9100);
  ASSERT_TRUE(listener.listening());
  for (const QString& type : {QStringLiteral("ZPL"), QString()}) {  // an empty type counts as ZPL
    // The spaces around the address have to be trimmed, or the value would be taken for a queue
    // name.
    printer(type, QStringLiteral(" 127.0.0.72 "));
    open_dialog(codes)->_print_thermal();
  }
  // Two printer types with two codes each make four jobs. They arrive in the order of the codes,
  // so jobs 0 and 1 come from the first dialog and jobs 2 and 3 from the one with the empty type.
  const auto jobs = listener.received(4);
  ASSERT_EQ(jobs.size(), 4u);
  EXPECT_EQ(jobs[0], zpl_tag(codes[0]));
  EXPECT_EQ(jobs[1], zpl_tag(codes[1]));
  EXPECT_EQ(jobs[3], zpl_tag(codes[1]));
  const QString success = QStringLiteral("Basarili / Barkodlar termal yaziciya gonderildi.");
  EXPECT_EQ(messages(), (QStringList{success, success}));
}

TEST_F(CreatedDialogTest, AnyTypeButExactZplSendsTspl) {
  LoopbackListener listener("127.0.0.73", 9100);
  ASSERT_TRUE(listener.listening());
  // The comparison is case sensitive: lower case "zpl" does not count as ZPL and gets the same
  // TSPL job as "TSPL" itself.
  for (const QString& type : {QStringLiteral("zpl"), QStringLiteral("TSPL")}) {
    printer(type, QStringLiteral("127.0.0.73"));
    open_dialog({codes[0]})->_print_thermal();
  }
  const auto jobs = listener.received(2);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0], tspl_tag(codes[0]));
  EXPECT_EQ(jobs[1], tspl_tag(codes[0]));
}

TEST_F(CreatedDialogTest, EveryCodeIsTriedOnceAndFailuresCounted) {
  printer(QStringLiteral("ZPL"), QStringLiteral("127.0.0.74"));  // nobody listens there
  const auto dialog = open_dialog(codes);
  dialog->_print_thermal();
  // Both codes are counted, so the first failure does not stop the second attempt, and the shop
  // sees one box for the whole run instead of one per code.
  EXPECT_EQ(messages(), QStringList{QStringLiteral("Uyari / Bazi barkodlar yazdirilamadi: 2 adet.")});
  EXPECT_EQ(prompts.calls()[0].icon, prompts::Icon::Warning);

  const auto empty = open_dialog({});
  empty->_print_thermal();  // nothing to send is a success
  EXPECT_EQ(messages().last(), QStringLiteral("Basarili / Barkodlar termal yaziciya gonderildi."));
}

TEST_F(CreatedDialogTest, QueueNameGoesToLpr) {
  QTemporaryDir bin;
  const QString log = bin.filePath(QStringLiteral("lpr.log"));
  QFile lpr(bin.filePath(QStringLiteral("lpr")));
  ASSERT_TRUE(lpr.open(QIODevice::WriteOnly));
  lpr.write("#!/bin/sh\necho \"$@\" >> '" + log.toUtf8() + "'\ncat >> '" + log.toUtf8() + ".job'\n");
  lpr.close();
  // The file has to be executable, or it would not be picked up from PATH as a program.
  lpr.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The folder goes in front so that this lpr wins over an installed one. The old PATH stays
  // behind it because the script itself needs cat.
  ScopedEnv path("PATH", bin.path().toUtf8() + ":" + qgetenv("PATH"));

  printer(QStringLiteral("TSPL"), QStringLiteral("Label-1"));
  open_dialog(codes)->_print_thermal();
  QFile calls(log), job(log + QStringLiteral(".job"));
  ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
  ASSERT_TRUE(job.open(QIODevice::ReadOnly));
  // One run per code. The -l option asks lpr to pass the data on unfiltered, which printer
  // commands need.
  EXPECT_EQ(calls.readAll(), QByteArray("-P Label-1 -l\n-P Label-1 -l\n"));
  EXPECT_EQ(job.readAll(), tspl_tag(codes[0]) + tspl_tag(codes[1]));
  EXPECT_EQ(messages(), QStringList{QStringLiteral("Basarili / Barkodlar termal yaziciya gonderildi.")});
}

class CreatedDialogWindowTest : public testsupport::WindowTest {};

TEST_F(CreatedDialogWindowTest, TakesTheWindowsLanguageAndSettings) {
  const auto window = open_window();
  // The texts have to be in place before the dialog is made, since the checks below read the
  // labels it was built with. {count} is replaced by the number of codes, here 2.
  testsupport::part<AppServices>(*window).lang.insert(QStringLiteral("generated_barcodes_title"),
                                                     QStringLiteral("Oluşturulan Barkodlar"));
  testsupport::part<AppServices>(*window).lang.insert(QStringLiteral("generated_barcodes_info"),
                                                     QStringLiteral("{count} barkod oluşturuldu:"));
  const BarcodeCreatedDialog dialog(QStringList{QStringLiteral("SYS-1"), QStringLiteral("SYS-2")},
                                    &testsupport::part<QMainWindow>(*window));
  // The very same manager, not a second one: without a test setting it, the dialog finds it
  // through its parent window.
  EXPECT_EQ(dialog.settings_manager, testsupport::part<AppServices>(*window).settings_manager);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Oluşturulan Barkodlar"));
  EXPECT_EQ(dialog.findChild<QLabel*>()->text(), QStringLiteral("<b>2 barkod oluşturuldu:</b>"));
  // Asks the window's language with the dialog's own default, so the check holds whether or not
  // that language has the key.
  EXPECT_EQ(dialog.pdf_button->text(), testsupport::part<AppServices>(*window).lang.get(QStringLiteral("print_pdf"),
                                                                                       QStringLiteral("Print (PDF)")));
  EXPECT_TRUE(dialog.isModal());
}

}  // namespace
