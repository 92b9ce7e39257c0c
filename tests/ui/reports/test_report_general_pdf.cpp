// The general report's PDF read back word by word: every word of its titles and cells stands whole
// on one line (dates and amounts included), no two words overlap, and the words of a title stay
// inside their own column.

#include "support/report_files.h"
#include "support/window_parts.h"
#include "tests/ui/reports/general_report_fixture.h"
#include "ui/reports/reports_widgets.h"
#include "ui/reports/view_contents.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace reporttest {
namespace {

using testsupport::PdfWord;

class GeneralReportPdfTest : public GeneralReportFixture {
 protected:
  // A busy month, and rows whose words are long: a shopping screen sale, a long account note and a
  // person with a long name.
  void seed_wide_month() {
    seed_busy_month();
    add_line(QStringLiteral("Mehmet Ali Karadenizoğlu"), "2025-03-28 16:45:00", "Satış", kPosSale, 0, 0, "TRY",
             1250000);
    add_line(QStringLiteral("Ayşe Kaya"), "2025-03-29 10:05:00", "Alış", kGoldIn, 0, 0);
    add_transaction(cash_account_id(), "2025-03-20", "Expense", "1234567.50", "TRY",
                    QStringLiteral("Dükkan kirası ve ortak gider payı çarşı yönetimine ödendi; Mart ayı "
                                   "aidatı, ısınma, su, elektrik, güvenlik ve temizlik giderleri dahil olup makbuz "
                                   "numarası 2025/03-118 ile kayda geçti, kalan fark Nisan ayında kapatılacak"),
                    "2025-03-20 12:00:00");
  }

  QString export_pdf(const QTemporaryDir& folder) {
    const QString pdf = folder.filePath(QStringLiteral("genel.pdf"));
    prompts.answer(pdf);
    manager()._export_report(QStringLiteral("pdf"));
    return pdf;
  }

  static QStringList words_of(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
  }
};

TEST_F(GeneralReportPdfTest, EveryWordStandsWholeAndApart) {
  open();
  seed_wide_month();
  show_general();
  const reports::ViewContents shown =
      reports::view_contents(*testsupport::part<ReportsWidgets>(*win).general_report_transactions_table);
  ASSERT_EQ(shown.headers.size(), 9);
  ASSERT_GE(shown.rows.size(), 34);
  QTemporaryDir folder;
  const QString pdf = export_pdf(folder);
  ASSERT_TRUE(QFile::exists(pdf));
  const int pages = testsupport::pdf_page_count(pdf);
  ASSERT_GE(pages, 1);

  QStringList texts = shown.headers;
  for (const reports::ReportRow& row : shown.rows)
    for (const QVariant& cell : row) texts << cell.toString();
  EXPECT_EQ(testsupport::pdf_words_not_whole(pdf, texts), QStringList());
  EXPECT_EQ(testsupport::pdf_overlapping_words(pdf), QStringList());

  // Dates stand whole: nothing of one is left at a line's end.
  static const QRegularExpression cut_date(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{0,3}$|^\\.\\d{4}$"));
  static const QRegularExpression date(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4}$"));
  int dates = 0;
  for (int page = 1; page <= pages; ++page)
    for (const PdfWord& w : testsupport::pdf_words(pdf, page)) {
      EXPECT_FALSE(cut_date.match(w.text).hasMatch()) << w.text.toStdString();
      if (date.match(w.text).hasMatch()) ++dates;
    }
  EXPECT_EQ(dates, shown.rows.size());

  // Each title's words lie between the edges of its own column, in column order, under the page
  // title and above the first row.
  const QList<PdfWord> first = testsupport::pdf_words(pdf, 1);
  double first_row_top = 1e9;
  for (const PdfWord& w : first)
    if (date.match(w.text).hasMatch()) first_row_top = std::min(first_row_top, w.y_min);
  ASSERT_LT(first_row_top, 60.0);
  double left = 10.0;
  for (const QString& header : shown.headers) {
    double column_left = 1e9;
    double column_right = 0;
    for (const QString& word : words_of(header)) {
      // The leftmost such word right of the previous title.
      const PdfWord* found = nullptr;
      for (const PdfWord& w : first)
        if (w.text == word && w.y_min > 30.0 && w.y_max < first_row_top && w.x_min >= left - 0.05 &&
            (!found || w.x_min < found->x_min))
          found = &w;
      ASSERT_NE(found, nullptr) << word.toStdString();
      column_left = std::min(column_left, found->x_min);
      column_right = std::max(column_right, found->x_max);
    }
    EXPECT_GE(column_left, left) << header.toStdString();
    left = column_right;
  }
  EXPECT_LE(left, 200.0);
  // Nine columns of such words still stand on a portrait page.
  EXPECT_EQ(testsupport::pdf_page_size_mm(pdf), QSize(210, 297));
}

}  // namespace
}  // namespace reporttest
