/*
 * Runs command-line tools on a report file and picks facts out of what they print with regular
 * expressions. Every reader goes through `tool_output`, so a failed tool shows up as an empty
 * text, which the callers turn into zero, an empty size or an empty list. The word checks build on
 * `pdf_page_count` and `pdf_words`, starting the tool once per page, and the sheet reader builds
 * on `xlsx_part`.
 */
#include "support/report_files.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>

namespace testsupport {

// Waits up to a minute. A program that can't be started makes the wait fail as well, so a missing
// tool gives the same empty text as a failing one.
QString tool_output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Multiline mode lets ^ match at the start of each line, since "Pages:" stands in the middle of
// the output. 0 means the count could not be read.
int pdf_page_count(const QString& path) {
  const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
  const auto match = pages.match(tool_output(QStringLiteral("pdfinfo"), {path}));
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QSize pdf_page_size_mm(const QString& path) {
  const QRegularExpression size(QStringLiteral("^Page size:\\s+([0-9.]+) x ([0-9.]+) pts"),
                                QRegularExpression::MultilineOption);
  const auto match = size.match(tool_output(QStringLiteral("pdfinfo"), {path}));
  if (!match.hasMatch()) return QSize();
  // A point is 1/72 inch and an inch 25.4 mm: A4's 595.28 x 841.89 pts become 210 x 297. Rounding
  // takes away the small differences between PDF writers.
  const auto mm = [](const QString& points) { return qRound(points.toDouble() * 25.4 / 72.0); };
  return QSize(mm(match.captured(1)), mm(match.captured(2)));
}

// The same number as first and last page limits the output to that page; the final "-" sends the
// text to standard output instead of a file.
QString pdf_page_text(const QString& path, int page) {
  return tool_output(QStringLiteral("pdftotext"),
                     {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                      QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QString pdf_text(const QString& path) {
  return tool_output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QString pdf_fonts(const QString& path) { return tool_output(QStringLiteral("pdffonts"), {path}); }

// With -bbox the tool writes one <word> element per word with its box in points, measured from the
// top of the page, so y grows downwards.
QList<PdfWord> pdf_words(const QString& path, int page) {
  const QString html = tool_output(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                    QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
  static const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
  constexpr double kMmPerPoint = 25.4 / 72.0;
  QList<PdfWord> words;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    PdfWord w;
    w.x_min = m.captured(1).toDouble() * kMmPerPoint;
    w.y_min = m.captured(2).toDouble() * kMmPerPoint;
    w.x_max = m.captured(3).toDouble() * kMmPerPoint;
    w.y_max = m.captured(4).toDouble() * kMmPerPoint;
    w.text = m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                 .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                 .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    words.append(w);
  }
  return words;
}

// Compares whole words with case, so a text holding a space is not found. Check the returned text
// before using the box, which is all zeros when nothing matched.
PdfWord pdf_word(const QString& path, int page, const QString& text) {
  for (const PdfWord& w : pdf_words(path, page))
    if (w.text == text) return w;
  return PdfWord();
}

// Compares counts, not just presence: for "Gold ring" and "Gold" the PDF must show "Gold" twice.
// When no page can be read nothing counts as written, so every wanted word is reported.
QStringList pdf_words_not_whole(const QString& path, const QStringList& texts) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QHash<QString, int> written;
  const int pages = pdf_page_count(path);
  for (int page = 1; page <= pages; ++page)
    for (const PdfWord& w : pdf_words(path, page)) ++written[w.text];
  QHash<QString, int> wanted;
  for (const QString& text : texts)
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) ++wanted[word];
  QStringList missing;
  for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
    if (written.value(it.key()) < it.value()) missing << it.key();
  // QHash iterates in no fixed order; sorting keeps the result the same from run to run.
  missing.sort();
  return missing;
}

// Compares each pair of words on a page once. A file from which no page is read gives an empty
// list too, so check the page count as well.
QStringList pdf_overlapping_words(const QString& path) {
  constexpr double kTouch = 0.05;  // mm: neighbours may share an edge
  QStringList overlaps;
  const int pages = pdf_page_count(path);
  for (int page = 1; page <= pages; ++page) {
    const QList<PdfWord> words = pdf_words(path, page);
    for (qsizetype a = 0; a < words.size(); ++a)
      for (qsizetype b = a + 1; b < words.size(); ++b) {
        // Boxes overlap only if they do so on both axes, hence one clear side is enough to skip
        // the pair. With p ending at 20.04 mm and q starting at 20.00 the pair passes as touching;
        // ending at 20.10 it is reported if the lines overlap as well.
        const PdfWord& p = words[a];
        const PdfWord& q = words[b];
        if (p.x_max <= q.x_min + kTouch || q.x_max <= p.x_min + kTouch || p.y_max <= q.y_min + kTouch ||
            q.y_max <= p.y_min + kTouch)
          continue;
        overlaps << QStringLiteral("%1: '%2' and '%3'").arg(page).arg(p.text, q.text);
      }
  }
  return overlaps;
}

QString xlsx_part(const QString& path, const QString& part) {
  return tool_output(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
}

// Reads by cell reference, not by position in the XML, so cells the sheet leaves out become "" and
// every row has `columns` entries.
QList<QStringList> xlsx_rows(const QString& path, int rows, int columns) {
  const QString sheet = xlsx_part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
  const QString shared = xlsx_part(path, QStringLiteral("xl/sharedStrings.xml"));
  QStringList strings;
  static const QRegularExpression si(QStringLiteral("<si><t[^>]*>(.*?)</t></si>"));
  for (auto it = si.globalMatch(shared); it.hasNext();) strings << it.next().captured(1);
  QList<QStringList> out;
  for (int r = 1; r <= rows; ++r) {
    QStringList row;
    for (int c = 0; c < columns; ++c) {
      // A column is one letter counted from 'A', so `columns` may be at most 26. The closing quote
      // in the pattern below keeps "B2" from matching "B20".
      const QString ref = QString(QChar('A' + c)) + QString::number(r);
      const QRegularExpression cell(QStringLiteral("<c r=\"") + ref + QStringLiteral("\"([^>]*?)(?:/>|>(.*?)</c>)"));
      const auto m = cell.match(sheet);
      QString text;
      if (m.hasMatch()) {
        // A cell marked t="s" holds an index into the shared strings: <v>3</v> takes the fourth
        // one. Other cells give their inline <t> text, so a cell with only a number in <v> reads
        // as "".
        static const QRegularExpression v(QStringLiteral("<v>(.*?)</v>"));
        static const QRegularExpression t(QStringLiteral("<t[^>]*>(.*?)</t>"));
        if (m.captured(1).contains(QStringLiteral("t=\"s\"")))
          text = strings.value(v.match(m.captured(2)).captured(1).toInt());
        else
          text = t.match(m.captured(2)).captured(1);
      }
      row << text;
    }
    out << row;
  }
  return out;
}

}  // namespace testsupport
