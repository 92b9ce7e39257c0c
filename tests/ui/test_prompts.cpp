// The prompts layer: the Qt dialogs behind it (driven offscreen), the scripted prompts that record
// and answer, and the window's small dialogs that go through it.

#include "modules/prompts.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/widgets/qt_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using testsupport::on_next_modal;
using testsupport::PromptCall;
using testsupport::ScriptedPrompts;

// Does nothing for a modal that isn't a message box, and leaves the box open when no caption
// matches.
void click_button(QWidget* modal, const QString& text) {
  if (auto* box = qobject_cast<QMessageBox*>(modal))
    for (QAbstractButton* button : box->buttons())
      if (button->text() == text) button->click();
}

// message() returns the position of the chosen button in m.buttons: "Sayfayı Aç" is the second of
// three, so 1.
TEST(QtPromptsTest, MessageGivesTheClickedButtonAndEscapeGivesTheEscapeButton) {
  QtPrompts qt;
  QWidget parent;
  prompts::Message m;
  m.icon = prompts::Icon::Warning;
  m.title = QStringLiteral("Stok");
  m.text = QStringLiteral("Ne yapılsın?");
  m.parent = &parent;
  m.buttons = {QStringLiteral("Kaydet"), QStringLiteral("Sayfayı Aç"), QStringLiteral("Vazgeç")};

  QString seen_title;
  QMessageBox::Icon seen_icon = QMessageBox::NoIcon;
  QWidget* seen_parent = nullptr;
  // The handler has to be registered before message() is called, because that call blocks until
  // the box closes. The handler only copies what it sees; the checks run afterwards, as does the
  // read of the box text through the returned pointer.
  auto text = on_next_modal([&](QWidget* modal) {
    seen_title = modal->windowTitle();
    seen_icon = qobject_cast<QMessageBox*>(modal)->icon();
    seen_parent = modal->parentWidget();
    click_button(modal, QStringLiteral("Sayfayı Aç"));
  });
  EXPECT_EQ(qt.message(m), 1);
  EXPECT_EQ(*text, QStringLiteral("Ne yapılsın?"));
  EXPECT_EQ(seen_title, QStringLiteral("Stok"));
  EXPECT_EQ(seen_icon, QMessageBox::Warning);
  EXPECT_EQ(seen_parent, &parent);

  on_next_modal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
  // With escape_button left alone, Escape gives 2, the last button, "Vazgeç".
  EXPECT_EQ(qt.message(m), 2);
  m.escape_button = 0;
  // Closing the window takes the same route as Escape, now pointed at button 0.
  on_next_modal([](QWidget* modal) { modal->close(); });
  EXPECT_EQ(qt.message(m), 0);

  m.buttons.clear();  // the single OK button
  on_next_modal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
  EXPECT_EQ(qt.message(m), 0);
}

// A name or a reply from the cloud in a box is shown as it is, never read as markup.
TEST(QtPromptsTest, MessageTextIsPlain) {
  QtPrompts qt;
  prompts::Message m;
  m.title = QStringLiteral("Hata");
  m.text = QStringLiteral("<b>Ali</b> <img src=x>");
  // Starts as AutoText, the QMessageBox default, under which Qt guesses from the text whether it
  // is markup. If the handler never ran or the format was left alone, the check for PlainText
  // fails.
  Qt::TextFormat format = Qt::AutoText;
  QString shown;
  on_next_modal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    format = box->textFormat();
    shown = box->text();
    modal->close();
  });
  qt.message(m);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown, m.text);
}

// Markup is read only from a body the caller marked as rich (its values escaped).
TEST(QtPromptsTest, MessageTextIsRichOnlyWhenMarked) {
  QtPrompts qt;
  for (const bool rich : {false, true}) {
    SCOPED_TRACE(rich);
    prompts::Message m;
    m.title = QStringLiteral("Vade");
    // Holds both a tag and escaped brackets. text() gives back the source unchanged in either
    // mode, so only the format can tell the two runs apart.
    m.text = QStringLiteral("<b>Tutar:</b> 5 &lt;TL&gt;");
    m.rich_text = rich;
    Qt::TextFormat format = Qt::AutoText;
    auto shown = on_next_modal([&format](QWidget* modal) {
      format = qobject_cast<QMessageBox*>(modal)->textFormat();
      modal->close();
    });
    qt.message(m);
    EXPECT_EQ(format, rich ? Qt::RichText : Qt::PlainText);
    EXPECT_EQ(*shown, m.text);
  }
}

