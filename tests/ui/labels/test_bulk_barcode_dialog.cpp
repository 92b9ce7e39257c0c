// The bulk barcode dialog on a real profile: the prefixed definitions, the preview from the stock
// ledger, its failures, the Enter keys, the saved sheet and the automatic print with its keystroke.

#include "modules/labels/keyboard_automation.h"
#include "support/report_files.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "tests/core/scoped_env.h"
#include "tests/ui/labels/label_dialog_fixture.h"
#include "tests/ui/labels/label_files.h"
#include "ui/labels/bulk_barcode_dialog.h"
#include "ui/labels/labels_screen.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using labels::BulkBarcodeDialog;
using testsupport::PromptCall;

const QString kNoProduct = QStringLiteral("Lütfen barkodu tanımlı bir ürün seçin.");

QStringList listed(const BulkBarcodeDialog& dialog) {
  QStringList codes;
  for (int i = 0; i < dialog.list_widget->count(); ++i) codes << dialog.list_widget->item(i)->text();
  return codes;
}

// Records keystrokes with the time each came, in ms after the automation was made.
class RecordingKeyboard : public labels::KeyboardAutomation {
 public:
  // The clock starts here and not at the print, so the recorded times also include the test's own
  // preparation. A lower bound equal to the delay still holds, but an upper bound would not be
  // reliable.
  explicit RecordingKeyboard(bool available) : available_(available) { clock_.start(); }
  bool available() override { return available_; }
  void press_ctrl_p() override { pressed_at.push_back(clock_.elapsed()); }
  std::vector<qint64> pressed_at;  // read only after the keystroke threads are joined

 private:
  bool available_;
  QElapsedTimer clock_;
};

class BulkBarcodeTest : public labeltest::LabelDialogTest {
 protected:
  // The managers are passed in directly and no window is needed. The language is empty, so the
  // tests see the texts built into the dialog.
  std::unique_ptr<BulkBarcodeDialog> open_dialog() {
    return std::make_unique<BulkBarcodeDialog>(products.get(), stock.get(), core::SafeLangDict());
  }
};

TEST_F(BulkBarcodeTest, OffersOnlyDefinitionsWithAPrefix) {
  define(QStringLiteral("Bilezik"), QStringLiteral("AB"));
  // An empty prefix means there is nothing to number from, so this product must not appear in the
  // list.
  define(QStringLiteral("Yüzük"), QString());
  define(QStringLiteral("Künye"), QStringLiteral("KN"));
  const auto dialog = open_dialog();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Toplu Barkod Basımı"));
  // In the order the definitions come from the database, which is not the order of entry.
  QMap<QString, QString> entries;
  for (int i = 0; i < dialog->product_combo->count(); ++i)
    entries.insert(dialog->product_combo->itemText(i), dialog->product_combo->itemData(i).toString());
  EXPECT_EQ(entries, (QMap<QString, QString>{{QStringLiteral("Bilezik (AB)"), QStringLiteral("AB")},
                                             {QStringLiteral("Künye (KN)"), QStringLiteral("KN")}}));
  EXPECT_TRUE(dialog->product_combo->isEditable());
  EXPECT_EQ(dialog->quantity_spin->minimum(), 1);
  EXPECT_EQ(dialog->quantity_spin->maximum(), 1000);
  EXPECT_EQ(dialog->quantity_spin->value(), 10);
  EXPECT_TRUE(dialog->preview_button->isDefault());
}

