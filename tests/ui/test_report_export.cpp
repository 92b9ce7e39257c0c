// Export of the shown report from the reports tab, offscreen, with the save dialog scripted: the
// proposed names, the cells read (items, buttons, nothing), the summary of the visible cards, the
// cursor, and the failure box.

#include "core/records/settings_manager.h"
#include "modules/reports/excel_report_generator.h"
#include "support/report_files.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/reports_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using testsupport::PromptCall;
using testsupport::ScriptedPrompts;

// Fixture for the export tests: a real window from WindowTest, with a hand-built reports tab whose
// widgets are put into the window's ReportsWidgets. Each test sets up the combo, tables or cards,
// scripts a dialog answer in prompts, runs _export_report and then reads the file or the recorded
// calls. With no answer scripted the dialog counts as cancelled.
class ReportExportTest : public testsupport::WindowTest {
 protected:
  // The base SetUp has to run before open_window, and the window has to exist before its parts can
  // be filled. Widgets are made with tab as parent, so tab must come before the combo, the edits,
  // the tables and the cards.
  void SetUp() override {
    WindowTest::SetUp();
    win = open_window();
    testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("export_pdf"), QStringLiteral("PDF Olarak Kaydet"));
    testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("export_excel"),
                                                    QStringLiteral("Excel Olarak Kaydet"));
    // The workbook writer is given its text through its own lang, not the window's, so the success
    // message is set here separately.
    testsupport::part<AppServices>(*win).excel_report_generator->lang.insert(QStringLiteral("pdf_created"),
                                                                            QStringLiteral("{filename} oluşturuldu."));

    // The reports tab's widgets, as its builder will set them.
    tab = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(tab.get());
    testsupport::part<ReportsWidgets>(*win).report_type_combo = new QComboBox(tab.get());
    // Index 0 is a standard report and index 1 the general one. Tests switch between the two
    // tables by these positions, and a fresh fixture starts at index 0.
    testsupport::part<ReportsWidgets>(*win).report_type_combo->addItems(
        {QStringLiteral("Kâr Zarar Raporu"), QStringLiteral("Genel Rapor")});
    // December 2024 gives a fixed range, so the proposed file names can be compared letter by
    // letter. The display format set below matters too, because the expected names carry the dates
    // in day, month, year order.
    testsupport::part<ReportsWidgets>(*win).report_start_date_entry = new QDateEdit(QDate(2024, 12, 1), tab.get());
    testsupport::part<ReportsWidgets>(*win).report_end_date_entry = new QDateEdit(QDate(2024, 12, 31), tab.get());
    for (QDateEdit* edit : {testsupport::part<ReportsWidgets>(*win).report_start_date_entry.data(),
                            testsupport::part<ReportsWidgets>(*win).report_end_date_entry.data()})
      edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    standard = table({QStringLiteral("Tarih"), QStringLiteral("Tutar")});
    testsupport::part<ReportsWidgets>(*win).report_transactions_table = standard;
    general = table({QStringLiteral("Müşteri"), QStringLiteral("İşlem")});
    testsupport::part<ReportsWidgets>(*win).general_report_transactions_table = general;
    testsupport::part<ReportsWidgets>(*win).card1 = card(QStringLiteral("Gelir"), QStringLiteral("1,000 TRY"));
    testsupport::part<ReportsWidgets>(*win).card2 = card(QStringLiteral("Gider"), QStringLiteral("250 TRY"));
    testsupport::part<ReportsWidgets>(*win).card3 = card(QStringLiteral("Net"), QStringLiteral("750 TRY"));
    for (QWidget* w : std::initializer_list<QWidget*>{
             testsupport::part<ReportsWidgets>(*win).report_type_combo,
             testsupport::part<ReportsWidgets>(*win).report_start_date_entry,
             testsupport::part<ReportsWidgets>(*win).report_end_date_entry,
             testsupport::part<ReportsWidgets>(*win).report_transactions_table,
             testsupport::part<ReportsWidgets>(*win).general_report_transactions_table,
             testsupport::part<ReportsWidgets>(*win).card1, testsupport::part<ReportsWidgets>(*win).card2,
             testsupport::part<ReportsWidgets>(*win).card3})
      layout->addWidget(w);
    // Qt counts a child as visible only when its top-level parent is shown, so without this no
    // card would be visible and the summary tests would have nothing to find.
    tab->show();
  }
  // The override cursor is a stack shared by the whole application, so whatever a failed test left
  // on it is popped here before the next test. The tab goes before the window, and it deletes the
  // tables and cards with it; standard and general must not be used after that.
  void TearDown() override {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    tab.reset();
    win.reset();
    WindowTest::TearDown();
  }

  // Returns a table with headers and no rows. The tab is its parent and deletes it, so callers
  // keep a plain pointer.
  QTableWidget* table(const QStringList& headers) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), tab.get());
    t->setHorizontalHeaderLabels(headers);
    return t;
  }
  // Builds a summary card from a title label and a value label. The object names are how the
  // labels are found again: one test looks up cardValue by name to remove it.
  QFrame* card(const QString& title, const QString& value) {
    auto* frame = new QFrame(tab.get());
    auto* layout = new QVBoxLayout(frame);
    auto* t = new QLabel(title, frame);
    t->setObjectName(QStringLiteral("cardTitle"));
    auto* v = new QLabel(value, frame);
    v->setObjectName(QStringLiteral("cardValue"));
    layout->addWidget(t);
    layout->addWidget(v);
    return frame;
  }
  // A null string leaves the cell with no item at all, while an empty but non-null string would
  // make an item without text. Tests pass QString() to get a cell that holds nothing, or one that
  // is then given a widget.
  static void add_row(QTableWidget* t, const QStringList& texts) {
    const int row = t->rowCount();
    t->insertRow(row);
    for (int c = 0; c < texts.size(); ++c)
      if (!texts[c].isNull()) t->setItem(row, c, new QTableWidgetItem(texts[c]));
  }
  // Keeps only the save dialogs from the recorded prompts, in call order, so that last() is the
  // dialog of the latest export even if message boxes were recorded as well.
  QList<PromptCall> dialogs() const {
    QList<PromptCall> out;
    for (const PromptCall& call : prompts.calls())
      if (call.kind == PromptCall::Kind::SaveFile) out << call;
    return out;
  }

  // TearDown resets tab and win itself, so the order of destruction does not depend on the order
  // of these members. The temporary folder and the files exported into it go away with the
  // fixture.
  testsupport::OwnedWindow win;
  std::unique_ptr<QWidget> tab;
  QTableWidget* standard = nullptr;  // the standard reports' table, as a plain table widget
  QTableWidget* general = nullptr;   // the general report's, likewise
  ScriptedPrompts prompts;
  QTemporaryDir folder;
};

