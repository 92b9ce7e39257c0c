#include "support/report_files.h"

#include <QProcess>
#include <QRegularExpression>

namespace testsupport {

QString tool_output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

int pdf_page_count(const QString& path) {
  const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
  const auto match = pages.match(tool_output(QStringLiteral("pdfinfo"), {path}));
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString pdf_page_text(const QString& path, int page) {
  return tool_output(QStringLiteral("pdftotext"),
                     {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                      QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QString pdf_text(const QString& path) {
  return tool_output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QString pdf_fonts(const QString& path) { return tool_output(QStringLiteral("pdffonts"), {path}); }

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

PdfWord pdf_word(const QString& path, int page, const QString& text) {
  for (const PdfWord& w : pdf_words(path, page))
    if (w.text == text) return w;
  return PdfWord();
}

QString xlsx_part(const QString& path, const QString& part) {
  return tool_output(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
}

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
      const QString ref = QString(QChar('A' + c)) + QString::number(r);
      const QRegularExpression cell(QStringLiteral("<c r=\"") + ref + QStringLiteral("\"([^>]*?)(?:/>|>(.*?)</c>)"));
      const auto m = cell.match(sheet);
      QString text;
      if (m.hasMatch()) {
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