TEST_F(BulkBarcodeTest, PreviewCountsOnFromTheHighestCodeInStock) {
  define(QStringLiteral("Bilezik"), QStringLiteral("AB"));
  define(QStringLiteral("Künye"), QStringLiteral("KN"));
  // The higher number is stored first, so a dialog that went on from the latest row would give
  // AB/010. Going on from the highest gives 17 + 1 = 18, and with three codes AB/018 to AB/020.
  stock_piece(QStringLiteral("Bilezik"), QStringLiteral("AB/017"));
  stock_piece(QStringLiteral("Bilezik"), QStringLiteral("AB/009"));
  const auto dialog = open_dialog();
  // Chosen by prefix and not by index, because the order of the definitions is not fixed.
  dialog->product_combo->setCurrentIndex(dialog->product_combo->findData(QStringLiteral("AB")));
  dialog->quantity_spin->setValue(3);
  dialog->generate_preview();
  const QStringList expected = {QStringLiteral("AB/018"), QStringLiteral("AB/019"), QStringLiteral("AB/020")};
  EXPECT_EQ(listed(*dialog), expected);
  dialog->generate_preview();  // nothing was stored: the same codes again
  EXPECT_EQ(listed(*dialog), expected);
  dialog->product_combo->setCurrentIndex(dialog->product_combo->findData(QStringLiteral("KN")));
  dialog->quantity_spin->setValue(1);
  dialog->generate_preview();
  // Numbering is separate for each prefix: KN has no stock, so it starts at 001 in spite of the AB
  // codes.
  EXPECT_EQ(listed(*dialog), QStringList{QStringLiteral("KN/001")});
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(BulkBarcodeTest, PreviewWithoutAPrefixWarnsAndKeepsTheList) {
  {
    // There are no definitions yet, so the product list is empty and no prefix can be chosen.
    const auto empty = open_dialog();
    empty->generate_preview();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Uyarı / ") + kNoProduct});
  }
  define(QStringLiteral("Bilezik"), QStringLiteral("AB"));
  const auto dialog = open_dialog();
  dialog->quantity_spin->setValue(2);
  dialog->generate_preview();
  // Typed text that names no entry carries no prefix.
  dialog->product_combo->setEditText(QStringLiteral("Bilezik (XY)"));
  dialog->generate_preview();
  // One warning from the dialog without products and one from the typed text; the successful
  // preview between them adds none. The prompts keep every call made during the test.
  EXPECT_EQ(messages().size(), 2);
  EXPECT_EQ(listed(*dialog), (QStringList{QStringLiteral("AB/001"), QStringLiteral("AB/002")}));
}

TEST_F(BulkBarcodeTest, FailedStockQueryShowsAnErrorAndKeepsTheList) {
  define(QStringLiteral("Bilezik"), QStringLiteral("AB"));
  const auto dialog = open_dialog();
  dialog->quantity_spin->setValue(2);
  dialog->generate_preview();
  // Takes the table away so that the query really fails in the database. It is put back before the
  // first check, so a failed ASSERT cannot leave the profile without its stock table.
  db().execute_non_query(QStringLiteral("RENAME TABLE stock_items TO stock_items_away"));
  dialog->generate_preview();
  db().execute_non_query(QStringLiteral("RENAME TABLE stock_items_away TO stock_items"));
  const QStringList shown = messages();
  ASSERT_EQ(shown.size(), 1);
  // Only the start is compared, as the rest of the text comes from the database.
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Hata / Barkodlar oluşturulamadı. Veritabanı hatası: "))) << shown[0].toStdString();
  EXPECT_EQ(prompts.calls()[0].icon, prompts::Icon::Critical);
  EXPECT_EQ(listed(*dialog), (QStringList{QStringLiteral("AB/001"), QStringLiteral("AB/002")}));
}

TEST_F(BulkBarcodeTest, EnterInEitherFieldPreviewsOnce) {
  const auto dialog = open_dialog();  // no product: every preview warns once
  // Shown so that the last check, that Enter left the dialog open, means something.
  dialog->show();
  QTest::keyClick(dialog->product_combo->lineEdit(), Qt::Key_Return);
  // Enter in the product field could reach both the field and the default button; a count of
  // exactly one shows that the preview does not run twice.
  EXPECT_EQ(messages().size(), 1);
  QTest::keyClick(dialog->quantity_spin, Qt::Key_Return);
  EXPECT_EQ(messages().size(), 2);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(BulkBarcodeTest, SavedSheetIsOpenedAndConfirmed) {
  define(QStringLiteral("Bilezik Burma Model 22 Ayar Özel"), QStringLiteral("AB"));
  define(QStringLiteral("Künye"), QStringLiteral("KN"));
  const auto dialog = open_dialog();
  dialog->product_combo->setCurrentIndex(dialog->product_combo->findData(QStringLiteral("AB")));
  dialog->quantity_spin->setValue(3);
  dialog->generate_preview();
  // The heading follows the product chosen when the sheet is written.
  dialog->product_combo->setCurrentIndex(dialog->product_combo->findData(QStringLiteral("KN")));
  const QString file = path(QStringLiteral("etiketler.pdf"));
  prompts.answer(file);
  dialog->print_labels();

  // The save dialog comes before the confirmation, so it is the first recorded call and the
  // message box the last.
  const PromptCall& save = prompts.calls().at(0);
  EXPECT_EQ(save.kind, PromptCall::Kind::SaveFile);
  EXPECT_EQ(save.title, QStringLiteral("Etiketleri Kaydet"));
  EXPECT_EQ(save.proposed, QStringLiteral("Barkodlar_A4_1430.pdf"));
  EXPECT_EQ(save.filter, QStringLiteral("PDF (*.pdf)"));
  EXPECT_EQ(opener.opened, QStringList{file});
  EXPECT_EQ(messages(), QStringList{QStringLiteral("Başarılı / Etiketler A4 formatında PDF olarak kaydedildi.")});
  EXPECT_EQ(prompts.calls().last().icon, prompts::Icon::Information);
  const QString text = testsupport::pdf_text(file);
  // The codes stay those of the preview, made for AB, although KN is selected by now. Only the
  // heading is taken from the current choice, which is why the long name must be missing.
  EXPECT_TRUE(text.contains(QStringLiteral("AB/003")));
  EXPECT_TRUE(text.contains(QStringLiteral("Künye")));
  EXPECT_FALSE(text.contains(QStringLiteral("Bilezik")));
}

TEST_F(BulkBarcodeTest, NothingToPrintOrCancelledEndsWithoutAFile) {
  {
    const auto empty = open_dialog();
    empty->print_labels();  // the preview's warning, then nothing
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Uyarı / ") + kNoProduct});
    // The single call is the warning, so no save dialog was opened for an empty sheet.
    EXPECT_EQ(prompts.calls().size(), 1);
  }
  define(QStringLiteral("Bilezik"), QStringLiteral("AB"));
  const auto dialog = open_dialog();
  dialog->print_labels();  // an empty list is previewed first
  // Ten is the default quantity, which shows that print_labels filled the list itself.
  EXPECT_EQ(dialog->list_widget->count(), 10);
  EXPECT_EQ(prompts.calls().last().kind, PromptCall::Kind::SaveFile);  // answered with a cancel
  EXPECT_TRUE(opener.opened.isEmpty());
  // Still the one warning from the first dialog: cancelling adds no message.
  EXPECT_EQ(messages().size(), 1);
}

TEST_F(BulkBarcodeTest, UnwritablePathIsLoggedAndShown) {
  define(QStringLiteral("Bilezik"), QStringLiteral("AB"));
  const auto dialog = open_dialog();
  dialog->generate_preview();
  testsupport::LogLines log;
  // The folder does not exist, so the file cannot be created there.
  prompts.answer(path(QStringLiteral("yok/klasor/etiket.pdf")));
  dialog->print_labels();
  const QStringList shown = messages();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Hata / İşlem başarısız: Dosya yazılamıyor: "))) << shown[0].toStdString();
  // The log line and the box carry the same reason, and the failure is logged only once.
  EXPECT_EQ(log.count_containing(QStringLiteral("core.config - ERROR - Yazdırma hatası: Dosya yazılamıyor: ")), 1);
  EXPECT_TRUE(opener.opened.isEmpty());
}

// The keystroke delay and the installed keyboard belong to the whole process, not to a dialog.
// This fixture therefore shortens the one, swaps the other and puts both back, so that later tests
// start from the usual state.
class AutoPrintTest : public BulkBarcodeTest {
 protected:
  void SetUp() override {
    BulkBarcodeTest::SetUp();
    ASSERT_TRUE(temp.isValid());
    labels::set_keystroke_delay(std::chrono::milliseconds(150));
  }
  void TearDown() override {
    // Threads that are still waiting out the delay have to end first, while the test's keyboard is
    // installed. Swapping it back earlier could let a late key press reach the real one.
    labels::join_keystroke_threads();
    labels::install_keyboard_automation(previous);
    labels::set_keystroke_delay(std::chrono::milliseconds(3000));
    BulkBarcodeTest::TearDown();
  }
  // Call it at most once in a test: a second call would replace previous with the test's own
  // keyboard, and TearDown would put that one back.
  void use_keyboard(std::shared_ptr<labels::KeyboardAutomation> keyboard) {
    previous = labels::install_keyboard_automation(std::move(keyboard));
  }

  QTemporaryDir temp;
  // Has to be declared after temp, because members are initialised in this order and the value is
  // read from it. The automatic print writes its sheet to the temporary folder, so a private one
  // lets a test list exactly what was written.
  ScopedEnv tmpdir{"TMPDIR", temp.path().toUtf8()};
  std::shared_ptr<labels::KeyboardAutomation> previous;
};

TEST_F(AutoPrintTest, WritesMarksOpensAndPressesCtrlPAfterTheDelay) {
  auto keyboard = std::make_shared<RecordingKeyboard>(true);
  use_keyboard(keyboard);
  define(QStringLiteral("Bilezik"), QStringLiteral("AB"));
  const auto dialog = open_dialog();
  dialog->quantity_spin->setValue(2);
  dialog->generate_preview();
  dialog->print_labels(true);
  EXPECT_TRUE(prompts.calls().isEmpty());  // no file dialog and no box

  const QStringList files = QDir(temp.path()).entryList(QDir::Files);
  // Fatal on purpose, since files[0] is read next.
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^AutoPrint_Barkod_[0-9]{6}\\.pdf$")).match(files[0]).hasMatch());
  EXPECT_EQ(files[0], QStringLiteral("AutoPrint_Barkod_143005.pdf"));
  const QString file = QDir(temp.path()).filePath(files[0]);
  EXPECT_EQ(opener.opened, QStringList{file});
  // The print action is expected in object 2 of the file, so this check depends on how the writer
  // numbers its objects. The brackets inside the script are escaped because a PDF string is itself
  // enclosed in brackets.
  EXPECT_TRUE(labeltest::qpdf_object(file, QStringLiteral("2"))
                  .contains(QStringLiteral("/OpenAction << /JS (this.print\\({bUI:true,bSilent:false,bShrinkToFit:true}\\);) "
                                           "/S /JavaScript >>")));
  EXPECT_EQ(labeltest::qpdf_check(file), 0);

  // Waits until the key press has happened; only then may pressed_at be read without a race.
  labels::join_keystroke_threads();
  ASSERT_EQ(keyboard->pressed_at.size(), 1u);
  EXPECT_GE(keyboard->pressed_at[0], 150);  // not before the delay
}

TEST_F(AutoPrintTest, WithoutKeyboardAutomationTheSheetIsStillOpenedButNoKeyFollows) {
  auto keyboard = std::make_shared<RecordingKeyboard>(false);
  use_keyboard(keyboard);
  // A thread that waited out the delay would hold the join for a day.
  labels::set_keystroke_delay(std::chrono::hours(24));
  define(QStringLiteral("Bilezik"), QStringLiteral("AB"));
  const auto dialog = open_dialog();
  dialog->generate_preview();
  dialog->print_labels(true);
  EXPECT_EQ(opener.opened.size(), 1);
  // Shared with the joining thread by a copy of the pointer, because a detached thread can outlive
  // this test body.
  auto joined = std::make_shared<std::atomic<bool>>(false);
  std::thread joiner([joined] {
    labels::join_keystroke_threads();
    joined->store(true);
  });
  // Joining directly would block the test itself if the thread did wait. Here it gives up after 60
  // seconds and reports a failure.
  const bool ended = QTest::qWaitFor([&joined] { return joined->load(); }, 60000);
  EXPECT_TRUE(ended) << "the keystroke thread waits out the delay";
  // A std::thread that is still joinable when it is destroyed ends the whole process, so one of
  // the two has to be called.
  if (ended)
    joiner.join();
  else
    joiner.detach();
  EXPECT_TRUE(keyboard->pressed_at.empty());
}

TEST_F(AutoPrintTest, NothingToPrintStartsNoThreadAndWritesNoFile) {
  auto keyboard = std::make_shared<RecordingKeyboard>(true);
  use_keyboard(keyboard);
  const auto dialog = open_dialog();
  dialog->print_labels(true);
  // With no thread started this returns at once. It comes before the checks so that a key press
  // from a thread started by mistake would be seen.
  labels::join_keystroke_threads();
  EXPECT_EQ(messages(), QStringList{QStringLiteral("Uyarı / ") + kNoProduct});
  EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(keyboard->pressed_at.empty());
}

// The platform layer runs xdotool through the process runner, with an argument list, only when a
// display and the program are there.
TEST(KeyboardAutomationLayer, PressesCtrlPThroughXdotoolWhenAvailable) {
  class Runner : public core::ProcessRunner {
   public:
    core::ProcessResult run(const QString& program, const QStringList& arguments, const QString&, int) override {
      // The bar keeps the argument boundaries visible: "xdotool key|ctrl+p" is the program with
      // two arguments, key and ctrl+p, and not one string with a space in it.
      calls << program + QLatin1Char(' ') + arguments.join(QLatin1Char('|'));
      return {};
    }
    std::unique_ptr<core::ChildProcess> spawn(const QString&, const QStringList&, const core::SpawnOptions&) override {
      return nullptr;
    }
    QStringList calls;
  };
  auto runner = std::make_shared<Runner>();
  const auto keyboard = labels::platform_keyboard_automation(runner);
  {
    ScopedEnv no_display("DISPLAY");
    EXPECT_FALSE(keyboard->available());
  }
  QTemporaryDir bin;
  QFile tool(bin.filePath(QStringLiteral("xdotool")));
  ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
  tool.write("#!/bin/sh\nexit 0\n");
  tool.close();
  tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  {
    ScopedEnv display("DISPLAY", ":99");
    // PATH holds nothing but this folder, so the answer depends on the script above and not on
    // what the machine has installed.
    ScopedEnv path("PATH", bin.path().toUtf8());
    EXPECT_TRUE(keyboard->available());
  }
  {
    ScopedEnv display("DISPLAY", ":99");
    // The display is set as before, so only the missing program can make the answer false.
    ScopedEnv path("PATH", QByteArray("/nonexistent"));
    EXPECT_FALSE(keyboard->available());
  }
  keyboard->press_ctrl_p();
  // The list holds this one call, so the three questions about availability did not go through the
  // runner, and no real key was pressed.
  EXPECT_EQ(runner->calls, QStringList{QStringLiteral("xdotool key|ctrl+p")});
}

}  // namespace

namespace {

class BulkOpenerTest : public testsupport::WindowTest {};

TEST_F(BulkOpenerTest, WindowOpensTheDialogModallyOverItself) {
  const auto window = open_window();
  // Stays empty if no modal window comes up, which keeps that case apart from a window with the
  // wrong type or parent.
  QString parent_ok;
  // Registered before the dialog is opened, because the opening call does not return while the
  // modal dialog is up.
  const auto seen = testsupport::on_next_modal([&](QWidget* modal) {
    auto* dialog = qobject_cast<BulkBarcodeDialog*>(modal);
    parent_ok = dialog && dialog->parentWidget() == static_cast<QWidget*>(&testsupport::part<QMainWindow>(*window))
                    ? QStringLiteral("yes")
                    : QStringLiteral("no");
    // Without this the call below would keep waiting for someone to close the dialog.
    modal->close();
  });
  testsupport::part<LabelsScreen>(*window)._open_bulk_barcode_dialog();
  EXPECT_EQ(*seen, QStringLiteral("Toplu Barkod Basımı"));
  EXPECT_EQ(parent_ok, QStringLiteral("yes"));
}

}  // namespace