TEST(QtPromptsTest, InputsAndColourComeBackOrCancel) {
  QtPrompts qt;
  on_next_modal([](QWidget* modal) {
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    dialog->setTextValue(QStringLiteral("Yeni Şube"));
    dialog->accept();
  });
  EXPECT_EQ(qt.text_input(nullptr, QStringLiteral("Profil"), QStringLiteral("Ad:")), QStringLiteral("Yeni Şube"));
  on_next_modal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  // A cancelled prompt gives nullopt and not an empty string, so callers can tell it from an
  // accepted empty field.
  EXPECT_EQ(qt.text_input(nullptr, QStringLiteral("Profil"), QStringLiteral("Ad:")), std::nullopt);

  bool password = false;
  on_next_modal([&password](QWidget* modal) {
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    password = dialog->textEchoMode() == QLineEdit::Password;
    dialog->accept();
  });
  // The last two arguments are the starting text and the password flag.
  qt.text_input(nullptr, QStringLiteral("Şifre"), QStringLiteral("Şifre:"), QString(), true);
  EXPECT_TRUE(password);

  on_next_modal([](QWidget* modal) {
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    // The choice is also a QInputDialog, so setting its text value picks the entry of that name.
    dialog->setTextValue(QStringLiteral("Depo 2"));
    dialog->accept();
  });
  EXPECT_EQ(qt.item_choice(nullptr, QStringLiteral("Depo"), QStringLiteral("Seçin:"),
                           {QStringLiteral("Depo 1"), QStringLiteral("Depo 2")}),
            QStringLiteral("Depo 2"));

  // The number is typed as text and read by the typed-number rule: a text past the two places is
  // told and the same dialog waits for another; there are no bounds of its own.
  struct NumberSeen {
    QString title, label, start, refusal;
    bool still_open = false;
  };
  NumberSeen seen;
  on_next_modal([&seen](QWidget* modal) {
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    auto* field = dialog->findChild<QLineEdit*>();
    seen.title = dialog->windowTitle();
    seen.label = dialog->labelText();
    seen.start = field->text();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("12.3456"));
    // Return on a refused number opens a message box from inside the input dialog, and the key
    // click doesn't return until that box is closed. Its handler must therefore be registered
    // first, nested within the handler of the input dialog.
    on_next_modal([&seen](QWidget* box) {
      seen.refusal = qobject_cast<QMessageBox*>(box)->text();
      qobject_cast<QDialog*>(box)->accept();
    });
    QTest::keyClick(field, Qt::Key_Return);
    // Read after the refusal box is gone and before the second attempt, the only moment that shows
    // the dialog survived the refusal.
    seen.still_open = dialog->isVisible();
    field->selectAll();
    // Here the dots group thousands and the comma marks the decimals, giving 5000000000.5. That is
    // beyond a 32-bit integer, so a limit of that size would show up.
    QTest::keyClicks(field, QStringLiteral("5.000.000.000,5"));
    QTest::keyClick(field, Qt::Key_Return);
  });
  const std::optional<double> number =
      qt.number_input(nullptr, QStringLiteral("Nakit Karşılığı"), QStringLiteral("Tutar:"), 0.0, 2);
  ASSERT_TRUE(number.has_value());
  // Exact comparison is fine because a double holds this value without rounding.
  EXPECT_EQ(*number, 5000000000.5);
  EXPECT_EQ(seen.title, QStringLiteral("Nakit Karşılığı"));
  EXPECT_EQ(seen.label, QStringLiteral("Tutar:"));
  // The starting value 0.0 is written with the two places that were asked for.
  EXPECT_EQ(seen.start, QStringLiteral("0.00"));
  EXPECT_TRUE(seen.still_open);
  EXPECT_EQ(seen.refusal, QStringLiteral("'Nakit Karşılığı' alanı en çok 2 ondalık basamak alır: \"12.3456\". "
                                         "Örneğin 2500 ya da 2500,5 biçiminde yazınız."));
  on_next_modal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_EQ(qt.number_input(nullptr, QStringLiteral("Nakit Karşılığı"), QString(), 0.0, 2), std::nullopt);

  on_next_modal([](QWidget* modal) {
    auto* dialog = qobject_cast<QColorDialog*>(modal);
    dialog->setCurrentColor(QColor(QStringLiteral("#ff8000")));
    dialog->accept();
  });
  EXPECT_EQ(qt.colour(nullptr, Qt::white, QStringLiteral("Renk")), QColor(QStringLiteral("#ff8000")));
  on_next_modal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_EQ(qt.colour(nullptr, Qt::white, QStringLiteral("Renk")), std::nullopt);
}