TEST_F(ReportExportTest, WindowBuildsTheWritersAndTheController) {
  // These two checks are fatal because the expectations below dereference both writers. The rest
  // compares pointers: the controller and the writers must share the window's own managers, not
  // hold others of the same kind.
  ASSERT_NE(testsupport::part<AppServices>(*win).pdf_report_generator, nullptr);
  ASSERT_NE(testsupport::part<AppServices>(*win).excel_report_generator, nullptr);
  // part<> fails the test when the window has made no controller.
  EXPECT_EQ(testsupport::part<reports::ReportManager>(*win).main_app, &testsupport::part<AppServices>(*win));
  EXPECT_EQ(testsupport::part<reports::ReportManager>(*win).currency_manager,
            testsupport::part<AppServices>(*win).currency_manager);
  EXPECT_EQ(testsupport::part<AppServices>(*win).pdf_report_generator->currency_manager,
            testsupport::part<AppServices>(*win).currency_manager);
  EXPECT_EQ(testsupport::part<AppServices>(*win).excel_report_generator->settings_manager,
            testsupport::part<AppServices>(*win).settings_manager);
}

TEST_F(ReportExportTest, GeneralReportNameAndTest) {
  auto* manager = &testsupport::part<reports::ReportManager>(*win);
  EXPECT_EQ(manager->_general_report_name(), QStringLiteral("Genel Rapor"));
  // The match is on the whole name, so the shorter "Genel" is refused although the general
  // report's name starts with it.
  EXPECT_TRUE(manager->_is_general_report(QStringLiteral("Genel Rapor")));
  EXPECT_FALSE(manager->_is_general_report(QStringLiteral("Genel")));
  testsupport::part<ReportsWidgets>(*win).report_type_combo->setCurrentIndex(0);
  EXPECT_FALSE(manager->_is_general_report());
  testsupport::part<ReportsWidgets>(*win).report_type_combo->setCurrentIndex(1);
  EXPECT_TRUE(manager->_is_general_report());
  // A null name acts like no argument: the combo decides, and it stands at index 1 here, hence
  // true. At index 0 the call without a name gave false.
  EXPECT_TRUE(manager->_is_general_report(QString()));
  // The general report's name is looked up at each call rather than kept. Once the entry says
  // "General Report", the old Turkish name is no longer recognised.
  testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("rep_general_report"),
                                                  QStringLiteral("General Report"));
  EXPECT_FALSE(manager->_is_general_report(QStringLiteral("Genel Rapor")));
}

