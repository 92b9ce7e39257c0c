#pragma once

// Label sheets read back: page counts from pdfinfo, objects through qpdf, barcodes by rendering a
// page with pdftoppm and decoding it with zbarimg.

#include "support/report_files.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace labeltest {

inline int pdfinfo_pages(const QString& path) {
  const QString info = testsupport::tool_output(QStringLiteral("pdfinfo"), {path});
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// qpdf's exit status: 0 for a clean file, 3 for warnings only, 2 for errors.
inline int qpdf_check(const QString& path) {
  QProcess qpdf;
  qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
  if (!qpdf.waitForFinished(60000)) return -1;
  return qpdf.exitCode();
}

inline QString qpdf_object(const QString& path, const QString& object) {
  return testsupport::tool_output(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + object, path});
}

// The page rendered at `dpi` in greys into a PNG file in `folder`; only the part from (x, y) of
// `w` x `h` pixels when `w` is above 0. Empty when rendering failed.
inline QString render_page(const QTemporaryDir& folder, const QString& path, int page, int dpi, int x = 0, int y = 0,
                           int w = 0, int h = 0) {
  const QString prefix = folder.filePath(QStringLiteral("page%1").arg(page));
  QStringList arguments = {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                           QStringLiteral("-l"), QString::number(page), QStringLiteral("-gray"), QStringLiteral("-png"),
                           QStringLiteral("-singlefile")};
  if (w > 0)
    arguments << QStringLiteral("-x") << QString::number(x) << QStringLiteral("-y") << QString::number(y)
              << QStringLiteral("-W") << QString::number(w) << QStringLiteral("-H") << QString::number(h);
  QProcess tool;
  tool.start(QStringLiteral("pdftoppm"), arguments << path << prefix);
  if (!tool.waitForFinished(120000) || tool.exitCode() != 0) return QString();
  return prefix + QStringLiteral(".png");
}

// Every code zbarimg finds on the page rendered at 600 dpi, sorted.
inline QStringList decoded_codes(const QString& path, int page) {
  QTemporaryDir out;
  const QString png = render_page(out, path, page, 600);
  if (png.isEmpty()) return {QStringLiteral("<render failed>")};
  QProcess zbar;
  zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
  if (!zbar.waitForFinished(120000)) return {QStringLiteral("<zbarimg timed out>")};
  QStringList codes = QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  codes.sort();
  return codes;
}

}  // namespace labeltest