// A save dialog for a bare name opens in the user's Documents; once a file of a kind is saved
// elsewhere, the next dialog of that kind opens there, other kinds still in Documents, and an
// absolute path is kept as given.
TEST(QtPromptsTest, SaveDialogsStartInDocumentsThenInTheLastFolderOfTheirKind) {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The folder may not exist on a test machine, and the dialog can only open in one that does.
  ASSERT_TRUE(QDir().mkpath(documents));
  QTemporaryDir elsewhere;
  QtPrompts qt;
  // Runs one save dialog and returns two things: "folder|selected file" as it stood on opening,
  // and the path save_file_name gave back. An empty answer cancels the dialog; otherwise the
  // answer is selected and accepted.
  const auto save = [&qt](const QString& proposed, const QString& filter, const QString& answer) {
    // Shared with the handler by value, so the string lives as long as either side needs it.
    auto seen = std::make_shared<QString>();
    on_next_modal([seen, answer](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      *seen = dialog->directory().absolutePath() + QLatin1Char('|') + dialog->selectedFiles().value(0);
      if (answer.isEmpty()) {
        dialog->reject();
        return;
      }
      dialog->selectFile(answer);
      // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
      // file dialog's own version still runs.
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
    });
    const QString chosen = qt.save_file_name(nullptr, QStringLiteral("Kaydet"), proposed, filter);
    return std::make_pair(*seen, chosen);
  };
  // The filter text is what sets the kinds apart in these calls.
  const QString pdf = QStringLiteral("PDF Files (*.pdf)");
  const QString excel = QStringLiteral("Excel Dosyası (*.xlsx)");

  // Must come before the save into the other folder below, which changes where this kind opens.
  auto [first, cancelled] = save(QStringLiteral("Fis_1.pdf"), pdf, QString());
  EXPECT_EQ(first, documents + QLatin1Char('|') + documents + QStringLiteral("/Fis_1.pdf"));
  EXPECT_TRUE(cancelled.isEmpty());

  const QString there = elsewhere.filePath(QStringLiteral("Fis_2.pdf"));
  // Accepting the dialog is enough to move the folder for this kind; no file is written here.
  EXPECT_EQ(save(QStringLiteral("Fis_2.pdf"), pdf, there).second, there);
  // The bare name is now placed in the folder of the previous choice.
  EXPECT_EQ(save(QStringLiteral("Fis_3.pdf"), pdf, QString()).first,
            elsewhere.path() + QLatin1Char('|') + elsewhere.filePath(QStringLiteral("Fis_3.pdf")));
  // The PDF choice must not move the Excel dialogs.
  EXPECT_EQ(save(QStringLiteral("Rapor.xlsx"), excel, QString()).first,
            documents + QLatin1Char('|') + documents + QStringLiteral("/Rapor.xlsx"));
  // Asks for the starting path directly, without a dialog. The PDF kind now remembers the other
  // folder, yet the absolute path wins, and nothing here creates its folder "a".
  EXPECT_EQ(save_dialog_start(documents + QStringLiteral("/a/b.pdf"), pdf), documents + QStringLiteral("/a/b.pdf"));
}