TEST_F(ReportExportTest, ProposedNamesCaptionsAndFilters) {
  struct Case {
    QString export_type;
    QString report_type;
    QString proposed;
    QString caption;
    QString filter;
  };
  // In the name, spaces become underscores and the slash a dash, while the colon and the dot stay:
  // "Kâr / Zarar: Yıl.Sonu" gives "Kâr_-_Zarar:_Yıl.Sonu". In the dates the dots turn into dashes,
  // so 01.12.2024 is written 01-12-2024.
  const QList<Case> cases = {
      {QStringLiteral("pdf"), QStringLiteral("Genel Rapor"), QStringLiteral("Genel_Rapor_01-12-2024_31-12-2024.pdf"),
       QStringLiteral("PDF Olarak Kaydet"), QStringLiteral("PDF Files (*.pdf)")},
      {QStringLiteral("excel"), QStringLiteral("Kâr / Zarar: Yıl.Sonu"),
       QStringLiteral("Kâr_-_Zarar:_Yıl.Sonu_01-12-2024_31-12-2024.xlsx"), QStringLiteral("Excel Olarak Kaydet"),
       QStringLiteral("Excel Files (*.xlsx)")},
  };
  for (const Case& c : cases) {
    // setEditText works only on an editable combo, and the second case's report type is not among
    // the listed items.
    testsupport::part<ReportsWidgets>(*win).report_type_combo->setEditable(true);
    testsupport::part<ReportsWidgets>(*win).report_type_combo->setEditText(c.report_type);
    testsupport::part<reports::ReportManager>(*win)._export_report(c.export_type);  // cancelled: no answer scripted
    const PromptCall call = dialogs().last();
    EXPECT_EQ(call.proposed, c.proposed);
    EXPECT_EQ(call.title, c.caption);
    EXPECT_EQ(call.filter, c.filter);
    EXPECT_EQ(call.parent, &testsupport::part<QMainWindow>(*win));
  }
  EXPECT_EQ(prompts.calls().size(), 2);  // the dialogs only: a cancel shows nothing
}

