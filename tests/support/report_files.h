#pragma once

// Reading written report files back: PDFs through poppler-utils, XLSX parts through unzip.

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace testsupport {

// Standard output of `program` with `arguments` (empty when it fails to run or exits non-zero).
QString tool_output(const QString& program, const QStringList& arguments);

int pdf_page_count(const QString& path);
// Width and height of the first page in millimetres, rounded to whole ones (0 x 0 when unread).
QSize pdf_page_size_mm(const QString& path);
// The text of one page (1-based), in reading order.
QString pdf_page_text(const QString& path, int page);
QString pdf_text(const QString& path);
// pdffonts' table of the embedded fonts.
QString pdf_fonts(const QString& path);

// One word of a page with its box in millimetres from the top-left corner.
struct PdfWord {
  QString text;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};
QList<PdfWord> pdf_words(const QString& path, int page);
// The first word of the page whose text is `text`; a word with empty text when none is.
PdfWord pdf_word(const QString& path, int page, const QString& text);

// The words of `texts` (split at white space) that the PDF does not show whole as often as they
// occur in `texts`: a word cut over two lines is missing whole. Empty when every word stands whole.
QStringList pdf_words_not_whole(const QString& path, const QStringList& texts);
// "<page>: '<a>' and '<b>'" for every two words whose boxes overlap, as text run together does.
QStringList pdf_overlapping_words(const QString& path);

// One part of the XLSX package (e.g. "xl/worksheets/sheet1.xml") as text.
QString xlsx_part(const QString& path, const QString& part);
// The cell texts of the first sheet, rows 1 to `rows` and columns A onwards ("" for no cell).
QList<QStringList> xlsx_rows(const QString& path, int rows, int columns);

}  // namespace testsupport
