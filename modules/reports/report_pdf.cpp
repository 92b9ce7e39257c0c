#include "modules/reports/report_pdf.h"

#include "core/logging.h"

#include <exception>

namespace reports {

ReportPDF::ReportPDF(const QString& title, const core::SafeLangDict& lang_in) : title_text(title), lang(lang_in) {}

void ReportPDF::add_font_if_needed() {
  if (font_added) return;
  // Looked for on every call: a font file put in place while the report runs is taken up.
  const std::optional<QString> path = core::resolve_font_path();
  if (!path) {
    qCWarning(lc_config).noquote() << QStringLiteral("Font bulunamadı: ") + core::FONT_PATH() +
                                          QStringLiteral(". Standart font kullanılacak.");
    return;
  }
  try {
    add_font(QStringLiteral("DejaVu"), QString(), *path);
    add_font(QStringLiteral("DejaVu"), QStringLiteral("B"), *path);
    font_added = true;
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Font yüklenemedi (") + *path + QStringLiteral("): ") +
                                           QString::fromUtf8(e.what());
  }
}

QString ReportPDF::font_family() const { return font_added ? QStringLiteral("DejaVu") : QStringLiteral("Arial"); }

void ReportPDF::header() {
  add_font_if_needed();
  set_font(font_family(), QString(), 12);
  cell(0, 10, title_text, 0, 1, QStringLiteral("C"));
  ln(10);
}

void ReportPDF::footer() {
  set_y(-15);
  add_font_if_needed();
  set_font(font_family(), QString(), 8);
  cell(0, 10, lang.get(QStringLiteral("page"), QStringLiteral("Page")) + QLatin1Char(' ') + QString::number(page_no()),
       0, 0, QStringLiteral("C"));
}

}  // namespace reports