TEST_F(ReportExportTest, StandardReportExportsItsTableAndVisibleCards) {
  add_row(standard, {QStringLiteral("01.12.2024"), QStringLiteral("1,000 TRY")});
  add_row(standard, {QStringLiteral("02.12.2024"), QString()});
  // Only the middle card stays visible. Its line must still read "ÖZET 2", so the number is the
  // card's position and not a count of the cards written.
  testsupport::part<ReportsWidgets>(*win).card1->hide();
  testsupport::part<ReportsWidgets>(*win).card3->hide();
  const QString file = folder.filePath(QStringLiteral("kar.xlsx"));
  prompts.answer(file);
  testsupport::part<reports::ReportManager>(*win)._export_report(QStringLiteral("excel"));
  ASSERT_TRUE(QFile::exists(file));
  // The header row, two data rows, a blank row, the one summary line, and a sixth row that must be
  // empty because the hidden third card writes nothing. The cell without an item reads back as an
  // empty string.
  const QList<QStringList> expected = {
      {QStringLiteral("Tarih"), QStringLiteral("Tutar")},
      {QStringLiteral("01.12.2024"), QStringLiteral("1,000 TRY")},
      {QStringLiteral("02.12.2024"), QString()},
      {QString(), QString()},
      {QStringLiteral("ÖZET 2"), QStringLiteral("Gider: 250 TRY")},
      {QString(), QString()},
  };
  EXPECT_EQ(testsupport::xlsx_rows(file, 6, 2), expected);
  EXPECT_EQ(prompts.calls().last().icon, prompts::Icon::Information);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ReportExportTest, CardWithoutItsLabelsEndsTheSummary) {
  // Deleting the label also takes it out of its parent, so a later search in the card finds none.
  // The third card is left complete on purpose: its absence from the file shows that the summary
  // stops at the broken card instead of skipping it.
  delete testsupport::part<ReportsWidgets>(*win).card2->findChild<QLabel*>(QStringLiteral("cardValue"));
  const QString file = folder.filePath(QStringLiteral("ozet.xlsx"));
  prompts.answer(file);
  testsupport::part<reports::ReportManager>(*win)._export_report(QStringLiteral("excel"));
  // No rows: the header row, the blank row and the first card's line only.
  const QList<QStringList> expected = {
      {QStringLiteral("Tarih"), QStringLiteral("Tutar")},
      {QString(), QString()},
      {QStringLiteral("ÖZET 1"), QStringLiteral("Gelir: 1,000 TRY")},
      {QString(), QString()},
  };
  EXPECT_EQ(testsupport::xlsx_rows(file, 4, 2), expected);
}

TEST_F(ReportExportTest, GeneralReportExportsButtonsAndNoSummary) {
  testsupport::part<ReportsWidgets>(*win).report_type_combo->setCurrentIndex(1);
  // Both rows have no item in column 1, so a widget is the only possible source of text there. The
  // button's text must be exported and the label's must not.
  QTableWidget* t = general;
  add_row(t, {QStringLiteral("Ayşe"), QString()});
  t->setCellWidget(0, 1, new QPushButton(QStringLiteral("Barkodları Görüntüle")));
  add_row(t, {QStringLiteral("Ali"), QString()});
  t->setCellWidget(1, 1, new QLabel(QStringLiteral("etiket")));
  const QString file = folder.filePath(QStringLiteral("genel.pdf"));
  prompts.answer(file);
  testsupport::part<reports::ReportManager>(*win)._export_report(QStringLiteral("pdf"));
  ASSERT_TRUE(QFile::exists(file));
  const QString text = testsupport::pdf_text(file);
  EXPECT_TRUE(text.contains(QStringLiteral("Barkodları Görüntüle")));
  EXPECT_TRUE(text.contains(QStringLiteral("Ayşe")));
  EXPECT_FALSE(text.contains(QStringLiteral("etiket")));
  EXPECT_FALSE(text.contains(QStringLiteral("ÖZET")));  // the cards are visible, but not for this report
  // "Tarih" is a header of the standard table only, so its absence shows that the general table
  // was the one read.
  EXPECT_FALSE(text.contains(QStringLiteral("Tarih")));
}