TEST(PromptsLayerTest, ScriptedPromptsAnswerInOrderAndRestoreThePrevious) {
  // install() hands back the previous prompts, which must be put back afterwards. With null
  // installed, active() throws.
  prompts::Prompts* outer = prompts::install(nullptr);
  EXPECT_THROW(prompts::active(), std::runtime_error);
  prompts::install(outer);
  {
    // Makes itself the active prompts on construction and gives way to the previous ones when the
    // block ends, as the last check confirms.
    ScriptedPrompts scripted;
    EXPECT_EQ(&prompts::active(), &scripted);
    // Answers are used up in the order queued: a button caption for the confirm box, an invalid
    // QVariant for a cancelled input, a path for the save dialog.
    scripted.answer(QStringLiteral("Hayır"));
    scripted.answer(QVariant());
    scripted.answer(QStringLiteral("/tmp/x.pdf"));
    EXPECT_FALSE(prompts::confirm(nullptr, QStringLiteral("Sil"), QStringLiteral("Emin misiniz?"), QStringLiteral("Evet"),
                                  QStringLiteral("Hayır")));
    EXPECT_EQ(prompts::active().text_input(nullptr, QStringLiteral("Ad"), QStringLiteral("Ad:")), std::nullopt);
    EXPECT_EQ(prompts::active().save_file_name(nullptr, QStringLiteral("Kaydet"), QStringLiteral("x.pdf"),
                                               QStringLiteral("PDF Files (*.pdf)")),
              QStringLiteral("/tmp/x.pdf"));
    // Nothing scripted: the default button, a cancelled dialog.
    EXPECT_TRUE(prompts::confirm(nullptr, QStringLiteral("Sil"), QString(), QStringLiteral("Evet"), QStringLiteral("Hayır")));
    EXPECT_EQ(prompts::active().open_file_name(nullptr, QString(), QString(), QString()), QString());
    // Three scripted calls and two unscripted ones; calls without an answer are recorded as well.
    ASSERT_EQ(scripted.calls().size(), 5);
    EXPECT_EQ(scripted.calls()[0].icon, prompts::Icon::Question);
    EXPECT_EQ(scripted.calls()[0].options, QStringList({QStringLiteral("Evet"), QStringLiteral("Hayır")}));
    EXPECT_EQ(scripted.calls()[2].kind, PromptCall::Kind::SaveFile);
    EXPECT_EQ(scripted.calls()[2].proposed, QStringLiteral("x.pdf"));
  }
  EXPECT_EQ(&prompts::active(), outer);
}

class WindowPromptsTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    // The base fixture must be ready before a window can be opened.
    WindowTest::SetUp();
    win = open_window();
  }
  void TearDown() override {
    // The window goes before the base fixture is torn down, the reverse of the order in SetUp.
    win.reset();
    WindowTest::TearDown();
  }
  testsupport::OwnedWindow win;
};

TEST_F(WindowPromptsTest, ConfirmAndAmountBoxesGoThroughThePrompts) {
  ScriptedPrompts scripted;
  scripted.answer(QStringLiteral("Evet"));
  // An answer may also be a button's position: 1 is "Hayır", so the second confirm gives false.
  scripted.answer(1);
  EXPECT_TRUE(
      testsupport::part<AppServices>(*win)._show_confirm_dialog(QStringLiteral("Sil"), QStringLiteral("Emin misiniz?")));
  EXPECT_FALSE(
      testsupport::part<AppServices>(*win)._show_confirm_dialog(QStringLiteral("Sil"), QStringLiteral("Emin misiniz?")));
  ASSERT_EQ(scripted.calls().size(), 2);
  const PromptCall& confirm = scripted.calls()[0];
  EXPECT_EQ(confirm.icon, prompts::Icon::Question);
  EXPECT_EQ(confirm.title, QStringLiteral("Sil"));
  EXPECT_EQ(confirm.text, QStringLiteral("Emin misiniz?"));
  EXPECT_EQ(confirm.options, QStringList({QStringLiteral("Evet"), QStringLiteral("Hayır")}));
  EXPECT_EQ(confirm.parent, &testsupport::part<QMainWindow>(*win));

  // The line edit has the window as its parent but lives on the stack. That works because it is
  // destroyed when the test body ends, before TearDown releases the window, and a QObject removes
  // itself from its parent.
  QLineEdit edit(&testsupport::part<QMainWindow>(*win));
  // An empty field and an unreadable one both give no value but are reported differently: a
  // warning about missing information for the first, an error for the second. Both scripted
  // answers are spent by now, so these boxes get the default reply.
  EXPECT_FALSE(testsupport::part<AppServices>(*win).get_float_from_entry(&edit, QStringLiteral("Tutar")).has_value());
  // Two commas can't be read as a single number.
  edit.setText(QStringLiteral("1,2,3"));
  EXPECT_FALSE(testsupport::part<AppServices>(*win).get_float_from_entry(&edit, QStringLiteral("Tutar")).has_value());
  // The two confirm boxes plus one message for each bad field.
  ASSERT_EQ(scripted.calls().size(), 4);
  EXPECT_EQ(scripted.calls()[2].icon, prompts::Icon::Warning);
  EXPECT_EQ(scripted.calls()[2].title, QStringLiteral("Eksik Bilgi"));
  EXPECT_EQ(scripted.calls()[2].text, QStringLiteral("'Tutar' eksik bilgi."));
  EXPECT_EQ(scripted.calls()[3].icon, prompts::Icon::Critical);
  EXPECT_EQ(scripted.calls()[3].title, QStringLiteral("Hata"));
  EXPECT_EQ(scripted.calls()[3].parent, &testsupport::part<QMainWindow>(*win));
}

}  // namespace
