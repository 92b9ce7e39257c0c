/*
 * Draws the title and the page number of a report page in the font that font_family() picks. Both
 * methods ask for the font registration before they set a font, because the family name depends on
 * its outcome.
 */
#include "modules/reports/report_pdf.h"

#include "core/config.h"

namespace reports {

ReportPDF::ReportPDF(const QString& title, const core::SafeLangDict& lang_in) : title_text(title), lang(lang_in) {}

void ReportPDF::add_font_if_needed() {
  // Only a successful registration ends the attempts; after a failure the next header or footer
  // tries again.
  if (font_added) return;
  font_added = add_dejavu_font(QStringLiteral("Font bulunamadı: ") + core::FONT_PATH() +
                                   QStringLiteral(". Standart font kullanılacak."),
                               QStringLiteral("Font yüklenemedi ("));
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