TEST_F(ReportExportTest, CursorIsNormalDuringTheDialogAndNoneIsLeftAfterwards) {
  // A cursor the caller set stays; the export takes away only its own.
  QApplication::setOverrideCursor(Qt::CrossCursor);
  std::optional<Qt::CursorShape> during;
  prompts.on_call = [&during](const PromptCall& call) {
    // The cross cursor set above is still on the stack when the dialog opens, so overrideCursor()
    // is not null here.
    if (call.kind == PromptCall::Kind::SaveFile) during = QApplication::overrideCursor()->shape();
  };
  testsupport::part<reports::ReportManager>(*win)._export_report(QStringLiteral("pdf"));
  EXPECT_EQ(during, Qt::CrossCursor);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
  QApplication::restoreOverrideCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Any other export type reads the tab and shows nothing.
  testsupport::part<reports::ReportManager>(*win)._export_report(QStringLiteral("csv"));
  EXPECT_TRUE(prompts.calls().size() == 1);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // A chosen file: the writer runs under the wait cursor, which is gone afterwards.
  std::optional<Qt::CursorShape> at_success;
  // The value is filled only if a message comes while an override cursor is set. If either is
  // missing it stays empty and the comparison with the wait cursor fails.
  prompts.on_call = [&at_success](const PromptCall& call) {
    if (call.kind == PromptCall::Kind::Message && QApplication::overrideCursor())
      at_success = QApplication::overrideCursor()->shape();
  };
  prompts.answer(folder.filePath(QStringLiteral("a.pdf")));
  testsupport::part<reports::ReportManager>(*win)._export_report(QStringLiteral("pdf"));
  EXPECT_EQ(at_success, Qt::WaitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ReportExportTest, FailureShowsTheBoxAndLogs) {
  // Taking the item hands its ownership to the caller, so it is deleted here. Index 1 is the
  // second column, which the message counts from one as "2."
  delete standard->takeHorizontalHeaderItem(1);
  testsupport::LogLines log;
  testsupport::part<reports::ReportManager>(*win)._export_report(QStringLiteral("pdf"));
  // The single call is the failure box, with no save dialog before it: the table is read before
  // the user is asked for a file.
  ASSERT_EQ(prompts.calls().size(), 1);
  const PromptCall& box = prompts.calls()[0];
  EXPECT_EQ(box.kind, PromptCall::Kind::Message);
  EXPECT_EQ(box.icon, prompts::Icon::Critical);
  EXPECT_EQ(box.title, QStringLiteral("Hata"));
  EXPECT_EQ(box.parent, &testsupport::part<QMainWindow>(*win));
  EXPECT_EQ(box.text, QStringLiteral("Rapor oluşturulamadı: Tablonun 2. sütununun başlığı yok."));
  EXPECT_EQ(log.count_containing(
                QStringLiteral("core.config - ERROR - Rapor export hatası: Tablonun 2. sütununun başlığı yok.")),
            1);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ReportExportTest, MissingSpreadsheetWriterRefusesOnlyTheWorkbook) {
  // This switch is not part of the fixture, so it has to be set back by hand. That happens before
  // the first fatal check, since an ASSERT that fails leaves the test at once and would carry the
  // setting into later tests.
  reports::set_spreadsheet_writer_available(false);
  const QString xlsx = folder.filePath(QStringLiteral("yok.xlsx"));
  const QString pdf = folder.filePath(QStringLiteral("var.pdf"));
  prompts.answer(xlsx);
  testsupport::part<reports::ReportManager>(*win)._export_report(QStringLiteral("excel"));
  prompts.answer(pdf);
  testsupport::part<reports::ReportManager>(*win)._export_report(QStringLiteral("pdf"));
  reports::set_spreadsheet_writer_available(true);
  EXPECT_FALSE(QFile::exists(xlsx));
  EXPECT_TRUE(QFile::exists(pdf));
  // Each export makes two calls, a dialog and then a box: 0 and 1 for the workbook, 2 and 3 for
  // the PDF. The refusal thus comes after a file has been chosen.
  ASSERT_EQ(prompts.calls().size(), 4);
  EXPECT_EQ(prompts.calls()[1].icon, prompts::Icon::Critical);
  EXPECT_EQ(prompts.calls()[1].text, QStringLiteral("excel_library_missing"));
  EXPECT_EQ(prompts.calls()[3].icon, prompts::Icon::Information);
}

}  // namespace
